// Several symbol files decoding one window at once: which file decodes a telegram (the
// first that defines its identifier, for its channel), the order the user sets, the
// files kept in the settings beside the single chosen file, a missing one at start, and
// a file read again on its own.

#include "document/Document.h"
#include "symbols/SymbolDatabaseSet.h"
#include "symbols/SymbolFileList.h"
#include "tests/ui/SymbolPanelFixture.h"
#include "ui/LogChannelDialog.h"

#include <QComboBox>
#include <QListWidget>

#include <set>

namespace canrx {
namespace {

using namespace paneltest;
using uitest::Telegram;
using uitest::Wait;

constexpr const char* DbcHeader = "VERSION \"\"\n\nBU_: Ecu\n\n";

std::string Dbc(const std::string& messages)
{
    return DbcHeader + messages;
}

const std::string FirstDbc = Dbc("BO_ 256 FirstEngine: 8 Ecu\n SG_ Rpm : 0|8@1+ (1,0) [0|0] \"\" Ecu\n");
const std::string SecondDbc = Dbc("BO_ 256 SecondEngine: 8 Ecu\n SG_ Speed : 0|8@1+ (1,0) [0|0] \"\" Ecu\n"
                                  "BO_ 512 Brake: 8 Ecu\n SG_ Pressure : 0|8@1+ (2,0) [0|0] \"\" Ecu\n");

class SymbolFileSetTest : public SymbolPanelTest {
protected:
    // The message names the store gave the rows of an identifier (on a channel; 0: any).
    std::set<std::string> NamesOf(uint32_t identifier, uint8_t channel = 0)
    {
        std::set<std::string> names;
        ListEntry entry;
        for (int i = 0; document->Store().GetEntry(i, entry, true); ++i)
            if (entry.kind == EntryKind::Message && entry.identifier == identifier && !entry.name.empty()
                && (channel == 0 || entry.channel == channel))
                names.insert(entry.name);
        return names;
    }

    std::vector<std::string> DecodingFiles()
    {
        std::vector<std::string> files;
        for (const SymbolDatabaseLayer& layer : document->SymbolFiles().Layers())
            files.push_back(layer.fileName);
        return files;
    }
};

TEST_F(SymbolFileSetTest, TheFirstFileThatDefinesAnIdentifierDecodesItAndReorderingFlipsIt)
{
    WriteText(folder / "First.dbc", FirstDbc);
    WriteText(folder / "Second.dbc", SecondDbc);
    settings->SetString(Section, KeySymbolFileName, "First.dbc");
    Open(true);
    EXPECT_FALSE(Panel().ChosenFileList().isVisibleTo(&Panel())) << "one file looks as it always did";
    EXPECT_FALSE(Panel().TreeModel().ShowsFiles());

    Panel().Execute(SymbolFilePanel::FileListCommand::AddFile);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(Panel().ChosenFiles(), (SymbolFileList{{"First.dbc", AllChannels}, {"Second.dbc", AllChannels}}));
    EXPECT_EQ(DecodingFiles(), (std::vector<std::string>{"First.dbc", "Second.dbc"}));
    EXPECT_TRUE(Panel().ChosenFileList().isVisibleTo(&Panel()));
    EXPECT_EQ(Panel().SelectedFile(), "Second.dbc") << "the added file is the one the list shows";

    // Each file's messages under the file.
    SymbolTreeModel& tree = Panel().TreeModel();
    ASSERT_EQ(tree.rowCount(), 2);
    EXPECT_EQ(tree.index(0, 0).data().toString(), "First.dbc - all channels");
    ASSERT_EQ(tree.rowCount(tree.index(1, 0)), 2);
    EXPECT_EQ(tree.index(1, 0, tree.index(1, 0)).data().toString(), "0x200 (Brake)");
    EXPECT_EQ(tree.FileAt(tree.index(0, 0, tree.index(1, 0))), 1);

    frame->Execute(Command::SymbolicDecoding);
    server.SendTelegrams({Telegram(0x100, {1}), Telegram(0x200, {2})});
    ASSERT_TRUE(Wait([&] { return !NamesOf(0x200).empty(); }));
    EXPECT_EQ(NamesOf(0x100), (std::set<std::string>{"FirstEngine"}));
    EXPECT_EQ(NamesOf(0x200), (std::set<std::string>{"Brake"}));

    // The second file first: it decodes 0x100 now, the stored rows included.
    Panel().Execute(SymbolFilePanel::FileListCommand::MoveUp);
    EXPECT_EQ(DecodingFiles(), (std::vector<std::string>{"Second.dbc", "First.dbc"}));
    ASSERT_TRUE(Wait([&] { return NamesOf(0x100) == std::set<std::string>{"SecondEngine"}; }));
    EXPECT_EQ(NamesOf(0x200), (std::set<std::string>{"Brake"}));

    // Switching a message off in one file leaves the other file's messages alone.
    const QModelIndex secondEngine = tree.index(0, 0, tree.index(0, 0));
    ASSERT_EQ(tree.MessageKeyAt(secondEngine), 0x100u);
    tree.setData(secondEngine, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(document->SymbolFiles().Layers()[0].database->FindMessage(0x100)->enabled, 0);
    EXPECT_EQ(document->SymbolFiles().Layers()[1].database->FindMessage(0x100)->enabled, 1);

    Panel().Execute(SymbolFilePanel::FileListCommand::RemoveFile);
    EXPECT_EQ(DecodingFiles(), (std::vector<std::string>{"First.dbc"}));
    EXPECT_FALSE(Panel().ChosenFileList().isVisibleTo(&Panel()));
    EXPECT_FALSE(Panel().Action(SymbolFilePanel::FileListCommand::RemoveFile)->isEnabled()) << "one file stays";
    for (const auto& shown : boxes.ShownMessages())
        ADD_FAILURE() << shown.text;
}

// The rows of a log of two channels: the file for channel 2 decodes only that channel's
// rows; the file for every channel the rest.
TEST_F(SymbolFileSetTest, AFileForOneChannelDecodesOnlyThatChannelsRowsOfALog)
{
    WriteText(folder / "Doors.dbc", Dbc("BO_ 512 Door: 8 Ecu\n SG_ Open : 0|1@1+ (1,0) [0|1] \"\" Ecu\n"));
    WriteText(folder / "Second.dbc", SecondDbc);
    SaveSymbolFileList(*settings, Section, KeySymbolFileName, {{"Doors.dbc", 2}, {"Second.dbc", AllChannels}});
    Open(true);  // the feed adds an imported log's telegrams as it adds the link's
    ASSERT_EQ(DecodingFiles(), (std::vector<std::string>{"Doors.dbc", "Second.dbc"}));
    EXPECT_EQ(Panel().TreeModel().index(0, 0).data().toString(), "Doors.dbc - channel 2");

    const fs::path log = fs::path(dir.path().toStdString()) / "two buses.log";
    WriteText(log, "(1700000000.000100) can0 200#01\n"
                   "(1700000000.000200) vcan1 200#01\n"
                   "(1700000000.000300) vcan1 100#05\n");
    frame->Execute(Command::SymbolicDecoding);
    AnswerNextDialog<LogChannelDialog>([](LogChannelDialog& dialog) {
        dialog.Channels().setCurrentIndex(dialog.Channels().count() - 1);  // all channels
        dialog.accept();
    });
    frame->Import(log.string());
    ASSERT_TRUE(Wait([&] { return !NamesOf(0x200, 2).empty(); }));
    EXPECT_EQ(NamesOf(0x200, 1), (std::set<std::string>{"Brake"}));
    EXPECT_EQ(NamesOf(0x200, 2), (std::set<std::string>{"Door"}));
    EXPECT_EQ(NamesOf(0x100, 2), (std::set<std::string>{"SecondEngine"})) << "Doors.dbc lacks it";

    // Channel 1 for the door file: the rows change sides.
    Panel().SetFileChannel(0, 1);
    ASSERT_TRUE(Wait([&] { return NamesOf(0x200, 2) == std::set<std::string>{"Brake"}; }));
    EXPECT_EQ(NamesOf(0x200, 1), (std::set<std::string>{"Door"}));
}

// What the settings keep between runs: the files and their channels in order, beside the
// single chosen file that earlier versions read; a file gone from the folder is named
// with its cause and kept in the list, and the others decode.
TEST_F(SymbolFileSetTest, TheChosenFilesComeBackAtStartAndAMissingOneIsNamedAndKept)
{
    WriteText(folder / "First.dbc", FirstDbc);
    WriteText(folder / "Second.dbc", SecondDbc);
    struct Case {
        const char* name;
        std::string singleKey;
        std::string listKey;
        SymbolFileList chosen;            // at start and, unchanged, saved again
        std::vector<std::string> decoding;
        const char* named;                // in the message shown at start; null: none
        std::string savedListKey;
    };
    const Case cases[] = {
        {"the single key of an earlier version", "Second.dbc", "", {{"Second.dbc", AllChannels}}, {"Second.dbc"},
         nullptr, ""},
        {"two files, one for a channel", "Second.dbc", "*\tSecond.dbc\n3\tFirst.dbc\n",
         {{"Second.dbc", AllChannels}, {"First.dbc", 3}}, {"Second.dbc", "First.dbc"}, nullptr,
         "*\tSecond.dbc\n3\tFirst.dbc\n"},
        {"a file gone from the folder", "First.dbc", "*\tFirst.dbc\n*\tGone.dbc\n*\tSecond.dbc\n",
         {{"First.dbc", AllChannels}, {"Gone.dbc", AllChannels}, {"Second.dbc", AllChannels}},
         {"First.dbc", "Gone.dbc", "Second.dbc"}, "Gone.dbc", "*\tFirst.dbc\n*\tGone.dbc\n*\tSecond.dbc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->SetString(Section, KeySymbolFileName, c.singleKey);
        settings->SetString(Section, KeySymbolFileList, c.listKey);
        boxes.Clear();
        Open();
        EXPECT_EQ(Panel().ChosenFiles(), c.chosen);
        EXPECT_EQ(DecodingFiles(), c.decoding);
        EXPECT_TRUE(document->SymbolFiles().DatabaseFor(0x200, 0)) << "Second.dbc decodes in every case";
        if (c.named) {
            ASSERT_EQ(boxes.ShownMessages().size(), 1u);
            EXPECT_NE(boxes.ShownMessages()[0].text.find(c.named), std::string::npos) << boxes.ShownMessages()[0].text;
            EXPECT_NE(boxes.ShownMessages()[0].text.find("No such file"), std::string::npos)
                << "the cause: " << boxes.ShownMessages()[0].text;
            EXPECT_NE(Panel().ChosenFileList().item(1)->text().indexOf("not in the folder"), -1);
        } else {
            EXPECT_TRUE(boxes.ShownMessages().empty());
        }
        Close();
        EXPECT_EQ(settings->GetString(Section, KeySymbolFileName, ""), c.chosen.front().fileName);
        EXPECT_EQ(settings->GetString(Section, KeySymbolFileList, ""), c.savedListKey);
    }
}

// A change on disk of one file of several reads that file again, and only it.
TEST_F(SymbolFileSetTest, AChangedFileIsReadAgainAloneAndTheOthersKeepTheirDatabases)
{
    WriteText(folder / "First.dbc", FirstDbc);
    WriteText(folder / "Second.dbc", SecondDbc);
    SaveSymbolFileList(*settings, Section, KeySymbolFileName, {{"First.dbc", AllChannels}, {"Second.dbc", AllChannels}});
    Open();
    ASSERT_EQ(DecodingFiles(), (std::vector<std::string>{"First.dbc", "Second.dbc"}));
    const SymbolDatabase* first = document->SymbolFiles().Layers()[0].database.get();
    const int loads = Panel().LoadCount();

    WriteText(folder / "Second.dbc", SecondDbc + "BO_ 768 Door: 8 Ecu\n SG_ Open : 0|1@1+ (1,0) [0|1] \"\" Ecu\n");
    Panel().OnFolderChanged(SymbolFilePanel::Clock::now() + std::chrono::seconds(1));
    ASSERT_TRUE(Wait([&] { return !Panel().Loading() && document->SymbolFiles().DatabaseFor(0x300, 0); }));
    EXPECT_EQ(Panel().LoadCount(), loads + 1);
    EXPECT_EQ(document->SymbolFiles().Layers()[0].database.get(), first);

    // Read again on the user's word, the same: one file.
    Panel().SetCurrentFile(0);
    Panel().Execute(SymbolFilePanel::FileListCommand::ReadAgain);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(Panel().LoadCount(), loads + 2);
    EXPECT_NE(document->SymbolFiles().Layers()[0].database.get(), first);
    EXPECT_EQ(DecodingFiles(), (std::vector<std::string>{"First.dbc", "Second.dbc"}));
}

} // namespace
} // namespace canrx

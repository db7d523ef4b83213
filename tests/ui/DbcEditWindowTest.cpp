// A DBC file of the symbol folder edited in the window: an edit whose bits meet another
// signal's is refused with the reason, undo and redo walk the edits, Save changes only
// the edited message's statements and the list decodes with it at once, a file changed
// on disk meanwhile is named before it is overwritten, new messages take extended
// identifiers and cycle times, and a signal's texts and multiplexing are written.

#include "tests/ui/FindingWindowFixture.h"
#include "symbols/DbcEditor.h"
#include "ui/DbcBitGridView.h"
#include "ui/DbcEditWindow.h"
#include "ui/DbcMessageDialog.h"
#include "ui/DbcSignalDialog.h"

#include <QPlainTextEdit>
#include <QSpinBox>

#include <functional>

namespace canrx::findingtest {
namespace {

// Two messages in a fixed text: Doors (801) has Open on bit 0 and Level on bits 16 to 23 in
// little-endian order (@1), and Lights (256) has Beam. The tests compare saved files against this
// exact text, so its part before "BO_ 801" and its part from "\nBO_ 256" on act as the parts that
// must come back unchanged.
const std::string BodyFile = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: Gateway Dash\n\n"
                             "BO_ 801 Doors: 8 Gateway\n"
                             " SG_ Open : 0|1@1+ (1,0) [0|1] \"\" Dash\n"
                             " SG_ Level : 16|8@1+ (1,0) [0|255] \"\" Dash\n\n"
                             "BO_ 256 Lights: 2 Gateway\n"
                             " SG_ Beam : 0|2@1+ (1,0) [0|3] \"\" Dash\n\n"
                             "CM_ BO_ 801 \"kept as written\";\n"
                             "CM_ SG_ 256 Beam \"low, high\";\n";

// Reads in binary so line endings are compared byte for byte; a file that cannot be opened gives
// an empty string.
std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next step reads it.
void Write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

QString Status(const DbcSignalDialog& dialog)
{
    return dialog.Status();
}

TEST_F(FindingWindowTest, ADbcFileEditedInTheWindowRefusesAnOverlapUndoesAndDecodesOnceSaved)
{
    const fs::path folder = fs::path(dir.path().toStdString()) / "symbols";
    fs::create_directories(folder);
    Write(folder / "Body.dbc", BodyFile);
    Open(folder);
    // Waits for the symbol panel to finish loading the folder, so the Edit command below has the
    // DBC file to open.
    ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading(); }));
    const uint64_t start = 1700000000000000ull;
    std::vector<WireTelegram> telegrams;
    // 0x321 is 801, so these are Doors telegrams; byte 0 sets Open to 1 and byte 2 (Level's bits
    // 16 to 23) runs 0, 10, 20, 30, 40, with the timestamps 50000 apart.
    for (uint8_t i = 0; i < 5; ++i)
        telegrams.push_back(Telegram(0x321, {1, 0, uint8_t(10 * i), 0, 0, 0, 0, 0}, 0, start + 50000ull * i));
    Receive(telegrams);

    frame->SymbolPanel().Execute(SymbolFilePanel::PanelCommand::Edit);
    DbcEditWindow* window = frame->SymbolPanel().DbcEditing();
    ASSERT_NE(window, nullptr);
    // One top-level item per message of the file.
    ASSERT_EQ(window->Tree().topLevelItemCount(), 2);

    // A new signal on Level's bits: the grid marks where they meet, Save names Level and
    // changes nothing.
    DbcSignalDialog* added = window->EditSignal(801, std::nullopt);
    ASSERT_NE(added, nullptr);
    added->Name().setText(QStringLiteral("Probe"));
    added->StartBit().setValue(20);
    added->Length().setValue(4);
    // Start 20 with length 4 covers bits 20 to 23, inside Level's 16 to 23, so bit 20 is marked as
    // an overlap; bit 0 belongs to Open and shows as another signal's bit.
    EXPECT_EQ(added->Grid().Bits()[20].use, dbc::BitUse::Overlap);
    EXPECT_EQ(added->Grid().Bits()[0].use, dbc::BitUse::Other);
    EXPECT_TRUE(Status(*added).contains(QStringLiteral("overlaps signal Level"))) << Status(*added).toStdString();
    // A refused Save keeps the dialog's entries, adds no undo step and leaves the window
    // unmodified.
    EXPECT_FALSE(added->Save());
    EXPECT_TRUE(Status(*added).contains(QStringLiteral("overlaps signal Level")));
    EXPECT_EQ(added->Name().text(), QStringLiteral("Probe"));
    EXPECT_FALSE(window->Editor().CanUndo());
    EXPECT_FALSE(window->Modified());

    // Dragged over byte 3 on the grid, it fits.
    QTest::mousePress(&added->Grid(), Qt::LeftButton, {}, added->Grid().CellRect(31).center());
    QTest::mouseMove(&added->Grid(), added->Grid().CellRect(24).center());
    QTest::mouseRelease(&added->Grid(), Qt::LeftButton, {}, added->Grid().CellRect(24).center());
    EXPECT_EQ(added->StartBit().value(), 24);
    EXPECT_EQ(added->Length().value(), 8);
    EXPECT_TRUE(Status(*added).isEmpty()) << Status(*added).toStdString();
    ASSERT_TRUE(added->Save()) << Status(*added).toStdString();

    // Level renamed and scaled; undo brings it back, redo renames it again.
    DbcSignalDialog* level = window->EditSignal(801, 1);
    ASSERT_NE(level, nullptr);
    level->Name().setText(QStringLiteral("Fill"));
    level->Factor().setText(QStringLiteral("0.5"));
    level->Unit().setText(QStringLiteral("%"));
    ASSERT_TRUE(level->Save()) << level->Status().toStdString();
    // Looks the signal up again on each call, so every check sees the document after the latest
    // undo or redo.
    const auto levelSignal = [&] { return window->Editor().Document().FindMessage(801)->signals[1]; };
    EXPECT_EQ(levelSignal().name, "Fill");
    EXPECT_TRUE(window->Action(DbcEditWindow::Command::Undo)->isEnabled());
    window->Action(DbcEditWindow::Command::Undo)->trigger();
    EXPECT_EQ(levelSignal().name, "Level");
    EXPECT_EQ(levelSignal().factor, 1.0);
    // The tree follows the undo as well, not only the document.
    EXPECT_EQ(window->Tree().topLevelItem(0)->child(1)->text(0), QStringLiteral("Level"));
    window->Action(DbcEditWindow::Command::Redo)->trigger();
    EXPECT_EQ(levelSignal().name, "Fill");
    // After redoing the only undone step, nothing is left to redo.
    EXPECT_FALSE(window->Action(DbcEditWindow::Command::Redo)->isEnabled());

    // Saved: only the message's statements differ, and the list decodes with the new name.
    ASSERT_TRUE(window->Save());
    // A save with no change on disk asks no question.
    EXPECT_TRUE(boxes.ShownMessages().empty());
    EXPECT_FALSE(window->Modified());
    const std::string saved = Contents(folder / "Body.dbc");
    EXPECT_EQ(saved.substr(0, saved.find("BO_ 801")), BodyFile.substr(0, BodyFile.find("BO_ 801")));
    // The edited Level is written with factor (0.5,0) and unit "%", and Probe follows it directly
    // inside the same message.
    EXPECT_NE(saved.find(" SG_ Fill : 16|8@1+ (0.5,0) [0|255] \"%\" Dash\n SG_ Probe : 24|8@1+"), std::string::npos)
        << saved;
    // Everything from Lights to the end of the file is unchanged, including the CM_ lines; the
    // comment on 801 stays where it was written.
    const std::string after = BodyFile.substr(BodyFile.find("\nBO_ 256"));
    EXPECT_EQ(saved.substr(saved.find("\nBO_ 256")), after) << saved;
    ASSERT_NO_FATAL_FAILURE(DecodeWithSymbolFiles());
    EXPECT_TRUE(Wait([&] { return ListShows(QStringLiteral("Fill")); }));

    // Someone else rewrote the file: the question names it, and No keeps their version.
    const std::string theirs = saved + "CM_ \"their note\";\n";
    Write(folder / "Body.dbc", theirs);
    // Gives the window an unsaved edit, so that Save has something to write over the changed file.
    ASSERT_TRUE(window->DeleteSelected());
    boxes.QueueAnswer(MessageAnswer::No);
    const Result refused = window->Save();
    EXPECT_FALSE(refused);
    // Declining in the question makes Save fail with an empty message rather than an error text.
    EXPECT_TRUE(refused.Message().empty());
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_NE(boxes.ShownMessages()[0].text.find((folder / "Body.dbc").string()), std::string::npos);
    EXPECT_NE(boxes.ShownMessages()[0].text.find("changed on disk"), std::string::npos);
    EXPECT_EQ(Contents(folder / "Body.dbc"), theirs);
    EXPECT_TRUE(window->Modified());

    // Closing the main window with the edit unsaved asks about it first; Cancel keeps both
    // open. Closing the editor then, No discards the edit.
    boxes.Clear();
    boxes.QueueAnswer(MessageAnswer::Cancel);
    EXPECT_FALSE(frame->MayClose());
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_NE(boxes.ShownMessages()[0].text.find("The edits of Body.dbc are not saved"), std::string::npos);
    EXPECT_TRUE(window->isVisible());
    boxes.QueueAnswer(MessageAnswer::No);
    // Answering No to the editor's own question closes it and discards the edit, so the other
    // program's text stays on disk.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Contents(folder / "Body.dbc"), theirs);
}

TEST_F(FindingWindowTest, ANewMessageTakesAnExtendedIdentifierAndCycleTimeAndAUsedIdentifierIsRefused)
{
    const fs::path file = fs::path(dir.path().toStdString()) / "Body.dbc";
    Write(file, BodyFile);
    // The window is built on its own here, with only the message boxes; no main frame or folder is
    // involved.
    DbcEditWindow window(boxes);
    ASSERT_TRUE(window.Load(file));
    std::vector<fs::path> saves;
    window.onSaved = [&](const fs::path& saved) { saves.push_back(saved); };

    DbcMessageDialog* dialog = window.EditMessage(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    dialog->Name().setText(QStringLiteral("Engine"));
    // The identifier is read as hexadecimal: "321" is 0x321 = 801, the identifier of Doors, so the
    // refusal names Doors.
    dialog->Identifier().setText(QStringLiteral("321"));
    EXPECT_FALSE(dialog->Save());
    EXPECT_TRUE(dialog->Status().contains(QStringLiteral("Doors"))) << dialog->Status().toStdString();
    dialog->Identifier().setText(QStringLiteral("18FEF100"));
    dialog->Extended().setChecked(true);
    dialog->Length().setValue(12);
    dialog->Sender().setCurrentIndex(dialog->Sender().findText(QStringLiteral("Dash")));
    dialog->CycleTime().setValue(100);
    dialog->Comment().setPlainText(QStringLiteral("two\nlines with \"quotes\""));
    ASSERT_TRUE(dialog->Save()) << dialog->Status().toStdString();
    // 0x18FEF100 with Extended checked is stored with bit 31 set, giving 0x18FEF100 | 0x80000000 =
    // 0x98FEF100.
    EXPECT_EQ(window.SelectedMessage(), 0x98FEF100u);

    // Shortened below one of its signals' bits, Doors is refused with the reason.
    DbcMessageDialog* doors = window.EditMessage(801);
    ASSERT_NE(doors, nullptr);
    // Two bytes hold bits 0 to 15, while Level needs bits 16 to 23, so the new length is refused
    // and the reason names Level.
    doors->Length().setValue(2);
    EXPECT_FALSE(doors->Save());
    EXPECT_TRUE(doors->Status().contains(QStringLiteral("Level"))) << doors->Status().toStdString();

    const fs::path copy = file.parent_path() / "Copy.dbc";
    // SaveAs switches the window to the copy and reports only that path through onSaved; the
    // original file keeps its text.
    ASSERT_TRUE(window.SaveAs(copy));
    EXPECT_EQ(window.File(), copy);
    EXPECT_EQ(saves, std::vector<fs::path>{copy});
    EXPECT_EQ(Contents(file), BodyFile);
    dbc::DbcDocument reread;
    dbc::Warnings warnings;
    // Reading the copy back through the parser checks the written text, including the comment with
    // a line break and quotes, which must come back exactly as entered.
    ASSERT_TRUE(dbc::DbcDocument::Load(Contents(copy), reread, warnings));
    const dbc::DbcMessage* engine = reread.FindMessage(0x98FEF100u);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->name, "Engine");
    EXPECT_EQ(engine->size, 12u);
    EXPECT_EQ(engine->sender, "Dash");
    EXPECT_EQ(engine->cycleTime, 100u);
    EXPECT_EQ(engine->comment, "two\nlines with \"quotes\"");
    EXPECT_EQ(reread.FindMessage(801)->comment, "kept as written");
}

TEST_F(FindingWindowTest, ASignalsValueTextsReceiversAndMultiplexingAreWrittenAndABadEntryIsNamed)
{
    const fs::path file = fs::path(dir.path().toStdString()) / "Body.dbc";
    Write(file, BodyFile);
    DbcEditWindow window(boxes);
    ASSERT_TRUE(window.Load(file));
    DbcSignalDialog* mode = window.EditSignal(801, std::nullopt);
    ASSERT_NE(mode, nullptr);
    mode->Name().setText(QStringLiteral("Mode"));
    mode->StartBit().setValue(32);
    mode->MuxRole().setCurrentIndex(int(DbcSignalDialog::Role::Multiplexor));

    // Each entry makes one field wrong, expects the refusal and its reason, and then puts the
    // field right again, so every later entry fails only for its own fault.
    struct Bad {
        std::function<void(DbcSignalDialog&)> enter;
        std::function<void(DbcSignalDialog&)> undo;
        const char* reason;
    };
    const Bad bad[] = {
        {[](DbcSignalDialog& d) { d.Factor().setText(QStringLiteral("half")); },
         [](DbcSignalDialog& d) { d.Factor().setText(QStringLiteral("1")); }, "Factor: 'half' is no number"},
        {[](DbcSignalDialog& d) { d.ValueTexts().setPlainText(QStringLiteral("0 Off\nOn")); },
         [](DbcSignalDialog& d) { d.ValueTexts().clear(); }, "line 2: 'On' does not begin with a whole number"},
        {[](DbcSignalDialog& d) { d.Receivers().setText(QStringLiteral("Dash, Nobody")); },
         [](DbcSignalDialog& d) { d.Receivers().clear(); }, "Nobody is no node of the file"},
        {[](DbcSignalDialog& d) { d.Name().setText(QStringLiteral("2nd")); },
         [](DbcSignalDialog& d) { d.Name().setText(QStringLiteral("Mode")); }, "'2nd' is not a name"},
    };
    for (const Bad& entry : bad) {
        entry.enter(*mode);
        EXPECT_FALSE(mode->Save()) << entry.reason;
        EXPECT_TRUE(mode->Status().contains(QString::fromUtf8(entry.reason))) << mode->Status().toStdString();
        entry.undo(*mode);
    }
    // None of the refused saves left an undo step.
    EXPECT_FALSE(window.Editor().CanUndo());
    // Chosen as a float, it takes 32 bits.
    mode->ValueType().setCurrentIndex(int(DbcSignalDialog::ValueKind::Float));
    EXPECT_EQ(mode->Length().value(), 32);
    mode->ValueType().setCurrentIndex(int(DbcSignalDialog::ValueKind::Unsigned));
    mode->Length().setValue(8);
    ASSERT_TRUE(mode->Save()) << mode->Status().toStdString();

    // Two signals on the same bits under different values of the multiplexor may share them.
    const auto addMultiplexed = [&](const char* name, uint64_t value, const char* texts) {
        DbcSignalDialog* dialog = window.EditSignal(801, std::nullopt);
        dialog->Name().setText(QString::fromUtf8(name));
        dialog->StartBit().setValue(47);
        dialog->Length().setValue(4);
        dialog->ByteOrder().setCurrentIndex(1);
        dialog->MuxRole().setCurrentIndex(int(DbcSignalDialog::Role::Multiplexed));
        dialog->MuxValue().setText(QString::number(value));
        dialog->ValueTexts().setPlainText(QString::fromUtf8(texts));
        dialog->Receivers().setText(QStringLiteral("Dash"));
        dialog->Comment().setPlainText(QStringLiteral("under Mode %1").arg(value));
        // For Ratio, bit 47 is already used by Gear, yet it shows as the edited signal's bit and
        // not as an overlap, because the two signals sit under different multiplexor values.
        EXPECT_EQ(dialog->Grid().Bits()[47].use, dbc::BitUse::Edited) << name;
        EXPECT_TRUE(dialog->Save()) << name << ": " << dialog->Status().toStdString();
    };
    // The value text "Drive on" keeps its inner space; only the leading whole number is split off.
    addMultiplexed("Gear", 3, "0 Park\n1 Drive on");
    // An empty value text list is allowed.
    addMultiplexed("Ratio", 4, "");
    ASSERT_TRUE(window.Save());

    dbc::DbcDocument reread;
    dbc::Warnings warnings;
    ASSERT_TRUE(dbc::DbcDocument::Load(Contents(file), reread, warnings));
    // Reading the saved file back checks the multiplexor role and value, the byte order, the value
    // texts, the receivers and the comment as written.
    dbc::DbcMessage doors = *reread.FindMessage(801);
    const dbc::DbcSignal* gear = doors.FindSignal("Gear");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->mux, dbc::MuxRole::Multiplexed);
    EXPECT_EQ(gear->muxValue, 3u);
    EXPECT_TRUE(gear->motorola);
    EXPECT_EQ(gear->values, (std::vector<std::pair<int64_t, std::string>>{{0, "Park"}, {1, "Drive on"}}));
    EXPECT_EQ(gear->receivers, std::vector<std::string>{"Dash"});
    EXPECT_EQ(gear->comment, "under Mode 3");
    ASSERT_NE(doors.FindSignal("Mode"), nullptr);
    EXPECT_EQ(doors.FindSignal("Mode")->mux, dbc::MuxRole::Multiplexor);
    ASSERT_NE(doors.FindSignal("Ratio"), nullptr);
    EXPECT_EQ(doors.FindSignal("Ratio")->muxValue, 4u);
}

} // namespace
} // namespace canrx::findingtest

// The decoded texts of the window's recording follow the symbol file in use: a recording
// opened with decoding on is decoded, another file decodes it afresh, and a cancelled
// pass leaves a list that the next pass decodes completely - while telegrams go on
// arriving from the main application.

#include "document/DocumentFile.h"
#include "store/IdentifierFilter.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "tests/ui/LinkedWindow.h"
#include "ui/MainWindow.h"
#include "ui/RecentFiles.h"
#include "ui/RedecodeRunner.h"
#include "ui/SymbolFilePanel.h"
#include "ui/WindowDocument.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace canrx {
namespace {

namespace fs = std::filesystem;
using uitest::Wait;

constexpr const char* Section = "Options (redecode-test_v1)";
constexpr uint32_t Pedal = 0x100;

// A symbol file that knows the pedal telegram as `message` with one byte `signal`.
void WriteSymbols(const fs::path& path, const std::string& message, const std::string& signal)
{
    const FixedLocaleFormat locale;
    SymbolDatabase symbols(locale);
    SymbolSignal byte;
    byte.id = 1;
    byte.name = signal;
    byte.length = 8;
    byte.ApplyAutomaticRange();
    symbols.AddSignal(1, byte);
    SymbolMessage pedal;
    pedal.name = message;
    pedal.signalRefs = {{1, 0, SignalKind::Plain, 0}};
    symbols.SetMessage(Pedal, pedal);
    ASSERT_TRUE(WriteSymbolFile(path, symbols, {}, 0));
}

RxTelegram PedalRecord(uint8_t value)
{
    RxTelegram record;
    record.SetInfo(1);
    record.SetIdentifier(Pedal);
    record.SetTime({100, 0, 0});
    record.Data()[0] = value;
    return record;
}

class RedecodeWindowTest : public ::testing::Test, protected uitest::LinkedWindow {
protected:
    void SetUp() override
    {
        folder = fs::path(dir.path().toStdString()) / "symbols";
        fs::create_directories(folder);
        WriteSymbols(folder / "A.symx", "Brake", "Pressure");
        WriteSymbols(folder / "B.symx", "Stopper", "Force");
    }

    // The window with decoding on and A.symx read, linked to the in-test main application.
    void Open()
    {
        Show({.section = Section, .symbolFolder = folder});
        ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading(); }));
        ASSERT_EQ(frame->SymbolPanel().SelectedFile(), "A.symx");
        frame->Execute(Command::SymbolicDecoding);
        ASSERT_TRUE(Wait([&] { return !frame->Redecoding().Busy(); }));
        StartLink();
        ASSERT_TRUE(Connect(uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }

    // A recording of `count` undecoded pedal telegrams, saved as a document.
    fs::path WriteRecording(std::size_t count)
    {
        const fs::path path = fs::path(dir.path().toStdString()) / "recording.cmr";
        TelegramStore store({locale, timeZone, colours});
        bool fired = false;
        for (std::size_t i = 0; i < count; ++i)
            store.AddTelegram(PedalRecord(uint8_t(10 + i)), fired);
        EXPECT_TRUE(SaveDocumentFile(path, store, IdentifierFilterBlock()));
        return path;
    }

    // Opens the file as File > Recent Files does.
    void OpenRecent(const fs::path& path)
    {
        RecentFiles(*settings, Section).Add(path.string());
        QMenu& menu = frame->RecentFilesMenu();
        ASSERT_FALSE(menu.actions().isEmpty());
        menu.actions().front()->trigger();
    }

    bool WaitInstalled(int count)
    {
        return Wait([&] { return frame->Redecoding().InstalledCount() >= count && !frame->Redecoding().Busy(); }, 10000);
    }

    // The names and texts of the decoded rows, and how many raw rows went undecoded.
    struct Texts {
        std::set<std::string> names;
        std::set<std::string> texts;
        int undecoded = 0;
        int raw = 0;
        int copies = 0;
    };
    Texts ListTexts()
    {
        Texts found;
        const TelegramStore& store = document->Store();
        for (std::size_t i = 0; i < store.ScrollSize(); ++i) {
            ListEntry row;
            store.GetEntry(static_cast<int>(i), row, true);
            if (row.kind != EntryKind::Message)
                continue;
            if (!row.Has(EntryFlags::DecodingApplied))
                ++found.undecoded;
            if (!row.Has(EntryFlags::DecodingApplied) || row.Has(EntryFlags::RawRow)) {
                ++found.raw;
                continue;
            }
            ++found.copies;
            if (!row.name.empty())
                found.names.insert(row.name);
            found.texts.insert(row.decodedText);
        }
        return found;
    }

    fs::path folder;
};

TEST_F(RedecodeWindowTest, OpenedRecordingIsDecodedAndFollowsAnotherSymbolFile)
{
    Open();
    const fs::path recording = WriteRecording(3);
    const int installed = frame->Redecoding().InstalledCount();
    document->SetModifiedFlag(false);  // no question before the open
    OpenRecent(recording);
    ASSERT_EQ(document->PathName(), recording.string());
    ASSERT_TRUE(WaitInstalled(installed + 1));
    Texts texts = ListTexts();
    EXPECT_EQ(texts.undecoded, 0);
    EXPECT_EQ(texts.names, (std::set<std::string>{"Brake"}));
    EXPECT_EQ(texts.texts, (std::set<std::string>{"Pressure = 10", "Pressure = 11", "Pressure = 12"}));
    EXPECT_FALSE(document->IsModified()) << "decoding afresh changes no recorded telegram";

    // Telegrams that arrive are decoded as they come, and another file takes them along.
    server.SendTelegrams({uitest::Telegram(Pedal, {99})});
    ASSERT_TRUE(Wait([&] { return ListTexts().raw == 4; }));
    frame->SymbolPanel().FileList().setCurrentIndex(1);
    ASSERT_TRUE(WaitInstalled(installed + 2));
    texts = ListTexts();
    EXPECT_EQ(texts.raw, 4);
    EXPECT_EQ(texts.names, (std::set<std::string>{"Stopper"}));
    EXPECT_EQ(texts.texts, (std::set<std::string>{"Force = 10", "Force = 11", "Force = 12", "Force = 99"}));

    // Decoding off: the list holds the telegrams as they came, under the plain headers.
    frame->Execute(Command::SymbolicDecoding);
    ASSERT_TRUE(WaitInstalled(installed + 3));
    texts = ListTexts();
    EXPECT_EQ(texts.copies, 0);
    EXPECT_EQ(texts.raw, 4);
}

TEST_F(RedecodeWindowTest, CancelKeepsTheOldTextsAndTheNextPassDecodesEverything)
{
    Open();
    frame->Execute(Command::SymbolicDecoding);  // off: what arrives now stays undecoded
    TelegramStore& store = document->Store();
    store.SetTelegramLimit(TelegramStore::MaxTelegramLimit);
    constexpr std::size_t Recorded = 200000;
    bool fired = false;
    for (std::size_t i = 0; i < Recorded; ++i)
        store.AddTelegram(PedalRecord(uint8_t(i)), fired);
    const int installed = frame->Redecoding().InstalledCount();

    // The progress window's Cancel ends the pass the switch started, before it is done.
    frame->Execute(Command::SymbolicDecoding);
    ASSERT_TRUE(frame->Redecoding().Busy());
    frame->Redecoding().Cancel();
    EXPECT_FALSE(frame->Redecoding().Busy());
    EXPECT_EQ(frame->Redecoding().ProgressWindow(), nullptr);
    Wait([] { return false; }, 50);
    EXPECT_EQ(frame->Redecoding().InstalledCount(), installed);
    EXPECT_EQ(ListTexts().undecoded, int(Recorded)) << "the old texts stay";

    // Reception goes on: new telegrams are decoded as they come.
    server.SendTelegrams({uitest::Telegram(Pedal, {7})});
    ASSERT_TRUE(Wait([&] { return ListTexts().raw == int(Recorded) + 1; }));
    EXPECT_EQ(ListTexts().texts, (std::set<std::string>{"Pressure = 7"}));

    // Choosing the file again decodes all of them, also what arrives while it runs.
    frame->SymbolPanel().FileList().setCurrentIndex(1);
    ASSERT_TRUE(Wait([&] { return frame->Redecoding().Busy() || frame->Redecoding().InstalledCount() > installed; }));
    server.SendTelegrams({uitest::Telegram(Pedal, {8}), uitest::Telegram(Pedal, {9})});
    ASSERT_TRUE(WaitInstalled(installed + 1));
    ASSERT_TRUE(Wait([&] { return ListTexts().raw == int(Recorded) + 3; }));
    const Texts texts = ListTexts();
    EXPECT_EQ(texts.undecoded, 0);
    EXPECT_EQ(texts.names, (std::set<std::string>{"Stopper"}));
    EXPECT_EQ(texts.copies, int(Recorded) + 3);
    EXPECT_EQ(texts.texts.size(), 256u);  // every byte value once
}

} // namespace
} // namespace canrx

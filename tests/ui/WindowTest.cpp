// The receive window as users run it: real widgets on the offscreen platform, a real TCP
// link to an in-test main application, settings in a temporary file.

#include "platform/StringTable.h"
#include "document/Archive.h"
#include "document/Document.h"
#include "document/ReceiveJournal.h"
#include "document/TraceFile.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "tests/ui/LinkedWindow.h"
#include "tests/ui/ModelTesterFindings.h"
#include "ui/ClipboardBlock.h"
#include "ui/ColumnLayout.h"
#include "ui/MainWindow.h"
#include "ui/RecentFiles.h"
#include "ui/TelegramListView.h"
#include "ui/WindowDocument.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QFileDialog>
#include <QTimer>
#include <QDir>
#include <QHeaderView>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace canrx {
namespace {

using uitest::Telegram;
using uitest::TestStation;
using uitest::Wait;

constexpr const char* Section = "Options (ui-test_v1)";

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WindowTest : public ::testing::Test, protected uitest::LinkedWindow {
protected:
    void TearDown() override
    {
        Close();
        EXPECT_EQ(modelFindings.Text(), "");
    }

    // Opens the window on a link to the in-test main application; the controller runs.
    void Open(std::string versionGuid = InterfaceVersionGuid, uint16_t port = 0, bool expectLink = true)
    {
        Show({.section = Section, .debugMode = true, .journalFolder = journalFolder, .versionGuid = versionGuid,
              .port = port});
        testers.clear();
        for (int page = 0; page < 2; ++page)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                &frame->View(page).Model(), QAbstractItemModelTester::FailureReportingMode::Warning));
        StartLink();
        if (!expectLink)
            return;
        ASSERT_TRUE(Connect(uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }

    void Close()
    {
        testers.clear();
        LinkedWindow::Close();
    }

    TelegramListModel& ListModel() { return frame->CurrentView().Model(); }

    // Cell text by the store's logical column of the current mode.
    QString Cell(int row, CellColumn column)
    {
        TelegramListModel& list = ListModel();
        for (int c = 0; c < list.columnCount(); ++c)
            if (list.CellColumnOf(c) == column)
                return list.index(row, c).data().toString();
        return QStringLiteral("<absent>");
    }

    bool WaitRows(int rows, int timeoutMs = 3000)
    {
        return Wait([&] { return ListModel().rowCount() == rows; }, timeoutMs);
    }

    // Drops a file on the window, as the file manager does.
    void Drop(const QString& path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &enter);
        QApplication::sendEvent(frame.get(), &drop);
    }

    // Runs the command, cancels the file dialog it opens and returns the file the dialog
    // proposed; nothing when no dialog came.
    static std::optional<QString> CancelFileDialogOf(const std::function<void()>& command)
    {
        std::optional<QString> proposed;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                proposed = dialog->selectedFiles().value(0);
                dialog->reject();
            }
        });
        poll.start();
        command();
        return proposed;
    }

    std::filesystem::path journalFolder;  // empty: the window keeps no journal
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    uitest::ModelTesterFindings modelFindings;
};

TEST_F(WindowTest, TelegramsAppearInScrollAndOverwriteModeWithTheirCellTexts)
{
    Open();
    frame->Execute(Command::ModeScroll);
    server.SendTelegrams({
        Telegram(0x123, {0x11, 0x22, 0x33, 0x41, 0x42, 0x00, 0x7F, 0xFF}),
        Telegram(0x18DAF110 | WireExtendedBit, {0x02, 0x3E}),
        Telegram(0x7DF, {0, 0, 0, 0}, WireFlags::Remote),
        Telegram(0x500, std::vector<uint8_t>(15, 0xAB), WireFlags::CanFd),  // DLC code 15
        Telegram(0x123, {0x11, 0x22, 0x33, 0x41, 0x42, 0x00, 0x7F, 0xFE}),
    });
    ASSERT_TRUE(WaitRows(5));
    EXPECT_EQ(Cell(0, CellColumn::Number), "1");
    EXPECT_EQ(Cell(0, CellColumn::IdOrName), "123");
    EXPECT_EQ(Cell(0, CellColumn::Dlc), "8");
    EXPECT_EQ(Cell(0, CellColumn::Data), "11 22 33 41 42 00 7F FF");
    EXPECT_EQ(Cell(0, CellColumn::Ascii).left(5), ".\"3AB");
    EXPECT_EQ(Cell(1, CellColumn::IdOrName), "18DAF110");
    EXPECT_EQ(Cell(1, CellColumn::Data), "02 3E");
    EXPECT_EQ(Cell(2, CellColumn::Data), "Remote frame (length = 4)");
    EXPECT_EQ(Cell(2, CellColumn::Ascii), "");
    EXPECT_EQ(Cell(3, CellColumn::Dlc), "64");
    EXPECT_EQ(Cell(3, CellColumn::Data).split(' ').size(), 64);
    EXPECT_EQ(ListModel().index(1, 2).data(TelegramListModel::TypeLabelsRole).toInt(), TelegramListModel::LabelExt);
    EXPECT_EQ(ListModel().headerData(3, Qt::Horizontal).toString(), "CAN ID (hex)");

    frame->Execute(Command::IdentifierHex);
    EXPECT_EQ(Cell(0, CellColumn::IdOrName), "291");
    EXPECT_EQ(Cell(1, CellColumn::IdOrName), "417001744");
    EXPECT_EQ(ListModel().headerData(3, Qt::Horizontal).toString(), "CAN ID (dec)");
    frame->Execute(Command::IdentifierHex);

    frame->Execute(Command::ModeOverwrite);
    EXPECT_TRUE(frame->Action(Command::ModeOverwrite)->isChecked());
    ASSERT_EQ(ListModel().rowCount(), 4);
    EXPECT_EQ(ListModel().columnCount(), 8);
    int row123 = -1;
    for (int row = 0; row < 4; ++row)
        if (Cell(row, CellColumn::IdOrName) == "123")
            row123 = row;
    ASSERT_GE(row123, 0);
    EXPECT_EQ(Cell(row123, CellColumn::Count), "2");
    EXPECT_EQ(Cell(row123, CellColumn::Data), "11 22 33 41 42 00 7F FE");
    EXPECT_NE(ListModel().index(row123, 6).data(TelegramListModel::ChangeMaskRole).toUInt(), 0u)
        << "the changed last byte is marked";

    server.SendTelegrams({Telegram(0x124, {1})});
    ASSERT_TRUE(WaitRows(5));
}

TEST_F(WindowTest, RowCountFollowsTheTelegramLimit)
{
    Open();
    Store().SetTelegramLimit(1000);
    std::vector<WireTelegram> telegrams;
    for (uint32_t i = 0; i < 1300; ++i)
        telegrams.push_back(Telegram(0x100 + i % 7, {uint8_t(i), uint8_t(i >> 8)}, 0, 1700000000000000ull + i * 100));
    server.SendTelegrams({telegrams.begin(), telegrams.begin() + 900});
    ASSERT_TRUE(WaitRows(900));
    server.SendTelegrams({telegrams.begin() + 900, telegrams.end()});
    ASSERT_TRUE(Wait([&] { return Store().TelegramCounter() == 1300; }));
    ASSERT_TRUE(WaitRows(1000));
    EXPECT_EQ(Cell(0, CellColumn::Number), "301") << "the oldest rows went";
    EXPECT_EQ(Cell(999, CellColumn::Number), "1300");
    EXPECT_EQ(frame->CurrentView().rowAt(frame->CurrentView().viewport()->height() - 1) < 0
                  ? 999
                  : frame->CurrentView().rowAt(frame->CurrentView().viewport()->height() - 1),
              999)
        << "Most recent keeps the last row in view";
}

TEST_F(WindowTest, TraceImportTakesTheReceiveQueueUnderItsProgressWindow)
{
    Open();
    std::vector<uint8_t> trace = TraceHeader(1'000'000'000'000);
    for (uint32_t i = 0; i < 250; ++i)
        AppendTraceRecord(trace, {.offsetMs = i, .dlc = 1, .identifier = 0x300, .data = {uint8_t(i)}});
    const std::string path = QDir::temp().filePath("canrx-window-import.trc").toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(trace.data()), long(trace.size()));
    frame->Import(InputFileKind::Trace, path);
    EXPECT_TRUE(frame->LoadProgressOpen()) << "opened before the queue is drained";
    ASSERT_TRUE(WaitRows(250));
    EXPECT_FALSE(frame->LoadProgressOpen()) << "closed when the queue is empty";
    std::remove(path.c_str());
}

TEST_F(WindowTest, ScrollingAwayFromTheEndSwitchesMostRecentOff)
{
    Open();
    std::vector<WireTelegram> telegrams;
    for (uint32_t i = 0; i < 200; ++i)
        telegrams.push_back(Telegram(0x200, {uint8_t(i)}, 0, 1700000000000000ull + i * 100));
    server.SendTelegrams(telegrams);
    ASSERT_TRUE(WaitRows(200));
    ASSERT_TRUE(frame->View().MostRecent());
    TelegramListView& view = frame->CurrentView();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Home);
    ASSERT_TRUE(Wait([&] { return !frame->View().MostRecent(); }, 1000));
    const int top = view.rowAt(0);
    server.SendTelegrams({telegrams.begin(), telegrams.begin() + 50});
    ASSERT_TRUE(WaitRows(250));
    EXPECT_EQ(view.rowAt(0), top) << "the rows stay where they are";
    // The rows may come in with the rebuild after the document came; the mark follows
    // at the refresh tick.
    EXPECT_TRUE(Wait([&] { return !frame->Action(Command::MostRecent)->isChecked(); }, 1000));
}

TEST_F(WindowTest, TriggerFiringInOverwriteModeSwitchesToScrollModeSaysSoAndShowsTheTriggerRow)
{
    Open();
    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.after = 2;
    Store().SetTrigger(trigger);
    frame->Execute(Command::ModeOverwrite);
    // Enough rows ahead of the trigger that it lies far above the end of the list.
    std::vector<WireTelegram> before;
    for (uint32_t i = 0; i < 300; ++i)
        before.push_back(Telegram(0x300, {uint8_t(i)}));
    WireTelegram marked = Telegram(0x321, {1, 2});
    marked.flags2 = WireFlags::TriggerFulfilled;
    before.push_back(marked);
    for (uint32_t i = 0; i < 300; ++i)
        before.push_back(Telegram(0x322, {uint8_t(i)}));
    server.SendTelegrams(before);
    ASSERT_TRUE(Wait([&] { return Store().TelegramCounter() >= 302; }));
    EXPECT_EQ(Store().Display().mode, ViewMode::Scroll);
    EXPECT_TRUE(frame->Action(Command::ModeScroll)->isChecked());
    EXPECT_TRUE(frame->MessagePaneText().startsWith("Trigger fired at No. 301; switched to Scroll mode"))
        << frame->MessagePaneText().toStdString();
    TelegramListView& view = frame->CurrentView();
    ASSERT_TRUE(Wait([&] { return ListModel().rowCount() >= 302; }));
    frame->OnRefreshTimer();
    const int first = view.rowAt(0);
    const int last = view.rowAt(view.viewport()->height() - 1);
    EXPECT_TRUE(first <= 300 && (last < 0 || 300 <= last)) << "shows rows " << first << " to " << last;
    EXPECT_EQ(ListModel().index(300, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 128))
        << "the trigger row is marked";
}

TEST_F(WindowTest, CloseQueryIsAnsweredAndLaterTelegramsStillArrive)
{
    Open();
    server.SendTelegrams({Telegram(0x100, {1})});
    ASSERT_TRUE(WaitRows(1));
    ASSERT_TRUE(document->IsModified());

    // The user cancels the save question: the window stays.
    boxes.QueueAnswer(MessageAnswer::Cancel);
    server.Send(MakePackage(TestStation(), PackageType::CloseQuery));
    auto answer = server.ReceiveType(PackageType::CloseAnswer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(PayloadU32(*answer), 0u);
    EXPECT_FALSE(frame->CloseAgreed());

    boxes.QueueAnswer(MessageAnswer::No);
    server.Send(MakePackage(TestStation(), PackageType::CloseQuery));
    answer = server.ReceiveType(PackageType::CloseAnswer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(PayloadU32(*answer), 1u);
    EXPECT_TRUE(frame->CloseAgreed());
    EXPECT_FALSE(document->IsModified());

    // The main application did not close the window: an answer is not a close.
    server.SendTelegrams({Telegram(0x101, {2}), Telegram(0x102, {3})});
    ASSERT_TRUE(WaitRows(3));
    EXPECT_EQ(Store().TelegramCounter(), 3u);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(WindowTest, LostMainApplicationAsksToSaveTheRecording)
{
    struct Case {
        const char* name;
        MessageAnswer answer;
        bool staysOpen;
    };
    const Case cases[] = {
        {"cancel keeps the window open, offline", MessageAnswer::Cancel, true},
        {"no lets the recording go", MessageAnswer::No, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        server.SendTelegrams({Telegram(0x100, {1}), Telegram(0x101, {2})});
        ASSERT_TRUE(WaitRows(2));
        boxes.Clear();
        boxes.QueueAnswer(MessageAnswer::Ok);
        boxes.QueueAnswer(c.answer);
        server.Vanish();
        ASSERT_TRUE(Wait([&] { return boxes.ShownMessages().size() == 2; }, 5000));
        EXPECT_EQ(boxes.ShownMessages()[0].text, LoadString(IDS_CONNECTION_LOST).toStdString());
        EXPECT_EQ(boxes.ShownMessages()[1].buttons, MessageButtons::YesNoCancel) << "the save question";
        uitest::Turn(100);
        EXPECT_EQ(frame->isVisible(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_TRUE(frame->Offline());
            EXPECT_EQ(frame->MessagePaneText(), "No connection to the main application");
            EXPECT_FALSE(frame->Action(Command::StartController)->isEnabled());
            EXPECT_FALSE(frame->Action(Command::PauseReceiving)->isEnabled());
            EXPECT_TRUE(frame->Action(Command::ExportCsv)->isEnabled()) << "the recording can still be exported";
            EXPECT_EQ(ListModel().rowCount(), 2);
        }
        Close();
    }
}

TEST_F(WindowTest, LostMainApplicationWithNothingUnsavedClosesAfterTheMessage)
{
    Open();
    ASSERT_FALSE(document->IsModified());
    server.Vanish();
    ASSERT_TRUE(Wait([&] { return !frame->isVisible(); }, 5000));
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(boxes.ShownMessages()[0].text, LoadString(IDS_CONNECTION_LOST).toStdString());
}

// A log opened over a saved recording is a new recording: Save asks where, proposing the
// log's name, and the saved file stays as it was.
TEST_F(WindowTest, SaveAfterOpeningALogAsksWhereAndLeavesTheSavedRecordingAlone)
{
    Open();
    server.SendTelegrams({Telegram(0x100, {1}), Telegram(0x101, {2})});
    ASSERT_TRUE(WaitRows(2));
    const std::string saved = dir.filePath(QStringLiteral("journal.cmr")).toStdString();
    ASSERT_TRUE(document->SaveDocument(saved));
    const std::string before = FileBytes(saved);
    const QString log = dir.filePath(QStringLiteral("drive.log"));
    std::ofstream(log.toStdString()) << "(1700000000.000100) can0 200#01\n(1700000000.000200) can0 201#02\n"
                                        "(1700000000.000300) can0 202#03\n";
    Drop(log);
    ASSERT_TRUE(WaitRows(3));
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("drive.log[*] - "))) << frame->windowTitle().toStdString();
    EXPECT_TRUE(frame->isWindowModified());

    EXPECT_EQ(CancelFileDialogOf([&] { frame->Execute(Command::FileSave); }), dir.filePath(QStringLiteral("drive.cmr")));
    EXPECT_EQ(FileBytes(saved), before);
    EXPECT_TRUE(document->PathName().empty());
    EXPECT_EQ(CancelFileDialogOf([&] { frame->Execute(Command::ExportCsv); }), dir.filePath(QStringLiteral("drive.csv")));
    EXPECT_EQ(RecentFiles(*settings, Section).Files().front(), log.toStdString()) << "imported logs are recent files too";
}

TEST_F(WindowTest, TitleAndMessagesNameTheDocumentAndTheStation)
{
    Open();
    const QString station = QStringLiteral("ui-test (T-1) - CAN 1");
    const QString application = QApplication::applicationDisplayName();
    EXPECT_EQ(frame->windowTitle(), station + QStringLiteral("[*] - ") + application);
    EXPECT_FALSE(frame->isWindowModified());
    server.SendTelegrams({Telegram(0x100, {1})});
    ASSERT_TRUE(WaitRows(1));
    EXPECT_TRUE(frame->isWindowModified());

    const auto question = [&] {
        boxes.Clear();
        boxes.QueueAnswer(MessageAnswer::Cancel);
        frame->Execute(Command::FileNew);
        EXPECT_EQ(boxes.ShownMessages().size(), 1u);
        return boxes.ShownMessages().empty() ? RecordingMessageBoxes::Shown{} : boxes.ShownMessages().back();
    };
    const RecordingMessageBoxes::Shown untitled = question();
    EXPECT_EQ(untitled.text, "Save changes to " + station.toStdString() + "?");
    EXPECT_EQ(untitled.caption, (station + QStringLiteral(" - ") + application).toStdString())
        << "boxes say which window speaks";

    ASSERT_TRUE(document->SaveDocument(dir.filePath(QStringLiteral("run.cmr")).toStdString()));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("run.cmr[*] - ") + station + QStringLiteral(" - ") + application);
    EXPECT_FALSE(frame->isWindowModified());
    server.SendTelegrams({Telegram(0x101, {1})});
    ASSERT_TRUE(Wait([&] { return frame->isWindowModified(); }));
    EXPECT_EQ(question().text, "Save changes to run.cmr?");
}

TEST_F(WindowTest, RecentFilesMenuOpensWhatItLists)
{
    Open();
    const std::string first = dir.filePath(QStringLiteral("first.cmr")).toStdString();
    const std::string second = dir.filePath(QStringLiteral("second.cmr")).toStdString();
    server.SendTelegrams({Telegram(0x100, {1})});
    ASSERT_TRUE(WaitRows(1));
    ASSERT_TRUE(document->SaveDocument(first));
    ASSERT_TRUE(document->SaveDocument(second));
    RecentFiles recent(*settings, Section);
    recent.Add(first);
    recent.Add(second);

    QMenu& menu = frame->RecentFilesMenu();
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("&1 ") + QString::fromStdString(second));
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("&2 ") + QString::fromStdString(first));
    menu.actions()[1]->trigger();
    EXPECT_EQ(document->PathName(), first);
    EXPECT_EQ(recent.Files().front(), first) << "an opened file becomes the newest";
}

TEST_F(WindowTest, SavingOverAnEarlierVersionAsksOnce)
{
    Open();
    // A schema 1 file: the store object alone, ending after its lists.
    ArchiveWriter old;
    old.ClassRecord(1, "CDUVUvarizoZeDocDaten");
    old.ClassRecord(1, "CDUVUvarizoZeMessageListe");
    for (uint32_t value : {0u, 1u, 0u, 0u, 0u})
        old.U32(value);
    const std::string path = dir.filePath(QStringLiteral("old.cmr")).toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(old.Data().data()), long(old.Data().size()));
    ASSERT_TRUE(document->OpenDocument(path));
    boxes.Clear();

    boxes.QueueAnswer(MessageAnswer::No);
    EXPECT_FALSE(document->SaveDocument(path));
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(boxes.ShownMessages()[0].text, LoadString(IDS_EARLIER_VERSION).toStdString());
    EXPECT_EQ(boxes.ShownMessages()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(boxes.ShownMessages()[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(document->Doc().EarlierVersion()) << "declined: nothing written";

    boxes.QueueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(document->SaveDocument(path));
    boxes.Clear();
    EXPECT_TRUE(document->SaveDocument(path));
    EXPECT_TRUE(boxes.ShownMessages().empty()) << "asked once";
}

TEST_F(WindowTest, BecomingTheActiveWindowTellsTheMainApplication)
{
    Open();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(Wait([&] { return other.isActiveWindow(); }));
    frame->activateWindow();
    ASSERT_TRUE(Wait([&] { return frame->isActiveWindow(); }));
    const auto focused = server.ReceiveType(PackageType::Focused);
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused->station.Matches(TestStation()));
}

TEST_F(WindowTest, UsersCloseAnnouncesItAndClosesAfterTheDelay)
{
    Open();
    const auto up = server.ReceiveType(PackageType::ClientState);
    ASSERT_TRUE(up);
    ASSERT_NE(PayloadU32(*up), 0u);
    frame->Execute(Command::Exit);
    const auto closing = server.ReceiveType(PackageType::ClientState);
    ASSERT_TRUE(closing);
    EXPECT_EQ(PayloadU32(*closing), 0u);
    EXPECT_TRUE(frame->isVisible()) << "closing waits for the main application";
    EXPECT_TRUE(Wait([&] { return !frame->isVisible(); }, 1000));
    EXPECT_TRUE(model->TryTakeCloseSemaphore()) << "the semaphore is released";
    model->ReleaseCloseSemaphore();
}

TEST_F(WindowTest, JournalFollowsTheRecordingAndGoesWithANormalClose)
{
    journalFolder = dir.filePath(QStringLiteral("Journals")).toStdString();
    Open();
    ASSERT_NE(frame->Journal(), nullptr);
    const std::filesystem::path file = frame->Journal()->Folder() / "a.rxj";
    const auto journaled = [&] {
        frame->OnRefreshTimer();  // flushes
        EXPECT_TRUE(frame->Journal()->Sync());
        return ReadJournalFile(file).records.size();
    };
    server.SendTelegrams({Telegram(0x100, {1}), Telegram(0x101, {2}), Telegram(0x102, {3})});
    ASSERT_TRUE(WaitRows(3));
    EXPECT_EQ(journaled(), 3u);

    frame->Execute(Command::ClearView);
    EXPECT_EQ(journaled(), 0u) << "what the user cleared is not offered again";
    server.SendTelegrams({Telegram(0x103, {4})});
    ASSERT_TRUE(WaitRows(1));
    EXPECT_EQ(journaled(), 1u);

    boxes.QueueAnswer(MessageAnswer::No);
    frame->Execute(Command::Exit);
    ASSERT_TRUE(Wait([&] { return !frame->isVisible(); }, 2000));
    EXPECT_FALSE(std::filesystem::exists(file.parent_path())) << "closed as the user chose: the journal goes";
}

TEST_F(WindowTest, TwoShowModeChangesWithin100msRebuildOnce)
{
    Open();
    frame->Execute(Command::SymbolicDecoding);
    uitest::Turn(250);
    const int before = frame->RebuildCount();
    frame->Execute(Command::ShowNone);
    frame->Execute(Command::ShowDecoded);
    uitest::Turn(350);
    EXPECT_EQ(frame->RebuildCount(), before + 1);
    EXPECT_EQ(Store().Display().decoding.showRaw, ShowRawMode::DecodedOnly);
    EXPECT_TRUE(frame->Action(Command::ShowDecoded)->isChecked());
}

TEST_F(WindowTest, VersionMismatchShowsItsMessageAndCloses)
{
    Open("not-the-version", 0, false);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(Wait([&] { return !frame->isVisible(); }));
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    // The main application has not named itself yet: the text names this program.
    EXPECT_EQ(boxes.ShownMessages()[0].text, "This version of the " + QCoreApplication::applicationName().toStdString() +
                                                 " doesn't correspond with the version of the main window.");
}

TEST_F(WindowTest, RefusedConnectionShowsItsMessageAndCloses)
{
    Open(InterfaceVersionGuid, test::FreePort(), false);
    ASSERT_TRUE(Wait([&] { return !frame->isVisible(); }, 5000));
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_NE(boxes.ShownMessages()[0].text.find("No connection could be made"), std::string::npos);
}

TEST_F(WindowTest, ColumnLayoutSurvivesARestart)
{
    Open();
    {
        TelegramListView& view = frame->CurrentView();
        view.ToggleColumn(int(ScrollColumn::Dlc));
        EXPECT_TRUE(view.horizontalHeader()->isSectionHidden(4));
        view.horizontalHeader()->moveSection(5, 0);  // Data first
        view.horizontalHeader()->resizeSection(1, 300);
    }
    Close();
    Open();
    {
        TelegramListView& view = frame->CurrentView();
        EXPECT_TRUE(view.horizontalHeader()->isSectionHidden(4));
        EXPECT_FALSE(view.IsColumnShown(int(ScrollColumn::Dlc)));
        EXPECT_EQ(view.horizontalHeader()->logicalIndex(0), 5);
        EXPECT_EQ(view.columnWidth(1), 300);
        view.ResetColumns();
        EXPECT_FALSE(view.horizontalHeader()->isSectionHidden(4));
        EXPECT_EQ(view.horizontalHeader()->logicalIndex(0), 0);
    }
    Close();
    Open();
    {
        TelegramListView& view = frame->CurrentView();
        EXPECT_GE(view.columnWidth(4), 40) << "a hidden column comes back with its default width";
        for (int visual = 0; visual < 7; ++visual)
            EXPECT_EQ(view.horizontalHeader()->logicalIndex(visual), visual);
        EXPECT_EQ(view.columnWidth(1), 240);
    }
}

TEST_F(WindowTest, CtrlCPutsTheRowBlockAndItsTextOnTheClipboard)
{
    Open();
    server.SendTelegrams({Telegram(0x123, {0xDE, 0xAD})});
    ASSERT_TRUE(WaitRows(1));
    server.SendStatus(true, true);  // reception paused: rows may be clicked
    ASSERT_TRUE(Wait([&] { return model->Status().receivingStopped != 0; }));
    TelegramListView& view = frame->CurrentView();
    view.selectRow(0);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const QByteArray block = mime->data(QString::fromLatin1(ClipboardFormatName));
    ListEntry entry;
    ASSERT_TRUE(view.Model().RowEntry(0, entry));
    EXPECT_EQ(block.size(), qsizetype(153 + entry.decodedText.size()));
    EXPECT_EQ(QByteArray(block.constData() + 36, 4), QByteArray("\x23\x01\x00\x00", 4)) << "identifier";
    EXPECT_TRUE(mime->text().contains(QLatin1String("DE AD"))) << mime->text().toStdString();
}

TEST_F(WindowTest, ControllerStateShowsInTheToolBarAndMessagePane)
{
    Open();
    // The controller's state arrives with the link-up packages, maybe after Open returned.
    ASSERT_TRUE(Wait([&] { return frame->MessagePaneText() == "Ready"; })) << frame->MessagePaneText().toStdString();
    EXPECT_TRUE(frame->Action(Command::StartController)->isChecked());
    EXPECT_TRUE(frame->Action(Command::PauseReceiving)->isEnabled());
    server.SendStatus(true, true);
    ASSERT_TRUE(Wait([&] { return frame->MessagePaneText() == "Receive stopped"; }));
    EXPECT_EQ(frame->Action(Command::PauseReceiving)->text(), "Continue Receiving");
    server.SendStatus(false);
    ASSERT_TRUE(Wait([&] { return frame->MessagePaneText() == "CAN controller inactive"; }));
    EXPECT_FALSE(frame->Action(Command::PauseReceiving)->isEnabled());
    EXPECT_EQ(frame->InterfacePaneText(), " ui-test (T-1) - CAN 1");
}

// A folder dropped where a file belongs: the window says which and why, with the
// import's own sentence first, and the list stays as it was.
TEST_F(WindowTest, ACandumpLogDroppedOnTheWindowImportsItsGoodLinesAndNamesTheBadOnes)
{
    Open();
    const QString path = dir.filePath(QStringLiteral("drive.log"));
    std::ofstream(path.toStdString()) << "(1700000000.000100) can0 100#01\n"
                                         "(1700000000.000200) can0 100#0\n"
                                         "(1700000000.000300) can0 18DAF110##1" + std::string(24, 'B') + "\n"
                                         "(1700000000.000400) can0 20000088#0000040A00000000\n";
    // The message is up while the window takes the good lines, as a modal box is: the
    // progress window goes when they are in, not after the next telegram.
    boxes.SetWhileShown([] { uitest::Turn(200); });
    Drop(path);
    ASSERT_TRUE(Wait([&] { return !boxes.ShownMessages().empty(); }));
    EXPECT_FALSE(frame->LoadProgressOpen());
    const std::string text = boxes.ShownMessages()[0].text;
    EXPECT_EQ(text.rfind(LoadString(IDS_IMPORT_CANDUMP_FAILED).toStdString() + "\n", 0), 0u) << text;
    EXPECT_NE(text.find("drive.log: 1 line is not a candump frame and was left out: line 2 ("), std::string::npos)
        << text;
    ASSERT_TRUE(WaitRows(3));
    EXPECT_EQ(Cell(1, CellColumn::Dlc), "12");
    EXPECT_EQ(Cell(2, CellColumn::Data), "RX: stuff error (data field)");

    // The menus offer the log beside the other formats.
    for (const auto& [command, menu] : {std::pair{Command::ExportCandump, "&Export"}, {Command::ImportCandump, "&Import"}}) {
        QAction* action = frame->Action(command);
        const auto holders = action->associatedObjects();
        EXPECT_TRUE(std::any_of(holders.begin(), holders.end(), [&](QObject* o) {
            auto* m = qobject_cast<QMenu*>(o);
            return m && m->title() == QLatin1String(menu);
        })) << action->text().toStdString();
    }
    EXPECT_EQ(frame->Action(Command::ImportCandump)->text(), QStringLiteral("candump &Log..."));
    EXPECT_EQ(frame->Action(Command::ExportCandump)->isEnabled(), frame->Action(Command::ExportCsv)->isEnabled())
        << "both exports are offered under one rule";
}

TEST_F(WindowTest, DroppedFoldersShowTheReasonAndChangeNothing)
{
    Open();
    for (const char* name : {"recording", "trace.trc"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(name)));
        const QString folder = dir.filePath(QString::fromLatin1(name));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        boxes.Clear();
        QApplication::sendEvent(frame.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QApplication::sendEvent(frame.get(), &drop);
        ASSERT_TRUE(Wait([&] { return !boxes.ShownMessages().empty(); }));
        const std::string text = boxes.ShownMessages()[0].text;
        EXPECT_NE(text.find(folder.toStdString() + ": it is a folder, not a file"), std::string::npos) << text;
        if (std::string(name).ends_with(".trc")) {
            EXPECT_EQ(text.rfind(LoadString(IDS_IMPORT_TRACE_FAILED).toStdString() + "\n", 0), 0u) << text;
        }
        EXPECT_EQ(Store().ScrollSize(), 0u);
        EXPECT_FALSE(document->IsModified());
    }
}

} // namespace
} // namespace canrx

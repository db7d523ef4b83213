// The receive window as users run it: telegrams from the main application in both modes,
// the trigger, closing and losing the main application, the journal, the layout and the
// controller state.

#include "tests/ui/WindowFixture.h"

namespace canrx {
namespace {

using namespace windowtest;
using uitest::Telegram;
using uitest::TestStation;
using uitest::Wait;

// Five telegrams cover a standard, an extended, a remote and a CAN FD frame, plus a repeat of
// 0x123 whose last byte changes. Scroll mode gives each its own row, and overwrite mode folds the
// repeat into one row.
TEST_F(WindowTest, TelegramsAppearInScrollAndOverwriteModeWithTheirCellTexts)
{
    Open();
    frame->Execute(Command::ModeScroll);
    // The CAN FD telegram carries 15 bytes so its DLC code is 15, which stands for 64 bytes on CAN
    // FD.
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
    // Bytes 0x11, 0x22, 0x33, 0x41 and 0x42 show as '.', '"', '3', 'A' and 'B': the control
    // character becomes a dot, and the rest are printable ASCII.
    EXPECT_EQ(Cell(0, CellColumn::Ascii).left(5), ".\"3AB");
    // The extended bit set on the wire is not part of the shown identifier.
    EXPECT_EQ(Cell(1, CellColumn::IdOrName), "18DAF110");
    EXPECT_EQ(Cell(1, CellColumn::Data), "02 3E");
    // A remote frame carries no data, so the data cell states its length and the ASCII cell stays
    // empty.
    EXPECT_EQ(Cell(2, CellColumn::Data), "Remote frame (length = 4)");
    EXPECT_EQ(Cell(2, CellColumn::Ascii), "");
    EXPECT_EQ(Cell(3, CellColumn::Dlc), "64");
    EXPECT_EQ(Cell(3, CellColumn::Data).split(' ').size(), 64);
    // Row 1 is the extended frame; its type labels carry the extended label.
    EXPECT_EQ(ListModel().index(1, 2).data(TelegramListModel::TypeLabelsRole).toInt(), TelegramListModel::LabelExt);
    EXPECT_EQ(ListModel().headerData(3, Qt::Horizontal).toString(), "CAN ID (hex)");

    // Toggling to decimal shows 0x123 as 291 and 0x18DAF110 as 417001744, and the header follows.
    frame->Execute(Command::IdentifierHex);
    EXPECT_EQ(Cell(0, CellColumn::IdOrName), "291");
    EXPECT_EQ(Cell(1, CellColumn::IdOrName), "417001744");
    EXPECT_EQ(ListModel().headerData(3, Qt::Horizontal).toString(), "CAN ID (dec)");
    // The second toggle returns to hex, so the later cells compare against hex identifiers.
    frame->Execute(Command::IdentifierHex);

    frame->Execute(Command::ModeOverwrite);
    EXPECT_TRUE(frame->Action(Command::ModeOverwrite)->isChecked());
    // Four distinct identifiers give four rows, since the two 0x123 telegrams share one.
    ASSERT_EQ(ListModel().rowCount(), 4);
    EXPECT_EQ(ListModel().columnCount(), 8);
    int row123 = -1;
    for (int row = 0; row < 4; ++row)
        if (Cell(row, CellColumn::IdOrName) == "123")
            row123 = row;
    ASSERT_GE(row123, 0);
    // The shared row counts both telegrams and shows the newer data.
    EXPECT_EQ(Cell(row123, CellColumn::Count), "2");
    EXPECT_EQ(Cell(row123, CellColumn::Data), "11 22 33 41 42 00 7F FE");
    EXPECT_NE(ListModel().index(row123, 6).data(TelegramListModel::ChangeMaskRole).toUInt(), 0u)
        << "the changed last byte is marked";

    // A new identifier adds a fifth row in overwrite mode.
    server.SendTelegrams({Telegram(0x124, {1})});
    ASSERT_TRUE(WaitRows(5));
}

// With a limit of 1000 rows and 1300 telegrams, the 300 oldest rows are dropped, leaving numbers
// 301 to 1300. Identifiers cycle through 0x100 to 0x106 and times are 100 µs apart.
TEST_F(WindowTest, RowCountFollowsTheTelegramLimit)
{
    Open();
    Store().SetTelegramLimit(1000);
    std::vector<WireTelegram> telegrams;
    for (uint32_t i = 0; i < 1300; ++i)
        telegrams.push_back(Telegram(0x100 + i % 7, {uint8_t(i), uint8_t(i >> 8)}, 0, 1700000000000000ull + i * 100));
    server.SendTelegrams({telegrams.begin(), telegrams.begin() + 900});
    // The first 900 stay under the limit, so every one has a row.
    ASSERT_TRUE(WaitRows(900));
    server.SendTelegrams({telegrams.begin() + 900, telegrams.end()});
    // Waiting on the store's counter first makes sure all 1300 have arrived before the row count
    // is checked.
    ASSERT_TRUE(Wait([&] { return Store().TelegramCounter() == 1300; }));
    ASSERT_TRUE(WaitRows(1000));
    EXPECT_EQ(Cell(0, CellColumn::Number), "301") << "the oldest rows went";
    EXPECT_EQ(Cell(999, CellColumn::Number), "1300");
    // rowAt gives -1 when the viewport's bottom lies below the last row; that case also means the
    // last row is in view.
    EXPECT_EQ(frame->CurrentView().rowAt(frame->CurrentView().viewport()->height() - 1) < 0
                  ? 999
                  : frame->CurrentView().rowAt(frame->CurrentView().viewport()->height() - 1),
              999)
        << "Most recent keeps the last row in view";
}

// Pressing Home moves away from the end, which must turn Most recent off. After that, new rows
// must not move what is shown.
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
    // Resending 50 telegrams adds 50 rows behind the 200, so the view's top row must not move.
    ASSERT_TRUE(WaitRows(250));
    EXPECT_EQ(view.rowAt(0), top) << "the rows stay where they are";
    // The rows may come in with the rebuild after the document came; the mark follows
    // at the refresh tick.
    EXPECT_TRUE(Wait([&] { return !frame->Action(Command::MostRecent)->isChecked(); }, 1000));
}

// In overwrite mode, the trigger telegram, number 301 with 300 before and 300 after it, must
// switch the window to scroll mode, report it and bring the trigger row into view.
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
    // At least 302 telegrams means the trigger telegram and at least one after it were counted.
    ASSERT_TRUE(Wait([&] { return Store().TelegramCounter() >= 302; }));
    EXPECT_EQ(Store().Display().mode, ViewMode::Scroll);
    EXPECT_TRUE(frame->Action(Command::ModeScroll)->isChecked());
    EXPECT_TRUE(frame->MessagePaneText().startsWith("Trigger fired at No. 301; switched to Scroll mode"))
        << frame->MessagePaneText().toStdString();
    TelegramListView& view = frame->CurrentView();
    ASSERT_TRUE(Wait([&] { return ListModel().rowCount() >= 302; }));
    // Calling the refresh tick directly lets the view scroll to the trigger row without waiting
    // for the timer.
    frame->OnRefreshTimer();
    const int first = view.rowAt(0);
    const int last = view.rowAt(view.viewport()->height() - 1);
    // Zero-based row 300 is telegram No. 301; last is -1 when the list ends above the viewport's
    // bottom.
    EXPECT_TRUE(first <= 300 && (last < 0 || 300 <= last)) << "shows rows " << first << " to " << last;
    EXPECT_EQ(ListModel().index(300, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 128))
        << "the trigger row is marked";
}

// A close query from the main application asks the user about saving; the answer packages carry 0
// for refused and 1 for agreed. Agreeing to close must not close the window by itself.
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
    // Cancel refuses, so the window answers 0 and does not agree to close.
    EXPECT_EQ(PayloadU32(*answer), 0u);
    EXPECT_FALSE(frame->CloseAgreed());

    boxes.QueueAnswer(MessageAnswer::No);
    server.Send(MakePackage(TestStation(), PackageType::CloseQuery));
    answer = server.ReceiveType(PackageType::CloseAnswer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(PayloadU32(*answer), 1u);
    EXPECT_TRUE(frame->CloseAgreed());
    // Answering No agrees to close and drops the recording's modified state.
    EXPECT_FALSE(document->IsModified());

    // The main application did not close the window: an answer is not a close.
    server.SendTelegrams({Telegram(0x101, {2}), Telegram(0x102, {3})});
    ASSERT_TRUE(WaitRows(3));
    // The counter runs on from 1 to 3, and the new telegrams mark the document modified again.
    EXPECT_EQ(Store().TelegramCounter(), 3u);
    EXPECT_TRUE(document->IsModified());
}

// Losing the link shows the connection-lost message, answered Ok, and then a save question whose
// answer decides whether the window stays. Each case opens and closes its own window.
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
        // Clearing earlier messages makes indices 0 and 1 the two messages the lost link brings.
        boxes.Clear();
        boxes.QueueAnswer(MessageAnswer::Ok);
        boxes.QueueAnswer(c.answer);
        server.Vanish();
        ASSERT_TRUE(Wait([&] { return boxes.ShownMessages().size() == 2; }, 5000));
        EXPECT_EQ(boxes.ShownMessages()[0].text, LoadString(IDS_CONNECTION_LOST).toStdString());
        EXPECT_EQ(boxes.ShownMessages()[1].buttons, MessageButtons::YesNoCancel) << "the save question";
        uitest::Turn(100);
        EXPECT_EQ(frame->isVisible(), c.staysOpen);
        // An offline window keeps its rows and export but disables the commands that need the
        // controller.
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

// With nothing unsaved there is no save question: the lost-link message is the only box, and the
// window closes.
TEST_F(WindowTest, LostMainApplicationWithNothingUnsavedClosesAfterTheMessage)
{
    Open();
    ASSERT_FALSE(document->IsModified());
    server.Vanish();
    ASSERT_TRUE(Wait([&] { return !frame->isVisible(); }, 5000));
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(boxes.ShownMessages()[0].text, LoadString(IDS_CONNECTION_LOST).toStdString());
}

TEST_F(WindowTest, BecomingTheActiveWindowTellsTheMainApplication)
{
    Open();
    // Activating another window first makes the frame's activation a real change that the window
    // reports.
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

// Exit sends a ClientState of 0 but keeps the window visible for a delay before it closes within a
// second. Once it is gone, the close semaphore must be free.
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
    // Releasing the semaphore taken above leaves it free for later tests.
    model->ReleaseCloseSemaphore();
}

TEST_F(WindowTest, JournalFollowsTheRecordingAndGoesWithANormalClose)
{
    // The journal folder is set before Open so the window creates its journal there.
    journalFolder = dir.filePath(QStringLiteral("Journals")).toStdString();
    Open();
    ASSERT_NE(frame->Journal(), nullptr);
    const std::filesystem::path file = frame->Journal()->Folder() / "a.rxj";
    // Each count first flushes by the refresh tick and syncs, so the file holds everything
    // received.
    const auto journaled = [&] {
        frame->OnRefreshTimer();  // flushes
        EXPECT_TRUE(frame->Journal()->Sync());
        return ReadJournalFile(file).records.size();
    };
    server.SendTelegrams({Telegram(0x100, {1}), Telegram(0x101, {2}), Telegram(0x102, {3})});
    ASSERT_TRUE(WaitRows(3));
    EXPECT_EQ(journaled(), 3u);

    // Clearing the view empties the journal too, so a later recovery does not bring back what was
    // cleared.
    frame->Execute(Command::ClearView);
    EXPECT_EQ(journaled(), 0u) << "what the user cleared is not offered again";
    server.SendTelegrams({Telegram(0x103, {4})});
    ASSERT_TRUE(WaitRows(1));
    EXPECT_EQ(journaled(), 1u);

    // No to the save question on Exit is a normal close, which removes the journal's folder.
    boxes.QueueAnswer(MessageAnswer::No);
    frame->Execute(Command::Exit);
    ASSERT_TRUE(Wait([&] { return !frame->isVisible(); }, 2000));
    EXPECT_FALSE(std::filesystem::exists(file.parent_path())) << "closed as the user chose: the journal goes";
}

// Two show-mode commands in quick succession must cause one rebuild, and the last one chosen wins.
TEST_F(WindowTest, TwoShowModeChangesWithin100msRebuildOnce)
{
    Open();
    frame->Execute(Command::SymbolicDecoding);
    // The pause lets the rebuild from symbolic decoding finish before the count is taken.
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
    // The wrong interface version must bring one message and close the window once the link is
    // taken.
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
    // A free port has no listener, so the connection is refused.
    Open(InterfaceVersionGuid, test::FreePort(), false);
    ASSERT_TRUE(Wait([&] { return !frame->isVisible(); }, 5000));
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_NE(boxes.ShownMessages()[0].text.find("No connection could be made"), std::string::npos);
}

// Column changes made by the user, a hidden column, a moved section and a width, must be stored
// and come back when the window opens again. A reset must return the defaults, and those defaults
// must also last across a restart.
TEST_F(WindowTest, ColumnLayoutSurvivesARestart)
{
    Open();
    {
        TelegramListView& view = frame->CurrentView();
        view.ToggleColumn(int(ScrollColumn::Dlc));
        EXPECT_TRUE(view.horizontalHeader()->isSectionHidden(4));
        // Moving section 5 to visual position 0 puts the data column first; logical indices stay
        // the same.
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
        // The Dlc column, once hidden, must not come back with zero width after the reset.
        EXPECT_GE(view.columnWidth(4), 40) << "a hidden column comes back with its default width";
        for (int visual = 0; visual < 7; ++visual)
            EXPECT_EQ(view.horizontalHeader()->logicalIndex(visual), visual);
        // 240 is column 1's default width, which the reset brought back in place of 300.
        EXPECT_EQ(view.columnWidth(1), 240);
    }
}

// Ctrl+C on a selected row puts a binary block and its text on the clipboard. The block is 153
// bytes plus the row's decoded text, with the identifier at byte 36.
TEST_F(WindowTest, CtrlCPutsTheRowBlockAndItsTextOnTheClipboard)
{
    Open();
    server.SendTelegrams({Telegram(0x123, {0xDE, 0xAD})});
    ASSERT_TRUE(WaitRows(1));
    // Pausing reception lets the row be selected.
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
    // 0x123 stored little-endian gives the bytes 23 01 00 00.
    EXPECT_EQ(QByteArray(block.constData() + 36, 4), QByteArray("\x23\x01\x00\x00", 4)) << "identifier";
    EXPECT_TRUE(mime->text().contains(QLatin1String("DE AD"))) << mime->text().toStdString();
}

// The controller's state, started, paused or inactive, must show in the message pane and set the
// toolbar actions.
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
    // The interface pane names the test station's device and serial, and its channel index 0 shows
    // as CAN 1.
    EXPECT_EQ(frame->InterfacePaneText(), " ui-test (T-1) - CAN 1");
}

} // namespace
} // namespace canrx

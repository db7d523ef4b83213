// The lists while telegrams stream in from the in-test main application: clicks select,
// the selection stays on its telegram through the refresh ticks, and the commands that
// work on the rows (copy, find, statistics) are there without pausing reception.

#include "store/TelegramStore.h"
#include "tests/ui/LinkedWindow.h"
#include "tests/ui/ModelTesterFindings.h"
#include "ui/MainWindow.h"
#include "ui/SpanStatisticsDialog.h"
#include "ui/TelegramListView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace canrx {
namespace {

using uitest::Telegram;
using uitest::Wait;

// Each test opens the window with the in-test main application's controller started, and the list
// has already seen the link come up before the test body runs.
class LiveListTest : public ::testing::Test, protected uitest::LinkedWindow {
protected:
    void SetUp() override
    {
        Show({.section = "Options (live-list-test_v1)"});
        // The tester is attached before the link starts, so it checks the first view's model
        // through every insert from the empty list on. It reports in Warning mode rather than
        // aborting.
        tester = std::make_unique<QAbstractItemModelTester>(&frame->View(0).Model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        StartLink();
        ASSERT_TRUE(Connect(uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }
    void TearDown() override
    {
        // The tester goes before Close, so it never checks a model the window is tearing down;
        // after that, any text in the findings fails the test.
        tester.reset();
        Close();
        EXPECT_EQ(findings.Text(), "");
    }

    TelegramListView& List() { return frame->CurrentView(); }

    // Sends telegrams and lets the refresh timer show them.
    void Receive(const std::vector<WireTelegram>& telegrams)
    {
        // The target count is taken before sending, so the wait ends only once the store has
        // counted every telegram of this batch.
        const uint32_t until = Store().TelegramCounter() + uint32_t(telegrams.size());
        server.SendTelegrams(telegrams);
        ASSERT_TRUE(Wait([&] { return Store().TelegramCounter() == until; }));
        // The store has the telegrams, but the rows change only on the window's refresh timer;
        // three periods let at least one tick pass.
        uitest::Turn(3 * MainWindow::RefreshPeriodMs);
    }

    // This finds the row by the text shown in the IdOrName column, as the tests write it:
    // upper-case hex with no prefix, such as "400" or "10A". The first match wins, and -1 means no
    // column or row holds it.
    int RowOfIdentifier(const QString& identifier)
    {
        TelegramListModel& list = List().Model();
        for (int column = 0; column < list.columnCount(); ++column)
            if (list.CellColumnOf(column) == CellColumn::IdOrName)
                for (int row = 0; row < list.rowCount(); ++row)
                    if (list.index(row, column).data().toString() == identifier)
                        return row;
        return -1;
    }

    void Click(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        // The click goes to the centre of the row's first cell, so it selects the whole row,
        // whatever column the identifier is in.
        const QRect cell = List().visualRect(List().Model().index(row, 0));
        QTest::mouseClick(List().viewport(), button, {}, cell.center());
    }

    // The identifier and number of the selected row, as Plot and Copy read it.
    std::string Selected()
    {
        const QModelIndexList rows = List().selectionModel()->selectedRows();
        ListEntry entry;
        // Anything other than exactly one selected row gives "none". Otherwise the result is
        // "number identifier" in decimal, for example "2 1024" for the second telegram, with
        // identifier 0x400.
        if (rows.size() != 1 || !List().Model().RowEntry(rows.front().row(), entry))
            return "none";
        return std::to_string(entry.number) + " " + std::to_string(entry.identifier);
    }

    std::unique_ptr<QAbstractItemModelTester> tester;
    uitest::ModelTesterFindings findings;
};

TEST_F(LiveListTest, InOverwriteModeAClickSelectsAndTheSelectionStaysOnItsKeyWhileRowsSortInAbove)
{
    frame->Execute(Command::ModeOverwrite);
    Receive({Telegram(0x300, {1}), Telegram(0x400, {2}), Telegram(0x500, {3})});
    // Sorted by identifier, so that new keys go in above the selected one.
    const int idSection = [&] {
        for (int column = 0; column < List().Model().columnCount(); ++column)
            if (List().Model().CellColumnOf(column) == CellColumn::IdOrName)
                return column;
        return -1;
    }();
    const QHeaderView* header = List().horizontalHeader();
    // The click lands halfway across the IdOrName header section, 5 pixels down. The assert checks
    // that the store took it as its sort column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(idSection) + header->sectionSize(idSection) / 2, 5));
    ASSERT_EQ(Store().Display().sortColumn, idSection);

    Click(RowOfIdentifier("400"));
    ASSERT_EQ(Selected(), "2 1024") << "a click while telegrams arrive";
    const int scrolled = List().verticalScrollBar()->value();
    // The 0x100, 0x200 and 0x150 keys sort in above 0x400, which moves its row down. 0x300 gets a
    // new telegram on every pass.
    for (uint32_t id : {0x100u, 0x200u, 0x400u, 0x150u})
        Receive({Telegram(id, {4}), Telegram(0x300, {5})});
    EXPECT_EQ(Selected(), "2 1024") << "several refresh ticks later, rows sorted in above it";
    EXPECT_EQ(List().selectionModel()->currentIndex().row(), RowOfIdentifier("400"));
    // The scroll position must not move, even though rows were inserted above the selection.
    EXPECT_EQ(List().verticalScrollBar()->value(), scrolled);

    // A right click selects its row before the menu opens, and the menu offers Copy, Plot, Watch
    // and taking bits of the row to a symbol file.
    const int row = RowOfIdentifier("500");
    Click(row, Qt::RightButton);
    EXPECT_EQ(Selected(), "3 1280");
    QStringList offered;
    // The timer is set before the event is sent. If the view runs its menu modally, sendEvent
    // returns only after this callback has read the popup's actions and closed it.
    QTimer::singleShot(100, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                offered << action->text();
            menu->close();
        }
    });
    const QPoint at = List().visualRect(List().Model().index(row, 0)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, List().viewport()->mapToGlobal(at));
    QApplication::sendEvent(List().viewport(), &menuEvent);
    // The expected texts include their ampersand mnemonics, exactly as the actions hold them.
    EXPECT_EQ(offered, (QStringList{"&Copy", "&Plot", "&Watch", "Add Bits to Symbol &File..."}));
}

TEST_F(LiveListTest, InScrollModeTheSelectionKeepsItsTelegramWhileTheLimitDropsRowsAndTheRowCommandsWork)
{
    // With a limit of 20, the three later telegrams push numbers 1 to 3 out of the store.
    Store().SetTelegramLimit(20);
    std::vector<WireTelegram> first;
    for (uint8_t i = 0; i < 20; ++i)
        first.push_back(Telegram(0x100 + i, {i}));
    Receive(first);
    frame->Execute(Command::MostRecent);  // stop following the end, so the row stays in view
    List().scrollToTop();
    uitest::Turn(2 * MainWindow::RefreshPeriodMs);
    Click(RowOfIdentifier("10A"));
    // "10A" is the eleventh telegram sent, i = 10, so its number is 11 and its identifier is 0x10A
    // = 266.
    ASSERT_EQ(Selected(), "11 266");
    Receive({Telegram(0x200, {1}), Telegram(0x201, {2}), Telegram(0x202, {3})});
    EXPECT_EQ(Selected(), "11 266") << "three rows went from the front";
    EXPECT_EQ(List().selectionModel()->currentIndex().row(), RowOfIdentifier("10A"));

    // The commands on the rows work while reception goes on.
    for (const Command command : {Command::Copy, Command::Find, Command::FindNext, Command::ExportCsv,
                                  Command::ExportCandump, Command::SpanStatistics})
        EXPECT_TRUE(frame->Action(command)->isEnabled()) << int(command);
    const QList<QAction*> menus = frame->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    // Index 1 assumes the File menu comes first.
    EXPECT_TRUE(menus[1]->menu()->actions().contains(frame->Action(Command::Copy))) << "in the Edit menu";

    // Statistics of a Span: from the selected telegram's number to the end, in numbers
    // of the No column, not rows of the list.
    frame->Action(Command::SpanStatistics)->trigger();
    SpanStatisticsDialog* dialog = frame->SpanStatistics();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Wait([&] { return !dialog->Computing(); }));
    // After 23 telegrams under a limit of 20, numbers 4 to 23 remain. The span runs from the
    // selected 11 to 23, which is 13 telegrams, and 4 is the lowest number the dialog accepts.
    EXPECT_EQ(dialog->FromNumber().value(), 11);
    EXPECT_EQ(dialog->ToNumber().value(), 23);
    EXPECT_EQ(dialog->FromNumber().minimum(), 4);
    EXPECT_TRUE(dialog->Summary().text().startsWith("No. 11 to 23: 13 telegrams")) << dialog->Summary().text().toStdString();
    // A zero receivingStopped shows the statistics run did not pause reception.
    EXPECT_EQ(model->Status().receivingStopped, 0u) << "reception went on";
}

// Telegrams whose identifier is the number the window gives them, so that a row names
// the telegram it shows; every third one is an extended CAN FD frame with a bit-rate switch.
std::vector<WireTelegram> Numbered(uint32_t after, int count)
{
    std::vector<WireTelegram> telegrams;
    // The numbers are after + 1 up to after + count. This matches what the window assigns only
    // when the store's counter stands at `after` when they arrive.
    for (uint32_t number = after + 1; number <= after + uint32_t(count); ++number) {
        const bool fd = number % 3 == 0;
        // Each number's low and high bytes become the data. Multiples of 3 get the extended bit
        // and the CAN FD and bit-rate-switch flags.
        telegrams.push_back(Telegram(number | (fd ? WireExtendedBit : 0), {uint8_t(number), uint8_t(number >> 8)},
                                     fd ? uint16_t(WireFlags::CanFd | WireFlags::BitRateSwitch) : uint16_t(0)));
    }
    return telegrams;
}

TEST_F(LiveListTest, AtTheLimitAClickedTelegramStaysInPlaceAndCopyTakesExactlyItBetweenTicks)
{
    Store().SetTelegramLimit(300);
    // With 400 received under a limit of 300, the store holds numbers 101 to 400.
    Receive(Numbered(0, 400));
    frame->Execute(Command::MostRecent);  // off: the list holds still
    List().verticalScrollBar()->setValue(100);
    uitest::Turn(2 * MainWindow::RefreshPeriodMs);
    auto numberAt = [&](int row) {
        ListEntry entry;
        return List().Model().RowEntry(row, entry) ? entry.number : 0u;
    };
    const int topRow = List().verticalScrollBar()->value();
    const uint32_t top = numberAt(topRow);
    uint32_t clicked = 0;
    // Four consecutive numbers always include a multiple of 3. So one of rows topRow + 2 to topRow
    // + 5 is an FD telegram, whose Type column reads "Ext FD BRS".
    for (int row = topRow + 2; row < topRow + 6 && !clicked; ++row)
        if (numberAt(row) % 3 == 0) {
            Click(row);
            clicked = numberAt(row);
        }
    ASSERT_NE(clicked, 0u);
    // The row's vertical pixel position is kept, so each tick can check which telegram sits at
    // that same spot.
    const int y = List().visualRect(List().selectionModel()->selectedRows().front()).center().y();
    QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    const QString number = QString::number(clicked);
    const QString identifier = QString::number(clicked, 16).toUpper();
    EXPECT_TRUE(copied.startsWith(number + "\t")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("\tExt FD BRS\t")) << "the Type column too: " << copied.toStdString();
    EXPECT_TRUE(copied.contains(identifier)) << copied.toStdString();

    // The store is full, so each of the 12 telegrams per tick drops one from the front. Copy runs
    // before the refresh, while the view still shows the old rows.
    for (int tick = 0; tick < 5; ++tick) {
        // Telegrams arrive and the limit drops as many from the front; Copy comes before
        // the list's next refresh has moved any row.
        const uint32_t until = Store().TelegramCounter() + 12;
        server.SendTelegrams(Numbered(Store().TelegramCounter(), 12));
        ASSERT_TRUE(Wait([&] { return Store().TelegramCounter() == until; }));
        QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), copied) << "tick " << tick;
        // After the refresh, both the clicked telegram and the top telegram must stay at the same
        // screen position, even though rows were dropped from the front.
        uitest::Turn(2 * MainWindow::RefreshPeriodMs);
        EXPECT_EQ(numberAt(List().rowAt(y)), clicked) << "the clicked telegram stays where it was, tick " << tick;
        EXPECT_EQ(numberAt(List().verticalScrollBar()->value()), top) << "and so does the top, tick " << tick;
        EXPECT_EQ(Selected(), std::to_string(clicked) + " " + std::to_string(clicked));
    }
    // 5 ticks of 12 make 60 more telegrams, so the counter must be at least 460.
    EXPECT_GT(Store().TelegramCounter(), 400u + 59u);
}

TEST_F(LiveListTest, TheListMovesOnlyWhenTheLimitDropsItsTopTelegramAndSaysSo)
{
    // Below the limit, appended rows leave the view where it is.
    Receive(Numbered(0, 100));
    // Executing MostRecent here turns following off, so the scroll position set next holds.
    frame->Execute(Command::MostRecent);
    List().verticalScrollBar()->setValue(40);
    uitest::Turn(2 * MainWindow::RefreshPeriodMs);
    Receive(Numbered(100, 30));
    // 130 telegrams with no limit set drop nothing, so row 40 stays at the top.
    EXPECT_EQ(List().verticalScrollBar()->value(), 40);

    // At the top of a full list the oldest telegram goes with the next one that comes.
    Store().SetTelegramLimit(130);
    // Ctrl+Home puts the view at row 0 without turning MostRecent back on, as the next check
    // confirms.
    QTest::keyClick(&List(), Qt::Key_Home, Qt::ControlModifier);
    uitest::Turn(2 * MainWindow::RefreshPeriodMs);
    EXPECT_FALSE(frame->Action(Command::MostRecent)->isChecked());
    // Five more telegrams make 135 under a limit of 130. Numbers 1 to 5 go, the first row becomes
    // number 6, and the message pane names it.
    Receive(Numbered(130, 5));
    EXPECT_EQ(List().verticalScrollBar()->value(), 0);
    ListEntry first;
    ASSERT_TRUE(List().Model().RowEntry(0, first));
    EXPECT_EQ(first.number, 6u);
    EXPECT_TRUE(frame->MessagePaneText().contains("dropped")) << frame->MessagePaneText().toStdString();
    EXPECT_TRUE(frame->MessagePaneText().contains("No. 6")) << frame->MessagePaneText().toStdString();
}

TEST_F(LiveListTest, AFrozenListKeepsItsRowsCountsWhatArrivesAndShowsItWhenThawed)
{
    Receive(Numbered(0, 20));
    // The row count is read after the refresh, so it counts all 20 telegrams.
    const int shown = List().Model().rowCount();
    frame->Action(Command::FreezeDisplay)->trigger();
    EXPECT_TRUE(frame->Action(Command::FreezeDisplay)->isChecked());
    Receive(Numbered(20, 31));
    EXPECT_EQ(List().Model().rowCount(), shown);
    // The store still counts every telegram while frozen; only the list stops taking them.
    EXPECT_EQ(Store().GetItemCount(), shown + 31) << "the store kept receiving";
    EXPECT_EQ(frame->MessagePaneText(), "Display frozen: 31 telegrams received since freezing");
    EXPECT_EQ(frame->Action(Command::FreezeDisplay)->shortcut(), QKeySequence(Qt::Key_F4));
    frame->Action(Command::FreezeDisplay)->trigger();
    EXPECT_FALSE(frame->Action(Command::FreezeDisplay)->isChecked());
    // Thawing shows the 31 held-back telegrams at once, and the frozen note leaves the message
    // pane.
    EXPECT_EQ(List().Model().rowCount(), shown + 31);
    EXPECT_FALSE(frame->MessagePaneText().contains("frozen"));
}

TEST_F(LiveListTest, DefaultWidthsShowTheHeadingsAndTheWidestValuesUncut)
{
    // Starting the counter at 999999 makes the next telegram number 1000000, the widest number the
    // column must fit. The 29-bit identifier and eight 0xFF bytes likewise give the widest
    // identifier and data.
    Store().SetTelegramCounter(999999);
    Receive({Telegram(0x18DAF110 | WireExtendedBit, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})});
    for (const Command mode : {Command::ModeScroll, Command::ModeOverwrite}) {
        frame->Execute(mode);
        uitest::Turn(MainWindow::RefreshPeriodMs);
        TelegramListModel& list = List().Model();
        const int row = list.rowCount() - 1;
        const QFontMetrics cells(List().font());
        const QFontMetrics headings(List().horizontalHeader()->font());
        for (int column = 0; column < list.columnCount(); ++column) {
            const QString heading = list.headerData(column, Qt::Horizontal).toString();
            const QString text = list.index(row, column).data().toString();
            // The margins are 8 pixels for a heading and 4 for a cell, checked in each mode after
            // its refresh.
            EXPECT_GT(List().columnWidth(column), headings.horizontalAdvance(heading) + 8) << heading.toStdString();
            EXPECT_GT(List().columnWidth(column), cells.horizontalAdvance(text) + 4) << text.toStdString();
        }
        if (mode == Command::ModeScroll) {
            // Only the scroll list is checked for the number itself; overwrite mode is not
            // expected to show it in column 0.
            EXPECT_EQ(list.index(row, 0).data().toString(), "1000000");
        }
    }
}

} // namespace
} // namespace canrx

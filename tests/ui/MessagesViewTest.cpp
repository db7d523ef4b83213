// The Messages view while the in-test main application sends diagnostic and J1939
// traffic between other telegrams: the messages appear as they complete, a selected
// message selects its telegrams in the scroll list, the filters narrow the rows, a
// broken transfer shows as an error row, and declared pairs are read and kept.

#include "platform/SettingsStore.h"
#include "store/TelegramStore.h"
#include "tests/ui/LinkedWindow.h"
#include "tests/ui/ModelTesterFindings.h"
#include "ui/MainWindow.h"
#include "ui/MessageListModel.h"
#include "ui/MessagesPanel.h"
#include "ui/MessagesViewKeys.h"
#include "ui/TelegramListModel.h"
#include "ui/TelegramListView.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace canrx {
namespace {

using uitest::Wait;

constexpr uint32_t Extended = WireExtendedBit;
constexpr uint64_t Start = 1700000000000000ull;

class MessagesViewTest : public ::testing::Test, protected uitest::LinkedWindow {
protected:
    void SetUp() override { OpenWindow(); }
    void TearDown() override
    {
        tester.reset();
        Close();
        EXPECT_EQ(findings.Text(), "");
    }

    void OpenWindow()
    {
        tester.reset();
        Show({.section = "Options (messages-view-test_v1)"});
        tester = std::make_unique<QAbstractItemModelTester>(&Messages().Model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        StartLink();
        ASSERT_TRUE(Connect(uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }

    MessagesPanel& Messages() { return frame->Messages(); }
    MessageListModel& Rows() { return Messages().Model(); }

    // Sends telegrams 1 ms apart; returns the number the window gives the first one.
    uint32_t Send(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& telegrams)
    {
        const uint32_t first = Store().TelegramCounter() + 1;
        std::vector<WireTelegram> wire;
        for (const auto& [identifier, data] : telegrams)
            wire.push_back(uitest::Telegram(identifier, data, 0, Start + 1000 * (m_sent++)));
        server.SendTelegrams(wire);
        const uint32_t until = first + uint32_t(telegrams.size()) - 1;
        EXPECT_TRUE(Wait([&] { return Store().TelegramCounter() == until; }));
        return first;
    }

    // The row whose cell in `column` holds `text`; -1 when none does.
    int RowWith(int column, const QString& text)
    {
        for (int row = 0; row < Rows().rowCount(); ++row)
            if (Rows().index(row, column).data().toString().contains(text))
                return row;
        return -1;
    }

    std::set<uint32_t> SelectedTelegrams()
    {
        std::set<uint32_t> numbers;
        TelegramListView& list = frame->CurrentView();
        ListEntry entry;
        for (const QModelIndex& row : list.selectionModel()->selectedRows())
            if (list.Model().RowEntry(row.row(), entry))
                numbers.insert(entry.number);
        return numbers;
    }

    std::unique_ptr<QAbstractItemModelTester> tester;
    uitest::ModelTesterFindings findings;
    uint64_t m_sent = 0;
};

// A UDS read of the VIN (request, first frame, flow control, two consecutive frames) with
// other telegrams in between, and a J1939 DM1 broadcast in a BAM session.
TEST_F(MessagesViewTest, MessagesAppearLiveAndSelectingOneSelectsItsTelegramsInTheScrollList)
{
    frame->Execute(Command::MessagesView);
    ASSERT_TRUE(frame->MessagesDock().isVisible());
    EXPECT_TRUE(frame->Action(Command::MessagesView)->isChecked());

    const uint32_t first = Send({
        {0x100, {1, 2, 3}},
        {0x7E0, {0x03, 0x22, 0xF1, 0x90, 0xAA, 0xAA, 0xAA, 0xAA}},
        {0x7E8, {0x10, 0x14, 0x62, 0xF1, 0x90, 'W', 'D', 'B'}},
        {0x7E0, {0x30, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {0x200, {4}},
        {0x7E8, {0x21, '2', '0', '3', '0', '4', '6', '1'}},
        {0x7E8, {0x22, 'A', '1', '2', '3', '4', '5', '6'}},
        {0x1CECFF00 | Extended, {0x20, 0x0A, 0x00, 0x02, 0xFF, 0xCA, 0xFE, 0x00}},
        {0x1CEBFF00 | Extended, {0x01, 0x04, 0xFF, 0x6E, 0x00, 0x00, 0x03, 0x64}},
        {0x1CEBFF00 | Extended, {0x02, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x300, {5}},
    });
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() >= 3; })) << Rows().rowCount();
    EXPECT_EQ(Rows().rowCount(), 3) << "request, answer and DM1; the other telegrams make none";

    const int answer = RowWith(MessageListModel::DecodedColumn, "WDB2030461A123456");
    ASSERT_GE(answer, 0);
    EXPECT_EQ(Rows().index(answer, MessageListModel::ProtocolColumn).data().toString(), "UDS");
    EXPECT_EQ(Rows().index(answer, MessageListModel::LengthColumn).data().toString(), "20");
    EXPECT_TRUE(Rows().index(answer, MessageListModel::PayloadColumn).data().toString().startsWith("62 F1 90 57 44 42"));
    EXPECT_FALSE(Rows().index(answer, MessageListModel::DecodedColumn).data(Qt::ForegroundRole).isValid());
    const int dm1 = RowWith(MessageListModel::ProtocolColumn, "J1939");
    ASSERT_GE(dm1, 0);
    EXPECT_TRUE(Rows().index(dm1, MessageListModel::NameColumn).data().toString().contains("DM1"));

    // A click on the answer selects its first frame, the flow control and both
    // consecutive frames, not the telegram between them.
    QTableView& table = Messages().Table();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(Rows().index(answer, 0)).center());
    EXPECT_EQ(SelectedTelegrams(), (std::set<uint32_t>{first + 2, first + 3, first + 5, first + 6}));
    // The DM1 session: its connection management and both data packets.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(Rows().index(dm1, 0)).center());
    EXPECT_EQ(SelectedTelegrams(), (std::set<uint32_t>{first + 7, first + 8, first + 9}));

    // Filters: by protocol, then by the pair a request and its answer share.
    Messages().ShowProtocol(TransportProtocol::J1939);
    ASSERT_EQ(Rows().rowCount(), 1);
    EXPECT_EQ(Rows().index(0, MessageListModel::ProtocolColumn).data().toString(), "J1939");
    Messages().ShowProtocol(std::nullopt);
    ASSERT_EQ(Rows().rowCount(), 3);
    const QString pair = QString::fromStdString(MessageListModel::PairKey(*Rows().MessageAt(answer)));
    ASSERT_GE(Messages().PairChoice().findData(pair), 0) << "offered once seen: " << pair.toStdString();
    Messages().ShowPair(pair);
    EXPECT_EQ(Rows().rowCount(), 2) << "the request and its answer";
    Messages().ShowPair(QString());

    // Rows keep coming while a filter is set, and a cleared list starts the messages afresh.
    Messages().ShowProtocol(TransportProtocol::Obd);
    Send({{0x7DF, {0x02, 0x01, 0x0C, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}}, {0x7E8, {0x04, 0x41, 0x0C, 0x1A, 0xF8, 0xAA, 0xAA, 0xAA}}});
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 2; })) << Rows().rowCount();
    EXPECT_GE(RowWith(MessageListModel::DecodedColumn, "1726"), 0) << "engine speed 0x1AF8 / 4";
    // The functional request names the identifiers that answer it, and its pair holds
    // the answers too.
    EXPECT_GE(RowWith(MessageListModel::AddressColumn, "7DF -> 7E8-7EF"), 0);
    Messages().ShowProtocol(std::nullopt);
    ASSERT_GE(Messages().PairChoice().findData(QStringLiteral("7DF <-> 7E8-7EF")), 0);
    Messages().ShowPair(QStringLiteral("7DF <-> 7E8-7EF"));
    EXPECT_EQ(Rows().rowCount(), 3) << "the request, its answer, and the earlier answer from 7E8";
    Messages().ShowPair(QString());
    frame->Execute(Command::ClearView);
    EXPECT_EQ(Rows().rowCount(), 0);
}

// Engine speed asked for and answered, `count` times.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> EngineSpeedQuestions(int count)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> telegrams;
    for (int i = 0; i < count; ++i) {
        telegrams.push_back({0x7DF, {0x02, 0x01, 0x0C, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}});
        telegrams.push_back({0x7E8, {0x04, 0x41, 0x0C, 0x1A, uint8_t(i), 0xAA, 0xAA, 0xAA}});
    }
    return telegrams;
}

TEST_F(MessagesViewTest, TheLiveViewHoldsStillForASelectionOrWithMostRecentOffAndNamesTheWindowsChannel)
{
    frame->Execute(Command::MessagesView);
    Send(EngineSpeedQuestions(40));
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 80; })) << Rows().rowCount();
    QTableView& table = Messages().Table();
    const QScrollBar& bar = *table.verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "more rows than the view shows";
    EXPECT_EQ(bar.value(), bar.maximum()) << "with nothing selected the view follows the newest message";
    EXPECT_EQ(Rows().index(0, MessageListModel::ChannelColumn).data().toString(), "1")
        << "live telegrams came on the window's channel";

    // A clicked row stays selected where it was while messages keep coming.
    const int clicked = table.rowAt(table.viewport()->height() / 2);
    ASSERT_GE(clicked, 0);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(Rows().index(clicked, 0)).center());
    const int scrolled = bar.value();
    Send(EngineSpeedQuestions(20));
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 120; })) << Rows().rowCount();
    uitest::Turn(2 * MessagesPanel::RefreshPeriodMs);
    EXPECT_EQ(bar.value(), scrolled);
    const QModelIndexList selected = table.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), clicked);
    EXPECT_TRUE(table.viewport()->rect().intersects(table.visualRect(selected.front())));

    // Without a selection, shown at its end, it follows again; with Most recent off it
    // holds still.
    table.clearSelection();
    table.scrollToBottom();
    Send(EngineSpeedQuestions(5));
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 130 && bar.value() == bar.maximum(); })) << bar.value();
    table.verticalScrollBar()->setValue(bar.maximum() / 2);
    frame->Execute(Command::MostRecent);
    ASSERT_FALSE(frame->View().MostRecent());
    const int held = bar.value();
    Send(EngineSpeedQuestions(5));
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 140; })) << Rows().rowCount();
    uitest::Turn(2 * MessagesPanel::RefreshPeriodMs);
    EXPECT_EQ(bar.value(), held);
}

TEST_F(MessagesViewTest, AMessageWhoseTelegramsTheLimitDroppedSaysSoWhenSelected)
{
    frame->Execute(Command::MessagesView);
    Store().SetTelegramLimit(20);
    // A few at a time, so that the view reads each before the limit drops it.
    for (int batch = 1; batch <= 6; ++batch) {
        Send(EngineSpeedQuestions(5));
        ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 10 * batch; })) << Rows().rowCount();
    }
    QTableView& table = Messages().Table();

    table.selectRow(Rows().rowCount() - 1);
    EXPECT_EQ(Messages().SelectionNote(), "");
    EXPECT_FALSE(SelectedTelegrams().empty());
    table.selectRow(0);
    EXPECT_TRUE(Messages().SelectionNote().contains("no longer held")) << Messages().SelectionNote().toStdString();
    table.selectRow(Rows().rowCount() - 2);
    EXPECT_EQ(Messages().SelectionNote(), "");
}

TEST_F(MessagesViewTest, ATransferThatBreaksOffIsAnErrorRowAndNoTelegramIsLost)
{
    frame->Execute(Command::MessagesView);
    // A first frame whose consecutive frames never come: the next first frame on the same
    // identifier ends it as incomplete.
    Send({
        {0x7E9, {0x10, 0x10, 0x62, 0xF1, 0x8C, 0x53, 0x4E, 0x30}},
        {0x7E9, {0x10, 0x0A, 0x62, 0xF1, 0x8C, 0x41, 0x42, 0x43}},
        {0x7E9, {0x21, 0x44, 0x45, 0x46, 0x47, 0xAA, 0xAA, 0xAA}},
    });
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 2; })) << Rows().rowCount();
    const MessageListModel& rows = Rows();
    int errors = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const bool error = rows.MessageAt(row)->IsError();
        errors += error;
        const QVariant colour = rows.index(row, MessageListModel::DecodedColumn).data(Qt::ForegroundRole);
        EXPECT_EQ(colour.isValid() && colour.value<QColor>() == QColor(TelegramListModel::ErrorText), error) << row;
        if (error) {
            EXPECT_FALSE(rows.index(row, MessageListModel::DecodedColumn).data().toString().isEmpty())
                << "an error row names its cause";
        }
    }
    EXPECT_EQ(errors, 1);
}

// A transfer that never completes ends only when the next one on its identifier starts,
// after a message on another identifier that began later had ended: the rows are in the
// order the messages began, the order of the Time column, with a filter too.
TEST_F(MessagesViewTest, RowsAreInTheOrderTheirFirstFramesCame)
{
    frame->Execute(Command::MessagesView);
    const uint32_t first = Send({
        {0x7E9, {0x10, 0x10, 0x62, 0xF1, 0x8C, 0x53, 0x4E, 0x30}},  // never completed
        {0x7E8, {0x03, 0x62, 0xF1, 0x90}},
        {0x7E9, {0x03, 0x62, 0xF1, 0x91}},
    });
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 3; })) << Rows().rowCount();
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "the answers to the functional request" : "every message");
        if (filtered) {
            Rows().SetFilter({.protocol = std::nullopt, .pair = "7DF <-> 7E8-7EF"});
            ASSERT_EQ(Rows().rowCount(), 3);
        }
        std::vector<uint32_t> firstFrames;
        QStringList times;
        for (int row = 0; row < Rows().rowCount(); ++row) {
            firstFrames.push_back(Rows().MessageAt(row)->frames.front());
            times << Rows().index(row, MessageListModel::TimeColumn).data().toString();
        }
        EXPECT_EQ(firstFrames, (std::vector<uint32_t>{first, first + 1, first + 2}));
        QStringList sorted = times;
        sorted.sort();
        EXPECT_EQ(times, sorted);
        EXPECT_TRUE(Rows().MessageAt(0)->IsError()) << "the broken transfer, first as it began first";
    }
    EXPECT_FALSE(Rows().headerData(MessageListModel::TimeColumn, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty())
        << "the header says which time it is";
}

// Consecutive frames without a first frame are kept as far as a look at them needs: the
// row says how much more came (a stray used to grow to 16 MiB).
TEST_F(MessagesViewTest, AStrayCutAtItsLimitSaysSoInItsRow)
{
    frame->Execute(Command::MessagesView);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> strays;
    for (int i = 0; i < 700; ++i)
        strays.push_back({0x7E9, {uint8_t(0x20 | (i & 0x0F)), 1, 2, 3, 4, 5, 6, 7}});
    strays.push_back({0x7E9, {0x03, 0x62, 0xF1, 0x90}});  // a message of its own ends the stray
    Send(strays);
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 2; })) << Rows().rowCount();
    const int stray = RowWith(MessageListModel::DecodedColumn, QStringLiteral("data frames without the start"));
    ASSERT_GE(stray, 0);
    const QString decoded = Rows().index(stray, MessageListModel::DecodedColumn).data().toString();
    EXPECT_TRUE(decoded.startsWith(QStringLiteral("data frames without the start of a message; 4096 bytes kept, 804 more "
                                                  "left out")))
        << decoded.toStdString();
    EXPECT_EQ(Rows().index(stray, MessageListModel::LengthColumn).data().toString(), QStringLiteral("4900"));
}

TEST_F(MessagesViewTest, DeclaredPairsAreReadRefusedWithTheCauseAndKeptForTheNextWindow)
{
    frame->Execute(Command::MessagesView);
    QLineEdit& field = Messages().PairsField();
    field.setText("6F1:6F2 nonsense");
    emit field.editingFinished();
    EXPECT_TRUE(Messages().PairsError().contains("nonsense")) << Messages().PairsError().toStdString();
    EXPECT_EQ(field.text(), "6F1:6F2 nonsense") << "what the user wrote stays to be corrected";
    EXPECT_TRUE(Messages().Log().DeclaredPairs().empty());

    field.setText("6F1:6F2");
    emit field.editingFinished();
    EXPECT_EQ(Messages().PairsError(), "");
    Send({{0x6F1, {0x02, 0x3E, 0x00, 0, 0, 0, 0, 0}}, {0x6F2, {0x02, 0x7E, 0x00, 0, 0, 0, 0, 0}}});
    ASSERT_TRUE(Wait([&] { return Rows().rowCount() == 2; })) << "a pair outside the conventions, once declared";

    // The next window of this profile reads the same pairs and opens with the view.
    tester.reset();
    Close();
    OpenWindow();
    EXPECT_EQ(Messages().PairsField().text(), "6F1:6F2");
    ASSERT_EQ(Messages().Log().DeclaredPairs().size(), 1u);
    EXPECT_TRUE(frame->MessagesDock().isVisible());
    EXPECT_EQ(settings->GetInt("Options (messages-view-test_v1)", MessagesViewKey::Shown, 0), 1);
}

} // namespace
} // namespace canrx

// What the window shows about reception beyond the rows: the loss pane after a forced
// receive-queue drop and a controller overrun, the bus load, the bit rates on the
// display page, and the statistics of a selected stretch of the scroll list. Real
// widgets on the offscreen platform, a real TCP link to an in-test main application.

#include "app/ProgramFolders.h"
#include "document/DocumentFile.h"
#include "store/TelegramStore.h"
#include "tests/ui/LinkedWindow.h"
#include "controls/NumberEdit.h"
#include "ui/DocumentDisplayPage.h"
#include "ui/DocumentSettingsDialog.h"
#include "ui/MainWindow.h"
#include "ui/SpanStatisticsDialog.h"
#include "ui/TelegramListView.h"
#include "ui/WindowDocument.h"

#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace canrx {
namespace {

using uitest::Telegram;
using uitest::UiApp;
using uitest::Wait;

// Each test gets a window linked to the in-test server with the controller already started; frame,
// server, document, model and dir come from LinkedWindow.
class ReceptionFiguresWindowTest : public ::testing::Test, protected uitest::LinkedWindow {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LinkedWindow::Open({.section = "Options (ui-test_v1)", .debugMode = true},
                                       uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }

    // Finds a status-bar label among the frame's children by its object name.
    QLabel& Pane(const char* name) { return *frame->findChild<QLabel*>(QString::fromLatin1(name)); }
    // Polls until the scroll list holds exactly this many telegrams.
    bool WaitRows(std::size_t rows) { return Wait([&] { return Store().ScrollSize() == rows; }); }
};

TEST_F(ReceptionFiguresWindowTest, QueueDropsAndOverrunsAreLossesButTheTelegramLimitIsNot)
{
    // 1100 telegrams into a limit of 1000: rows are cut, nothing is lost.
    Store().SetTelegramLimit(1000);
    std::vector<WireTelegram> many;
    // The telegrams are 1 ms apart from 1700000000 s on, so all 1100 fall within 1.099 s. This is
    // why the bus load cannot read zero.
    for (uint64_t i = 0; i < 1100; ++i)
        many.push_back(Telegram(0x100, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 1700000000000000ull + i * 1000));
    server.SendTelegrams(many);
    // TelegramCounter counts every telegram received, including those the limit cut from the list,
    // so it reaches 1100 while the list keeps 1000.
    ASSERT_TRUE(Wait([&] { return Store().TelegramCounter() == 1100; }));
    // Calls the refresh slot directly so the panes show the new figures now, without waiting for
    // the timer.
    frame->OnRefreshTimer();
    EXPECT_EQ(Store().Losses().Total(), 0u);
    EXPECT_FALSE(Pane("LossPane").isVisibleTo(frame.get()));
    EXPECT_NE(Pane("BusLoadPane").text(), "Bus load: 0.0 %") << "1100 frames within the last second";

    // The window stops taking packages: beyond the receive queue's 101 the oldest go.
    Store().Clear();
    // With the limit at its maximum, no row can be cut by the limit, so any telegram that goes
    // missing is a queue drop.
    Store().SetTelegramLimit(TelegramStore::MaxTelegramLimit);
    // 150 telegrams plus one overrun report make 151 packages. The queue keeps 101 of them, so 50
    // are expected to be dropped.
    for (uint32_t i = 0; i < 150; ++i)
        server.SendTelegrams({Telegram(0x200 + i, {1})});
    server.SendTelegrams({Telegram(0, {}, WireFlags::Overrun)});
    const auto connection = model->Client().Connection();
    // Sleeps on the test thread instead of calling Wait, which turns the event loop. It gives up
    // after 15 s (750 rounds of 20 ms).
    for (int waited = 0; connection->DroppedPackages() < 50 && waited < 15000; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(connection->DroppedPackages(), 50u);
    // The overrun report has to reach the store as one counted overrun before the panes are
    // refreshed.
    ASSERT_TRUE(Wait([&] { return Store().Losses().overruns == 1; }));
    frame->OnRefreshTimer();

    const TelegramLosses losses = Store().Losses();
    EXPECT_EQ(losses.droppedPackages, 50u);
    EXPECT_FALSE(losses.lastLoss.IsNoTime());
    QLabel& pane = Pane("LossPane");
    EXPECT_TRUE(pane.isVisibleTo(frame.get()));
    // 50 dropped packages plus 1 overrun give the 51 shown.
    EXPECT_EQ(pane.text(), "Lost: 51");
    EXPECT_NE(pane.toolTip().indexOf("Packages dropped by the receive queue: 50"), -1) << pane.toolTip().toStdString();
    EXPECT_NE(pane.toolTip().indexOf("Overruns reported by the CAN controller: 1"), -1);
    // Matches a year that begins with 20, so the time of the last loss was set.
    EXPECT_NE(pane.toolTip().indexOf("Last loss: 20"), -1) << "a date of this century";
    // A loss marks the document modified, so it can be saved.
    EXPECT_TRUE(document->IsModified());

    // The count goes with the saved document.
    const std::string path = dir.filePath(QStringLiteral("losses.cmr")).toStdString();
    ASSERT_TRUE(document->SaveDocument(path));
    // A separate store reads the saved file back, so the loss figures are compared after a full
    // trip through the file.
    TelegramStore loaded(StoreEnvironment{locale, timeZone, colours});
    IdentifierFilterBlock filter;
    ASSERT_TRUE(LoadDocumentFile(path, loaded, filter, 0).result);
    EXPECT_EQ(loaded.Losses(), losses);

    // Clearing the view resets the loss count along with the rows.
    frame->Execute(Command::ClearView);
    frame->OnRefreshTimer();
    EXPECT_FALSE(Pane("LossPane").isVisibleTo(frame.get())) << "clearing the lists starts afresh";
}

TEST_F(ReceptionFiguresWindowTest, BitRatesAreEditedOnTheDisplayPage)
{
    // Opens the settings dialog directly on its Display page.
    DocumentSettingsDialog dialog(frame->DocumentSettings(), DocumentSettingsDialog::Page::Display, frame.get());
    DocumentDisplayPage& page = dialog.DisplayPage();
    // The document starts with these bit rates.
    EXPECT_EQ(page.BitRateEdit().text(), "500000");
    EXPECT_EQ(page.DataBitRateEdit().text(), "2000000");
    page.BitRateEdit().selectAll();
    QTest::keyClicks(&page.BitRateEdit(), "250000");
    page.DataBitRateEdit().selectAll();
    // The typed rate is too large for the edit; Apply is expected to store MaximumDataBitRate
    // rather than refuse the value.
    QTest::keyClicks(&page.DataBitRateEdit(), "99999999");  // beyond the edit's limit
    EXPECT_TRUE(dialog.ApplyButton().isEnabled());
    QTest::mouseClick(&dialog.ApplyButton(), Qt::LeftButton);
    // Apply writes both rates into the store.
    EXPECT_EQ(Store().ChannelBitRates(), (BitRates{250000, DocumentDisplayPage::MaximumDataBitRate}));
    EXPECT_TRUE(document->IsModified());
}

TEST_F(ReceptionFiguresWindowTest, StatisticsOfASelectedStretch)
{
    // 0x100 every 10 ms, 0x200 every 20 ms, then a 0x100 that came 30 ms late.
    std::vector<WireTelegram> telegrams;
    // Telegrams at ms 0 to 100: 0x100 each 10 ms (11 telegrams), 0x200 each 20 ms (6 telegrams),
    // then one more 0x100 at 140 ms. That makes 18 in all.
    const uint64_t start = 1700000000000000ull;
    for (uint64_t ms = 0; ms <= 100; ms += 10) {
        telegrams.push_back(Telegram(0x100, {1, 2, 3, 4, 5, 6, 7, 8}, 0, start + ms * 1000));
        if (ms % 20 == 0)
            telegrams.push_back(Telegram(0x200, {1, 2}, 0, start + ms * 1000));
    }
    // This telegram gives 0x100 one 40 ms interval after ten intervals of 10 ms.
    telegrams.push_back(Telegram(0x100, {1, 2, 3, 4, 5, 6, 7, 8}, 0, start + 140000));
    server.SendTelegrams(telegrams);
    // Waits for the store first and then for the view's model, which catches up only after the
    // refresh.
    ASSERT_TRUE(WaitRows(telegrams.size()));
    frame->OnRefreshTimer();
    ASSERT_TRUE(Wait([&] { return frame->CurrentView().model()->rowCount() == int(telegrams.size()); }));

    // The whole list first (no row is selected), then telegrams 1 to 4 by their numbers.
    ASSERT_TRUE(frame->Action(Command::SpanStatistics)->isEnabled());
    frame->Action(Command::SpanStatistics)->trigger();
    SpanStatisticsDialog* dialog = frame->SpanStatistics();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Wait([&] { return !dialog->Computing(); }));
    EXPECT_TRUE(dialog->isVisible());
    // With no row selected, the dialog covers numbers 1 to 18.
    EXPECT_EQ(dialog->FromNumber().value(), 1);
    EXPECT_EQ(dialog->ToNumber().value(), int(telegrams.size()));
    dialog->ToNumber().selectAll();
    QTest::keyClicks(&dialog->ToNumber(), QStringLiteral("4"));
    QTest::mouseClick(&dialog->ComputeButton(), Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return !dialog->Computing(); }));
    // Numbers 1 to 4 are 0x100 at 0 ms, 0x200 at 0 ms, 0x100 at 10 ms and 0x100 at 20 ms. That
    // spans 0.020 s, and 4 / 0.02 s = 200 per second.
    EXPECT_EQ(dialog->Summary().text(), "No. 1 to 4: 4 telegrams in 0.020000 s (200.0/s), bus load 4.80 %");

    // Two numbers typed: the whole recording.
    dialog->ToNumber().selectAll();
    QTest::keyClicks(&dialog->ToNumber(), QString::number(telegrams.size()));
    QTest::mouseClick(&dialog->ComputeButton(), Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return !dialog->Computing(); }));
    const QTableWidget& table = dialog->Table();
    ASSERT_EQ(table.rowCount(), 2);
    const QStringList first = {table.item(0, 0)->text(), table.item(0, 2)->text(), table.item(0, 3)->text(),
                               table.item(0, 4)->text(), table.item(0, 5)->text()};
    // 0x100 has 12 telegrams with 11 intervals: minimum 10, maximum 40, mean 140 / 11 = 12.727 ms.
    EXPECT_EQ(first, (QStringList{"100", "12", "10.000", "40.000", "12.727"}));
    // 0x200 has 6 telegrams, all 20 ms apart.
    EXPECT_EQ(table.item(1, 2)->text(), "6");
    EXPECT_EQ(table.item(1, 6)->text(), "-") << "equal intervals have no deviation";

    // Copy and CSV carry the same lines.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Copy")), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    // The copied text begins with the summary line, followed by a tab-separated header.
    EXPECT_TRUE(copied.startsWith(dialog->Summary().text() + "\nIdentifier\tFrame\tCount")) << copied.toStdString();
    EXPECT_NE(copied.indexOf("\n100\tData\t12\t10.000\t40.000\t12.727\t"), -1) << copied.toStdString();
    const std::filesystem::path csv = dir.filePath(QStringLiteral("span.csv")).toStdString();
    ASSERT_TRUE(dialog->ExportCsv(csv));
    std::ifstream in(csv, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The CSV uses semicolons and CRLF line ends. The deviation of 0x100 is taken from the table
    // so that its formatting is not computed twice.
    EXPECT_EQ(text.str(), "Identifier;Frame;Count;Min (ms);Max (ms);Mean (ms);Std-Dev (ms)\r\n"
                          "100;Data;12;10.000;40.000;12.727;" + table.item(0, 6)->text().toStdString() + "\r\n"
                          "200;Data;6;20.000;20.000;20.000;-\r\n");
    // Writing into a folder that does not exist must report failure.
    EXPECT_FALSE(dialog->ExportCsv(dir.filePath(QStringLiteral("missing/span.csv")).toStdString()));
}

TEST(SpanStatisticsTranslation, TheKeyColumnsFromTheStoreHaveGermanTexts)
{
    // Loads the German catalogue into a translator.
    UiApp();
    QTranslator translator;
    ASSERT_TRUE(LoadGermanCatalogue(translator));
    // QTranslator::translate returns an empty string when the catalogue has no entry, so each key
    // header from the store needs a text under the SpanStatistics context.
    for (const std::string& header : SpanKeyHeaders())
        EXPECT_FALSE(translator.translate("SpanStatistics", header.c_str()).isEmpty()) << header;
}

} // namespace
} // namespace canrx

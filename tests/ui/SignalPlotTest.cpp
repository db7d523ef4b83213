// The signal plot in the window: signals chosen in the decoded list or in the symbol-file
// panel show their physical values over time, live as telegrams arrive; the mouse and
// the keys steer the time axis, the cursor reads values out, the legend hides signals,
// the picture goes to a PNG file, the signals stack in bands or share one area, and a
// log file's signals join the plot moved by an offset.

#include "platform/QtPlatform.h"
#include "store/EntryKind.h"
#include "store/RxTelegram.h"
#include "symbols/SymbolDatabase.h"
#include "tests/ui/DialogTestWindow.h"
#include "ui/FindingSettingsKeys.h"
#include "ui/SignalChartView.h"
#include "ui/SignalPlot.h"
#include "ui/SignalWatchPanel.h"
#include "ui/SymbolFilePanel.h"
#include "ui/SymbolTreeModel.h"

#include <QAction>
#include <QDockWidget>
#include <QImage>
#include <QLocale>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace canrx {
namespace {

// Drives the window's signal plot end to end against a symbol database built in the fixture. SetUp
// opens the dialog window, adds an Engine message at EngineKey with a 16-bit Speed and an 8-bit
// Temp signal, refreshes the symbol panel and switches decoding on, so received telegrams get
// decoded rows. Receive writes telegrams straight into the store and then tells the list view its
// row count changed. Each test opens the plot from a decoded row, the panel or
// PlottedSignalsOfRow, then resizes it and lets the event loop turn before reading pixels.
// PositionOf and HeightShare map between plot times or values and chart pixels through the current
// time range and plot area, so they hold only after that layout.
constexpr uint32_t EngineKey = 0x100;

class SignalPlotTest : public uitest::DialogWindowTest {
protected:
    void SetUp() override
    {
        // The base SetUp and Open come first because the rest of SetUp reaches the document and
        // frame they provide.
        DialogWindowTest::SetUp();
        Open();
        SymbolDatabase& database = document->Symbols();
        // Speed: 16 bits at byte 0, 0.5 km/h per bit; Temp: byte 2, offset -40 degrees.
        const auto add = [&](const char* name, uint8_t length, double scale, double offset, const char* unit) {
            SymbolSignal signal;
            signal.name = name;
            signal.length = length;
            signal.scale = scale;
            signal.offset = offset;
            signal.unit = unit;
            signal.ApplyAutomaticRange();
            // NextSignalId gives each added signal its own id, and the lambda returns it so the
            // message's signalRefs can name it.
            const uint32_t id = database.NextSignalId();
            database.AddSignal(id, signal);
            return id;
        };
        SymbolMessage engine;
        engine.name = "Engine";
        // Each ref pairs a signal id with its start bit: Speed starts at bit 0 and Temp at bit 16,
        // which is byte 2.
        engine.signalRefs = {{add("Speed", 16, 0.5, 0, "km/h"), 0}, {add("Temp", 8, 1, -40, "degC"), 16}};
        database.SetMessage(EngineKey, engine);
        // Rebuilds the panel's tree from the changed database, so row 0 of the tree is the Engine
        // message that the tests select.
        frame->SymbolPanel().RefreshTree();
        // Decoding starts off, and this toggle turns it on; without it, ClickDecodedRow would find
        // no row with DecodingApplied.
        frame->Execute(Command::SymbolicDecoding);
    }

    // Telegram i at 100 s + 10 ms * i: speed 2 * i (raw 4 * i), temperature i - 40.
    void Receive(int from, int to)
    {
        for (int i = from; i < to; ++i) {
            RxTelegram record;
            record.SetInfo(3);
            record.SetIdentifier(EngineKey);
            // The fields are seconds, then milliseconds. For example, i = 250 gives {102, 500, 0},
            // which is 2.5 s after telegram 0, and the plot shows that as time 2.5.
            record.SetTime({100 + uint32_t(i / 100), uint16_t(i % 100 * 10), 0});
            // Raw speed 4 * i is split into two bytes, low byte first. For example, i = 299 gives
            // 1196, stored as bytes 172 and 4, and the 0.5 scale makes that 598 km/h.
            record.Data()[0] = uint8_t(4 * i);
            record.Data()[1] = uint8_t((4 * i) >> 8);
            // Raw temperature is i cut to one byte. With the -40 offset, i = 10 reads as -30
            // degrees.
            record.Data()[2] = uint8_t(i);
            // AddTelegram sets fired as an output, and the tests ignore it.
            bool fired = false;
            Store().AddTelegram(record, fired);
        }
        // Tells the list view that rows were added, so its model covers the telegrams that
        // ClickDecodedRow searches.
        View().OnUpdate(TelegramListView::HintRowCount);
    }

    // Clicks a row of the decoded list whose text names the signal.
    void ClickDecodedRow(const QString& signal)
    {
        TelegramListModel& rows = View().Model();
        for (int row = 0; row < rows.rowCount(); ++row) {
            ListEntry entry;
            rows.RowEntry(row, entry);
            // Only decoded rows count, not their raw copies. A decoded text starts with the signal
            // name, as in "Speed = 40".
            if (entry.Has(EntryFlags::DecodingApplied) && !entry.Has(EntryFlags::RawRow)
                && QString::fromStdString(entry.decodedText).startsWith(signal)) {
                // Scrolls first so that the row's visualRect lies inside the viewport; the click
                // goes to that rectangle's centre.
                View().scrollTo(rows.index(row, 0));
                QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(rows.index(row, 0)).center());
                return;
            }
        }
        // Marks the test failed without returning early, so the caller goes on and its own checks
        // report what follows.
        ADD_FAILURE() << "no row of " << signal.toStdString();
    }

    // Dereferences the frame's plot, so tests call it only after a plot has been opened.
    SignalPlot& Plot() { return *frame->Plot(); }

    // Both signals of the engine message.
    void PlotBoth()
    {
        ListEntry raw;
        // Row 0 is the first telegram's raw entry. PlottedSignalsOfRow turns it into both signals
        // of the Engine message.
        Store().GetEntry(0, raw, true);
        frame->PlotSignals(PlottedSignalsOfRow(document->SymbolFiles(), raw));
    }

    // The heights a signal's drawn points reach, as shares of the plot area from its top.
    std::pair<double, double> HeightShare(std::size_t index)
    {
        QChart& chart = Plot().Chart();
        const QRectF area = chart.plotArea();
        QLineSeries& series = Plot().Series(index);
        // Starts with the top at 1 and the bottom at 0, so the first point sets both ends. A share
        // of 0 is the top edge.
        std::pair<double, double> reach{1.0, 0.0};
        for (const QPointF& point : series.points()) {
            // For example, a point mapped to y 150 in an area with top 50 and height 200 has a
            // share of 0.5.
            const double share = (chart.mapToPosition(point, &series).y() - area.top()) / area.height();
            reach = {std::min(reach.first, share), std::max(reach.second, share)};
        }
        return reach;
    }

    // The viewport position of a plot time, halfway up the plot area.
    QPoint PositionOf(double time)
    {
        QChart& chart = Plot().Chart();
        const QRectF area = chart.plotArea();
        // Linear in the shown range. With From 0, To 1, left 60 and width 700, time 0.205 lands at
        // x 203.5.
        const double x = area.left() + (time - Plot().From()) / (Plot().To() - Plot().From()) * area.width();
        // mapFromScene gives viewport coordinates, which is what the QTest mouse events on the
        // viewport expect.
        return Plot().ChartView().mapFromScene(QPointF(x, area.center().y()));
    }
};

TEST_F(SignalPlotTest, ADecodedRowAndThePanelsSelectionPlotTheirSignalsWithTheirUnits)
{
    // Fifty telegrams span plot times 0 to 0.49 s.
    Receive(0, 50);
    ClickDecodedRow("Speed");
    frame->Action(Command::Plot)->trigger();
    ASSERT_TRUE(frame->Plot());
    ASSERT_TRUE(uitest::Wait([&] { return Plot().isVisible(); }));
    ASSERT_EQ(Plot().SignalCount(), 1u);
    QLineSeries& speed = Plot().Series(0);
    EXPECT_EQ(speed.name(), "Speed [km/h]");
    ASSERT_EQ(speed.count(), 50) << "few samples go to the chart as they are";
    for (int i = 0; i < 50; ++i) {
        // Times count from the first telegram, 10 ms apart. Each value is the raw 4 * i scaled by
        // 0.5.
        EXPECT_NEAR(speed.at(i).x(), 0.01 * i, 1e-9);
        EXPECT_EQ(speed.at(i).y(), 2.0 * i);
    }

    // The panel's message row stands for both signals; Speed is there already.
    QTreeView& tree = frame->SymbolPanel().Tree();
    // Selects row 0, the Engine message, so the panel's plot action takes both of its signals.
    tree.setCurrentIndex(tree.model()->index(0, 0));
    frame->SymbolPanel().PlotAction()->trigger();
    ASSERT_EQ(Plot().SignalCount(), 2u);
    EXPECT_EQ(Plot().Series(1).name(), "Temp [degC]");
    // Sample 10 has raw temperature 10, and the offset gives -30.
    EXPECT_EQ(Plot().Series(1).at(10).y(), -30.0);
    QStringList axes;
    for (QAbstractAxis* axis : Plot().Chart().axes(Qt::Vertical))
        axes << axis->titleText();
    // Two units give two vertical axes, listed in the order their signals were added.
    EXPECT_EQ(axes, (QStringList{"km/h", "degC"})) << "one value axis per unit";
}

TEST_F(SignalPlotTest, TheCursorReadsOutAndTheLegendHidesASignal)
{
    Receive(0, 50);
    frame->PlotSignals(PlottedSignalsOfRow(document->SymbolFiles(), [&] {
        ListEntry raw;
        Store().GetEntry(0, raw, true);
        return raw;
    }()));
    ASSERT_EQ(Plot().SignalCount(), 2u);
    // The resize and the turn of the event loop let the chart lay out, so PositionOf reads a
    // settled plot area.
    Plot().resize(800, 400);
    uitest::Turn(50);

    // 0.205 lies between telegram 20 at 0.20 and telegram 21 at 0.21. The read-out shows telegram
    // 20: speed 40, temperature -20.
    QTest::mouseMove(Plot().ChartView().viewport(), PositionOf(0.205));
    ASSERT_TRUE(Plot().CursorTime());
    EXPECT_NEAR(*Plot().CursorTime(), 0.205, 0.002);
    // The value a signal has at the cursor is that of its last telegram before it.
    EXPECT_TRUE(Plot().ReadOut().contains("Speed = 40km/h")) << Plot().ReadOut().toStdString();
    EXPECT_TRUE(Plot().ReadOut().startsWith("t = 0,20")) << "the user's decimal separator";
    // The recording starts at 100 s, so 0.20 s into it is 00:01:40,20 of the day.
    EXPECT_TRUE(Plot().ReadOut().contains("00:01:40,20")) << "and the time of day as the list shows it";
    EXPECT_TRUE(Plot().ReadOut().contains("Temp = -20degC")) << Plot().ReadOut().toStdString();

    const auto markers = Plot().Chart().legend()->markers(&Plot().Series(1));
    ASSERT_EQ(markers.size(), 1);
    // Emitting clicked stands in for a user's click on the legend entry. Each click toggles the
    // signal, so the second one brings it back.
    emit markers.front()->clicked();
    EXPECT_FALSE(Plot().SignalShown(1));
    EXPECT_TRUE(markers.front()->isVisible()) << "the entry stays to show the signal again";
    EXPECT_FALSE(Plot().ReadOut().contains("Temp"));
    emit markers.front()->clicked();
    EXPECT_TRUE(Plot().SignalShown(1));
}

// The visible texts of the chart that Qt Charts had to cut short.
QStringList CutTexts(QChart& chart)
{
    QStringList cut;
    for (QGraphicsItem* item : chart.scene()->items()) {
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        // Both the single ellipsis character and three dots count as a cut. Each hit records where
        // it sits, so a failure message shows the crowded spot.
        if (text && text->isVisible() && (text->toPlainText().contains(QStringLiteral("…")) || text->toPlainText().contains(QStringLiteral("..."))))
            cut << QStringLiteral("%1 at %2,%3 beside a plot area %4 high")
                       .arg(text->toPlainText())
                       .arg(text->scenePos().x())
                       .arg(text->scenePos().y())
                       .arg(chart.plotArea().height());
    }
    return cut;
}

// The plot as it first opens, docked under the list beside the watch panel, in a window
// of its first size: nothing on it may need the dock dragged taller to be read.
TEST_F(SignalPlotTest, AtItsDockedSizeThePlotStaysReadableAndWritesValuesAsTheListDoes)
{
    // Speed with two places, as its decoded rows write it (40,00km/h), and a long name.
    SymbolDatabase& database = document->Symbols();
    // signalRefs[0] is Speed, as SetUp added it first.
    const uint32_t speedId = database.FindMessage(EngineKey)->signalRefs[0].signalId;
    SymbolSignal speed = *database.FindSignal(speedId);
    // Keeps the bits outside DecimalPlacesMask and sets the places to 2.
    speed.decimals = uint8_t((speed.decimals & ~DecimalPlacesMask) | 2);
    speed.name = "VehicleSpeedAtTheFrontAxle";
    // Writes the changed copy back under the same id.
    database.AddSignal(speedId, speed);
    frame->Watch().OnDatabaseChanged();  // as the window does when its symbol files change
    Receive(0, 50);
    ListEntry raw;
    Store().GetEntry(0, raw, true);
    const std::vector<PlottedSignal> both = PlottedSignalsOfRow(document->SymbolFiles(), raw);
    // Puts both signals on the watch panel, which opens its dock beside the plot.
    frame->SymbolPanel().onWatch(both);
    ASSERT_TRUE(uitest::Wait([&] { return frame->WatchDock().isVisible(); }));
    frame->PlotSignals(both);
    ASSERT_TRUE(uitest::Wait([&] { return Plot().isVisible(); }));
    uitest::Turn(100);
    // A docked plot is under 300 px tall. The cut-text checks below only mean something at that
    // cramped size.
    ASSERT_LT(Plot().height(), 300) << "the plot as docked";

    // The watch panel keeps the room its names and values need.
    QTableView& watched = frame->Watch().Table();
    const int names = watched.columnWidth(WatchTableModel::Signal);
    // The name column is at least as wide as the long signal name drawn in the table's font.
    EXPECT_GE(names, watched.fontMetrics().horizontalAdvance(QStringLiteral("VehicleSpeedAtTheFrontAxle")));
    EXPECT_GE(watched.viewport()->width(), names + watched.columnWidth(WatchTableModel::Value))
        << "the panel is " << frame->WatchDock().width() << " px wide";

    EXPECT_EQ(CutTexts(Plot().Chart()).join(QStringLiteral("; ")).toStdString(), "") << "as opened";
    QTest::mouseMove(Plot().ChartView().viewport(), PositionOf(0.205));
    // Marker A at 0.105 reads telegram 10 (speed 20, temperature -30). Marker B at 0.305 reads
    // telegram 30 (speed 60, temperature -10).
    Plot().SetMarker(0, 0.105);
    Plot().SetMarker(1, 0.305);
    uitest::Turn(50);
    EXPECT_EQ(CutTexts(Plot().Chart()).join(QStringLiteral("; ")).toStdString(), "") << "with both read-outs under the plot";
    // The long name ends in "Axle", so this matches whether or not the read-out shortens its
    // front.
    EXPECT_TRUE(Plot().ReadOut().contains(QStringLiteral("Axle = 40,00km/h"))) << Plot().ReadOut().toStdString();
    EXPECT_TRUE(Plot().MarkerReadOut().contains(QStringLiteral("Axle: 20,00 → 60,00 (Δ 40,00)")))
        << Plot().MarkerReadOut().toStdString();
    EXPECT_TRUE(Plot().MarkerReadOut().contains(QStringLiteral("Temp: -30 → -10 (Δ 20)")))
        << Plot().MarkerReadOut().toStdString();
    bool listed = false;
    for (int row = 0; row < View().Model().rowCount() && !listed; ++row) {
        ListEntry entry;
        View().Model().RowEntry(row, entry);
        // A row passes only if it names Speed and writes 40,00km/h, the same form the plot
        // read-out uses.
        listed = entry.decodedText.find("Speed") != std::string::npos && entry.decodedText.find("40,00km/h") != std::string::npos;
    }
    EXPECT_TRUE(listed) << "the list writes the value so";

    // Switches between stacked bands and one shared area, so the check for cut texts runs under
    // the other layout as well.
    Plot().StackedAction()->trigger();
    uitest::Turn(50);
    EXPECT_EQ(CutTexts(Plot().Chart()).join(QStringLiteral("; ")).toStdString(), "") << "stacked";
}

TEST_F(SignalPlotTest, KeysAndTheMouseSteerTheTimeAxisAndTheNewestValuesStayInView)
{
    Receive(0, 100);
    ClickDecodedRow("Speed");
    frame->Action(Command::Plot)->trigger();
    Plot().resize(800, 400);
    uitest::Turn(50);
    SignalChartView& view = Plot().ChartView();
    EXPECT_DOUBLE_EQ(Plot().From(), 0.0);
    // 100 telegrams span 0.99 s, which is less than the least span of 1 s, so the axis shows 0 to
    // 1.
    EXPECT_DOUBLE_EQ(Plot().To(), 1.0) << "a recording shorter than the least span";

    view.setFocus();
    // Plus narrows the span to 0.8 of its width and stops following the newest values.
    QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_NEAR(Plot().To() - Plot().From(), 0.8, 1e-9);
    EXPECT_FALSE(Plot().Following());
    const double from = Plot().From();
    // Right moves the range by a tenth of the 0.8 span, which is 0.08.
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_NEAR(Plot().From() - from, 0.08, 1e-9);

    // Dragging to the left moves later times into view.
    const QPoint start = PositionOf((Plot().From() + Plot().To()) / 2);
    const double before = Plot().From();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
    // The drag goes 100 px left from the middle of the range, so From must grow.
    QTest::mouseMove(view.viewport(), start - QPoint(100, 0));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, start - QPoint(100, 0));
    EXPECT_GT(Plot().From(), before);

    // The wheel zooms around the pointer: the time under it stays where it is.
    const double pointed = Plot().From() + 0.25 * (Plot().To() - Plot().From());
    const QPoint at = PositionOf(pointed);
    const double span = Plot().To() - Plot().From();
    // An angle delta of 120 is one wheel notch up. The span shrinks to 0.8 times its width, and
    // the time at the quarter mark stays put within 0.002.
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_NEAR(Plot().To() - Plot().From(), 0.8 * span, 1e-9);
    EXPECT_NEAR(Plot().From() + 0.25 * (Plot().To() - Plot().From()), pointed, 0.002);

    // Home switches following back on, so new data moves the range.
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_TRUE(Plot().Following());
    Receive(100, 300);
    Plot().Refresh();
    // The last of 300 telegrams is at 2.99 s. With a span of 1 s, From becomes 1.99.
    EXPECT_NEAR(Plot().To(), 2.99, 1e-9) << "following keeps the newest value at the right edge";
    EXPECT_NEAR(Plot().To() - Plot().From(), 1.0, 1e-9) << "and the span";

    frame->Execute(Command::ClearView);
    // Clearing the view empties the plot's samples along with the lists.
    EXPECT_TRUE(Plot().Sampler().Samples(0).Empty()) << "cleared with the lists";
    // These telegrams lie at 5.00 to 5.19 s by the clock. After the clear they start a new origin
    // at 0, and all 20 are drawn.
    Receive(500, 520);
    Plot().Refresh();
    EXPECT_DOUBLE_EQ(Plot().From(), 0.0) << "a new start shows everything from its new origin";
    EXPECT_EQ(Plot().ChartPointCount(0), 20);
}

// No straight line may bridge a time without data as if it had been measured.
TEST_F(SignalPlotTest, APauseAndALongSilenceBreakTheLine)
{
    // Makes the store keep event records, so the pause below reaches the list and the plot.
    Store().SetRecordInteractions(true);
    Receive(0, 50);  // every 10 ms
    RxTelegram pause;
    pause.SetInfo(RxInfo::EventRecord);
    pause.SetTime({100, 500, 0});
    // An event record carries its kind in byte 10. It lies at 0.5 s, 10 ms after telegram 49.
    pause[10] = uint8_t(EntryKind::Pause);
    bool fired = false;
    Store().AddTelegram(pause, fired);
    // Telegrams 52 to 79 cover 0.52 to 0.79 s.
    Receive(52, 80);  // received again 20 ms later: short, but after a pause
    // Telegrams 200 to 209 start at 2.00 s, 1.21 s after 0.79.
    Receive(200, 210);  // 1.2 s of silence, 120 cycles
    ClickDecodedRow("Speed");
    frame->Action(Command::Plot)->trigger();
    Plot().resize(800, 400);
    uitest::Turn(50);
    Plot().FitAll();
    // The three segments are split at the pause and the silence: 50, 28 and 10 samples.
    EXPECT_EQ(Plot().SegmentCount(0), 3);
    EXPECT_EQ(Plot().ChartPointCount(0), 50 + 28 + 10) << "every sample drawn once";
    const auto markers = Plot().Chart().legend()->markers();
    EXPECT_EQ(std::count_if(markers.begin(), markers.end(), [](QLegendMarker* marker) { return marker->isVisible(); }),
              1)
        << "one legend entry for the signal";
    EXPECT_EQ(Plot().Series(0).count(), 50) << "the first line ends at the pause";

    // Zoomed onto the last stretch, the earlier lines have nothing to draw.
    Plot().SetTimeRange(1.9, 2.2);
    // The range 1.9 to 2.2 covers only the last 10 samples, so only one segment has anything to
    // draw.
    EXPECT_EQ(Plot().SegmentCount(0), 1);
    // Hiding the signal must hide every series that draws one of its segments.
    Plot().SetSignalShown(0, false);
    for (QAbstractSeries* series : Plot().Chart().series())
        EXPECT_FALSE(series->isVisible()) << "hidden with every line";
}

TEST_F(SignalPlotTest, TheCursorGoesWhenThePointerLeavesOrTheAxisMovesPastIt)
{
    Receive(0, 100);
    ClickDecodedRow("Speed");
    frame->Action(Command::Plot)->trigger();
    Plot().resize(800, 400);
    uitest::Turn(50);
    QTest::mouseMove(Plot().ChartView().viewport(), PositionOf(0.5));
    ASSERT_TRUE(Plot().CursorTime());
    // A Leave event sent to the chart view stands in for the pointer leaving it. The cursor and
    // the "t = " read-out go.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&Plot().ChartView(), &leave);
    EXPECT_FALSE(Plot().CursorTime());
    EXPECT_FALSE(Plot().ReadOut().startsWith("t = ")) << Plot().ReadOut().toStdString();

    Plot().SetCursorTime(0.5);
    // The range 0.6 to 0.9 no longer contains the cursor at 0.5, so the cursor is dropped.
    Plot().SetTimeRange(0.6, 0.9);
    EXPECT_FALSE(Plot().CursorTime()) << "a time the axis does not show";
}

TEST_F(SignalPlotTest, AScaleTicksOnRoundValuesAndStaysOnTheDatasSideOfZero)
{
    Receive(0, 50);  // speed 0 to 98 km/h, temperature -40 to 9 degrees
    PlotBoth();
    ASSERT_EQ(Plot().SignalCount(), 2u);
    for (QAbstractAxis* shown : Plot().Chart().axes(Qt::Vertical)) {
        auto* axis = qobject_cast<QValueAxis*>(shown);
        ASSERT_NE(axis, nullptr);
        SCOPED_TRACE(axis->titleText().toStdString());
        // Ticks at whole multiples of 1, 2 or 5 times a power of ten, counted from 0.
        EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
        EXPECT_EQ(axis->tickAnchor(), 0.0);
        const double step = axis->tickInterval();
        ASSERT_GT(step, 0);
        // Divides the step by its power of ten. For example, step 20 gives 20 / 10 = 2, and step
        // 0.5 gives 0.5 / 0.1 = 5.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
            << step;
        // Steps of 1 or more get whole-number labels. Smaller steps get one decimal place.
        EXPECT_EQ(axis->labelFormat(), step >= 1 ? "%.0f" : "%.1f") << "whole steps, whole labels";
    }
    const auto speed = qobject_cast<QValueAxis*>(Plot().Chart().axes(Qt::Vertical).front());
    // Speed runs from 0 to 98 here, so its axis starts at 0 and does not dip below it.
    EXPECT_EQ(speed->min(), 0.0) << "the speed is never negative";
    EXPECT_GE(speed->max(), 98.0);
}

TEST_F(SignalPlotTest, TheAxesWriteNumbersInTheUsersConvention)
{
    const QLocale before;
    // The German locale is set only while the plot is created. Once restored, the chart must still
    // use the comma it took when it opened.
    SetProgramLocale(QLocale(QLocale::German, QLocale::Germany));
    Receive(0, 20);
    ClickDecodedRow("Speed");
    frame->Action(Command::Plot)->trigger();
    SetProgramLocale(before);
    EXPECT_TRUE(Plot().Chart().localizeNumbers());
    EXPECT_EQ(Plot().Chart().locale().decimalPoint(), ",");
}

TEST_F(SignalPlotTest, ManyValuesReachTheChartAsAFewPointsPerPixelColumn)
{
    // Raises the store's telegram limit so that all 30000 telegrams stay and reach the plot.
    Store().SetTelegramLimit(TelegramStore::MaxTelegramLimit);
    Receive(0, 30000);
    ClickDecodedRow("Temp");
    frame->Action(Command::Plot)->trigger();
    Plot().resize(600, 300);
    uitest::Turn(50);
    Plot().FitAll();
    // One pixel column per unit of plot width, rounded up.
    const int columns = int(std::ceil(Plot().Chart().plotArea().width()));
    EXPECT_EQ(Plot().Sampler().Samples(0).Size(), 30000u);
    // At most four points per column plus two. For example, a 500-px area allows 2002 chart points
    // out of the 30000 samples.
    EXPECT_LE(Plot().ChartPointCount(0), 4 * columns + 2);
    EXPECT_GT(Plot().ChartPointCount(0), columns);
}

TEST_F(SignalPlotTest, ThePictureGoesToAPngFileAndAFailedSaveSaysWhere)
{
    Receive(0, 20);
    ClickDecodedRow("Speed");
    frame->Action(Command::Plot)->trigger();
    Plot().resize(500, 300);
    uitest::Turn(50);
    Plot().SetMarker(0, 0.1);
    const QString path = dir.filePath(QStringLiteral("plot.png"));
    ASSERT_TRUE(Plot().ExportPicture(path).Ok());
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    SignalChartView& view = Plot().ChartView();
    // The file is in device pixels, so the view's size is scaled by its device pixel ratio.
    EXPECT_EQ(picture.size(), view.size() * view.devicePixelRatio()) << "the plot's size";
    // The placed cursor is in the picture as it is drawn.
    const QPoint marker = view.viewport()->mapTo(&view, PositionOf(0.1)) * view.devicePixelRatio();
    int cursorPixels = 0;
    for (int x = marker.x() - 1; x <= marker.x() + 1; ++x)
        for (int y = 0; y < picture.height(); ++y) {
            const QColor colour = picture.pixelColor(x, y);
            // Counts bluish pixels in a strip three pixels wide around the marker. More than a
            // third of the height must be the cursor line.
            cursorPixels += colour.blue() > 150 && colour.red() < 80 && colour.green() > 100 && colour.green() < 200;
        }
    EXPECT_GT(cursorPixels, picture.height() / 3);

    // A folder that is not there: the message names the path and why.
    const QString blocked = dir.filePath(QStringLiteral("missing/plot.png"));
    const Result failed = Plot().ExportPicture(blocked);
    EXPECT_FALSE(failed.Ok());
    // The message must hold the path followed by ": " and then more than three characters of
    // reason.
    const std::string head = blocked.toStdString() + ": ";
    const std::size_t at = failed.Message().find(head);
    ASSERT_NE(at, std::string::npos) << failed.Message();
    EXPECT_GT(failed.Message().size(), at + head.size() + 3) << failed.Message();
}

TEST_F(SignalPlotTest, TwoPlacedCursorsReadOutTheirDifferencesAndTheShownSpanGoesToCsv)
{
    Receive(0, 50);
    frame->PlotSignals(PlottedSignalsOfRow(document->SymbolFiles(), [&] {
        ListEntry raw;
        Store().GetEntry(0, raw, true);
        return raw;
    }()));
    Plot().resize(800, 400);
    uitest::Turn(50);

    // A click places A, Shift+click B; a drag places neither.
    QTest::mouseClick(Plot().ChartView().viewport(), Qt::LeftButton, {}, PositionOf(0.105));
    QTest::mouseClick(Plot().ChartView().viewport(), Qt::LeftButton, Qt::ShiftModifier, PositionOf(0.305));
    ASSERT_TRUE(Plot().Marker(0) && Plot().Marker(1));
    EXPECT_NEAR(*Plot().Marker(0), 0.105, 0.002);
    EXPECT_NEAR(*Plot().Marker(1), 0.305, 0.002);
    const QString readOut = Plot().MarkerReadOut();
    EXPECT_TRUE(readOut.contains(QStringLiteral("Δt = 0"))) << readOut.toStdString();
    EXPECT_TRUE(readOut.contains(QStringLiteral("Speed: 20 → 60 (Δ 40)"))) << readOut.toStdString();
    EXPECT_TRUE(readOut.contains(QStringLiteral("Temp: -30 → -10 (Δ 20)"))) << readOut.toStdString();

    // The shown span only, both signals, one sample a line.
    Plot().SetTimeRange(0.1, 0.2);
    const QString path = dir.filePath(QStringLiteral("shown.csv"));
    ASSERT_TRUE(Plot().ExportVisibleCsv(path).Ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 2 * 11);
    EXPECT_EQ(lines[0], QStringLiteral("time_s,signal,value,unit"));
    EXPECT_EQ(lines[1], QStringLiteral("0.100000,Speed,20,km/h"));
    EXPECT_EQ(lines[12], QStringLiteral("0.100000,Temp,-30,degC"));

    const QString blocked = dir.filePath(QStringLiteral("missing/shown.csv"));
    const Result failed = Plot().ExportVisibleCsv(blocked);
    EXPECT_FALSE(failed.Ok());
    EXPECT_NE(failed.Message().find(blocked.toStdString()), std::string::npos) << failed.Message();
}

TEST_F(SignalPlotTest, StackedSignalsGetABandEachSharedOnesOneAreaAndTheChoiceIsKept)
{
    Receive(0, 50);  // Speed 0 to 98 km/h, Temp -40 to 9 degC
    PlotBoth();
    Plot().resize(800, 400);
    uitest::Turn(50);
    struct Case {
        bool stacked;
        std::size_t bands;
        std::pair<double, double> speed;  // the share of the height each may fill
        std::pair<double, double> temp;
    };
    // Stacked: Speed may fill the upper half of the area and Temp the lower half. Shared: both may
    // use the full height.
    const Case cases[] = {
        {true, 2, {0.0, 0.5}, {0.5, 1.0}},
        {false, 1, {0.0, 1.0}, {0.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stacked ? "stacked" : "shared");
        // The action toggles, so it is triggered only when its state differs from the case.
        if (Plot().StackedAction()->isChecked() != c.stacked)
            Plot().StackedAction()->trigger();
        EXPECT_EQ(Plot().Stacked(), c.stacked);
        EXPECT_EQ(Plot().BandCount(), c.bands);
        for (std::size_t i = 0; i < 2; ++i) {
            const auto [top, bottom] = HeightShare(i);
            const auto [from, to] = i == 0 ? c.speed : c.temp;
            EXPECT_GE(top, from - 1e-6) << i;
            EXPECT_LE(bottom, to + 1e-6) << i;
            // Each signal must span more than 70 % of its allowed height, so the values are not
            // squeezed into a corner.
            EXPECT_GT(bottom - top, 0.7 * (to - from)) << i << ": the values fill their room";
        }
        EXPECT_EQ(settings->GetInt(Section, FindingSettingsKey::PlotStacked, -1), c.stacked ? 1 : 0);
        // A new plot built from the same settings section reads back the saved layout choice.
        const SignalPlot next(boxes, *settings, Section);
        EXPECT_EQ(next.Stacked(), c.stacked) << "the next plot starts as this one was left";
    }
}

TEST_F(SignalPlotTest, ASignalOfALogFileJoinsThePlotMovedByItsOffset)
{
    Receive(0, 50);
    ClickDecodedRow("Speed");
    frame->Action(Command::Plot)->trigger();
    // Another recording: Speed rises by 10 km/h a telegram, every 100 ms from 200 s on.
    const QString log = dir.filePath(QStringLiteral("other.log"));
    {
        std::ofstream out(log.toStdString());
        for (int i = 0; i < 10; ++i) {
            char line[64];
            // Writes candump-style lines at 200.0, 200.1, ... s. Raw speed 20 * i is written low
            // byte first, so with the 0.5 scale the values are 10 * i km/h.
            std::snprintf(line, sizeof line, "(200.%06d) can0 100#%02X%02X00\n", i * 100000, (20 * i) & 0xFF,
                          (20 * i) >> 8);
            out << line;
        }
    }
    // Reuses the recording's plotted Speed, so the file is decoded with the same signal
    // definition.
    const PlottedSignal speed = Plot().Sampler().Signal(0);
    const QLocale numbers;
    const double offsets[] = {1.5, -0.25};
    for (std::size_t c = 0; c < std::size(offsets); ++c) {
        SCOPED_TRACE(offsets[c]);
        // The file's first telegram moves to the offset. With offset 1.5 the samples lie at 1.5,
        // 1.6 and so on; with -0.25 they lie at -0.25, -0.15 and so on.
        Plot().AddFileSignals(log, {speed}, offsets[c]);
        // File sampling runs on its own, so the test waits until it stops before counting signals.
        ASSERT_TRUE(uitest::Wait([&] { return !Plot().FileSamplingRunning(); }));
        ASSERT_EQ(Plot().SignalCount(), 2 + c);
        const SignalSamples& samples = Plot().Sampler().Samples(1 + c);
        ASSERT_EQ(samples.Size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_NEAR(samples.Times()[i], offsets[c] + 0.1 * double(i), 1e-9);
            EXPECT_EQ(samples.Values()[i], 10.0 * double(i));
        }
        // A positive offset gets an explicit "+", and a negative one keeps the locale's own minus
        // sign.
        const QString shift = (offsets[c] > 0 ? QStringLiteral("+") : QString()) + numbers.toString(offsets[c]);
        EXPECT_EQ(Plot().Series(1 + c).name(), QStringLiteral("Speed (other.log, %1 s) [km/h]").arg(shift));
    }
    // The recording's own signal goes on with the store; the file's stay as read.
    Receive(50, 60);
    Plot().Refresh();
    // Ten more telegrams grow only the store-fed series. The file's series keeps its 10 read
    // samples.
    EXPECT_EQ(Plot().Sampler().Samples(0).Size(), 60u);
    EXPECT_EQ(Plot().Sampler().Samples(1).Size(), 10u);

    // A file that is not there, and one no format reads: named, the plot as it was.
    const QString junk = dir.filePath(QStringLiteral("junk.txt"));
    std::ofstream(junk.toStdString()) << "not a recording\n";
    for (const QString& path : {dir.filePath(QStringLiteral("missing.log")), junk}) {
        // Each failed file adds exactly one message box naming its path, and the signal count
        // stays at 3.
        const std::size_t shown = boxes.ShownMessages().size();
        Plot().AddFileSignals(path, {speed}, 0.0);
        ASSERT_TRUE(uitest::Wait([&] { return !Plot().FileSamplingRunning(); }));
        EXPECT_EQ(Plot().SignalCount(), 3u);
        ASSERT_EQ(boxes.ShownMessages().size(), shown + 1);
        EXPECT_NE(boxes.ShownMessages().back().text.find(path.toStdString()), std::string::npos)
            << boxes.ShownMessages().back().text;
    }
}

} // namespace
} // namespace canrx

/*
 * A time plot of the sampled signals. m_sampler holds each signal's samples, taken from the
 * document's store. RebuildSeries makes one QLineSeries per signal, and SegmentSeries adds further
 * series for the later segments of a signal. Redraw decimates the part of each segment that lies
 * in m_from..m_to to one point pair per pixel column, fits the value axes, then updates the cursor
 * line and both read-outs. Times are seconds after the sampler's origin. Following keeps the
 * newest data at the right edge, while zooming or panning turns it off. m_redrawing keeps changes
 * of the plot area from starting a Redraw while axes are being built or ranged.
 */
#include "SignalPlot.h"

#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "store/CellText.h"
#include "store/TelegramStore.h"
#include "symbols/SignalText.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"
#include "ui/FindingSettingsKeys.h"
#include "ui/ShownDocument.h"
#include "ui/SignalChartView.h"
#include "ui/TextContexts.h"
#include "ui/Themes.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QImage>
#include <QImageWriter>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <utility>

namespace canrx {

namespace {

QString SeriesName(const PlottedSignal& signal)
{
    const QString name = QString::fromStdString(signal.name);
    const QString unit = SignalPlot::UnitTitle(signal.unit);
    // "Speed [km/h]", or just the name when the unit is empty.
    return unit.isEmpty() ? name : QStringLiteral("%1 [%2]").arg(name, unit);
}

// Enough places that neighbouring telegrams of a fast signal read apart.
QString TimeText(double seconds)
{
    // Microsecond places: 1.5 reads "1.500000".
    return QString::number(seconds, 'f', 6);
}

} // namespace

QString SignalPlot::UnitText(const std::string& unit)
{
    std::string text;
    AppendUnit(text, unit);
    return QString::fromStdString(text);
}

// Units often carry the blank that separates them from a value; a title needs none.
QString SignalPlot::UnitTitle(const std::string& unit)
{
    // Trims the text AppendUnit produces at both ends.
    return UnitText(unit).trimmed();
}

SignalPlot::SignalPlot(MessageBoxes& boxes, SettingsStore& settings, std::string section, QWidget* parent)
    : QWidget(parent), m_boxes(boxes), m_settings(settings), m_section(std::move(section))
{
    setObjectName(QStringLiteral("SignalPlot"));
    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // A plot docked under the list has little height: no room goes to frames and margins.
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);
    // changeEvent sets the theme again when the palette changes.
    m_chart->setTheme(ChartThemeOf(palette()));
    // Axis labels in the user's convention, as the list writes its numbers.
    // Without thousands separators, as the list and the read-out write them.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_chart->setLocalizeNumbers(true);
    m_chart->setLocale(locale);
    m_timeAxis = new QValueAxis(m_chart);
    // The unit on each label instead of a title line under them: the line is the plot's
    // height at its docked size.
    m_timeAxis->setLabelFormat(QStringLiteral("%.3f s"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_view = new SignalChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("SignalChart"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_cursorLine = new QGraphicsLineItem(m_chart);
    m_cursorLine->setPen(QPen(QColor(128, 128, 128), 0, Qt::DashLine));
    m_cursorLine->setZValue(100);
    m_cursorLine->hide();
    // A second handler connected below redraws on the same signal.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { FitAxisTitles(); });

    m_toolBar = new QToolBar(this);
    m_fitAction = m_toolBar->addAction(PlotText::tr("Show All"), this, [this] { FitAll(); });
    m_fitAction->setToolTip(PlotText::tr("Shows the whole recording (Home)"));
    m_followAction = m_toolBar->addAction(PlotText::tr("Follow"), this, [this](bool on) { SetFollowing(on); });
    m_followAction->setCheckable(true);
    m_followAction->setToolTip(PlotText::tr("Keeps the newest values in view (End)"));
    m_exportAction = m_toolBar->addAction(PlotText::tr("Export PNG..."), this, [this] { OnExport(); });
    m_exportAction->setToolTip(PlotText::tr("Saves the plot as a picture"));
    m_exportCsvAction = m_toolBar->addAction(PlotText::tr("Export CSV..."), this, [this] { OnExportCsv(); });
    m_exportCsvAction->setToolTip(PlotText::tr("Saves the values of the shown time span as CSV"));
    m_clearAction = m_toolBar->addAction(PlotText::tr("Remove Signals"), this, [this] { RemoveAll(); });
    m_clearAction->setToolTip(PlotText::tr("Removes every signal from the plot"));
    m_toolBar->addSeparator();
    // The stacked choice is stored per section, and any nonzero value means on.
    m_stacked = m_settings.GetInt(m_section, FindingSettingsKey::PlotStacked, 0) != 0;
    m_stackedAction = m_toolBar->addAction(PlotText::tr("Stacked"), this, [this](bool on) { SetStacked(on); });
    m_stackedAction->setCheckable(true);
    m_stackedAction->setChecked(m_stacked);
    m_stackedAction->setToolTip(PlotText::tr("Gives each signal a band and a scale of its own"));
    m_addFileAction = m_toolBar->addAction(PlotText::tr("Add from File..."), this, [this] { OnAddFile(); });
    m_addFileAction->setToolTip(PlotText::tr("Adds the plotted signals of another recording, moved by a time offset"));
    // The tool bar's choices also where the pointer is.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The context menu holds the same actions, so it enables and checks with the tool bar.
    m_view->addActions(m_toolBar->actions());

    m_readOut = new QLabel(this);
    m_readOut->setObjectName(QStringLiteral("SignalReadOut"));
    m_readOut->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_readOut->setWordWrap(true);
    m_readOut->setContentsMargins(6, 0, 6, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_readOut);
    // CreateMarkers must run before this line, because the next line adds m_markerReadOut.
    CreateMarkers();
    layout->addWidget(m_markerReadOut);

    m_view->onZoom = [this](double factor, int x) {
        // A negative x means no pointer position, so the zoom is centred on the view.
        ZoomTime(factor, x >= 0 ? std::optional<double>(TimeAtX(x)) : std::nullopt);
    };
    m_view->onPan = [this](double fraction) { PanTime(fraction); };
    m_view->onDrag = [this](int pixels) {
        // Pixels become a share of the plot width: dragging 100 px right on a 500 px plot pans by
        // -0.2, toward earlier times. The floor of 1 avoids dividing by zero.
        const double width = std::max(1.0, m_chart->plotArea().width());
        PanTime(-pixels / width);
    };
    m_view->onCursor = [this](int x) {
        // Only the x coordinate decides, tested at the area's vertical centre.
        if (m_chart->plotArea().contains(m_view->mapToScene(QPoint(x, 0)).x(), m_chart->plotArea().center().y()))
            SetCursorTime(TimeAtX(x));
        else
            ClearCursor();
    };
    m_view->onLeave = [this] { ClearCursor(); };
    m_view->onFitAll = [this] { FitAll(); };
    m_view->onFollow = [this] { SetFollowing(true); };
    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        // Skips changes that come from Redraw's or RebuildSeries's own axis work.
        if (!m_redrawing)
            Redraw();
    });
    m_followAction->setChecked(m_following);
    UpdateReadOut();
}

SignalPlot::~SignalPlot()
{
    StopFileJob();
}

void SignalPlot::SetDocument(ShownDocument* document)
{
    m_document = document;
    // A new document restarts sampling and then shows all of it.
    Resample();
}

void SignalPlot::Resample()
{
    m_sampler.Restart();
    Refresh();
    FitAll();
}

void SignalPlot::AddSignals(const std::vector<PlottedSignal>& chosen)
{
    // The first signals fit the view to their data. Later signals keep the current view.
    const bool wasEmpty = m_sampler.Count() == 0;
    bool added = false;
    for (const PlottedSignal& signal : chosen)
        added = m_sampler.Add(signal) || added;
    if (!added)
        return;
    RebuildSeries();
    // Samples are taken at once, so the new series are not drawn empty.
    if (m_document)
        m_sampler.Update(m_document->Store(), m_document->SymbolFiles());
    if (wasEmpty)
        FitAll();
    else
        Redraw();
}

void SignalPlot::RemoveAll()
{
    m_sampler.RemoveAll();
    RebuildSeries();
    Redraw();
}

void SignalPlot::RebuildSeries()
{
    // Visibility is kept by index across the rebuild. Signals beyond the old count start visible.
    std::vector<bool> shown;
    for (QLineSeries* series : m_series)
        shown.push_back(series->isVisible());
    // The plot area moves as axes go and come: no redraw may meet half-built axes.
    const bool redrawing = std::exchange(m_redrawing, true);
    m_chart->removeAllSeries();
    m_series.clear();
    m_segments.clear();
    BuildValueAxes();
    for (std::size_t i = 0; i < m_sampler.Count(); ++i) {
        auto* series = new QLineSeries(m_chart);
        series->setName(SeriesName(m_sampler.Signal(i)));
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxes[m_axisOf[i]]);
        if (i < shown.size())
            series->setVisible(shown[i]);
        m_series.push_back(series);
        m_segments.emplace_back();
    }
    // The earlier flag is restored rather than false, so a rebuild inside a Redraw leaves it set.
    m_redrawing = redrawing;
    const auto markers = m_chart->legend()->markers();
    for (int i = 0; i < markers.size(); ++i) {
        // The markers are connected again after each rebuild, because removeAllSeries drops the
        // old ones. Each lambda keeps its own index.
        connect(markers[i], &QLegendMarker::clicked, this, [this, i] {
            SetSignalShown(std::size_t(i), !SignalShown(std::size_t(i)));
        });
        ShowMarkerState(std::size_t(i));
    }
}

void SignalPlot::FitAxisTitles()
{
    // The title must fit the plot height. The size shrinks in 0.5 pt steps from the application
    // font (9 if that font has no point size) down to 6.
    const qreal room = m_chart->plotArea().height() - 4;
    for (QValueAxis* axis : m_valueAxes) {
        QFont font = axis->titleFont();
        const qreal full = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 9;
        for (qreal size = full; size >= 6; size -= 0.5) {
            font.setPointSizeF(size);
            if (QFontMetricsF(font).horizontalAdvance(axis->titleText()) <= room)
                break;
        }
        // Still cut on a very low plot: the legend names the unit whole.
        if (axis->titleFont() != font)
            axis->setTitleFont(font);
    }
}

void SignalPlot::Refresh()
{
    if (!m_document) {
        // Without a document, the samples of an earlier one are dropped once, when an origin shows
        // there was data.
        if (m_sampler.Count() > 0 && m_sampler.OriginSeconds()) {
            m_sampler.Restart();
            Redraw();
        }
        return;
    }
    const uint32_t starts = m_sampler.Starts();
    // A false return means nothing new, so nothing is redrawn.
    if (!m_sampler.Update(m_document->Store(), m_document->SymbolFiles()))
        return;
    // Times of a new start count from a new origin: the old span means nothing there.
    if (m_sampler.Starts() != starts) {
        FitAll();
        return;
    }
    // The range moves before the redraw, so the newest values are drawn in view.
    if (m_following)
        UpdateRangeForFollowing();
    Redraw();
}

std::optional<std::pair<double, double>> SignalPlot::DataSpan() const
{
    std::optional<std::pair<double, double>> span;
    for (std::size_t i = 0; i < m_sampler.Count(); ++i) {
        // front and back are taken as each signal's first and last time.
        const auto times = m_sampler.Samples(i).Times();
        if (times.empty())
            continue;
        if (!span)
            span = {times.front(), times.back()};
        span->first = std::min(span->first, times.front());
        span->second = std::max(span->second, times.back());
    }
    return span;
}

void SignalPlot::FitAll()
{
    const auto span = DataSpan();
    const double from = span ? span->first : 0.0;
    // The span is at least MinimumSpan wide; with no data it is 0 to MinimumSpan. Fitting turns
    // Follow on.
    const double to = span ? std::max(span->second, from + MinimumSpan) : MinimumSpan;
    m_following = true;
    m_followAction->setChecked(true);
    SetTimeRange(from, to);
}

void SignalPlot::SetFollowing(bool on)
{
    m_following = on;
    m_followAction->setChecked(on);
    if (on) {
        UpdateRangeForFollowing();
        Redraw();
    }
}

void SignalPlot::UpdateRangeForFollowing()
{
    const auto span = DataSpan();
    // The view moves only when data runs past its right edge, and it keeps its width: a view of 10
    // to 20 with data up to 23 becomes 13 to 23.
    if (!span || span->second <= m_to)
        return;
    const double width = m_to - m_from;
    m_to = span->second;
    m_from = m_to - width;
}

void SignalPlot::ZoomTime(double factor, std::optional<double> aroundTime)
{
    const double around = aroundTime.value_or((m_from + m_to) / 2);
    // Below a microsecond the samples' own resolution is all there is.
    const double width = std::max(1e-6, (m_to - m_from) * factor);
    // The time under the pointer keeps its share of the width. On 0 to 10, zooming by 0.5 around 2
    // gives a width of 5 and a share of 0.2, so the view becomes 1 to 6.
    const double share = m_to > m_from ? (around - m_from) / (m_to - m_from) : 0.5;
    SetFollowing(false);
    SetTimeRange(around - share * width, around - share * width + width);
}

void SignalPlot::PanTime(double fraction)
{
    // A share of the width: 0.1 on a view of 0 to 10 gives 1 to 11.
    const double shift = (m_to - m_from) * fraction;
    SetFollowing(false);
    SetTimeRange(m_from + shift, m_to + shift);
}

void SignalPlot::SetTimeRange(double from, double to)
{
    m_from = from;
    // A width of at least 1 µs keeps the divisions in TimeAtX and UpdateCursorLine from dividing
    // by zero.
    m_to = std::max(to, from + 1e-6);
    Redraw();
}

int SignalPlot::Columns() const
{
    // One column per pixel of plot width, and never fewer than one.
    return std::max(1, int(std::ceil(m_chart->plotArea().width())));
}

double SignalPlot::TimeAtX(int viewportX) const
{
    const QPointF scene = m_view->mapToScene(QPoint(viewportX, 0));
    const QRectF area = m_chart->plotArea();
    // Viewport x goes to the scene, then to a share of the plot area, whose left edge is m_from.
    const double share = area.width() > 0 ? (scene.x() - area.left()) / area.width() : 0.0;
    return m_from + share * (m_to - m_from);
}

void SignalPlot::Redraw()
{
    m_redrawing = true;
    m_timeAxis->setRange(m_from, m_to);
    const std::size_t columns = std::size_t(Columns());
    // Each range starts inverted, so any point widens it. An axis with no shown point stays
    // inverted for RangeValueAxes.
    std::vector<std::pair<double, double>> ranges(m_valueAxes.size(), {INFINITY, -INFINITY});
    QList<QPointF> points;
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        const SignalSamples& samples = m_sampler.Samples(i);
        const auto shown = ShownSegments(samples, m_from, m_to);
        // At least one pass runs, so a signal with nothing in view still has its first series
        // emptied.
        for (std::size_t k = 0; k < std::max<std::size_t>(1, shown.size()); ++k) {
            m_points.clear();
            if (k < shown.size()) {
                const auto [first, end] = shown[k];
                // Reduces the segment to a few points per column; points just outside the span may
                // be included so the line reaches the edges.
                DecimateMinMax(samples.Times().subspan(first, end - first), samples.Values().subspan(first, end - first),
                               m_from, m_to, columns, m_points);
            }
            points.resize(qsizetype(m_points.size()));
            for (std::size_t p = 0; p < m_points.size(); ++p) {
                points[qsizetype(p)] = QPointF(m_points[p].time, m_points[p].value);
                // The value axis fits what shows, the neighbours outside the span excepted.
                if (m_series[i]->isVisible() && m_points[p].time >= m_from && m_points[p].time <= m_to) {
                    auto& range = ranges[m_axisOf[i]];
                    range.first = std::min(range.first, m_points[p].value);
                    range.second = std::max(range.second, m_points[p].value);
                }
            }
            SegmentSeries(i, k).replace(points);
        }
        // Series beyond this view's segment count are emptied but kept for reuse. With 2 segments
        // shown and 3 extra series, extras 1 and 2 are cleared.
        for (std::size_t k = std::max<std::size_t>(1, shown.size()); k <= m_segments[i].size(); ++k)
            m_segments[i][k - 1]->clear();
    }
    RangeValueAxes(ranges);
    m_redrawing = false;
    // A cursor the axis no longer shows would read out a time nobody sees.
    if (m_cursor && (*m_cursor < m_from || *m_cursor > m_to))
        m_cursor.reset();
    UpdateCursorLine();
    UpdateReadOut();
    UpdateMarkerLines();
    UpdateMarkerReadOut();
}

std::vector<std::pair<std::size_t, std::size_t>> SignalPlot::ShownSegments(const SignalSamples& samples, double from,
                                                                           double to)
{
    const auto times = samples.Times();
    std::vector<std::pair<std::size_t, std::size_t>> shown;
    if (times.empty())
        return shown;
    // Half-open index ranges: starts {100, 250} with 300 samples give [0,100), [100,250) and
    // [250,300). Empty ranges and those wholly outside from..to are skipped.
    std::vector<std::size_t> bounds{0};
    for (const std::size_t start : samples.SegmentStarts())
        bounds.push_back(start);
    bounds.push_back(times.size());
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        const std::size_t first = bounds[k];
        const std::size_t end = bounds[k + 1];
        if (end <= first || times[end - 1] < from || times[first] > to)
            continue;
        // Beyond this many lines in one view the rest are drawn as one: a chart with
        // thousands of series would stall the window.
        if (shown.size() == MaxSegmentsShown)
            shown.back().second = end;
        else
            shown.emplace_back(first, end);
    }
    return shown;
}

QLineSeries& SignalPlot::SegmentSeries(std::size_t index, std::size_t segment)
{
    QLineSeries* first = m_series[index];
    if (segment == 0)
        return *first;
    std::vector<QLineSeries*>& extra = m_segments[index];
    // Extra series are created on demand. Their legend markers are hidden, so the legend keeps one
    // entry per signal.
    while (extra.size() < segment) {
        auto* series = new QLineSeries(m_chart);
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxes[m_axisOf[index]]);
        for (QLegendMarker* marker : m_chart->legend()->markers(series))
            marker->setVisible(false);
        extra.push_back(series);
    }
    QLineSeries* series = extra[segment - 1];
    for (QLegendMarker* marker : m_chart->legend()->markers(series))
        marker->setVisible(false);
    // Each extra series takes the first series' pen, so every segment of a signal shares its
    // colour.
    if (series->pen() != first->pen())
        series->setPen(first->pen());
    series->setVisible(first->isVisible());
    return *series;
}

int SignalPlot::SegmentCount(std::size_t index) const
{
    if (index >= m_series.size())
        return 0;
    // Counts only the series that hold points.
    int count = m_series[index]->count() > 0 ? 1 : 0;
    for (const QLineSeries* series : m_segments[index])
        count += series->count() > 0 ? 1 : 0;
    return count;
}

void SignalPlot::ClearCursor()
{
    if (!m_cursor)
        return;
    m_cursor.reset();
    UpdateCursorLine();
    UpdateReadOut();
}

void SignalPlot::SetCursorTime(double time)
{
    m_cursor = time;
    UpdateCursorLine();
    UpdateReadOut();
}

void SignalPlot::UpdateCursorLine()
{
    const QRectF area = m_chart->plotArea();
    // The line hides when there is no cursor, when the cursor lies outside the view, or when there
    // is no plot area yet.
    if (!m_cursor || *m_cursor < m_from || *m_cursor > m_to || area.isEmpty()) {
        m_cursorLine->hide();
        return;
    }
    // Linear map from time to x: at m_from the line is at the left edge, at m_to at the right
    // edge.
    const double x = area.left() + (*m_cursor - m_from) / (m_to - m_from) * area.width();
    m_cursorLine->setLine(x, area.top(), x, area.bottom());
    m_cursorLine->show();
}

QString SignalPlot::ReadOut() const
{
    return m_readOut->text();
}

void SignalPlot::UpdateReadOut()
{
    if (m_sampler.Count() == 0) {
        m_readOut->setText(PlotText::tr("Choose decoded signal rows or signals of the symbol file and Plot."));
        return;
    }
    if (!m_cursor) {
        m_readOut->setText(PlotText::tr("Point at the plot to read the values."));
        return;
    }
    // Values read as the decoded rows show them, with the user's decimal separator.
    const QChar separator = m_document
        ? QChar::fromLatin1(m_document->Store().CurrentCellFormat(ViewMode::Scroll).locale->DecimalSeparator())
        : QLatin1Char('.');
    // TimeText always writes '.', which is swapped here for the list's separator.
    const auto number = [&](const QString& text) { return QString(text).replace(QLatin1Char('.'), separator); };
    QString time = QStringLiteral("t = %1 s").arg(number(TimeText(*m_cursor)));
    // The time of day as the list's time column shows it.
    if (m_document && m_sampler.OriginSeconds() && *m_cursor >= 0) {
        // Whole seconds are added to the origin, and the fraction becomes milliseconds and
        // microseconds: 12.3456789 s gives 345 ms and 679 µs. The cap stops a fraction that rounds
        // up to 1000000 µs.
        const double whole = std::floor(*m_cursor);
        const auto micros = std::min<uint32_t>(999999, uint32_t(std::lround((*m_cursor - whole) * 1e6)));
        const TimeStamp stamp{*m_sampler.OriginSeconds() + uint32_t(whole), uint16_t(micros / 1000), uint16_t(micros % 1000)};
        const CellFormat format = m_document->Store().CurrentCellFormat(ViewMode::Scroll);
        time += QStringLiteral(" (%1)").arg(QString::fromStdString(AbsoluteTimeText(stamp, *format.locale, *format.timeZone)));
    }
    QStringList parts{time};
    for (std::size_t i = 0; i < m_sampler.Count(); ++i) {
        if (!SignalShown(i))
            continue;
        const SignalSamples& samples = m_sampler.Samples(i);
        const PlottedSignal& signal = m_sampler.Signal(i);
        // When there is no sample at the cursor, the signal reads "-" with no unit.
        const auto index = samples.IndexAt(*m_cursor);
        const QString value = index ? Figure(i, samples.Values()[*index]) : QStringLiteral("-");
        parts << QStringLiteral("%1 = %2%3").arg(QString::fromStdString(signal.name), value,
                                                 index ? UnitText(signal.unit) : QString());
    }
    m_readOut->setText(parts.join(QStringLiteral("   ")));
}

void SignalPlot::SetSignalShown(std::size_t index, bool shown)
{
    if (index >= m_series.size())
        return;
    m_series[index]->setVisible(shown);
    // Every segment of the signal shows or hides with it.
    for (QLineSeries* series : m_segments[index])
        series->setVisible(shown);
    ShowMarkerState(index);
    Redraw();
}

void SignalPlot::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Acts only on palette changes that change the chart theme.
    if (event->type() != QEvent::PaletteChange || !m_chart || m_chart->theme() == ChartThemeOf(palette()))
        return;
    m_chart->setTheme(ChartThemeOf(palette()));
    for (std::size_t i = 0; i < m_series.size(); ++i)
        ShowMarkerState(i);
    Redraw();  // the later lines take the new colour of their first
}

void SignalPlot::ShowMarkerState(std::size_t index)
{
    const auto markers = m_chart->legend()->markers(m_series[index]);
    // A hidden signal keeps its legend entry, greyed, so it can be shown again.
    for (QLegendMarker* marker : markers) {
        // Only the signal's own series is handled here, so the markers of its extra series stay
        // hidden.
        marker->setVisible(true);
        QBrush label = marker->labelBrush();
        QColor colour = palette().color(QPalette::WindowText);
        // A hidden signal's label is drawn at 40% opacity.
        colour.setAlphaF(m_series[index]->isVisible() ? 1.0 : 0.4);
        label.setColor(colour);
        marker->setLabelBrush(label);
    }
}

bool SignalPlot::SignalShown(std::size_t index) const
{
    return index < m_series.size() && m_series[index]->isVisible();
}

int SignalPlot::ChartPointCount(std::size_t index) const
{
    if (index >= m_series.size())
        return 0;
    // Adds up the points of all of the signal's series, the extra segments included.
    int count = int(m_series[index]->count());
    for (const QLineSeries* series : m_segments[index])
        count += int(series->count());
    return count;
}

Result SignalPlot::ExportPicture(const QString& path)
{
    // The view as it shows, cursor lines included, at its own size.
    const QImage picture = m_view->grab().toImage();
    const auto failed = [&](const QString& cause) {
        return Result::Failure(PlotText::tr("The picture could not be saved as %1: %2").arg(path, cause).toStdString());
    };
    QFile file(path);
    // Truncate replaces any older file at the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(file.errorString());
    QImageWriter writer(&file, "png");
    if (picture.isNull() || !writer.write(picture)) {
        // A failed write removes the partly written file.
        file.remove();
        return failed(picture.isNull() ? PlotText::tr("the plot has no picture") : writer.errorString());
    }
    file.close();
    // Closing flushes the file, so a write error can first appear here.
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    return Result::Success();
}

void SignalPlot::OnExport()
{
    const QString path =
        QFileDialog::getSaveFileName(this, PlotText::tr("Export PNG"), QString(), PlotText::tr("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    // A failure is shown in a stop box. Success shows nothing.
    if (const Result saved = ExportPicture(path); !saved)
        m_boxes.Show(saved.Message(), MessageIcon::Stop, MessageButtons::Ok);
}

} // namespace canrx

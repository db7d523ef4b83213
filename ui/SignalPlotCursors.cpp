// The signal plot's two placed cursors and its CSV export of the shown span.

#include "SignalPlot.h"

#include "platform/MessageBoxes.h"
#include "ui/ShownDocument.h"
#include "ui/SignalChartView.h"
#include "ui/SignalFigures.h"
#include "ui/TextContexts.h"

#include <QFile>
#include <QFileDialog>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QLocale>
#include <QPen>
#include <QTextStream>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <algorithm>

namespace canrx {

// Two hidden vertical lines, children of the chart, and a selectable read-out label below; the
// lines show once SetMarker or a redraw puts them in the shown span.
void SignalPlot::CreateMarkers()
{
    const QColor colours[] = {QColor(0, 150, 200), QColor(220, 120, 0)};
    for (std::size_t i = 0; i < m_markerLines.size(); ++i) {
        m_markerLines[i] = new QGraphicsLineItem(m_chart);
        // Width 0 is Qt's cosmetic pen: one device pixel wide at any chart scale.
        m_markerLines[i]->setPen(QPen(colours[i], 0, Qt::SolidLine));
        // Above the band lines (z 50) and the series, so a cursor stays visible over a stacked
        // plot.
        m_markerLines[i]->setZValue(99);
        m_markerLines[i]->hide();
    }
    m_markerReadOut = new QLabel(this);
    m_markerReadOut->setObjectName(QStringLiteral("CursorReadOut"));
    m_markerReadOut->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_markerReadOut->setWordWrap(true);
    m_markerReadOut->setContentsMargins(6, 0, 6, 2);
    // The view reports a click's viewport x; only a click over the plot area's width places a
    // cursor, and the fixed y at the area's centre means only x is tested.
    m_view->onPlace = [this](int x, bool second) {
        if (m_chart->plotArea().contains(m_view->mapToScene(QPoint(x, 0)).x(), m_chart->plotArea().center().y()))
            SetMarker(second ? 1 : 0, TimeAtX(x));
    };
    // Starts the label as the placing hint, or empty while no signal is plotted.
    UpdateMarkerReadOut();
}

void SignalPlot::SetMarker(int which, double time)
{
    // `which` must be 0 (A) or 1 (B); it indexes the array unchecked.
    m_markers[std::size_t(which)] = time;
    UpdateMarkerLines();
    UpdateMarkerReadOut();
}

void SignalPlot::ClearMarkers()
{
    // Both cursors back to unset; their lines hide and the read-out returns to the hint.
    m_markers = {};
    UpdateMarkerLines();
    UpdateMarkerReadOut();
}

void SignalPlot::UpdateMarkerLines()
{
    const QRectF area = m_chart->plotArea();
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        const std::optional<double> time = m_markers[i];
        // A line is hidden when its cursor is unset, lies outside [m_from, m_to], or the plot area
        // has no size yet.
        if (!time || *time < m_from || *time > m_to || area.isEmpty()) {
            m_markerLines[i]->hide();
            continue;
        }
        // Linear map from time to scene x: m_from 2, m_to 6, time 3, area left 50 and width 400
        // give x = 50 + 0.25 × 400 = 150.
        const double x = area.left() + (*time - m_from) / (m_to - m_from) * area.width();
        m_markerLines[i]->setLine(x, area.top(), x, area.bottom());
        m_markerLines[i]->show();
    }
}

std::optional<double> SignalPlot::ValueAt(std::size_t index, double time) const
{
    const SignalSamples& samples = m_sampler.Samples(index);
    const auto at = samples.IndexAt(time);
    // No sample index for that time gives no value, which the read-out writes as "-".
    if (!at)
        return std::nullopt;
    return samples.Values()[*at];
}

QString SignalPlot::Figure(std::size_t index, double value) const
{
    std::optional<SignalSource> source;
    // Without a document no source is looked up, and the figure is written without one.
    if (m_document)
        source = FindSignalSource(m_document->SymbolFiles(), m_sampler.Signal(index), 0);
    return SignalFigureText(value, source);
}

QString SignalPlot::MarkerReadOut() const
{
    return m_markerReadOut->text();
}

void SignalPlot::UpdateMarkerReadOut()
{
    // With neither cursor set, the label shows only the hint.
    if (!m_markers[0] && !m_markers[1]) {
        m_markerReadOut->setText(m_sampler.Count() ? PlotText::tr("Click to place cursor A, Shift+click for cursor B.")
                                                   : QString());
        return;
    }
    // Times without thousands separators, as the other read-out and the list write them.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QStringList parts;
    const char* names[] = {"A", "B"};
    for (std::size_t i = 0; i < m_markers.size(); ++i)
        if (m_markers[i])
            parts << QStringLiteral("%1: t = %2 s").arg(QLatin1String(names[i]), locale.toString(*m_markers[i], 'f', 6));
    const bool both = m_markers[0] && m_markers[1];
    // Δt is B minus A, so it is negative when B lies left of A: A at 1.5 and B at 1.0 give "Δt =
    // -0.500000 s".
    if (both)
        parts << QStringLiteral("Δt = %1 s").arg(locale.toString(*m_markers[1] - *m_markers[0], 'f', 6));
    for (std::size_t i = 0; i < m_sampler.Count(); ++i) {
        if (!SignalShown(i))
            continue;
        const QString name = QString::fromStdString(m_sampler.Signal(i).name);
        const auto at = [&](std::size_t which) {
            return m_markers[which] ? ValueAt(i, *m_markers[which]) : std::nullopt;
        };
        const std::optional<double> a = at(0);
        const std::optional<double> b = at(1);
        QString text = name + QStringLiteral(": ");
        // With only B set, the A part and the arrow are left out and the line reads "name: "
        // followed by B's value.
        text += m_markers[0] ? (a ? Figure(i, *a) : QStringLiteral("-")) : QString();
        if (both)
            text += QStringLiteral(" → ");
        text += m_markers[1] ? (b ? Figure(i, *b) : QStringLiteral("-")) : QString();
        // The difference appears only when both cursors have a value, and is written as the
        // signal's own figures are.
        if (a && b)
            text += QStringLiteral(" (Δ %1)").arg(Figure(i, *b - *a));
        parts << text;
    }
    m_markerReadOut->setText(parts.join(QStringLiteral("   ")));
}

Result SignalPlot::ExportVisibleCsv(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return Result::Failure(PlotText::tr("%1 could not be written: %2").arg(path, file.errorString()).toStdString());
    QTextStream out(&file);
    // Fields are trimmed and quoted only when they hold a comma or a quote, inner quotes doubled:
    // a,"b" becomes "a,""b""".
    const auto field = [](const std::string& text) {
        QString value = QString::fromStdString(text).trimmed();
        if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')))
            value = QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return value;
    };
    // A neutral format a spreadsheet or a script reads alike: point decimals, commas between fields.
    out << "time_s,signal,value,unit\n";
    for (std::size_t i = 0; i < m_sampler.Count(); ++i) {
        if (!SignalShown(i))
            continue;
        const PlottedSignal& signal = m_sampler.Signal(i);
        const SignalSamples& samples = m_sampler.Samples(i);
        const auto times = samples.Times();
        const auto values = samples.Values();
        // lower_bound needs the sample times in ascending order; the span's end is taken
        // inclusively in the loop.
        const auto first = std::lower_bound(times.begin(), times.end(), m_from);
        for (auto t = first; t != times.end() && *t <= m_to; ++t) {
            const std::size_t n = std::size_t(t - times.begin());
            // QString::number ignores the locale, so decimals are points; times carry 6 places and
            // values 12 significant digits.
            out << QString::number(*t, 'f', 6) << ',' << field(signal.name) << ',' << QString::number(values[n], 'g', 12)
                << ',' << field(signal.unit) << '\n';
        }
    }
    // The stream buffers, so it is flushed before the file's error is checked, or a failed write
    // could go unreported.
    out.flush();
    if (file.error() != QFileDevice::NoError)
        return Result::Failure(PlotText::tr("%1 could not be written: %2").arg(path, file.errorString()).toStdString());
    return Result::Success();
}

void SignalPlot::OnExportCsv()
{
    const QString path = QFileDialog::getSaveFileName(this, PlotText::tr("Export CSV"), QString(),
                                                      PlotText::tr("CSV files (*.csv)"));
    // An empty path means the dialog was cancelled; nothing is written.
    if (path.isEmpty())
        return;
    if (const Result saved = ExportVisibleCsv(path); !saved)
        m_boxes.Show(saved.Message(), MessageIcon::Stop, MessageButtons::Ok);
}

} // namespace canrx

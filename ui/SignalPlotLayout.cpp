// The signal plot's value axes: one area with a scale per unit, or a band per signal
// stacked top to bottom in the order the signals were added.
//
// Qt Charts draws every axis over the whole plot area, so a band is an axis whose range
// is widened until the signal's values fill just its share of the height; the axis then
// labels only the values within the band (a category axis with labels at its ticks).

#include "SignalPlot.h"

#include "platform/SettingsStore.h"
#include "ui/FindingSettingsKeys.h"
#include "ui/TextContexts.h"

#include <QAction>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QLocale>
#include <QPen>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace canrx {

namespace {

// Room between stacked bands, as a share of a band's value span.
constexpr double BandGap = 0.12;

// A round step that cuts [low, high] into about `count` parts: 1, 2 or 5 times a power
// of ten. low < high, both finite.
double NiceStep(double low, double high, int count)
{
    const double rough = (high - low) / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough)
            break;
    }
    return step;
}

// The smallest round step that puts at most `most` (at least one) of its multiples in
// [low, high], and no step smaller than a fifth of the span.
double FittingStep(double low, double high, int most)
{
    double step = NiceStep(low, high, 5);
    while (std::floor(high / step) - std::ceil(low / step) + 1 > std::max(1, most))
        step = NiceStep(0, step * 1.01, 1);  // the next round step up
    return step;
}

// At most `most` round values within [low, high] (one at least, when there is room for none).
std::vector<double> NiceTicks(double low, double high, int most)
{
    std::vector<double> ticks;
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) {
        ticks.push_back(low);
        return ticks;
    }
    const double step = FittingStep(low, high, most);
    for (double tick = std::ceil(low / step) * step; tick <= high + step * 1e-9; tick += step)
        ticks.push_back(std::abs(tick) < step * 1e-9 ? 0.0 : tick);
    if (ticks.empty())
        ticks.push_back(low);
    return ticks;
}

// How many labels a value axis can write one above the other over `height` pixels.
// Qt Charts gives each label an equal share of the axis's height (less a padding above
// and below) and cuts one that does not fit to "…": a plot at its docked size must ask
// for no more labels than that.
int LabelsThatFit(const QFont& font, double height)
{
    constexpr double Padding = 2 * 4.0 + 2;  // the axis's label padding, and a pixel each side to spare
    return std::max(1, int(height / (QFontMetricsF(font).height() + Padding)));
}

} // namespace

void SignalPlot::SetStacked(bool stacked)
{
    m_stackedAction->setChecked(stacked);
    if (m_stacked == stacked)
        return;
    m_stacked = stacked;
    m_settings.SetInt(m_section, FindingSettingsKey::PlotStacked, stacked ? 1 : 0);
    RebuildSeries();
    Redraw();
}

void SignalPlot::BuildValueAxes()
{
    for (QValueAxis* axis : m_valueAxes) {
        // Hidden first: a removed axis's labels could otherwise stay drawn where they were.
        axis->setVisible(false);
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_valueAxes.clear();
    m_axisOf.clear();
    std::vector<std::string> units;
    for (std::size_t i = 0; i < m_sampler.Count(); ++i) {
        const PlottedSignal& signal = m_sampler.Signal(i);
        if (!m_stacked) {
            const auto unit = std::find(units.begin(), units.end(), signal.unit);
            if (unit != units.end()) {
                m_axisOf.push_back(std::size_t(unit - units.begin()));
                continue;
            }
            units.push_back(signal.unit);
        }
        QValueAxis* axis;
        if (m_stacked) {
            auto* band = new QCategoryAxis(m_chart);
            band->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            axis = band;
        } else {
            axis = new QValueAxis(m_chart);
            axis->setTitleText(UnitTitle(signal.unit).isEmpty() ? PlotText::tr("(no unit)") : UnitTitle(signal.unit));
        }
        // Scales take turns left and right, so they do not crowd one side.
        m_chart->addAxis(axis, m_valueAxes.size() % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        m_axisOf.push_back(m_valueAxes.size());
        m_valueAxes.push_back(axis);
    }
    FitAxisTitles();
}

void SignalPlot::RangeValueAxes(const std::vector<std::pair<double, double>>& ranges)
{
    const std::size_t bands = m_valueAxes.size();
    const double height = m_chart->plotArea().height();
    for (std::size_t a = 0; a < bands; ++a) {
        auto [low, high] = ranges[a];
        if (std::isinf(low)) {
            low = 0;
            high = 1;
        }
        const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.1);
        auto* band = qobject_cast<QCategoryAxis*>(m_valueAxes[a]);
        if (!m_stacked || !band) {
            // Ticks on round values, and no end across zero from the data: an unsigned
            // signal's scale starts at 0, not at -44, and reads 500, not 505.5.
            double from = low - margin;
            double to = high + margin;
            if (low >= 0)
                from = std::max(0.0, from);
            if (high <= 0)
                to = std::min(0.0, to);
            QValueAxis& axis = *m_valueAxes[a];
            axis.setTickType(QValueAxis::TicksDynamic);
            axis.setTickAnchor(0);
            // At most six labels, fewer where they would not fit.
            const double step = FittingStep(from, to, std::min(6, LabelsThatFit(axis.labelsFont(), height)));
            axis.setTickInterval(step);
            // As many places as the step has: 3000, not 3000.0; 0.25, not 0.3.
            axis.setLabelFormat(QStringLiteral("%.%1f").arg(std::max(0, int(-std::floor(std::log10(step) + 1e-9)))));
            axis.setRange(from, to);
            continue;
        }
        // Band a (0 at the top) of `bands` equal ones, each span plus its gap high.
        const double span = high - low + 2 * margin;
        const double share = span * (1 + BandGap);
        const double bottom = low - margin - span * BandGap / 2 - double(bands - 1 - a) * share;
        m_valueAxes[a]->setRange(bottom, bottom + double(bands) * share);

        // Labels only where the band is; the unit at its top label.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // The band's axis spans the whole height and counts its start as a label too.
        const std::vector<double> ticks = NiceTicks(low, high, std::min(6, LabelsThatFit(band->labelsFont(), height) - 1));
        const std::string& unit = m_sampler.Signal(a).unit;  // stacked, axis a is signal a's
        QStringList labels;
        for (std::size_t t = 0; t < ticks.size(); ++t) {
            QString label = locale.toString(ticks[t], 'g', 8);
            if (t + 1 == ticks.size())
                label += UnitText(unit);
            labels << label;
        }
        bool same = band->categoriesLabels() == labels && band->startValue() == bottom;
        for (int t = 0; same && t < labels.size(); ++t)
            same = band->endValue(labels[t]) == ticks[std::size_t(t)];
        if (same)
            continue;
        for (const QString& label : band->categoriesLabels())
            band->remove(label);
        band->setStartValue(bottom);
        for (int t = 0; t < labels.size(); ++t)
            if (!band->categoriesLabels().contains(labels[t]))
                band->append(labels[t], ticks[std::size_t(t)]);
    }
    UpdateBandLines();
}

void SignalPlot::UpdateBandLines()
{
    const std::size_t lines = BandCount() > 1 ? BandCount() - 1 : 0;
    while (m_bandLines.size() < lines) {
        auto* line = new QGraphicsLineItem(m_chart);
        line->setZValue(50);
        m_bandLines.push_back(line);
    }
    const QRectF area = m_chart->plotArea();
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.35);
    for (std::size_t i = 0; i < m_bandLines.size(); ++i) {
        if (i >= lines || area.isEmpty()) {
            m_bandLines[i]->hide();
            continue;
        }
        const double y = area.top() + area.height() * double(i + 1) / double(lines + 1);
        m_bandLines[i]->setPen(QPen(colour, 0));
        m_bandLines[i]->setLine(area.left(), y, area.right(), y);
        m_bandLines[i]->show();
    }
}

} // namespace canrx

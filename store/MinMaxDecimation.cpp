/*
 * Thins a sorted series for one plot width. Samples inside [from, to] are grouped by the column
 * their time maps to, and a ColumnRun follows one column's first, minimum, maximum and last index.
 * When the column changes, Emit writes those indices in time order. One neighbour sample beyond
 * each end of the range is added.
 */
#include "MinMaxDecimation.h"

#include <algorithm>
#include <cmath>

namespace canrx {

namespace {

// The extremes of one column as sample indices.
struct ColumnRun {
    std::size_t first;
    std::size_t minimum;
    std::size_t maximum;
    std::size_t last;

    void Emit(std::span<const double> times, std::span<const double> values, std::vector<PlotPoint>& out) const
    {
        // Ordering the min and max indices keeps the output in time order. An index equal to the
        // one before it is written once, so a single-sample column gives one point.
        std::size_t order[4] = {first, std::min(minimum, maximum), std::max(minimum, maximum), last};
        std::size_t previous = static_cast<std::size_t>(-1);
        for (const std::size_t index : order) {
            if (index == previous)
                continue;
            out.push_back({times[index], values[index]});
            previous = index;
        }
    }
};

} // namespace

void DecimateMinMax(std::span<const double> times, std::span<const double> values, double from, double to,
                    std::size_t columns, std::vector<PlotPoint>& out)
{
    out.clear();
    const std::size_t size = std::min(times.size(), values.size());
    // !(to >= from) also turns away NaN bounds.
    if (size == 0 || columns == 0 || !(to >= from))
        return;
    times = times.first(size);
    const std::size_t begin = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), from) - times.begin());
    const std::size_t end = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), to) - times.begin());
    if (begin > 0)
        out.push_back({times[begin - 1], values[begin - 1]});
    const double span = to - from;
    // A zero-width range (from == to) gives a scale of 0, which puts every sample in column 0.
    const double scale = span > 0 ? static_cast<double>(columns) / span : 0.0;
    const std::size_t lastColumn = columns - 1;
    std::size_t column = 0;
    ColumnRun run{};
    bool open = false;
    for (std::size_t i = begin; i < end; ++i) {
        const double position = (times[i] - from) * scale;
        // Example: from 0, to 10 and 5 columns give a scale of 0.5. Time 3 lands in column 1, and
        // time 10 would land in column 5, so it is clamped to the last column, 4.
        const std::size_t at = std::min(lastColumn, static_cast<std::size_t>(std::max(0.0, position)));
        if (!open || at != column) {
            if (open)
                run.Emit(times, values, out);
            run = {i, i, i, i};
            column = at;
            open = true;
            continue;
        }
        run.last = i;
        // Ties keep the earlier sample; NaN never replaces an extreme.
        if (values[i] < values[run.minimum])
            run.minimum = i;
        if (values[i] > values[run.maximum])
            run.maximum = i;
    }
    if (open)
        run.Emit(times, values, out);
    if (end < size)
        out.push_back({times[end], values[end]});
}

} // namespace canrx

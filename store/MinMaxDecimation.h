#pragma once
// Thins a time series down to what a plot of a given width can show: per pixel column
// its first, smallest, largest and last sample, in time order. Every column's extremes
// survive, so spikes stay visible however far the plot is zoomed out, and a million
// samples become a few thousand points to draw.

#include <cstddef>
#include <span>
#include <vector>

namespace canrx {

struct PlotPoint {
    double time = 0.0;
    double value = 0.0;

    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// At most this many points come out per column.
constexpr std::size_t PointsPerColumn = 4;

// Samples of `times` (ascending) and `values` within [from, to], split into `columns`
// equal columns. The last sample before `from` and the first after `to` come along, so
// lines run on to the plot's edges. `out` is replaced.
void DecimateMinMax(std::span<const double> times, std::span<const double> values, double from, double to,
                    std::size_t columns, std::vector<PlotPoint>& out);

} // namespace canrx

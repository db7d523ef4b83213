// Thinning a series for a plot: whatever the data, each pixel column keeps its smallest
// and largest sample, and nothing is made up.

#include "store/MinMaxDecimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace canrx {
namespace {

// Gives the column of a time when [from, to] is split into equal parts. A span of no width puts
// every time in column 0, and the clamp puts to itself in the last column. Example: from 0, to 1
// and 10 columns; time 0.35 gives 3.5, so column 3, and time 1 gives 10, clamped to 9.
std::size_t ColumnOf(double time, double from, double to, std::size_t columns)
{
    const double position = to > from ? (time - from) / (to - from) * double(columns) : 0.0;
    return std::min(columns - 1, std::size_t(std::max(0.0, position)));
}

// Checks the decimation of one series against what a plot needs from it.
void ExpectKeepsEveryColumnsExtremes(const std::vector<double>& times, const std::vector<double>& values, double from,
                                     double to, std::size_t columns)
{
    // The output must pass four checks: only real samples in time order, each non-empty column's
    // minimum and maximum present, a bound on its size, and the outside neighbours at both ends.
    std::vector<PlotPoint> out;
    DecimateMinMax(times, values, from, to, columns, out);
    SCOPED_TRACE(::testing::Message() << times.size() << " samples, [" << from << ", " << to << "], " << columns
                                      << " columns");

    // Only real samples, in time order.
    std::set<std::pair<double, double>> samples;
    // Time and value are kept as pairs, so a point counts as real only if both agree with one
    // sample.
    for (std::size_t i = 0; i < times.size(); ++i)
        samples.emplace(times[i], values[i]);
    for (const PlotPoint& point : out)
        ASSERT_TRUE(samples.count({point.time, point.value})) << "made-up point " << point.time << ", " << point.value;
    // Equal times may sit next to each other, as the bursts produce them.
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](auto& a, auto& b) { return a.time < b.time; }));

    // Infinite start values mark columns with no sample, which isinf skips below.
    std::vector<double> minimum(columns, INFINITY), maximum(columns, -INFINITY);
    std::size_t inside = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Both ends of the span count as inside, as in the edge case where the span's ends belong
        // to it.
        if (times[i] < from || times[i] > to)
            continue;
        ++inside;
        const std::size_t column = ColumnOf(times[i], from, to, columns);
        minimum[column] = std::min(minimum[column], values[i]);
        maximum[column] = std::max(maximum[column], values[i]);
    }
    for (std::size_t column = 0; column < columns; ++column) {
        if (std::isinf(minimum[column]))
            continue;
        // A column keeps its extreme if any output point in that column has the value; which of
        // several equal samples supplies it does not matter.
        auto has = [&](double value) {
            return std::any_of(out.begin(), out.end(), [&](const PlotPoint& p) {
                return p.value == value && p.time >= from && p.time <= to
                    && ColumnOf(p.time, from, to, columns) == column;
            });
        };
        EXPECT_TRUE(has(minimum[column])) << "column " << column << " lost its minimum " << minimum[column];
        EXPECT_TRUE(has(maximum[column])) << "column " << column << " lost its maximum " << maximum[column];
    }
    // At most PointsPerColumn per column, or every inside sample if there are fewer, plus the two
    // neighbours.
    EXPECT_LE(out.size(), std::min(inside, PointsPerColumn * columns) + 2);
    // The neighbours outside the span come along for the lines to the edges.
    const auto before = std::find_if(times.rbegin(), times.rend(), [&](double t) { return t < from; });
    if (before != times.rend()) {
        EXPECT_EQ(out.front().time, *before);
    }
    const auto after = std::find_if(times.begin(), times.end(), [&](double t) { return t > to; });
    if (after != times.end()) {
        EXPECT_EQ(out.back().time, *after);
    }
}

TEST(MinMaxDecimation, KeepsEveryColumnsMinimumAndMaximumOverRandomSeries)
{
    // The fixed seed makes the 200 series the same on every run.
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round) {
        // Sizes run from 0 to 2999, so empty series are included.
        const std::size_t size = random() % 3000;
        std::vector<double> times(size), values(size);
        double t = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Bursts of equal times, gaps, and spikes between calm stretches.
            t += (random() % 4 == 0) ? 0.0 : std::uniform_real_distribution<double>(0, 0.01)(random);
            times[i] = t;
            values[i] = (random() % 50 == 0) ? std::uniform_real_distribution<double>(-1e6, 1e6)(random)
                                              : std::sin(t) + std::uniform_real_distribution<double>(-0.1, 0.1)(random);
        }
        // The floor of 1e-3 gives empty and single-time series a window of positive width.
        const double span = std::max(t, 1e-3);
        // from may lie before the first sample or well inside, and to up to one span later,
        // possibly past the last sample or equal to from.
        const double from = std::uniform_real_distribution<double>(-0.2 * span, 0.8 * span)(random);
        const double to = from + std::uniform_real_distribution<double>(0, span)(random);
        // Between 1 and 800 columns.
        const std::size_t columns = 1 + random() % 800;
        ExpectKeepsEveryColumnsExtremes(times, values, from, to, columns);
        // Stops at the first failing series instead of repeating its failures.
        if (HasFailure())
            return;
    }
}

TEST(MinMaxDecimation, EdgeCases)
{
    struct Case {
        const char* name;
        std::vector<double> times;
        std::vector<double> values;
        double from, to;
        std::size_t columns;
        std::vector<PlotPoint> expected;
    };
    // In the one-column case, time order puts the maximum 9 at time 1 before the minimum 0 at time
    // 2. When every value is equal, the first sample already serves as minimum and maximum, so
    // only it and the last remain. A span of no width is a single column, and all three of its
    // samples stay.
    const Case cases[] = {
        {"empty series", {}, {}, 0, 1, 10, {}},
        {"no columns", {0.5}, {1}, 0, 1, 0, {}},
        {"one sample", {0.5}, {7}, 0, 1, 10, {{0.5, 7}}},
        {"all before the span: only the neighbour", {0, 1}, {1, 2}, 5, 6, 10, {{1, 2}}},
        {"all after the span: only the neighbour", {7, 8}, {1, 2}, 5, 6, 10, {{7, 1}}},
        {"fewer samples than columns: all of them", {0.1, 0.2, 0.3}, {3, 1, 2}, 0, 1, 100, {{0.1, 3}, {0.2, 1}, {0.3, 2}}},
        {"one column: first, minimum, maximum, last",
         {0, 1, 2, 3, 4, 5}, {5, 9, 0, 4, 8, 6}, 0, 5, 1, {{0, 5}, {1, 9}, {2, 0}, {5, 6}}},
        {"the span's ends belong to it", {1, 2}, {4, 5}, 1, 2, 2, {{1, 4}, {2, 5}}},
        {"a span of no width is one column", {1, 1, 1}, {3, 9, 2}, 1, 1, 50, {{1, 3}, {1, 9}, {1, 2}}},
        {"equal extremes keep the earlier sample", {0, 1, 2, 3}, {1, 1, 1, 1}, 0, 3, 1, {{0, 1}, {3, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<PlotPoint> out;
        DecimateMinMax(c.times, c.values, c.from, c.to, c.columns, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(MinMaxDecimation, AMillionSamplesBecomeAFewPointsPerColumn)
{
    // Times step by 1 ms up to 999.999 s, all inside [0, 1000], so no neighbours are added and the
    // bound needs no +2; the values rise from 0 to 976 and restart.
    std::vector<double> times(1000000), values(1000000);
    for (std::size_t i = 0; i < times.size(); ++i) {
        times[i] = double(i) * 1e-3;
        values[i] = double(i % 977);
    }
    std::vector<PlotPoint> out;
    DecimateMinMax(times, values, 0, 1000, 1200, out);
    EXPECT_LE(out.size(), 1200 * PointsPerColumn);
    // About 833 samples fall in each of the 1200 columns, so every column must keep at least one
    // point.
    EXPECT_GE(out.size(), 1200u);
}

} // namespace
} // namespace canrx

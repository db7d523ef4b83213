#pragma once
// The values of one signal over time, in the order its telegrams arrived: times in
// seconds from a plot's origin, physical values, and the telegram numbers they came
// from, so that samples of telegrams the store has dropped can go too. Times never run
// backwards, which lets a plot find a span by binary search.
//
// The samples fall into segments that a plot draws as separate lines: a new segment
// starts after a pause or a stop of reception (Break) and after a silence longer than
// GapCycles of the signal's usual cycle, so that no straight line bridges a time
// without data as if it had been measured.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace canrx {

class SignalSamples {
public:
    // A silence this many usual cycles long ends a segment.
    static constexpr double GapCycles = 5.0;

    // A time earlier than the last one is taken as the last one.
    void Append(double time, double value, uint32_t number);
    // The next sample starts a new segment.
    void Break() { m_breakPending = Size() > 0; }
    // Drops the samples of telegrams numbered below `number`.
    void DropBefore(uint32_t number);
    void Clear();
    // Moves every sample by `seconds` (a recording laid beside another).
    void Shift(double seconds);

    std::size_t Size() const { return m_times.size() - m_front; }
    bool Empty() const { return Size() == 0; }
    std::span<const double> Times() const { return std::span(m_times).subspan(m_front); }
    std::span<const double> Values() const { return std::span(m_values).subspan(m_front); }
    // The last sample at or before `time`: the value the signal had then.
    std::optional<std::size_t> IndexAt(double time) const;
    // Where each segment after the first starts, as indices into Times(), ascending.
    std::vector<std::size_t> SegmentStarts() const;

private:
    void Compact();

    std::vector<double> m_times;
    std::vector<double> m_values;
    std::vector<uint32_t> m_numbers;
    std::vector<std::size_t> m_breaks;  // indices into m_times of segment starts
    std::size_t m_front = 0;  // samples before it are dropped; compacted once they are many
    double m_cycle = 0.0;     // running estimate of the interval between samples; 0: none yet
    bool m_breakPending = false;
};

} // namespace canrx

/*
 * Appends keep times from running backwards and mark where segments start, either after a pending
 * Break or when an interval exceeds GapCycles of a smoothed cycle estimate. Dropping only moves
 * m_front past the samples of telegrams numbered below a bound, and Compact erases them later.
 * Every accessor counts indices from m_front.
 */
#include "SignalSamples.h"

#include <algorithm>

namespace canrx {

void SignalSamples::Append(double time, double value, uint32_t number)
{
    if (Size() > 0) {
        time = std::max(time, m_times.back());
        const double interval = time - m_times.back();
        // With a cycle of 0.1 s, an interval of 0.6 s exceeds 0.5 s and starts a segment; a
        // breaking interval leaves the cycle estimate as it was.
        const bool gap = m_cycle > 0.0 && interval > GapCycles * m_cycle;
        if (m_breakPending || gap) {
            // This is the index the new sample will get in m_times, counted from the vector's true
            // start, dropped samples included.
            m_breaks.push_back(m_times.size());
        } else if (interval > 0.0) {
            // Smoothed, so that one late telegram neither breaks the line nor moves the cycle much.
            m_cycle = m_cycle > 0.0 ? m_cycle + (interval - m_cycle) / 8.0 : interval;
        }
    }
    m_breakPending = false;
    m_times.push_back(time);
    m_values.push_back(value);
    m_numbers.push_back(number);
}

void SignalSamples::DropBefore(uint32_t number)
{
    const auto numbers = std::span(m_numbers).subspan(m_front);
    // This is a binary search, so it relies on telegram numbers ascending in the order they were
    // appended.
    m_front += static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), number) - numbers.begin());
    Compact();
}

void SignalSamples::Clear()
{
    m_times.clear();
    m_values.clear();
    m_numbers.clear();
    m_breaks.clear();
    m_front = 0;
    m_cycle = 0.0;
    m_breakPending = false;
}

std::vector<std::size_t> SignalSamples::SegmentStarts() const
{
    std::vector<std::size_t> starts;
    // A break at or before m_front would mark the first visible sample, which starts the first
    // segment and so is not listed.
    for (const std::size_t start : m_breaks)
        if (start > m_front)
            starts.push_back(start - m_front);
    return starts;
}

std::optional<std::size_t> SignalSamples::IndexAt(double time) const
{
    const auto times = Times();
    const auto after = std::upper_bound(times.begin(), times.end(), time);
    if (after == times.begin())
        return std::nullopt;
    return static_cast<std::size_t>(after - times.begin()) - 1;
}

void SignalSamples::Compact()
{
    // Moving the rest down once half is dropped keeps the cost per sample constant.
    if (m_front == 0 || m_front < m_times.size() / 2)
        return;
    const auto from = static_cast<long>(m_front);
    m_times.erase(m_times.begin(), m_times.begin() + from);
    m_values.erase(m_values.begin(), m_values.begin() + from);
    m_numbers.erase(m_numbers.begin(), m_numbers.begin() + from);
    std::erase_if(m_breaks, [this](std::size_t start) { return start <= m_front; });
    for (std::size_t& start : m_breaks)
        start -= m_front;
    m_front = 0;
}

void SignalSamples::Shift(double seconds)
{
    for (double& time : m_times)
        time += seconds;
}

} // namespace canrx

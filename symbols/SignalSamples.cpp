#include "SignalSamples.h"

#include <algorithm>

namespace canrx {

void SignalSamples::Append(double time, double value, uint32_t number)
{
    if (Size() > 0)
        time = std::max(time, m_times.back());
    m_times.push_back(time);
    m_values.push_back(value);
    m_numbers.push_back(number);
}

void SignalSamples::DropBefore(uint32_t number)
{
    const auto numbers = std::span(m_numbers).subspan(m_front);
    m_front += static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), number) - numbers.begin());
    Compact();
}

void SignalSamples::Clear()
{
    m_times.clear();
    m_values.clear();
    m_numbers.clear();
    m_front = 0;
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
    m_front = 0;
}

} // namespace canrx

/*
 * Generates evenly spaced counting telegrams and checks them on receipt. Take stamps each telegram
 * from its index and then advances the index. CounterOf accepts only the fixed identifier with a
 * counter that matches its complement.
 */
#include "hub/SequenceSource.h"

#include "store/LittleEndian.h"

namespace canrx::hub {

SequenceSource::SequenceSource(double perSecond) : m_microsPerTelegram(1e6 / perSecond) {}

std::optional<uint64_t> SequenceSource::NextTime() const
{
    // From the index, not by adding up the spacing, so the rate does not drift.
    return static_cast<uint64_t>(static_cast<double>(m_next) * m_microsPerTelegram);
}

WireTelegram SequenceSource::Take()
{
    WireTelegram telegram;
    telegram.timeMicros = *NextTime();
    telegram.identifier = Identifier;
    telegram.flags = 8;
    // Counter 1 gives data 01 00 00 00 FE FF FF FF. After 2^32 telegrams the counter wraps while
    // the time keeps rising.
    const auto counter = static_cast<uint32_t>(m_next);
    WriteU32(telegram.data, 0, counter);
    WriteU32(telegram.data, 4, ~counter);
    ++m_next;
    return telegram;
}

std::optional<uint32_t> SequenceSource::CounterOf(uint32_t identifier, std::span<const uint8_t> data)
{
    if (identifier != Identifier || data.size() < 8)
        return std::nullopt;
    const uint32_t counter = ReadU32(data, 0);
    if (ReadU32(data, 4) != ~counter)
        return std::nullopt;
    return counter;
}

} // namespace canrx::hub

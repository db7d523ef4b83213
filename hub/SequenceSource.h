#pragma once
// A source for loss measurements: one standard identifier, DLC 8, evenly spaced at a
// given number of telegrams per second. Data bytes 0-3 carry a running 32-bit counter
// (little-endian) and bytes 4-7 its complement, so a receiver can tell a gap, a
// repeat, a reordering or a corrupted telegram apart.

#include "hub/TelegramSource.h"

#include <span>

namespace canrx::hub {

class SequenceSource final : public TelegramSource {
public:
    static constexpr uint32_t Identifier = 0x100;

    explicit SequenceSource(double perSecond);

    std::optional<uint64_t> NextTime() const override;
    WireTelegram Take() override;

    // The counter a telegram of this source carries; nothing for any other telegram.
    static std::optional<uint32_t> CounterOf(uint32_t identifier, std::span<const uint8_t> data);

private:
    double m_microsPerTelegram;
    uint64_t m_next = 0;
};

} // namespace canrx::hub

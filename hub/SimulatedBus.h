#pragma once
// A simulated vehicle bus: several nodes send cyclic messages (10 ms to 1 s) with
// counters and changing signals, a multiplexed message, extended identifiers, CAN FD
// frames with and without bit-rate switch, a remote request now and then, and rare
// error frames and receive overruns. Deterministic for a given seed.

#include "hub/TelegramSource.h"

#include <vector>

namespace canrx::hub {

class SimulatedBus final : public TelegramSource {
public:
    explicit SimulatedBus(uint32_t seed = 1);

    std::optional<uint64_t> NextTime() const override;
    WireTelegram Take() override;

private:
    enum class Kind { Engine, Wheels, Multiplexed, Body, ExtendedEngine, Diagnosis, FdCamera, FdRadar, Remote, Error, Overrun };

    struct Cyclic {
        Kind kind;
        uint32_t identifier;  // wire form, bit 29 for extended
        uint64_t period;      // microseconds
        uint64_t jitter;      // up to this much later each cycle
        uint64_t due;
        uint32_t sent = 0;
    };

    std::size_t NextIndex() const;
    uint32_t Random();
    void Fill(Cyclic& message, WireTelegram& telegram);

    std::vector<Cyclic> m_messages;
    uint32_t m_random;
};

} // namespace canrx::hub

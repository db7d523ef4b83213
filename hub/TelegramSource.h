#pragma once
// Where the hub's telegrams come from: the simulated bus, a recorded file, a live bus. A
// source hands out telegrams in time order; times are microseconds since it started,
// except for a live bus, whose telegrams carry the wall-clock time they were received at.

#include "link/WireTelegram.h"

#include <cstdint>
#include <optional>

namespace canrx::hub {

class TelegramSource {
public:
    virtual ~TelegramSource() = default;
    // Time of the next telegram, or nothing when the source has ended.
    virtual std::optional<uint64_t> NextTime() const = 0;
    // The next telegram; its time stamp is the source's time.
    virtual WireTelegram Take() = 0;

    // NextTime() of a live bus while nothing is there to take.
    static constexpr uint64_t NotYet = UINT64_MAX;
    // A live bus: what it has is due at once, stamped already, and its controller reports
    // bus-off and restarts as events in its stream.
    virtual bool Live() const { return false; }
    // Whether a live bus's controller is at the error warning level or above; nothing for
    // a source without a controller.
    virtual std::optional<bool> BusWarning() const { return std::nullopt; }
};

} // namespace canrx::hub

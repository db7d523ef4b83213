#pragma once
// Where the hub's telegrams come from: the simulated bus now, a trace file later. A
// source hands out telegrams in time order; times are microseconds since it started.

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
};

} // namespace canrx::hub

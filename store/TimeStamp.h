#pragma once
// Reception time of a telegram: whole seconds (since 1970 for absolute stamps) plus
// milliseconds and microseconds. One reserved value means "no time".

#include <cstdint>
#include <ostream>

namespace canrx {

struct TimeStamp {
    uint32_t seconds = 0;
    uint16_t milliseconds = 0;
    uint16_t microseconds = 0;

    static constexpr TimeStamp NoTime() { return {0xFFFFFFFFu, 0xFFFF, 0}; }
    constexpr bool IsNoTime() const { return seconds == 0xFFFFFFFFu && milliseconds == 0xFFFF; }
    constexpr bool IsZero() const { return seconds == 0 && milliseconds == 0 && microseconds == 0; }
    // Sub-second part as one number, the unit differences and statistics work in.
    constexpr uint32_t SubSecondMicros() const { return milliseconds * 1000u + microseconds; }
    constexpr uint64_t TotalMicros() const { return uint64_t(seconds) * 1000000u + SubSecondMicros(); }

    friend constexpr bool operator==(const TimeStamp&, const TimeStamp&) = default;
};

// a - b. No-time in either gives no-time; a result that would be negative is zero,
// never a wrapped-around huge value.
TimeStamp TimeDifference(const TimeStamp& a, const TimeStamp& b);

std::ostream& operator<<(std::ostream& out, const TimeStamp& stamp);

} // namespace canrx

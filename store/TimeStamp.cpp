/*
 * Subtracts one reception time from another field by field, borrowing a second when the sub-second
 * part would go negative, and prints stamps for diagnostics.
 */
#include "TimeStamp.h"

namespace canrx {

TimeStamp TimeDifference(const TimeStamp& a, const TimeStamp& b)
{
    if (a.IsNoTime() || b.IsNoTime())
        return TimeStamp::NoTime();
    if (a.seconds < b.seconds)
        return {};
    uint32_t seconds = a.seconds - b.seconds;
    uint32_t aMicros = a.SubSecondMicros();
    const uint32_t bMicros = b.SubSecondMicros();
    // Borrow: 5 s 200 ms minus 3 s 700 ms gives 1 s 500 ms; with no whole second left to borrow,
    // the result would be negative and is zero.
    if (aMicros < bMicros) {
        if (seconds == 0)
            return {};
        --seconds;
        aMicros += 1000000u;
    }
    const uint32_t difference = aMicros - bMicros;
    return {seconds, static_cast<uint16_t>(difference / 1000u), static_cast<uint16_t>(difference % 1000u)};
}

std::ostream& operator<<(std::ostream& out, const TimeStamp& stamp)
{
    if (stamp.IsNoTime())
        return out << "no-time";
    return out << stamp.seconds << "s " << stamp.milliseconds << "ms " << stamp.microseconds << "us";
}

} // namespace canrx

/*
 * Converts between a calendar time read in a given time zone and microseconds since 1970 UTC, both
 * ways. Both directions count days with DaysFromCivil. SystemTimeToMicros checks each field, reads
 * the wall-clock time as if it were UTC, then corrects it by the offset that TimeZoneInfo::ToLocal
 * gives. MicrosToSystemTime goes back through ToLocal and takes the weekday from the day count.
 */
#include "document/BlfLayout.h"

#include "platform/Locale.h"

namespace canrx::Blf {

namespace {

// Days since 1970 of a calendar date (Howard Hinnant's days-from-civil).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Years start in March, so a leap day falls at a year's end; 1970-01-01 gives year 1969, era
    // 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 584388 + 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int64_t SecondsAsIfUtc(const LocalDateTime& time)
{
    return DaysFromCivil(time.year, time.month, time.day) * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

std::optional<uint64_t> SystemTimeToMicros(const SystemTime& time, const TimeZoneInfo& zone)
{
    // An all-zero time gives zero rather than a failure.
    if (time.year == 0 && time.month == 0 && time.day == 0 && time.hour == 0 && time.minute == 0 && time.second == 0
        && time.milliseconds == 0)
        return 0;
    if (time.year < 1970 || time.month < 1 || time.month > 12 || time.day < 1
        || time.day > DaysInMonth(time.year, time.month) || time.hour > 23 || time.minute > 59 || time.second > 59
        || time.milliseconds > 999)
        return std::nullopt;
    const LocalDateTime local{time.year, time.month, time.day, time.hour, time.minute, time.second};
    const int64_t wall = SecondsAsIfUtc(local);
    // The zone's offset depends on the moment itself (daylight saving time): settle it
    // by asking for the wall-clock time of the guess until it no longer moves.
    int64_t utc = wall;
    // At most three rounds; if the offset still moves, the last guess stands.
    for (int i = 0; i < 3; ++i) {
        const int64_t offset = SecondsAsIfUtc(zone.ToLocal(utc)) - utc;
        if (wall - offset == utc)
            break;
        utc = wall - offset;
    }
    // The seconds must fit in 32 bits.
    if (utc < 0 || utc >= 0xFFFFFFFFll)
        return std::nullopt;
    return static_cast<uint64_t>(utc) * 1000000u + time.milliseconds * 1000u;
}

SystemTime MicrosToSystemTime(uint64_t utcMicros, const TimeZoneInfo& zone)
{
    const auto utc = static_cast<int64_t>(utcMicros / 1000000u);
    // Earlier times give a default SystemTime.
    if (utc < CalendarStart)
        return {};
    const LocalDateTime local = zone.ToLocal(utc);
    const int64_t days = DaysFromCivil(local.year, local.month, local.day);
    SystemTime time;
    time.year = static_cast<uint16_t>(local.year);
    time.month = static_cast<uint16_t>(local.month);
    time.dayOfWeek = static_cast<uint16_t>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday (4)
    time.day = static_cast<uint16_t>(local.day);
    time.hour = static_cast<uint16_t>(local.hour);
    time.minute = static_cast<uint16_t>(local.minute);
    time.second = static_cast<uint16_t>(local.second);
    // Milliseconds come from the UTC value, since zone offsets here are whole seconds.
    time.milliseconds = static_cast<uint16_t>(utcMicros % 1000000u / 1000u);
    return time;
}

} // namespace canrx::Blf

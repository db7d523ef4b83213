/*
 * Converts between a wall-clock time in the machine's zone and UTC seconds, using mktime for local
 * to UTC and localtime_r for the reverse. The integer overload splits seconds as UTC with
 * gmtime_r, then runs them through the field-based conversion. Calendar helpers give month lengths
 * and weekdays for the same dates.
 */
#include "LogLocalTime.h"

#include <ctime>

namespace canrx {

std::optional<int64_t> LocalToUtcSeconds(const LocalDateTime& local)
{
    // 1969 is allowed because a local time late on 31 December 1969 east of UTC can still fall in
    // 1970 UTC. A second of 60 admits a leap second.
    if (local.year < 1969 || local.year > 2107 || local.month < 1 || local.month > 12 || local.day < 1
        || local.day > 31 || local.hour < 0 || local.hour > 23 || local.minute < 0 || local.minute > 59
        || local.second < 0 || local.second > 60)
        return std::nullopt;
    // mktime would normalise 30 February into March, so impossible dates are refused here first.
    if (local.day > DaysInMonth(local.year, local.month))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // A value of -1 lets mktime decide whether daylight saving applies at that date.
    tm.tm_isdst = -1;
    const std::time_t utc = std::mktime(&tm);
    // -1 is also the real result for one second before 1970, so it counts as failure only outside
    // 1969 and 1970. A negative result is then refused just below.
    if (utc == static_cast<std::time_t>(-1) && !(local.year == 1969 || local.year == 1970))
        return std::nullopt;
    // The result must fit an unsigned 32-bit time stamp.
    if (utc < 0 || utc > static_cast<std::time_t>(0xFFFFFFFFu))
        return std::nullopt;
    return static_cast<int64_t>(utc);
}

std::optional<int64_t> LocalToUtcSeconds(int64_t localSeconds)
{
    // A day's margin each side allows for any zone offset moving the value across the range edge.
    if (localSeconds < -86400 || localSeconds > int64_t(0xFFFFFFFFu) + 86400)
        return std::nullopt;
    const std::time_t time = static_cast<std::time_t>(localSeconds);
    std::tm tm{};
    gmtime_r(&time, &tm);
    return LocalToUtcSeconds(LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

LocalDateTime UtcToLocal(int64_t utcSeconds)
{
    const std::time_t time = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    localtime_r(&time, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // For February the leap rule decides between 28 and 29. For example, 1900 is not a leap year
    // and 2000 is.
    return month == 2 && leap ? 29 : days[(month - 1) % 12];
}

int WeekDay(const LocalDateTime& date)
{
    // Sakamoto's method.
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    const int year = date.month < 3 ? date.year - 1 : date.year;
    return (year + year / 4 - year / 100 + year / 400 + offsets[(date.month - 1) % 12] + date.day) % 7;
}

} // namespace canrx

/*
 * Formats counts and dates under pinned conventions and turns seconds since 1970 into broken-down
 * time. UtcDateTime is pure arithmetic; FixedTimeZone shifts the moment by its bias before calling
 * it, and SystemTimeZone asks the C library and falls back to UtcDateTime when that fails.
 */
#include "Locale.h"

#include <cstdio>
#include <ctime>

namespace canrx {

FixedLocaleFormat::FixedLocaleFormat(char decimalSeparator, std::string datePattern)
    : m_separator(decimalSeparator), m_pattern(std::move(datePattern))
{
}

std::string FixedLocaleFormat::Count(uint64_t value) const
{
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before digit i when a multiple of three digits follow it: for 3000000
        // (seven digits) that is before i = 1 and i = 4, giving 3.000.000 beside a decimal ','.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += m_separator == ',' ? '.' : ',';
        text += digits[i];
    }
    return text;
}

std::string FixedLocaleFormat::ShortDate(int year, int month, int day) const
{
    std::string text;
    // Tokens are matched from the left; any other character, a lone y or M included, is copied as
    // it stands, and fields are zero-padded, so day 7 gives 07.
    for (std::size_t i = 0; i < m_pattern.size();) {
        char buffer[16];
        if (m_pattern.compare(i, 4, "yyyy") == 0) {
            std::snprintf(buffer, sizeof buffer, "%04d", year);
            i += 4;
        } else if (m_pattern.compare(i, 2, "MM") == 0) {
            std::snprintf(buffer, sizeof buffer, "%02d", month);
            i += 2;
        } else if (m_pattern.compare(i, 2, "dd") == 0) {
            std::snprintf(buffer, sizeof buffer, "%02d", day);
            i += 2;
        } else {
            buffer[0] = m_pattern[i++];
            buffer[1] = 0;
        }
        text += buffer;
    }
    return text;
}

LocalDateTime UtcDateTime(int64_t utcSeconds)
{
    // Days-from-civil inverse (Howard Hinnant's algorithm): no time_t range limits.
    int64_t days = utcSeconds / 86400;
    int64_t rest = utcSeconds % 86400;
    // Division truncates toward zero, so a negative remainder is moved into the day before: -1
    // second becomes day -1 at 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // The shifted count makes each computed year run from March to February, putting the leap day
    // last; 146097 is the days in 400 Gregorian years. For 0 seconds: era 4, dayOfYear 306, mp 10,
    // so day 1, month 1, year 1970.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    LocalDateTime result;
    result.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    result.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they count toward the next calendar
    // year.
    result.year = static_cast<int>(yearOfEra + era * 400 + (result.month <= 2 ? 1 : 0));
    result.hour = static_cast<int>(rest / 3600);
    result.minute = static_cast<int>(rest % 3600 / 60);
    result.second = static_cast<int>(rest % 60);
    return result;
}

LocalDateTime FixedTimeZone::ToLocal(int64_t utcSeconds) const
{
    // The bias is the minutes from local time to UTC, so it is subtracted: a bias of -60 turns
    // 10:00 UTC into 11:00.
    return UtcDateTime(utcSeconds - int64_t(m_bias) * 60);
}

LocalDateTime SystemTimeZone::ToLocal(int64_t utcSeconds) const
{
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return UtcDateTime(utcSeconds);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

int SystemTimeZone::BiasMinutes() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return 0;
    // tm_gmtoff counts seconds east of UTC, the opposite sign of the bias: 3600 gives -60. It is
    // taken for the current moment only.
    return static_cast<int>(-local.tm_gmtoff / 60);
}

} // namespace canrx

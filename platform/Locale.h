#pragma once
// The user's number and date conventions and the local time zone, as the lists and
// imports need them. The system implementations ask the machine; the fixed ones pin
// the values so that tests read the same texts everywhere.

#include <cstdint>
#include <string>

namespace canrx {

struct LocalDateTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class LocaleFormat {
public:
    virtual ~LocaleFormat() = default;
    // First character of the user's decimal symbol; ',' when it cannot be read.
    virtual char DecimalSeparator() const = 0;
    // A calendar date in the user's short date format.
    virtual std::string ShortDate(int year, int month, int day) const = 0;
    // A count with the user's digit grouping: "3.000.000" in German, "3,000,000" in English.
    virtual std::string Count(uint64_t value) const = 0;
};

class TimeZoneInfo {
public:
    virtual ~TimeZoneInfo() = default;
    // Wall-clock time of a moment given in seconds since 1970 (UTC).
    virtual LocalDateTime ToLocal(int64_t utcSeconds) const = 0;
    // Minutes to add to local time to get UTC, for the rule now in force (standard or
    // daylight time): -60 in Central European standard time.
    virtual int BiasMinutes() const = 0;
};

// Pinned conventions: a separator and a day-month-year pattern.
class FixedLocaleFormat final : public LocaleFormat {
public:
    // pattern uses dd, MM and yyyy, as in "dd.MM.yyyy" or "MM/dd/yyyy".
    explicit FixedLocaleFormat(char decimalSeparator = ',', std::string datePattern = "dd.MM.yyyy");
    char DecimalSeparator() const override { return m_separator; }
    // Groups of three digits, with '.' beside a decimal ',' and ',' beside a '.'.
    std::string Count(uint64_t value) const override;
    std::string ShortDate(int year, int month, int day) const override;

private:
    char m_separator;
    std::string m_pattern;
};

// A zone with a constant offset and no daylight saving time.
class FixedTimeZone final : public TimeZoneInfo {
public:
    explicit FixedTimeZone(int biasMinutes = 0) : m_bias(biasMinutes) {}
    LocalDateTime ToLocal(int64_t utcSeconds) const override;
    int BiasMinutes() const override { return m_bias; }

private:
    int m_bias;
};

// The machine's zone through the C library (TZ, /etc/localtime).
class SystemTimeZone final : public TimeZoneInfo {
public:
    LocalDateTime ToLocal(int64_t utcSeconds) const override;
    int BiasMinutes() const override;
};

// Broken-down UTC of seconds since 1970, valid for any 64-bit input the lists can hold.
LocalDateTime UtcDateTime(int64_t utcSeconds);

} // namespace canrx

#include "store/TimeEntry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

namespace {

constexpr uint64_t MaxMicros = uint64_t(0xFFFFFFFEu) * 1000000u + 999999u;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Leading digits as a number (at most `most` of them); nothing when none lead.
std::optional<uint64_t> TakeNumber(std::string_view& text, std::size_t most)
{
    std::size_t length = 0;
    uint64_t value = 0;
    while (length < text.size() && IsDigit(text[length])) {
        if (++length > most)
            return std::nullopt;
        value = value * 10 + uint64_t(text[length - 1] - '0');
    }
    if (length == 0)
        return std::nullopt;
    text.remove_prefix(length);
    return value;
}

// What follows the whole seconds: nothing, or a separator and the sub-second digits in
// groups of three (the last may be shorter).
std::optional<uint32_t> Fraction(std::string_view text, char decimal)
{
    uint32_t micros = 0;
    int digits = 0;
    while (!text.empty()) {
        if (text.front() != decimal && text.front() != '.' && text.front() != ',')
            return std::nullopt;
        if (digits % 3 != 0)
            return std::nullopt;  // a short group stands only at the end
        text.remove_prefix(1);
        const std::size_t before = text.size();
        while (!text.empty() && IsDigit(text.front())) {
            if (before - text.size() == 3 || ++digits > 6)
                break;
            micros = micros * 10 + uint32_t(text.front() - '0');
            text.remove_prefix(1);
        }
        if (before == text.size() || digits > 6)
            return std::nullopt;
    }
    for (int i = digits; i < 6; ++i)
        micros *= 10;
    return micros;
}

// "h:mm[:ss][<fraction>]" as seconds of the day and microseconds.
std::optional<std::pair<int64_t, uint32_t>> TimeOfDay(std::string_view text, char decimal)
{
    const auto hour = TakeNumber(text, 2);
    if (!hour || *hour > 23 || text.empty() || text.front() != ':')
        return std::nullopt;
    text.remove_prefix(1);
    const auto minute = TakeNumber(text, 2);
    if (!minute || *minute > 59)
        return std::nullopt;
    uint64_t second = 0;
    if (!text.empty() && text.front() == ':') {
        text.remove_prefix(1);
        const auto taken = TakeNumber(text, 2);
        if (!taken || *taken > 59)
            return std::nullopt;
        second = *taken;
    }
    const std::optional<uint32_t> micros = Fraction(text, decimal);
    if (!micros)
        return std::nullopt;
    return std::pair{int64_t(*hour * 3600 + *minute * 60 + second), *micros};
}

int64_t DaysOf(int year, int month, int day)
{
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / std::chrono::month(unsigned(month)) / std::chrono::day(unsigned(day)))
        .time_since_epoch()
        .count();
}

int64_t LocalSeconds(const LocalDateTime& local)
{
    return DaysOf(local.year, local.month, local.day) * 86400 + local.hour * 3600 + local.minute * 60 + local.second;
}

// UTC seconds of a local wall-clock time given as seconds since 1970 as if it were UTC.
// The zone's offset at that moment is found by trying: twice settles it at a change of
// daylight saving time as well.
int64_t UtcOfLocal(int64_t local, const TimeZoneInfo& zone)
{
    int64_t utc = local + int64_t(zone.BiasMinutes()) * 60;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int64_t off = local - LocalSeconds(zone.ToLocal(utc));
        if (off == 0)
            break;
        utc += off;
    }
    return utc;
}

// The words and numbers of a date text, lower-cased; what stands between them is left out.
std::vector<std::string> DateWords(std::string_view text)
{
    std::vector<std::string> words;
    auto kindOf = [](unsigned char c) { return IsDigit(char(c)) ? 1 : (std::isalpha(c) || c >= 0x80) ? 2 : 0; };
    for (std::size_t i = 0; i < text.size();) {
        const int kind = kindOf((unsigned char)text[i]);
        if (kind == 0) {
            ++i;
            continue;
        }
        std::string word;
        for (; i < text.size() && kindOf((unsigned char)text[i]) == kind; ++i)
            word += char(std::tolower((unsigned char)text[i]));
        words.push_back(std::move(word));
    }
    return words;
}

// The day, month and year of a date typed in the short date form: its numbers (and the
// month's name, where the form writes one) in the order the form writes them. A year of
// two digits is of this century.
std::optional<int64_t> DateDays(std::string_view text, const LocaleFormat& locale)
{
    const std::vector<std::string> form = DateWords(locale.ShortDate(2033, 11, 22));
    const std::vector<std::string> typed = DateWords(text);
    if (typed.size() != form.size())
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const std::string& word = typed[i];
        const bool number = IsDigit(word.front());
        if (number && word.size() > 4)
            return std::nullopt;
        const int value = number ? std::stoi(word) : 0;
        if (form[i] == "2033" || form[i] == "33") {
            if (!number)
                return std::nullopt;
            year = word.size() <= 2 ? 2000 + value : value;
        } else if (form[i] == "22") {
            if (!number)
                return std::nullopt;
            day = value;
        } else if (form[i] == "11") {
            if (!number)
                return std::nullopt;
            month = value;
        } else if (!IsDigit(form[i].front()) && !number) {
            // The month's name where the form writes one; another word (a weekday's) is passed over.
            for (int m = 1; m <= 12 && month == 0; ++m) {
                const std::vector<std::string> named = DateWords(locale.ShortDate(2033, m, 22));
                if (named.size() == form.size() && named[i] == word)
                    month = m;
            }
        } else {
            return std::nullopt;
        }
    }
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                           std::chrono::day(unsigned(day))};
    if (!date.ok())
        return std::nullopt;
    return DaysOf(year, month, day);
}

TimeEntry InRange(int64_t utcSeconds, uint32_t micros)
{
    if (utcSeconds < 0 || uint64_t(utcSeconds) * 1000000u + micros > MaxMicros)
        return TimeEntryFault::OutOfRange;
    return uint64_t(utcSeconds) * 1000000u + micros;
}

} // namespace

TimeEntry ParseAbsoluteTime(std::string_view text, uint64_t fromMicros, const LocaleFormat& locale,
                            const TimeZoneInfo& zone)
{
    text = Trimmed(text);
    if (text.empty())
        return TimeEntryFault::Empty;
    // The time of day is the last word; a date, when given, stands before it.
    std::size_t blank = text.size();
    while (blank > 0 && !IsBlank(text[blank - 1]))
        --blank;
    const std::string_view dateText = Trimmed(text.substr(0, blank));
    const auto time = TimeOfDay(text.substr(blank), locale.DecimalSeparator());
    if (!time)
        return TimeEntryFault::NotATime;
    if (!dateText.empty()) {
        const std::optional<int64_t> days = DateDays(dateText, locale);
        if (!days)
            return TimeEntryFault::NoSuchDate;
        return InRange(UtcOfLocal(*days * 86400 + time->first, zone), time->second);
    }
    const LocalDateTime from = zone.ToLocal(int64_t(fromMicros / 1000000u));
    int64_t local = DaysOf(from.year, from.month, from.day) * 86400 + time->first;
    TimeEntry entry = InRange(UtcOfLocal(local, zone), time->second);
    if (const auto* micros = std::get_if<uint64_t>(&entry); micros && *micros < fromMicros) {
        local += 86400;
        entry = InRange(UtcOfLocal(local, zone), time->second);
    }
    return entry;
}

TimeEntry ParseRelativeTime(std::string_view text, uint64_t fromMicros, const LocaleFormat& locale)
{
    text = Trimmed(text);
    if (text.empty())
        return TimeEntryFault::Empty;
    const auto seconds = TakeNumber(text, 10);
    const std::optional<uint32_t> micros = seconds ? Fraction(text, locale.DecimalSeparator()) : std::nullopt;
    if (!micros)
        return TimeEntryFault::NotATime;
    const uint64_t offset = *seconds * 1000000u + *micros;
    if (offset > MaxMicros - fromMicros)
        return TimeEntryFault::OutOfRange;
    return fromMicros + offset;
}

} // namespace canrx

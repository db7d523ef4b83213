#pragma once
// A time the user types to go to a place in the list, in the form the list shows times.
// An absolute time is a local date and time of day in the user's short date form
// ("14.11.2023  22:13:20,123,456"); without a date it is the first such time of day
// from a given moment on (the list's first telegram). A relative time is seconds from
// that moment ("12,345"). The sub-second part reads as decimal digits, the
// separators between groups of three being the decimal symbol or a point, as the list
// writes "20,123,456": "20,5" is half a second, "20,123,4" 123.4 ms.

#include "platform/Locale.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace canrx {

enum class TimeEntryFault {
    Empty,
    NotATime,    // neither a time of day nor seconds as the list writes them
    NoSuchDate,  // the date part is not a date of the short date form, or not in the calendar
    OutOfRange,  // before 1970 or after what a time stamp holds
};

// Microseconds since 1970 (UTC), or what is wrong with the text.
using TimeEntry = std::variant<uint64_t, TimeEntryFault>;

TimeEntry ParseAbsoluteTime(std::string_view text, uint64_t fromMicros, const LocaleFormat& locale,
                            const TimeZoneInfo& zone);
TimeEntry ParseRelativeTime(std::string_view text, uint64_t fromMicros, const LocaleFormat& locale);

} // namespace canrx

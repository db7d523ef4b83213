#pragma once
// The text logs of other tools give their start as the wall-clock time of the machine
// that recorded them, as those tools write and read it: in the local time zone. The store
// keeps UTC, so a log's date goes through the machine's zone both ways, as the tools do;
// a file written and read on one machine keeps its times exactly.

#include "platform/Locale.h"

#include <cstdint>
#include <optional>

namespace canrx {

// Seconds since 1970 (UTC) of a local wall-clock time; nothing for a date outside the
// range a time stamp holds (1970 to 2106) or that is not a date (30 February among them:
// it is refused, not moved into March).
std::optional<int64_t> LocalToUtcSeconds(const LocalDateTime& local);
LocalDateTime UtcToLocal(int64_t utcSeconds);
// The same for a wall-clock time given as seconds since 1970 as if it were UTC.
std::optional<int64_t> LocalToUtcSeconds(int64_t localSeconds);

int DaysInMonth(int year, int month);

// Day of the week, 0 Sunday.
int WeekDay(const LocalDateTime& date);

} // namespace canrx

#pragma once
// The values of the commands' options, read one way for every command: a value that is
// missing, not a number or out of range is a usage error, printed on standard error with
// the option, what it takes and what was given.

#include "cli/Commands.h"

#include <cstdint>
#include <optional>
#include <string>

namespace canrx::cli {

// The exit codes every command keeps to; `--help` says so.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailed = 1;  // an input could not be read, an output not written
inline constexpr int ExitUsage = 2;

// Says that the option is unknown here or lacks its value; returns ExitUsage. The
// program then prints the command's usage.
int UnknownOption(const std::string& option);

// The argument after arguments[i] (the option) as a whole decimal number from `minimum`
// to `maximum`; `i` then stands on it. `takes` names what the option takes ("a positive
// number") for the message.
std::optional<uint64_t> NumberOption(const Arguments& arguments, std::size_t& i, uint64_t minimum, uint64_t maximum,
                                     const char* takes);

} // namespace canrx::cli

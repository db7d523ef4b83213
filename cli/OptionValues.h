#pragma once
// The hand-written option readers of the commands from before the one option parser
// (platform/OptionParser.h). Kept only until the commands still using them are moved
// onto the parser; a new command declares its options there instead.

#include "cli/Commands.h"

#include <cstdint>
#include <optional>
#include <string>

namespace canrx::cli {

// Says that the option is unknown here or lacks its value; returns ExitUsage. The
// program then prints the command's usage.
int UnknownOption(const std::string& option);

// The argument after arguments[i] (the option) as a whole decimal number from `minimum`
// to `maximum`; `i` then stands on it. `takes` names what the option takes ("a positive
// number") for the message.
std::optional<uint64_t> NumberOption(const Arguments& arguments, std::size_t& i, uint64_t minimum, uint64_t maximum,
                                     const char* takes);

} // namespace canrx::cli

/*
 * Reads hand-parsed option values and prints a message on standard error for each one it rejects.
 */
#include "cli/OptionValues.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace canrx::cli {

int UnknownOption(const std::string& option)
{
    std::fprintf(stderr, "canrx-cli: unknown option, or one without its value: '%s'\n", option.c_str());
    return ExitUsage;
}

std::optional<uint64_t> NumberOption(const Arguments& arguments, std::size_t& i, uint64_t minimum, uint64_t maximum,
                                     const char* takes)
{
    const std::string& option = arguments[i];
    // The option is last and has no value, so i stays on the option.
    if (i + 1 >= arguments.size()) {
        std::fprintf(stderr, "canrx-cli: %s needs %s\n", option.c_str(), takes);
        return std::nullopt;
    }
    const std::string& text = arguments[++i];
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or blanks and fails on overflow, and the whole text must parse. So
    // "12x" or "-1" is refused, as is any value outside minimum to maximum.
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) {
        std::fprintf(stderr, "canrx-cli: %s needs %s, not '%s'\n", option.c_str(), takes, text.c_str());
        return std::nullopt;
    }
    return value;
}

} // namespace canrx::cli

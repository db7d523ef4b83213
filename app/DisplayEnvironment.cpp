/*
 * Gathers the display variables and the chosen Qt platform, with a command-line platform argument
 * overriding the variable. It then checks each listed platform against the display that platform
 * needs.
 */
#include "DisplayEnvironment.h"

#include <cstdlib>
#include <string_view>

namespace canrx {

namespace {

// An unset variable reads as empty, so unset and empty count alike.
std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

DisplayEnvironment DisplayEnvironment::OfProcess(std::span<const std::string> arguments)
{
    DisplayEnvironment environment{Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("QT_QPA_PLATFORM")};
    // Stops one short of the end so that a value follows; a trailing "-platform" is ignored and
    // the last pair wins.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            environment.platform = arguments[i + 1];
    return environment;
}

bool DisplayEnvironment::CanShowWindow() const
{
    if (platform.empty())
        return !display.empty() || !waylandDisplay.empty();
    std::string_view rest = platform;
    for (;;) {
        const auto end = rest.find(';');
        std::string_view name = rest.substr(0, end);
        // Options after a colon are cut, so this compares just "xcb".
        name = name.substr(0, name.find(':'));  // "xcb:option=value"
        if (name == "xcb") {
            if (!display.empty())
                return true;
        } else if (name.starts_with("wayland")) {
            if (!waylandDisplay.empty())
                return true;
        } else if (!name.empty()) {
            return true;
        }
        if (end == std::string_view::npos)
            return false;
        rest.remove_prefix(end + 1);
    }
}

} // namespace canrx

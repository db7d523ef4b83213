#pragma once
// Whether the window has a display to appear on, decided from the environment before Qt
// is started: Qt itself would end the program with a long message about platform
// plug-ins that does not name the missing variable.

#include <span>
#include <string>

namespace canrx {

struct DisplayEnvironment {
    std::string display;         // DISPLAY: an X server
    std::string waylandDisplay;  // WAYLAND_DISPLAY: a Wayland compositor
    std::string platform;        // QT_QPA_PLATFORM, or the "-platform" argument, which wins

    // The process's own environment and command line.
    static DisplayEnvironment OfProcess(std::span<const std::string> arguments);

    // True when a platform is chosen that needs no display (offscreen, minimal, eglfs,
    // ...), or when one of the named or default platforms finds its display. A platform
    // list ("wayland;xcb") is tried in turn, as Qt does.
    bool CanShowWindow() const;
};

} // namespace canrx

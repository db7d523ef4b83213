/*
 * Tests DisplayEnvironment: CanShowWindow decides from the X display, the Wayland display and the
 * chosen platform whether a window can appear, and OfProcess fills these from the environment and
 * the arguments.
 */
#include "app/DisplayEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace canrx {
namespace {

TEST(DisplayEnvironment, WindowNeedsTheDisplayOfTheChosenPlatform)
{
    struct Case {
        const char* name;
        DisplayEnvironment environment;
        bool canShow;
    };
    // The platform name counts up to ":"; xcb needs an X display, a name starting with wayland
    // needs a compositor, other platforms need neither, and in a ";" list one usable entry
    // suffices while empty entries never count.
    const Case cases[] = {
        {"nothing", {"", "", ""}, false},
        {"X server", {":0", "", ""}, true},
        {"Wayland compositor", {"", "wayland-0", ""}, true},
        {"platform without display", {"", "", "offscreen"}, true},
        {"platform with arguments", {"", "", "vnc:size=800x600"}, true},
        {"xcb without X server", {"", "wayland-0", "xcb"}, false},
        {"xcb with arguments", {":1", "", "xcb:nograb"}, true},
        {"wayland without compositor", {":0", "", "wayland-egl"}, false},
        {"list, first one missing", {":0", "", "wayland;xcb"}, true},
        {"list, none there", {"", "", "wayland;xcb"}, false},
        {"list with an empty entry", {"", "", ";xcb;"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.environment.CanShowWindow(), c.canShow) << c.name;
}

TEST(DisplayEnvironment, PlatformArgumentOverridesTheVariable)
{
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // The variable asks for xcb and no X server is set, so no window can show; an unrelated
    // argument changes nothing.
    EXPECT_FALSE(DisplayEnvironment::OfProcess(std::vector<std::string>{"/LangId=1031"}).CanShowWindow());
    for (const char* flag : {"-platform", "--platform"}) {
        const std::vector<std::string> arguments{"/LangId=1031", flag, "offscreen"};
        EXPECT_EQ(DisplayEnvironment::OfProcess(arguments).platform, "offscreen") << flag;
        EXPECT_TRUE(DisplayEnvironment::OfProcess(arguments).CanShowWindow()) << flag;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

} // namespace
} // namespace canrx

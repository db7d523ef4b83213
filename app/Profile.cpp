/*
 * Derives the names a window's settings hang on from the station it serves: a caption name, a
 * profile base name with the product version appended, and the settings section built from that
 * base name. It also holds the table of interface kinds and settles which shipped language a
 * request resolves to.
 */
#include "Profile.h"

#include <array>

namespace canrx {

std::span<const InterfaceKind> InterfaceKinds()
{
    static constexpr std::array<InterfaceKind, 5> kinds = {{
        {1, "Ostrel 2", 0},
        {2, "IXXAT VCI", 1},
        {3, "Kvaser CAN", 2},
        {4, "PEAK PCAN", 3},
        {5, "Vector XL", 4},
    }};
    return kinds;
}

std::string_view InterfaceKindName(uint32_t kind)
{
    for (const InterfaceKind& entry : InterfaceKinds())
        if (entry.kind == kind)
            return entry.name;
    return {};
}

std::string StationDisplayName(const StationRecord& station)
{
    if (station.interfaceKind == 0)
        return "#NoDevice";
    std::string name = station.deviceName;
    if (!station.serialText.empty())
        name += " (" + station.serialText + ")";
    // The cast happens before adding, so the channel shows 1-based. For example, device "X" with
    // serial "42" on channel index 0 gives "X (42) - CAN 1".
    name += " - CAN " + std::to_string(static_cast<unsigned>(station.channelIndex) + 1);
    return name;
}

std::string ProfileBaseName(const std::optional<std::string>& regKey, const StationRecord& station,
                            std::string_view productVersion)
{
    // A present "/RegKey=" value replaces the display name, even when it is empty.
    std::string base = regKey ? *regKey : StationDisplayName(station);
    base += "_v";
    base += productVersion;
    return base;
}

std::string SectionName(std::string_view profileBaseName)
{
    return "Options (" + std::string(profileBaseName) + ")";
}

unsigned ResolveLanguage(std::optional<unsigned> requested, unsigned toolkitDefault)
{
    if (!requested)
        return toolkitDefault;
    // Only an exact English request keeps English; for example, 1036 resolves to 1031.
    return *requested == LanguageEnglish ? LanguageEnglish : LanguageGerman;
}

} // namespace canrx

#pragma once
// Names derived from the station a window serves: the display name shown in captions,
// the profile base name that keeps the settings of several windows apart, and the
// settings section every part of the program keeps its keys in.

#include "link/StationRecord.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace canrx {

// The application name and title the resources carry; "/AppName=" may replace the name.
inline constexpr std::string_view DefaultApplicationName = "Zivezazu Dozizuv IVU Dudovar";

struct InterfaceKind {
    uint32_t kind;
    std::string_view name;
    int position;
};

// The CAN interface kinds in table order; kind 0 means no device is assigned.
std::span<const InterfaceKind> InterfaceKinds();
// Empty for kind 0 and unknown kinds.
std::string_view InterfaceKindName(uint32_t kind);

// "#NoDevice" without a device; else the device name, " (serial)" when a serial text
// is set, and " - CAN n" with the 1-based channel.
std::string StationDisplayName(const StationRecord& station);

// The "/RegKey=" value or the station display name, then "_v" and the product version.
std::string ProfileBaseName(const std::optional<std::string>& regKey, const StationRecord& station,
                            std::string_view productVersion);

// "Options (<profile base name>)".
std::string SectionName(std::string_view profileBaseName);

// German (1031) and English (1033) are shipped; any other requested language falls
// back to German. Without a request the toolkit's default stands.
inline constexpr unsigned LanguageGerman = 1031;
inline constexpr unsigned LanguageEnglish = 1033;
unsigned ResolveLanguage(std::optional<unsigned> requested, unsigned toolkitDefault);

} // namespace canrx

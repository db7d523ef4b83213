#pragma once
// Builders and parsers for every package type: the requests a window sends, the
// packages the main application sends, and how a window reads them. The payloads
// with a layout of their own live in ControllerStatus.h, WireTelegram.h and
// WireSettings.h.

#include "link/ControllerStatus.h"
#include "link/LinkPackage.h"
#include "link/WireSettings.h"
#include "link/WireTelegram.h"

#include <cstdint>
#include <string>

namespace canrx {

// Window -> main application. All carry broadcast 0 and the window's own station.
LinkPackage MakeFocused(const StationRecord& station);
LinkPackage MakeClientState(const StationRecord& station, bool up);
LinkPackage MakeStartController(const StationRecord& station);
LinkPackage MakeStopController(const StationRecord& station);
LinkPackage MakeReceivePause(const StationRecord& station, bool stop);
LinkPackage MakeFilterToMain(const StationRecord& station, const IdentifierFilterBlock& filter);
LinkPackage MakeTriggerToMain(const StationRecord& station, const TriggerBlock& trigger);

// Main application -> window.
LinkPackage MakeMainName(const StationRecord& station, const std::string& name);
LinkPackage MakeStationInfo(const StationRecord& station, const StationRecord& replacement);
LinkPackage MakeStationHost(const StationRecord& station, int32_t value);
LinkPackage MakeTheme(const StationRecord& station, uint32_t code);

// Reading what the main application sent.
inline constexpr std::size_t MainNameLimit = 255;
// The payload-length bytes as text, ending at a zero byte, cut to 255 bytes.
std::string MainNameFromPackage(const LinkPackage& package);
StationRecord StationInfoFromPackage(const LinkPackage& package);
// The signed value of PKG_STATION_HOST; the host itself comes in the package's station.
int32_t StationHostValue(const LinkPackage& package);

} // namespace canrx

#pragma once
// The main application's report on the CAN controller of a window's channel (33 bytes).

#include "link/LinkPackage.h"

#include <array>
#include <cstdint>
#include <span>

namespace canrx {

struct ControllerStatus {
    static constexpr std::size_t Size = 33;

    uint32_t available = 0;         // 0: "No CAN controller available"
    uint32_t started = 0;           // 0: "CAN controller inactive"
    std::array<uint8_t, 8> carried8{};  // carried, not interpreted
    uint8_t carried1 = 0;           // carried, not interpreted
    uint32_t busWarning = 0;
    uint32_t receivingStopped = 0;  // the main application does not forward telegrams
    uint32_t busOff = 0;
    uint32_t carriedLast = 0;       // carried, not interpreted

    std::array<uint8_t, Size> ToBytes() const;
    static ControllerStatus FromBytes(std::span<const uint8_t, Size> bytes);
    static ControllerStatus FromPackage(const LinkPackage& package);

    friend bool operator==(const ControllerStatus&, const ControllerStatus&) = default;
};

LinkPackage MakeControllerStatusPackage(const StationRecord& station, const ControllerStatus& status);

} // namespace canrx

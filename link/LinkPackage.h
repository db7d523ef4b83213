#pragma once
// The one record that travels between a receive window and the main application: 5466
// bytes in both directions, no framing beyond that size.

#include "link/StationRecord.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace canrx {

// The interface version both ends speak; a window compares it letter for letter.
inline constexpr const char* InterfaceVersionGuid = "2157293D-D5A0-47FC-BC25-5A473AE6765F";

enum class PackageType : uint16_t {
    Focused = 0xA001,            // client -> main
    ClientState = 0xA002,        // client -> main: 4 bytes, 1 up, 0 closing
    StationHost = 0xA004,        // main -> client: 4 bytes, value at station offset 1348
    StationInfo = 0xA005,        // main -> client: a complete station record
    MainName = 0xA006,           // main -> client: display name of the main application
    CloseQuery = 0xA007,         // main -> client
    CloseAnswer = 0xA008,        // client -> main: 4 bytes, nonzero may close
    BringToFront = 0xA009,       // main -> client
    Close = 0xA00A,              // main -> client
    Theme = 0xA00B,              // main -> client: 4 bytes, theme code
    StartController = 0xA00C,    // client -> main
    StopController = 0xA00D,     // client -> main
    ReceivePause = 0xA00E,       // client -> main: 4 bytes, 1 stop, 0 continue
    ControllerStatus = 0xA00F,   // main -> client: 33 bytes
    Telegrams = 0xA010,          // main -> client: up to 50 entries of 82 bytes
    FilterToMain = 0xA01D,       // client -> main: 288 bytes
    FilterFromMain = 0xA01E,     // main -> client: 288 bytes
    TriggerToMain = 0xA01F,      // client -> main: 78 bytes
    TriggerFromMain = 0xA020,    // main -> client: 78 bytes
};

// The names the protocol documents use (PKG_TELEGRAMS, ...); "PKG_UNKNOWN" otherwise.
const char* PackageTypeName(uint16_t type);

struct LinkPackage {
    static constexpr std::size_t Size = 5466;
    static constexpr std::size_t StationOffset = 4;
    static constexpr std::size_t TypeOffset = 1362;
    static constexpr std::size_t LengthOffset = 1364;
    static constexpr std::size_t PayloadOffset = 1366;
    static constexpr std::size_t PayloadCapacity = 4100;

    uint32_t broadcast = 0;      // nonzero: meant for every window
    StationRecord station;
    uint16_t type = 0;
    uint16_t payloadLength = 0;  // as sent; a peer may claim more than the capacity
    std::array<uint8_t, PayloadCapacity> payload{};

    // The payload bytes the length claims, never more than the package holds.
    std::span<const uint8_t> Payload() const;

    std::array<uint8_t, Size> ToBytes() const;
    static LinkPackage FromBytes(std::span<const uint8_t, Size> bytes);

    // Whether a window with this station record takes the package.
    bool IsFor(const StationRecord& window) const { return broadcast != 0 || station.Matches(window); }
};

// A package as the client builds it: broadcast 0, the given station, the payload and
// zeros after it. Payloads longer than the capacity are cut.
LinkPackage MakePackage(const StationRecord& station, PackageType type, std::span<const uint8_t> payload = {});
LinkPackage MakePackageU32(const StationRecord& station, PackageType type, uint32_t value);

// The answer to a close query is built in the query itself, so it carries the station
// record that came with the query.
LinkPackage MakeCloseAnswer(const LinkPackage& query, bool mayClose);

// The first four payload bytes as a number. The payload area is fixed, so a peer that
// claims a shorter length still yields the bytes it left there (zeros when it built the
// package as the protocol asks).
uint32_t PayloadU32(const LinkPackage& package);

} // namespace canrx

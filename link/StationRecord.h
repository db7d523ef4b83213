#pragma once
// The CAN channel a receive window serves, as the main application names it (1358 bytes
// on the wire). Packages are addressed to a window by this record.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace canrx {

struct StationRecord {
    static constexpr std::size_t Size = 1358;
    // Field sizes. Texts we set hold at most size - 1 bytes and a terminator; a text a
    // peer sent without terminator fills its field and is written back the same way.
    static constexpr std::size_t HostSize = 64;
    static constexpr std::size_t FirstTextSize = 512;
    static constexpr std::size_t TextSize = 256;

    std::string host = "localhost";
    uint32_t interfaceKind = 0;  // 0 none, 1..5 as in the interface-kind table
    std::string firstText;
    std::string serialText;
    std::string deviceName;
    std::string fourthText;
    int32_t hostValue = -1;      // the signed value at offset 1348
    uint16_t channelIndex = 0;   // 0-based
    uint32_t canFd = 0;          // nonzero: the channel carries CAN FD

    std::array<uint8_t, Size> ToBytes() const;
    void WriteTo(std::span<uint8_t, Size> bytes) const;
    static StationRecord FromBytes(std::span<const uint8_t, Size> bytes);

    // Two records address the same window when their four texts and channel index are
    // equal; host, interface kind, the signed value and the CAN FD flag do not count.
    bool Matches(const StationRecord& other) const;

    friend bool operator==(const StationRecord&, const StationRecord&) = default;
};

// Cuts a text to a field's capacity without splitting a UTF-8 sequence.
std::string FitText(const std::string& text, std::size_t maxBytes);

} // namespace canrx

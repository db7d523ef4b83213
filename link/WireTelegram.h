#pragma once
// One received telegram or event as the main application sends it inside PKG_TELEGRAMS
// (82 bytes), and its conversion into the RxTelegram record the store takes.

#include "link/LinkPackage.h"
#include "store/RxTelegram.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace canrx {

namespace WireFlags {
constexpr uint16_t DlcMask = 0x000F;
constexpr uint16_t Remote = 0x0010;
constexpr uint16_t ErrorFrame = 0x0020;  // data byte 0: error code capture byte
constexpr uint16_t Overrun = 0x0040;
constexpr uint16_t Event = 0x0080;       // data byte 0: the EntryKind
constexpr uint16_t SelfReceived = 0x0100;
constexpr uint16_t CanFd = 0x0200;
constexpr uint16_t BitRateSwitch = 0x0400;
constexpr uint16_t TriggerFulfilled = 0x0001;  // in the second flag word
} // namespace WireFlags

constexpr uint32_t WireExtendedBit = 1u << 29;
constexpr uint32_t WireIdentifierMask = 0x1FFFFFFF;

struct WireTelegram {
    static constexpr std::size_t Size = 82;
    static constexpr std::size_t MaxPerPackage = 50;

    uint64_t timeMicros = 0;  // since 1 January 1970
    uint16_t flags = 0;
    uint32_t identifier = 0;  // bit 29: extended
    std::array<uint8_t, 64> data{};
    uint16_t flags2 = 0;      // bit 0: fulfilled the trigger condition
    uint16_t unused = 0;

    void WriteTo(std::span<uint8_t, Size> bytes) const;
    static WireTelegram FromBytes(std::span<const uint8_t, Size> bytes);

    friend bool operator==(const WireTelegram&, const WireTelegram&) = default;
};

// The overrun record with which the main application tells a window that it withheld
// `count` telegrams because the window's backlog was full: data bytes 0-3 hold the count
// (little-endian); a controller's overrun holds 0 there.
WireTelegram MakeWithheldRecord(uint32_t count, uint64_t timeMicros);

// The receive-buffer form: error frames, overruns and events (tested in that order)
// become event records; frames keep their identifier left-aligned and big-endian.
RxTelegram ToRxTelegram(const WireTelegram& telegram);

// Entries of a PKG_TELEGRAMS package: payload length / 82, at most 50; a rest that is
// not a whole entry is ignored.
std::vector<WireTelegram> ParseTelegrams(const LinkPackage& package);
// The same without a copy of the list: how many entries count, and entry i of them.
std::size_t TelegramCount(const LinkPackage& package);
WireTelegram TelegramAt(const LinkPackage& package, std::size_t index);
// At most 50 entries are put in; the caller sends the rest in further packages.
LinkPackage MakeTelegramsPackage(const StationRecord& station, std::span<const WireTelegram> telegrams);

} // namespace canrx

#pragma once
// The SocketCAN frame as a LINKTYPE_CAN_SOCKETCAN packet carries it: the identifier word
// (EFF, RTR and ERR flags in the top bits) in network byte order, the payload length, the
// CAN FD flags, two reserved bytes and the data (8 bytes for a classic frame, 64 for CAN FD).

#include "document/LogFormat.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace canrx {

namespace SocketCan {
constexpr uint32_t LinkType = 227;
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t ClassicSize = 16;
constexpr std::size_t FdSize = 72;
constexpr uint8_t BitRateSwitch = 0x01;
constexpr uint8_t ErrorState = 0x02;
constexpr uint8_t FdFrame = 0x04;
} // namespace SocketCan

// The record of a packet (time not set); nothing, with `cause` (English), for bytes that
// are no CAN frame.
std::optional<LogRecord> ReadSocketCanPacket(std::span<const uint8_t> packet, const char*& cause);
// Appends the packet of a record; false, and nothing appended, for a record without a
// SocketCAN form.
bool AppendSocketCanPacket(std::vector<uint8_t>& out, const LogRecord& record);

} // namespace canrx

/*
 * Converts the 33-byte controller status between its struct and a package payload, field by field
 * at fixed offsets through the WriteU32 and ReadU32 helpers. FromPackage parses a received
 * package, and MakeControllerStatusPackage builds one through MakePackage.
 */
#include "ControllerStatus.h"

#include "store/LittleEndian.h"

#include <algorithm>

namespace canrx {

std::array<uint8_t, ControllerStatus::Size> ControllerStatus::ToBytes() const
{
    std::array<uint8_t, Size> bytes{};
    WriteU32(bytes, 0, available);
    WriteU32(bytes, 4, started);
    std::copy(carried8.begin(), carried8.end(), bytes.begin() + 8);
    bytes[16] = carried1;
    // The single byte at 16 puts the remaining words at odd offsets 17, 21, 25 and 29; the last
    // ends at 29 + 4 = 33, exactly Size.
    WriteU32(bytes, 17, busWarning);
    WriteU32(bytes, 21, receivingStopped);
    WriteU32(bytes, 25, busOff);
    WriteU32(bytes, 29, carriedLast);
    return bytes;
}

ControllerStatus ControllerStatus::FromBytes(std::span<const uint8_t, Size> bytes)
{
    ControllerStatus status;
    status.available = ReadU32(bytes, 0);
    status.started = ReadU32(bytes, 4);
    std::copy(bytes.begin() + 8, bytes.begin() + 16, status.carried8.begin());
    status.carried1 = bytes[16];
    status.busWarning = ReadU32(bytes, 17);
    status.receivingStopped = ReadU32(bytes, 21);
    status.busOff = ReadU32(bytes, 25);
    status.carriedLast = ReadU32(bytes, 29);
    return status;
}

ControllerStatus ControllerStatus::FromPackage(const LinkPackage& package)
{
    // Reads the first 33 bytes of the fixed payload area whatever payloadLength claims; the area
    // holds 4100 bytes, so the span stays inside it.
    return FromBytes(std::span<const uint8_t, Size>(package.payload.data(), Size));
}

LinkPackage MakeControllerStatusPackage(const StationRecord& station, const ControllerStatus& status)
{
    const auto bytes = status.ToBytes();
    return MakePackage(station, PackageType::ControllerStatus, bytes);
}

} // namespace canrx

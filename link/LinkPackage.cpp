/*
 * Builds, serialises and parses the 5466-byte link package: a broadcast word, the station record
 * at offset 4, type and length words at 1362 and 1364, then the 4100-byte payload area, which ends
 * exactly at 1366 + 4100 = 5466. MakePackage and its helpers fill the payload and record its
 * length; Payload and PayloadU32 read it back; PackageTypeName turns a type word into a name for
 * display.
 */
#include "LinkPackage.h"

#include "store/LittleEndian.h"

#include <algorithm>

namespace canrx {

const char* PackageTypeName(uint16_t type)
{
    // A type word matching no enumerator, such as 0xA003, falls out of the switch to PKG_UNKNOWN.
    switch (static_cast<PackageType>(type)) {
    case PackageType::Focused: return "PKG_FOCUSED";
    case PackageType::ClientState: return "PKG_CLIENT_STATE";
    case PackageType::StationHost: return "PKG_STATION_HOST";
    case PackageType::StationInfo: return "PKG_STATION_INFO";
    case PackageType::MainName: return "PKG_MAIN_NAME";
    case PackageType::CloseQuery: return "PKG_CLOSE_QUERY";
    case PackageType::CloseAnswer: return "PKG_CLOSE_ANSWER";
    case PackageType::BringToFront: return "PKG_BRING_TO_FRONT";
    case PackageType::Close: return "PKG_CLOSE";
    case PackageType::Theme: return "PKG_THEME";
    case PackageType::StartController: return "PKG_START_CONTROLLER";
    case PackageType::StopController: return "PKG_STOP_CONTROLLER";
    case PackageType::ReceivePause: return "PKG_RECEIVE_PAUSE";
    case PackageType::ControllerStatus: return "PKG_CONTROLLER_STATUS";
    case PackageType::Telegrams: return "PKG_TELEGRAMS";
    case PackageType::FilterToMain: return "PKG_FILTER_TO_MAIN";
    case PackageType::FilterFromMain: return "PKG_FILTER_FROM_MAIN";
    case PackageType::TriggerToMain: return "PKG_TRIGGER_TO_MAIN";
    case PackageType::TriggerFromMain: return "PKG_TRIGGER_FROM_MAIN";
    }
    return "PKG_UNKNOWN";
}

std::span<const uint8_t> LinkPackage::Payload() const
{
    // Clamps the claimed length: a peer claiming 5000 bytes yields a 4100-byte span, never one
    // past the array.
    return std::span<const uint8_t>(payload.data(), std::min<std::size_t>(payloadLength, PayloadCapacity));
}

std::array<uint8_t, LinkPackage::Size> LinkPackage::ToBytes() const
{
    std::array<uint8_t, Size> bytes{};
    WriteU32(bytes, 0, broadcast);
    station.WriteTo(std::span<uint8_t, StationRecord::Size>(bytes.data() + StationOffset, StationRecord::Size));
    WriteU16(bytes, TypeOffset, type);
    WriteU16(bytes, LengthOffset, payloadLength);
    // The whole payload area goes out, not just payloadLength bytes; MakePackage leaves the bytes
    // after the length zero.
    std::copy(payload.begin(), payload.end(), bytes.begin() + PayloadOffset);
    return bytes;
}

LinkPackage LinkPackage::FromBytes(std::span<const uint8_t, Size> bytes)
{
    LinkPackage package;
    package.broadcast = ReadU32(bytes, 0);
    package.station = StationRecord::FromBytes(bytes.subspan<StationOffset, StationRecord::Size>());
    package.type = ReadU16(bytes, TypeOffset);
    package.payloadLength = ReadU16(bytes, LengthOffset);
    // All 4100 payload bytes are kept whatever payloadLength says; the length itself is stored as
    // sent.
    std::copy(bytes.begin() + PayloadOffset, bytes.end(), package.payload.begin());
    return package;
}

LinkPackage MakePackage(const StationRecord& station, PackageType type, std::span<const uint8_t> payload)
{
    LinkPackage package;
    package.station = station;
    package.type = static_cast<uint16_t>(type);
    // Longer payloads are cut: 5000 bytes give a length of 4100, which fits the uint16_t length
    // word.
    const std::size_t length = std::min(payload.size(), LinkPackage::PayloadCapacity);
    package.payloadLength = static_cast<uint16_t>(length);
    // Bytes after the length keep the zeros the payload array was initialised with.
    std::copy_n(payload.begin(), length, package.payload.begin());
    return package;
}

LinkPackage MakePackageU32(const StationRecord& station, PackageType type, uint32_t value)
{
    std::array<uint8_t, 4> bytes{};
    WriteU32(bytes, 0, value);
    return MakePackage(station, type, bytes);
}

LinkPackage MakeCloseAnswer(const LinkPackage& query, bool mayClose)
{
    // Starting from the query keeps its broadcast word and station record in the answer.
    LinkPackage answer = query;
    answer.type = static_cast<uint16_t>(PackageType::CloseAnswer);
    answer.payloadLength = 4;
    // Without clearing, the query's own payload bytes would travel on behind the 4-byte answer.
    answer.payload.fill(0);
    WriteU32(answer.payload, 0, mayClose ? 1 : 0);
    return answer;
}

uint32_t PayloadU32(const LinkPackage& package)
{
    // Reads the bytes whatever payloadLength claims.
    return ReadU32(package.payload, 0);
}

} // namespace canrx

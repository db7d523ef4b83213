/*
 * Builds each window request and main-application notice as a LinkPackage of its own PackageType
 * addressed by the given station record, and reads three of those payloads back. Flags and numbers
 * travel through MakePackageU32 as a 32-bit value, a name travels as raw text bytes, and a station
 * record travels as its serialized bytes. The readers undo those encodings: text up to a zero
 * byte, the record from its fixed-size bytes, and the signed host value.
 */
#include "Packages.h"

#include "store/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace canrx {

LinkPackage MakeFocused(const StationRecord& station)
{
    return MakePackage(station, PackageType::Focused);
}

LinkPackage MakeClientState(const StationRecord& station, bool up)
{
    // A true flag is sent as 1 and a false one as 0.
    return MakePackageU32(station, PackageType::ClientState, up ? 1 : 0);
}

LinkPackage MakeStartController(const StationRecord& station)
{
    return MakePackage(station, PackageType::StartController);
}

LinkPackage MakeStopController(const StationRecord& station)
{
    return MakePackage(station, PackageType::StopController);
}

LinkPackage MakeReceivePause(const StationRecord& station, bool stop)
{
    return MakePackageU32(station, PackageType::ReceivePause, stop ? 1 : 0);
}

LinkPackage MakeFilterToMain(const StationRecord& station, const IdentifierFilterBlock& filter)
{
    return MakeFilterPackage(station, PackageType::FilterToMain, filter);
}

LinkPackage MakeTriggerToMain(const StationRecord& station, const TriggerBlock& trigger)
{
    return MakeTriggerPackage(station, PackageType::TriggerToMain, trigger);
}

LinkPackage MakeMainName(const StationRecord& station, const std::string& name)
{
    // The name's bytes go out with no terminator; MainNameFromPackage stops at a zero byte or at
    // the payload's end.
    return MakePackage(station, PackageType::MainName,
                       std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
}

LinkPackage MakeStationInfo(const StationRecord& station, const StationRecord& replacement)
{
    // The replacement goes out as its 1358-byte layout, with each text already cut by FitText.
    const auto bytes = replacement.ToBytes();
    return MakePackage(station, PackageType::StationInfo, bytes);
}

LinkPackage MakeStationHost(const StationRecord& station, int32_t value)
{
    // The cast keeps the bit pattern, so -1 travels as 4294967295 and StationHostValue turns it
    // back into -1.
    return MakePackageU32(station, PackageType::StationHost, static_cast<uint32_t>(value));
}

LinkPackage MakeTheme(const StationRecord& station, uint32_t code)
{
    return MakePackageU32(station, PackageType::Theme, code);
}

std::string MainNameFromPackage(const LinkPackage& package)
{
    const auto payload = package.Payload();
    const auto* begin = reinterpret_cast<const char*>(payload.data());
    const void* zero = std::memchr(begin, 0, payload.size());
    // With no zero byte the whole payload counts, then the 255-byte limit applies: a 300-byte
    // payload without a zero gives 255 characters, while "Main" followed by a zero gives 4.
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : payload.size();
    return std::string(begin, std::min(length, MainNameLimit));
}

StationRecord StationInfoFromPackage(const LinkPackage& package)
{
    // Reads the first StationRecord::Size bytes of the payload, so it relies on the payload
    // holding at least that many.
    return StationRecord::FromBytes(std::span<const uint8_t, StationRecord::Size>(package.payload.data(),
                                                                                   StationRecord::Size));
}

int32_t StationHostValue(const LinkPackage& package)
{
    return static_cast<int32_t>(PayloadU32(package));
}

} // namespace canrx

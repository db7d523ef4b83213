/*
 * Converts a StationRecord to and from its fixed 1358-byte layout: each text sits in a field of
 * fixed size at a constant offset, and the numbers sit little-endian after the texts. WriteTo cuts
 * every text with FitText before writing it, and FromBytes reads the same offsets back. ToBytes
 * wraps WriteTo in a zeroed array.
 */
#include "StationRecord.h"

#include "store/LittleEndian.h"

namespace canrx {

namespace {
// Each offset is the previous one plus that field's size: 0+64=68 is wrong for the kind, which
// starts at 64 and takes 4 bytes, so the first text starts at 68; 68+512=580, then 836, 1092 and
// 1348 after each 256-byte text; 1348+4=1352, 1352+2=1354 and 1354+4=1358, which is Size.
constexpr std::size_t HostOffset = 0;
constexpr std::size_t KindOffset = 64;
constexpr std::size_t FirstTextOffset = 68;
constexpr std::size_t SerialOffset = 580;
constexpr std::size_t DeviceOffset = 836;
constexpr std::size_t FourthOffset = 1092;
constexpr std::size_t ValueOffset = 1348;
constexpr std::size_t ChannelOffset = 1352;
constexpr std::size_t CanFdOffset = 1354;
} // namespace

std::string FitText(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t length = maxBytes;
    // Step back over continuation bytes so the cut lands on a character boundary.
    while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

void StationRecord::WriteTo(std::span<uint8_t, Size> bytes) const
{
    WriteFixedText(bytes, HostOffset, HostSize, FitText(host, HostSize));
    WriteU32(bytes, KindOffset, interfaceKind);
    WriteFixedText(bytes, FirstTextOffset, FirstTextSize, FitText(firstText, FirstTextSize));
    WriteFixedText(bytes, SerialOffset, TextSize, FitText(serialText, TextSize));
    WriteFixedText(bytes, DeviceOffset, TextSize, FitText(deviceName, TextSize));
    WriteFixedText(bytes, FourthOffset, TextSize, FitText(fourthText, TextSize));
    WriteI32(bytes, ValueOffset, hostValue);
    WriteU16(bytes, ChannelOffset, channelIndex);
    WriteU32(bytes, CanFdOffset, canFd);
}

std::array<uint8_t, StationRecord::Size> StationRecord::ToBytes() const
{
    // The array starts out all zeros before any field is written.
    std::array<uint8_t, Size> bytes{};
    WriteTo(bytes);
    return bytes;
}

StationRecord StationRecord::FromBytes(std::span<const uint8_t, Size> bytes)
{
    StationRecord record;
    record.host = ReadFixedText(bytes, HostOffset, HostSize);
    record.interfaceKind = ReadU32(bytes, KindOffset);
    record.firstText = ReadFixedText(bytes, FirstTextOffset, FirstTextSize);
    record.serialText = ReadFixedText(bytes, SerialOffset, TextSize);
    record.deviceName = ReadFixedText(bytes, DeviceOffset, TextSize);
    record.fourthText = ReadFixedText(bytes, FourthOffset, TextSize);
    record.hostValue = ReadI32(bytes, ValueOffset);
    record.channelIndex = ReadU16(bytes, ChannelOffset);
    record.canFd = ReadU32(bytes, CanFdOffset);
    return record;
}

bool StationRecord::Matches(const StationRecord& other) const
{
    return firstText == other.firstText && serialText == other.serialText && deviceName == other.deviceName
        && fourthText == other.fourthText && channelIndex == other.channelIndex;
}

} // namespace canrx

#include "WireSettings.h"

#include "store/LittleEndian.h"
#include "store/RegisterIdentifier.h"

#include <algorithm>

namespace canrx {

// Eight 4-byte values fill offsets 0 to 31, then the 256-byte bitmap fills 32 to 287.
std::array<uint8_t, WireFilter::Size> WireFilter::ToBytes() const
{
    std::array<uint8_t, Size> bytes{};
    for (std::size_t i = 0; i < values.size(); ++i)
        WriteU32(bytes, i * 4, values[i]);
    std::copy(bitmap.begin(), bitmap.end(), bytes.begin() + 32);
    return bytes;
}

WireFilter WireFilter::FromBytes(std::span<const uint8_t, Size> bytes)
{
    WireFilter filter;
    for (std::size_t i = 0; i < filter.values.size(); ++i)
        filter.values[i] = ReadU32(bytes, i * 4);
    std::copy(bytes.begin() + 32, bytes.end(), filter.bitmap.begin());
    return filter;
}

IdentifierFilterBlock WireFilter::ToDocument() const
{
    // Flags collapse to 0 or 1 and identifiers keep only their low 11 bits, so wire value 0x1234
    // becomes 0x234.
    auto flag = [](uint32_t value) -> uint8_t { return value != 0 ? 1 : 0; };
    auto id = [](uint32_t value) -> uint16_t { return static_cast<uint16_t>(value & 0x7FF); };
    IdentifierFilterBlock block;
    block.enabled = flag(values[0]);
    block.maskOn = flag(values[1]);
    block.mask = id(values[2]);
    block.value = id(values[3]);
    block.mask2On = flag(values[4]);
    block.mask2 = id(values[5]);
    block.value2 = id(values[6]);
    block.listEdited = flag(values[7]);
    // Identifier k reads bit k mod 8 of byte k / 8, so identifier 10 is bit 2 of byte 1.
    for (std::size_t k = 0; k < block.accepted.size(); ++k)
        block.accepted[k] = (bitmap[k / 8] >> (k % 8)) & 1;
    return block;
}

WireFilter WireFilter::FromDocument(const IdentifierFilterBlock& block)
{
    auto flag = [](uint8_t value) -> uint32_t { return value != 0 ? 1 : 0; };
    WireFilter filter;
    filter.values = {flag(block.enabled), flag(block.maskOn), block.mask,    block.value,
                     flag(block.mask2On), block.mask2,        block.value2, flag(block.listEdited)};
    // The bitmap starts zeroed, so only accepted identifiers set bits.
    for (std::size_t k = 0; k < block.accepted.size(); ++k)
        if (block.accepted[k])
            filter.bitmap[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
    return filter;
}

// Offsets are enabled 0, condition 4, behaviour 5, after 6, flags 8, identifier 10 and data 14 to
// 21; bytes 22 to 77 stay zero and FromBytes never reads them.
std::array<uint8_t, WireTrigger::Size> WireTrigger::ToBytes() const
{
    std::array<uint8_t, Size> bytes{};
    WriteU32(bytes, 0, enabled);
    bytes[4] = condition;
    bytes[5] = behaviour;
    WriteU16(bytes, 6, after);
    WriteU16(bytes, 8, flags);
    WriteU32(bytes, 10, identifier);
    std::copy(data.begin(), data.end(), bytes.begin() + 14);
    return bytes;
}

WireTrigger WireTrigger::FromBytes(std::span<const uint8_t, Size> bytes)
{
    WireTrigger trigger;
    trigger.enabled = ReadU32(bytes, 0);
    trigger.condition = bytes[4];
    trigger.behaviour = bytes[5];
    trigger.after = ReadU16(bytes, 6);
    trigger.flags = ReadU16(bytes, 8);
    trigger.identifier = ReadU32(bytes, 10);
    std::copy(bytes.begin() + 14, bytes.begin() + 22, trigger.data.begin());
    return trigger;
}

TriggerBlock WireTrigger::ToDocument() const
{
    TriggerBlock block;
    block.enabled = enabled != 0 ? 1 : 0;
    block.condition = condition;
    block.behaviour = behaviour;
    block.after = after;
    // The wire's dlc bits 0-3 stay, remote moves from 0x10 to 0x40 and bit 29 of the identifier
    // becomes info 0x80, so flags 0x18 with bit 29 set give info 0xC8.
    const bool extended = identifier & (1u << 29);
    block.info = static_cast<uint16_t>((flags & 0x0F) | ((flags & 0x10) ? 0x40 : 0) | (extended ? 0x80 : 0));
    WriteRegisterIdentifier(block.identifierBytes, 0, identifier, extended);
    block.data = data;
    return block;
}

WireTrigger WireTrigger::FromDocument(const TriggerBlock& block)
{
    WireTrigger trigger;
    trigger.enabled = block.enabled;
    trigger.condition = block.condition;
    trigger.behaviour = block.behaviour;
    trigger.after = block.after;
    trigger.flags = static_cast<uint16_t>((block.info & 0x0F) | ((block.info & 0x40) ? 0x10 : 0));
    const bool extended = block.info & 0x80;
    trigger.identifier = ReadRegisterIdentifier(block.identifierBytes, 0, extended) | (extended ? 1u << 29 : 0);
    trigger.data = block.data;
    return trigger;
}

// The type is passed on unchanged, so the same builder serves any filter package type.
LinkPackage MakeFilterPackage(const StationRecord& station, PackageType type, const IdentifierFilterBlock& block)
{
    const auto bytes = WireFilter::FromDocument(block).ToBytes();
    return MakePackage(station, type, bytes);
}

LinkPackage MakeTriggerPackage(const StationRecord& station, PackageType type, const TriggerBlock& block)
{
    const auto bytes = WireTrigger::FromDocument(block).ToBytes();
    return MakePackage(station, type, bytes);
}

// Reads the first 288 bytes of the payload array, then rebuilds the block; TriggerFromPackage does
// the same with 78.
IdentifierFilterBlock FilterFromPackage(const LinkPackage& package)
{
    return WireFilter::FromBytes(std::span<const uint8_t, WireFilter::Size>(package.payload.data(), WireFilter::Size))
        .ToDocument();
}

TriggerBlock TriggerFromPackage(const LinkPackage& package)
{
    return WireTrigger::FromBytes(std::span<const uint8_t, WireTrigger::Size>(package.payload.data(), WireTrigger::Size))
        .ToDocument();
}

} // namespace canrx

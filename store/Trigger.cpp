/*
 * Converts the trigger between the settings the client edits, a block structure, and that block's
 * 20-byte image. ToBlock and FromBlock pack the identifier type, remote flag and DLC into one info
 * word and the identifier into four bytes. ToBytes and FromBytes place each block field at a fixed
 * offset.
 */
#include "Trigger.h"

#include "LittleEndian.h"
#include "RegisterIdentifier.h"

#include <algorithm>

namespace canrx {

std::array<uint8_t, TriggerBlock::Size> TriggerBlock::ToBytes() const
{
    // Zero-initialised, so byte 3, which no field fills, stays 0; after and info take two bytes
    // each, at offsets 4 and 10.
    std::array<uint8_t, Size> bytes{};
    bytes[0] = enabled;
    bytes[1] = condition;
    bytes[2] = behaviour;
    WriteU16(bytes, 4, after);
    std::copy(identifierBytes.begin(), identifierBytes.end(), bytes.begin() + 6);
    WriteU16(bytes, 10, info);
    std::copy(data.begin(), data.end(), bytes.begin() + 12);
    return bytes;
}

TriggerBlock TriggerBlock::FromBytes(std::span<const uint8_t, Size> bytes)
{
    TriggerBlock block;
    block.enabled = bytes[0];
    block.condition = bytes[1];
    block.behaviour = bytes[2];
    block.after = ReadU16(bytes, 4);
    std::copy(bytes.begin() + 6, bytes.begin() + 10, block.identifierBytes.begin());
    block.info = ReadU16(bytes, 10);
    std::copy(bytes.begin() + 12, bytes.begin() + 20, block.data.begin());
    return block;
}

TriggerBlock TriggerSettings::ToBlock() const
{
    TriggerBlock block;
    block.enabled = static_cast<uint8_t>(enabled);
    block.condition = static_cast<uint8_t>(condition);
    block.behaviour = static_cast<uint8_t>(behaviour);
    block.after = after;
    const bool isExtended = identifierType != 0;
    WriteRegisterIdentifier(block.identifierBytes, 0, identifier, isExtended);
    // Only the low four DLC bits are kept: an extended remote frame with dlc 8 gives 0x08 | 0x40 |
    // 0x80 = 0xC8.
    block.info = static_cast<uint16_t>((dlc & 0x0F) | (remote ? 0x40 : 0) | (isExtended ? 0x80 : 0));
    block.data = data;
    return block;
}

TriggerSettings TriggerSettings::FromBlock(const TriggerBlock& block)
{
    TriggerSettings settings;
    settings.enabled = block.enabled;
    settings.condition = block.condition;
    settings.behaviour = block.behaviour;
    settings.after = block.after;
    settings.identifierType = (block.info & 0x80) ? 1 : 0;
    settings.identifier = ReadRegisterIdentifier(block.identifierBytes, 0, settings.identifierType != 0);
    settings.remote = (block.info & 0x40) ? 1 : 0;
    settings.dlc = static_cast<uint8_t>(block.info & 0x0F);
    settings.data = block.data;
    return settings;
}

} // namespace canrx

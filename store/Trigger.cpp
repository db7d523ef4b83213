#include "Trigger.h"

#include "LittleEndian.h"

#include <algorithm>

namespace canrx {

std::array<uint8_t, TriggerBlock::Size> TriggerBlock::ToBytes() const
{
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
    if (isExtended) {
        const uint32_t value = identifier << 3;
        block.identifierBytes = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                 static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    } else {
        const uint16_t value = static_cast<uint16_t>(identifier << 5);
        block.identifierBytes = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0, 0};
    }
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
    const auto& b = block.identifierBytes;
    if (block.info & 0x80) {
        settings.identifierType = 1;
        settings.identifier = ((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]) >> 3;
    } else {
        settings.identifier = (((uint32_t(b[0]) << 8) | b[1]) >> 5) & 0x7FF;
    }
    settings.remote = (block.info & 0x40) ? 1 : 0;
    settings.dlc = static_cast<uint8_t>(block.info & 0x0F);
    settings.data = block.data;
    return settings;
}

} // namespace canrx

/*
 * Converts the identifier filter block to and from its 2060-byte packed form. It also keeps the
 * acceptance table in step with either the mask filters or the user's edits. BlockAll and Move set
 * listEdited, after which DeriveTableFromMasks leaves the table alone; AcceptAll clears it again.
 */
#include "IdentifierFilter.h"

#include "LittleEndian.h"

#include <algorithm>

namespace canrx {

std::array<uint8_t, IdentifierFilterBlock::Size> IdentifierFilterBlock::ToBytes() const
{
    // Layout: flags at 0, 1, 6 and 11; the four 16-bit mask and value fields at 2, 4, 7 and 9; and
    // the table from 12 to the end (12 + 2048 = 2060).
    std::array<uint8_t, Size> bytes{};
    bytes[0] = enabled;
    bytes[1] = maskOn;
    WriteU16(bytes, 2, mask);
    WriteU16(bytes, 4, value);
    bytes[6] = mask2On;
    WriteU16(bytes, 7, mask2);
    WriteU16(bytes, 9, value2);
    bytes[11] = listEdited;
    std::copy(accepted.begin(), accepted.end(), bytes.begin() + 12);
    return bytes;
}

bool IdentifierFilterBlock::MasksAccept(uint32_t identifier) const
{
    // Example: mask 0x700 with value 0x100 accepts 0x123, since (0x123 ^ 0x100) & 0x700 is 0. With
    // the first filter off, every identifier passes, whatever the second filter says.
    const bool first = !maskOn || MaskAccepts(mask, value, identifier);
    const bool second = mask2On && MaskAccepts(mask2, value2, identifier);
    return first || second;
}

void IdentifierFilterBlock::DeriveTableFromMasks()
{
    if (listEdited)
        return;
    for (uint32_t identifier = 0; identifier < IdentifierCount; ++identifier)
        accepted[identifier] = MasksAccept(identifier) ? 1 : 0;
}

void IdentifierFilterBlock::BlockAll()
{
    listEdited = 1;
    maskOn = 0;
    mask2On = 0;
    accepted.fill(0);
}

void IdentifierFilterBlock::AcceptAll()
{
    listEdited = 0;
    maskOn = 0;
    mask2On = 0;
    accepted.fill(1);
}

void IdentifierFilterBlock::Move(std::span<const uint32_t> identifiers, bool toAccepted)
{
    listEdited = 1;
    maskOn = 0;
    mask2On = 0;
    for (const uint32_t identifier : identifiers) {
        if (identifier < IdentifierCount)
            accepted[identifier] = toAccepted ? 1 : 0;
    }
}

IdentifierFilterBlock IdentifierFilterBlock::FromBytes(std::span<const uint8_t, Size> bytes)
{
    IdentifierFilterBlock block;
    block.enabled = bytes[0];
    block.maskOn = bytes[1];
    block.mask = ReadU16(bytes, 2);
    block.value = ReadU16(bytes, 4);
    block.mask2On = bytes[6];
    block.mask2 = ReadU16(bytes, 7);
    block.value2 = ReadU16(bytes, 9);
    block.listEdited = bytes[11];
    // FromBytes reads the same offsets as ToBytes and takes the flag bytes as they are.
    std::copy(bytes.begin() + 12, bytes.end(), block.accepted.begin());
    return block;
}

} // namespace canrx

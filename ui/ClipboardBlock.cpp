/*
 * Packs one list row into the little-endian byte block used for copying and dragging. The fixed
 * fields sit at fixed offsets in the first 152 bytes, and the decoded text follows them.
 */
#include "ClipboardBlock.h"

#include "store/LittleEndian.h"

#include <algorithm>

namespace canrx {

std::vector<uint8_t> EncodeClipboardBlock(const ListEntry& e)
{
    // The vector is zero-filled, so bytes that no field writes stay 0. The text starts at 152, so
    // text of n bytes leaves one zero byte at 152 + n: 5 bytes fill 152..156, and 157 stays 0.
    std::vector<uint8_t> block(153 + e.decodedText.size(), 0);
    WriteU32(block, 0, e.number);
    WriteU32(block, 4, e.count);
    WriteU32(block, 8, e.time.seconds);
    WriteU16(block, 12, e.time.milliseconds);
    WriteU16(block, 14, e.time.microseconds);
    WriteU32(block, 16, e.deltaTime.seconds);
    WriteU16(block, 20, e.deltaTime.milliseconds);
    WriteU16(block, 22, e.deltaTime.microseconds);
    WriteU32(block, 24, static_cast<uint32_t>(e.kind));
    block[28] = e.errorCode;
    WriteU32(block, 32, e.extended);
    WriteU32(block, 36, e.identifier);
    WriteU32(block, 40, static_cast<uint32_t>(e.frameType));
    WriteU32(block, 44, e.selfReceived);
    block[48] = e.dlc;
    std::copy(e.data.begin(), e.data.end(), block.begin() + 49);
    std::copy(e.reserved1.begin(), e.reserved1.end(), block.begin() + 113);
    std::copy(e.reserved2.begin(), e.reserved2.end(), block.begin() + 129);
    WriteU32(block, 148, 2);
    std::copy(e.decodedText.begin(), e.decodedText.end(), block.begin() + 152);
    return block;
}

} // namespace canrx

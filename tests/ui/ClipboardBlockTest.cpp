/*
 * Pins the byte layout of the block that EncodeClipboardBlock makes from one list entry, reading
 * fields back at fixed offsets with the little-endian readers.
 */
#include "store/LittleEndian.h"
#include "ui/ClipboardBlock.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(ClipboardBlock, LayoutAndLength)
{
    ListEntry entry;
    entry.number = 17;
    entry.count = 3;
    entry.time = {1000, 20, 30};
    entry.deltaTime = {1, 2, 3};
    entry.kind = EntryKind::Error;
    entry.errorCode = 0x4A;
    entry.extended = 1;
    entry.identifier = 0x18DAF110;
    entry.frameType = FrameType::CanFd;
    entry.selfReceived = 1;
    entry.dlc = 15;
    // Setting only the last of the 64 data bytes checks that the data area runs from offset 49 to
    // 112.
    entry.data[63] = 0x99;
    entry.decodedText = "Speed = 12 km/h";
    const auto block = EncodeClipboardBlock(entry);
    // A fixed part of 152 bytes, then the decoded text from offset 152, then one zero byte. The 15
    // characters here give 168 bytes.
    ASSERT_EQ(block.size(), 153u + entry.decodedText.size());
    EXPECT_EQ(ReadU32(block, 0), 17u);
    EXPECT_EQ(ReadU32(block, 4), 3u);
    EXPECT_EQ(ReadU32(block, 8), 1000u);
    EXPECT_EQ(ReadU16(block, 12), 20);
    EXPECT_EQ(ReadU16(block, 14), 30);
    EXPECT_EQ(ReadU16(block, 22), 3);
    EXPECT_EQ(ReadU32(block, 24), 2u);
    EXPECT_EQ(block[28], 0x4A);
    EXPECT_EQ(block[29] | block[30] | block[31], 0);
    EXPECT_EQ(ReadU32(block, 36), 0x18DAF110u);
    EXPECT_EQ(ReadU32(block, 40), 2u);
    EXPECT_EQ(block[48], 15);
    EXPECT_EQ(block[49 + 63], 0x99);
    EXPECT_EQ(block[113], 0xFF);
    EXPECT_EQ(block[144], 0xFF);
    EXPECT_EQ(block[145] | block[146] | block[147], 0);
    EXPECT_EQ(ReadU32(block, 148), 2u);
    EXPECT_EQ(std::string(block.begin() + 152, block.end() - 1), entry.decodedText);
    EXPECT_EQ(block.back(), 0);
}

} // namespace
} // namespace canrx

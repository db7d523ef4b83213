/*
 * Checks that the identifier filter block and the trigger settings pack into fixed byte layouts
 * and read back equal, and what a default trigger holds. Masks, values and counts go low byte
 * first, while identifiers take a shifted, high-byte-first register layout.
 */
#include "store/IdentifierFilter.h"
#include "store/Trigger.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(IdentifierFilterBlock, PackedLayoutRoundTrip)
{
    IdentifierFilterBlock block;
    EXPECT_EQ(block.ToBytes()[0], 0);
    // The accepted table starts at byte 12 with one byte per identifier, so identifier 0 sits at
    // byte 12 and 0x7FF at byte 12 + 0x7FF.
    EXPECT_EQ(block.ToBytes()[12], 1) << "a new document accepts every identifier";
    block.enabled = 1;
    block.maskOn = 1;
    block.mask = 0x7F0;
    block.value = 0x120;
    block.mask2 = 0x0102;
    block.value2 = 0x0304;
    block.listEdited = 1;
    block.accepted[0x7FF] = 0;
    const auto bytes = block.ToBytes();
    // 0x7F0 at bytes 2 and 3, low byte first: 0xF0 then 0x07.
    EXPECT_EQ(bytes[2], 0xF0);
    EXPECT_EQ(bytes[3], 0x07);
    EXPECT_EQ(bytes[7], 0x02) << "second mask at the odd offset 7";
    EXPECT_EQ(bytes[8], 0x01);
    EXPECT_EQ(bytes[9], 0x04);
    EXPECT_EQ(bytes[11], 1);
    EXPECT_EQ(bytes[12 + 0x7FF], 0);
    EXPECT_EQ(IdentifierFilterBlock::FromBytes(bytes), block);
}

TEST(TriggerSettings, BlockCarriesTelegramInRegisterLayout)
{
    TriggerSettings standard;
    standard.enabled = 1;
    standard.condition = 1;
    standard.behaviour = 1;
    standard.after = 0x0203;
    standard.identifier = 0x123;
    standard.dlc = 2;
    standard.data = {0x11, 0x22};
    const auto bytes = standard.ToBlock().ToBytes();
    // after = 0x0203 lands low byte first at bytes 4 and 5. Identifier 0x123 shifted left by 5
    // gives 0x2460, stored high byte first at bytes 6 and 7. The DLC is byte 10 and the data start
    // at byte 12.
    const uint8_t expected[20] = {1, 1, 1, 0, 0x03, 0x02, 0x24, 0x60, 0, 0, 0x02, 0, 0x11, 0x22, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(expected, expected + 20));
    EXPECT_EQ(TriggerSettings::FromBlock(TriggerBlock::FromBytes(bytes)), standard);

    TriggerSettings extended;
    extended.identifierType = 1;
    extended.identifier = 0x1FFFFFFF;
    extended.remote = 1;
    const TriggerBlock block = extended.ToBlock();
    // An extended identifier shifts left by 3, so 0x1FFFFFFF becomes 0xFFFFFFF8.
    EXPECT_EQ(block.identifierBytes, (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xF8}));
    EXPECT_EQ(block.info, 0xC0);
    EXPECT_EQ(TriggerSettings::FromBlock(block), extended);
}

TEST(TriggerSettings, DefaultIsOffWithErrorFrameCondition)
{
    const TriggerSettings settings = TriggerSettings::Default();
    EXPECT_EQ(settings.enabled, 0u);
    EXPECT_EQ(settings.condition, 2u);
    EXPECT_EQ(settings.after, 0);
}

} // namespace
} // namespace canrx

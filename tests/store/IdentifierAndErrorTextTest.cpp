/*
 * Tests the identifier and error-text helpers, each on its own without a store. CanIdentifier
 * keeps an identifier within its frame format's range, formats it and matches raw values against
 * it, and IdentifierText formats bare values. ErrorFrameText turns an error code into direction,
 * error type and segment text. IdentifierFilterBlock holds an acceptance table over standard
 * identifiers, filled either from two mask filters or by direct edits.
 */
#include "store/ErrorFrame.h"
#include "store/IdentifierFilter.h"
#include "store/CanIdentifier.h"
#include "tests/platform/MarkingCatalogue.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

constexpr CanFrameFormat Standard = CanFrameFormat::Standard;
constexpr CanFrameFormat Extended = CanFrameFormat::Extended;

TEST(CanIdentifier, ClampsToTheFormatsMaximumAndFormatsItsDigits)
{
    CanIdentifier standard;
    // A value above 0x7FF is clamped and still counts as a change.
    EXPECT_TRUE(standard.SetIdentifier(0x800));
    EXPECT_EQ(standard.Identifier(), 0x7FFu);
    EXPECT_EQ(standard.IdentifierText(), "7FF");
    EXPECT_FALSE(standard.SetIdentifier(0x7FF)) << "an unchanged identifier reports no change";

    CanIdentifier extended(0x1FFFFFFF, Extended);
    EXPECT_EQ(extended.Identifier(), 0x1FFFFFFFu);
    // Clamping follows the format: the extended maximum 0x1FFFFFFF drops to the standard maximum.
    EXPECT_TRUE(extended.SetFrameFormat(Standard));
    EXPECT_EQ(extended.Identifier(), 0x7FFu) << "switching to standard clamps";
    EXPECT_FALSE(extended.SetFrameFormat(Standard));

    // Extended identifiers print as eight hex digits and standard ones as three.
    CanIdentifier eightDigits(0x123, Extended);
    EXPECT_EQ(eightDigits.IdentifierText(), "00000123");
    // Each frame format has its own string id.
    EXPECT_EQ(eightDigits.FrameFormatStringId(), 225);
    EXPECT_EQ(standard.FrameFormatStringId(), 224);
}

TEST(CanIdentifier, MatchesByIdentifierAndTheExtendedBit)
{
    struct Case {
        uint32_t identifier;
        CanFrameFormat format;
        uint32_t value;
        bool matches;
    };
    // In a matched value, bit 31 (0x80000000) marks an extended identifier, so a value matches
    // only when that bit agrees with the format and the remaining bits equal the identifier.
    const Case cases[] = {
        {0x123, Extended, 0x80000123u, true},
        {0x123, Standard, 0x80000123u, false},
        {0x123, Standard, 0x123, true},
        {0x123, Extended, 0x123, false},
        {0x7FF, Standard, 0x800, false},  // not a valid standard identifier
        {0x7FF, Standard, 0x7FF, true},
    };
    for (const Case& c : cases) {
        const CanIdentifier object(c.identifier, c.format);
        EXPECT_EQ(object.Matches(c.value), c.matches)
            << std::hex << c.identifier << " fmt " << int(c.format) << " value " << c.value;
    }
    EXPECT_FALSE(CanIdentifier::IsValidIdentifier(0x800));
    // With bit 31 set, the value is read as extended, and 0x800 lies in that range.
    EXPECT_TRUE(CanIdentifier::IsValidIdentifier(0x80000800u));
}

TEST(CanIdentifier, DisplayNameAddsTheIdentifierWhenNameEqualsSecondText)
{
    CanIdentifier object(0x10, Standard);
    EXPECT_TRUE(object.SetName("Engine"));
    EXPECT_FALSE(object.SetName("Engine"));
    EXPECT_EQ(object.DisplayName(), "Engine");
    object.SetSecondText("Engine");
    // The identifier is added, as three digits in parentheses, once the name and the second text
    // are equal.
    EXPECT_EQ(object.DisplayName(), "Engine (010)");
}

TEST(IdentifierText, HexAndDecimalForBothFormats)
{
    // The arguments are value, extended and hex. A decimal extended identifier is padded to nine
    // digits, as many as the largest 29-bit value 536870911 has, while a decimal standard
    // identifier is not padded.
    EXPECT_EQ(IdentifierText(0x1A, false, true), "01A");
    EXPECT_EQ(IdentifierText(0x1A, true, true), "0000001A");
    EXPECT_EQ(IdentifierText(26, false, false), "26");
    EXPECT_EQ(IdentifierText(26, true, false), "000000026");
}

TEST(ErrorFrameText, DecodesDirectionTypeAndSegment)
{
    // Apart from 0xFF, each text is direction, error type and then the segment in parentheses; a
    // segment without text leaves the blank after the type in place.
    const std::pair<uint8_t, const char*> cases[] = {
        {0xFF, "frame error"},
        {0x00, "TX: bit error "},
        {0x79, "RX: form error (acknowledge slot)"},
        {0xC8, "TX: other error (CRC sequence)"},
        {0x90, "TX: stuff error "},  // segment 16 has no text
        {0x3F, "RX: bit error "},    // segment 31 has no text
        {0x22, "RX: bit error (ID.28 to ID.21)"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ErrorFrameText(code), text) << std::hex << int(code);

    // Translated part by part, so that each part is one entry of the catalogue.
    const test::MarkingCatalogue marked;
    // With the catalogue in place, the expected texts show each translated part in angle brackets
    // and the blanks that join them outside, so those blanks belong to no catalogue entry.
    EXPECT_EQ(ErrorFrameText(0x2A), "<RX: ><bit error> <(data field)>");
    EXPECT_EQ(ErrorFrameText(0x90), "<TX: ><stuff error> ");
    EXPECT_EQ(ErrorFrameText(0xFF), "<frame error>");
}

TEST(IdentifierFilterBlock, MaskFiltersDeriveTheTable)
{
    // Mask 0x7F0 ignores the low four bits, so 0x120 and 0x12F match value 0x120 and 0x130 does
    // not.
    IdentifierFilterBlock block;
    block.maskOn = 1;
    block.mask = 0x7F0;
    block.value = 0x120;
    block.DeriveTableFromMasks();
    EXPECT_EQ(block.accepted[0x120], 1);
    EXPECT_EQ(block.accepted[0x12F], 1);
    EXPECT_EQ(block.accepted[0x130], 0);
    // The second filter widens what passes.
    block.mask2On = 1;
    block.mask2 = 0x7FF;
    block.value2 = 0x555;
    block.DeriveTableFromMasks();
    EXPECT_EQ(block.accepted[0x555], 1);
    EXPECT_EQ(block.accepted[0x556], 0);
    // An edited table stands as it is.
    block.listEdited = 1;
    block.maskOn = 0;
    block.DeriveTableFromMasks();
    EXPECT_EQ(block.accepted[0x556], 0);
}

TEST(IdentifierFilterBlock, BlockAcceptAndMoveSetTheFlags)
{
    IdentifierFilterBlock block;
    block.maskOn = 1;
    block.mask2On = 1;
    // Blocking all makes the table an edited one and switches off both mask filters.
    block.BlockAll();
    EXPECT_EQ(block.listEdited, 1);
    EXPECT_EQ(block.maskOn, 0);
    EXPECT_EQ(block.mask2On, 0);
    // 2048 = 0x800 entries, one for each standard identifier from 0x000 to 0x7FF.
    EXPECT_EQ(std::count(block.accepted.begin(), block.accepted.end(), 0), 2048);

    const uint32_t moved[] = {0x001, 0x7FF, 0x800};
    block.AcceptAll();
    EXPECT_EQ(block.listEdited, 0);
    EXPECT_EQ(std::count(block.accepted.begin(), block.accepted.end(), 1), 2048);
    block.maskOn = 1;
    // false writes 0 for the listed identifiers; the edit also clears maskOn and marks the table
    // as edited.
    block.Move(moved, false);
    EXPECT_EQ(block.listEdited, 1);
    EXPECT_EQ(block.maskOn, 0);
    EXPECT_EQ(block.accepted[0x001], 0);
    EXPECT_EQ(block.accepted[0x7FF], 0);
    EXPECT_EQ(std::count(block.accepted.begin(), block.accepted.end(), 0), 2) << "0x800 is ignored";

    // Reset must restore the whole default block, the table and the switches alike.
    block.Reset();
    EXPECT_EQ(block, IdentifierFilterBlock::Default());
}

} // namespace
} // namespace canrx

#include "link/Packages.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(WireFilter, FromWireToDocument)
{
    std::array<uint8_t, WireFilter::Size> bytes{};
    WriteU32(bytes, 0, 5);        // any nonzero flag becomes 1
    WriteU32(bytes, 4, 0);
    // 0xF923 keeps its low 11 bits, which are 0x123; at offset 20, 0x800 keeps none of them and
    // becomes 0.
    WriteU32(bytes, 8, 0xF923);   // identifiers keep 11 bits
    WriteU32(bytes, 12, 0x7FF);
    WriteU32(bytes, 16, 1);
    WriteU32(bytes, 20, 0x800);
    WriteU32(bytes, 24, 0x001);
    WriteU32(bytes, 28, 0x10000);
    // From offset 32 the accepted list is a 256-byte bitmap, least significant bit first:
    // identifier n is bit n % 8 of byte n / 8, so 0x80 in byte 255 is identifier 255 * 8 + 7 =
    // 0x7FF.
    bytes[32 + 0] = 0x01;          // identifier 0
    bytes[32 + 1] = 0x80;          // identifier 15
    bytes[32 + 255] = 0x80;        // identifier 0x7FF
    const IdentifierFilterBlock block = WireFilter::FromBytes(bytes).ToDocument();
    EXPECT_EQ(block.enabled, 1);
    EXPECT_EQ(block.maskOn, 0);
    EXPECT_EQ(block.mask, 0x123);
    EXPECT_EQ(block.value, 0x7FF);
    EXPECT_EQ(block.mask2On, 1);
    EXPECT_EQ(block.mask2, 0);
    EXPECT_EQ(block.value2, 1);
    EXPECT_EQ(block.listEdited, 1);
    int acceptedCount = 0;
    for (uint8_t accepted : block.accepted)
        acceptedCount += accepted;
    EXPECT_EQ(acceptedCount, 3);
    EXPECT_EQ(block.accepted[0], 1);
    EXPECT_EQ(block.accepted[15], 1);
    EXPECT_EQ(block.accepted[0x7FF], 1);
}

TEST(WireFilter, FromDocumentToWire)
{
    IdentifierFilterBlock block;
    block.accepted.fill(0);
    // Identifier 9 falls in bit 1 of byte 1, which is why payload byte 33 is the only one holding
    // 0x02 below.
    block.accepted[9] = 7;  // a nonzero byte is a set bit
    block.enabled = 3;      // flags go out as 0 or 1
    block.mask = 0x7F0;
    block.listEdited = 1;
    const LinkPackage package = MakeFilterToMain(StationRecord{}, block);
    EXPECT_EQ(package.type, 0xA01D);
    // 288 bytes are the 32-byte head of eight 32-bit fields plus the 256-byte bitmap.
    EXPECT_EQ(package.payloadLength, 288);
    const auto payload = package.Payload();
    EXPECT_EQ(ReadU32(payload, 0), 1u);
    EXPECT_EQ(ReadU32(payload, 8), 0x7F0u);
    EXPECT_EQ(ReadU32(payload, 28), 1u);
    EXPECT_EQ(payload[32 + 1], 0x02);
    for (std::size_t i = 32; i < 288; ++i) {
        if (i != 33) {
            ASSERT_EQ(payload[i], 0) << i;
        }
    }
    // The parsed block carries the normalised values, so the expectation is set to 1 before
    // comparing.
    block.enabled = 1;
    block.accepted[9] = 1;
    EXPECT_EQ(FilterFromPackage(package), block);
}

TEST(WireTrigger, StandardAndExtendedBothWays)
{
    struct Case {
        const char* name;
        uint16_t wireFlags;
        uint32_t wireIdentifier;
        uint16_t info;
        std::array<uint8_t, 4> identifierBytes;
    };
    const Case cases[] = {
        {"standard", 2, 0x123, 0x02, {0x24, 0x60, 0, 0}},
        {"standard remote", 0x10 | 8, 0x7FF, 0x48, {0xFF, 0xE0, 0, 0}},
        {"extended", 3, 0x100 | (1u << 29), 0x83, {0x00, 0x00, 0x08, 0x00}},
        {"extended remote", 0x10, 0x1FFFFFFF | (1u << 29), 0xC0, {0xFF, 0xFF, 0xFF, 0xF8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, WireTrigger::Size> bytes{};
        // 9 at offset 0 decodes to enabled 1, as any nonzero flag does.
        WriteU32(bytes, 0, 9);
        bytes[4] = 1;
        bytes[5] = 1;
        WriteU16(bytes, 6, 300);
        // Standard identifiers sit left-aligned in two big-endian bytes (0x123 << 5 = 0x2460).
        // Extended ones, marked by wire bit 29, take four bytes (0x1FFFFFFF << 3 = 0xFFFFFFF8).
        // Wire flag 0x10 becomes 0x40 in the info word, extended adds 0x80, and low flag bits pass
        // through (2 gives 0x02).
        WriteU16(bytes, 8, c.wireFlags);
        WriteU32(bytes, 10, c.wireIdentifier);
        bytes[14] = 0x11;
        bytes[21] = 0x88;
        const TriggerBlock block = WireTrigger::FromBytes(bytes).ToDocument();
        EXPECT_EQ(block.enabled, 1);
        EXPECT_EQ(block.condition, 1);
        EXPECT_EQ(block.behaviour, 1);
        EXPECT_EQ(block.after, 300);
        EXPECT_EQ(block.info, c.info);
        EXPECT_EQ(block.identifierBytes, c.identifierBytes);
        EXPECT_EQ(block.data[0], 0x11);
        EXPECT_EQ(block.data[7], 0x88);

        const LinkPackage package = MakeTriggerToMain(StationRecord{}, block);
        EXPECT_EQ(package.type, 0xA01F);
        EXPECT_EQ(package.payloadLength, 78);
        const auto sent = package.Payload();
        EXPECT_EQ(ReadU32(sent, 0), 1u) << "sent as the setting's byte";
        EXPECT_EQ(ReadU16(sent, 8), c.wireFlags);
        EXPECT_EQ(ReadU32(sent, 10), c.wireIdentifier);
        // Only the first 22 of the 78 payload bytes carry the trigger; the rest must go out as
        // zero.
        for (std::size_t i = 22; i < 78; ++i)
            ASSERT_EQ(sent[i], 0) << i;
        EXPECT_EQ(TriggerFromPackage(package), block);
    }
}

} // namespace
} // namespace canrx

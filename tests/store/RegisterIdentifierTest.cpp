#include "store/RegisterIdentifier.h"

#include <gtest/gtest.h>

#include <array>

namespace canrx {
namespace {

constexpr uint8_t Untouched = 0xAA;

struct LayoutCase {
    const char* name;
    uint32_t identifier;
    bool extended;
    std::array<uint8_t, 4> bytes;  // a standard identifier owns the first two only
};

const LayoutCase LayoutCases[] = {
    {"standard zero", 0x000, false, {0x00, 0x00, Untouched, Untouched}},
    {"standard", 0x123, false, {0x24, 0x60, Untouched, Untouched}},
    {"standard maximum", 0x7FF, false, {0xFF, 0xE0, Untouched, Untouched}},
    {"extended one", 0x00000001, true, {0x00, 0x00, 0x00, 0x08}},
    {"extended", 0x18FEF100, true, {0xC7, 0xF7, 0x88, 0x00}},
    {"extended maximum", 0x1FFFFFFF, true, {0xFF, 0xFF, 0xFF, 0xF8}},
};

TEST(RegisterIdentifier, WritesTheControllerLayoutAndReadsItBack)
{
    for (const LayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.name);
        // At an offset, inside a record whose neighbouring bytes must survive.
        std::array<uint8_t, 6> record;
        record.fill(Untouched);
        WriteRegisterIdentifier(record, 1, c.identifier, c.extended);
        EXPECT_EQ(record[0], Untouched);
        EXPECT_EQ(record[5], Untouched);
        EXPECT_EQ((std::array<uint8_t, 4>{record[1], record[2], record[3], record[4]}), c.bytes);
        EXPECT_EQ(ReadRegisterIdentifier(record, 1, c.extended), c.identifier);
    }
}

TEST(RegisterIdentifier, IgnoresWhatLiesOutsideTheIdentifiersBits)
{
    struct Case {
        const char* name;
        std::array<uint8_t, 4> bytes;
        bool extended;
        uint32_t identifier;
    };
    // The controller keeps its remote flag and reserved bits below the identifier, and a
    // standard identifier's record goes on with other fields after its two bytes.
    const Case reads[] = {
        {"standard flag bits", {0x24, 0x7F, 0x00, 0x00}, false, 0x123},
        {"standard next field", {0x24, 0x60, 0xFF, 0xFF}, false, 0x123},
        {"extended flag bits", {0xC7, 0xF7, 0x88, 0x07}, true, 0x18FEF100},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadRegisterIdentifier(c.bytes, 0, c.extended), c.identifier);
    }

    // The wire marks an extended identifier with bit 29; writing drops it like any bit
    // above the identifier's width.
    std::array<uint8_t, 4> bytes{};
    WriteRegisterIdentifier(bytes, 0, 0x18FEF100 | (1u << 29), true);
    EXPECT_EQ(ReadRegisterIdentifier(bytes, 0, true), 0x18FEF100u);
    WriteRegisterIdentifier(bytes, 0, 0x923, false);
    EXPECT_EQ(ReadRegisterIdentifier(bytes, 0, false), 0x123u);
}

} // namespace
} // namespace canrx

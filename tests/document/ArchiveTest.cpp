/*
 * Checks the byte layout that ArchiveWriter produces and ArchiveReader reads back: strings with
 * growing length forms in Latin-1 or wide UTF-16, little-endian numbers and a tagged class record.
 * Failing inputs are covered too. Once a read runs past the data or meets a bad marker, the reader
 * is no longer Ok, and a later read gives 0 instead of continuing.
 */
#include "document/Archive.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

// Returns at most the first n bytes, so an output shorter than expected compares unequal instead
// of being read past its end.
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, std::size_t n)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(std::min(n, bytes.size())));
}

TEST(Archive, StringLengthForms)
{
    struct Case {
        std::size_t length;
        std::vector<uint8_t> prefix;
    };
    // Lengths below 255 take one byte. From 255 on, a 0xFF marker is followed by a little-endian
    // u16 (300 = 0x012C gives FF 2C 01). At 0xFFFE and above, where the u16 would equal the wide
    // marker FE FF, the form is FF FF FF followed by a u32.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        ArchiveWriter writer;
        const std::string text(c.length, 'n');
        writer.String(text);
        EXPECT_EQ(Prefix(writer.Data(), c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(writer.Data().size(), c.prefix.size() + c.length);
        ArchiveReader reader(writer.Data());
        EXPECT_EQ(reader.String(), text);
        EXPECT_TRUE(reader.Ok());
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(Archive, Latin1WhenItFitsWideOtherwise)
{
    ArchiveWriter writer;
    // All 13 characters are at most U+00FF, so the string is one length byte 13 and 13 data bytes.
    // The degree sign is the tenth character, at index 10.
    writer.String("Drehzahl \xC2\xB0" "C \xC3\xA4");  // "Drehzahl °C ä": all Latin-1
    // Ω and the emoji do not fit Latin-1, so FF FE FF marks the wide form. The length 7 that
    // follows counts UTF-16 units: Ω, space, o, k, space and the emoji's two surrogates.
    writer.String("\xCE\xA9 ok \xF0\x9F\x9A\x97");    // "Ω ok 🚗": needs the wide form
    const auto& bytes = writer.Data();
    EXPECT_EQ(bytes[0], 13);
    EXPECT_EQ(bytes[10], 0xB0) << "one byte per Latin-1 character";
    // The second string starts right after the first one's 1 + 13 bytes.
    const std::size_t wide = 14;
    EXPECT_EQ(Prefix(std::vector<uint8_t>(bytes.begin() + wide, bytes.end()), 4),
              (std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 7}))
        << "marker, then the length in UTF-16 units";
    ArchiveReader reader(bytes);
    EXPECT_EQ(reader.String(), "Drehzahl \xC2\xB0" "C \xC3\xA4");
    EXPECT_EQ(reader.String(), "\xCE\xA9 ok \xF0\x9F\x9A\x97");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(Archive, ReadsPastTheEndFailWithoutReadingOn)
{
    // The length says 5 but only two bytes follow. The read fails with an empty string, and a
    // later U32 yields 0 without reading on.
    const std::vector<uint8_t> shortString = {0x05, 'a', 'b'};
    ArchiveReader reader(shortString);
    EXPECT_EQ(reader.String(), "");
    EXPECT_FALSE(reader.Ok());
    EXPECT_EQ(reader.U32(), 0u);

    // This is FF, then FFFF, then the u32 0x7FFFFFFF. A length far beyond the data must fail.
    const std::vector<uint8_t> hugeLength = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    ArchiveReader huge(hugeLength);
    EXPECT_EQ(huge.String(), "");
    EXPECT_FALSE(huge.Ok());

    // The wide marker FF FE FF twice in a row is rejected.
    const std::vector<uint8_t> doubleMarker = {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00};
    ArchiveReader twice(doubleMarker);
    twice.String();
    EXPECT_FALSE(twice.Ok());
}

TEST(Archive, NumbersAndClassRecord)
{
    ArchiveWriter writer;
    writer.ClassRecord(6, "CDUVUvarizoZeDocDaten");
    writer.U8(0xAB);
    writer.U16(0x1234);
    writer.U32(0xDEADBEEF);
    writer.U64(0x0102030405060708ull);
    writer.F64(-2.5);
    const auto& bytes = writer.Data();
    // A class record is FF FF, the schema as a u16, then the name's length as a u16 (21) and its
    // bytes, followed here by the numbers in little-endian order.
    EXPECT_EQ(Prefix(bytes, 6), (std::vector<uint8_t>{0xFF, 0xFF, 6, 0, 21, 0}));
    ArchiveReader reader(bytes);
    const auto info = reader.ClassRecord();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->schema, 6);
    EXPECT_EQ(info->name, "CDUVUvarizoZeDocDaten");
    EXPECT_EQ(reader.U8(), 0xAB);
    EXPECT_EQ(reader.U16(), 0x1234);
    EXPECT_EQ(reader.U32(), 0xDEADBEEFu);
    EXPECT_EQ(reader.U64(), 0x0102030405060708ull);
    EXPECT_EQ(reader.F64(), -2.5);
    EXPECT_TRUE(reader.Ok());

    // Without the leading FF FF tag there is no class record, and the reader enters its failed
    // state.
    const std::vector<uint8_t> notAClass = {0x01, 0x80, 6, 0};
    ArchiveReader other(notAClass);
    EXPECT_FALSE(other.ClassRecord());
    EXPECT_FALSE(other.Ok());
}

} // namespace
} // namespace canrx

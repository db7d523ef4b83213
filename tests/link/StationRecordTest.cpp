/*
 * Pins the 1358-byte wire form of StationRecord: the offset of each text and number field, how a
 * text filling its field without a terminator is read and written back, which fields decide
 * whether two records match, and how FitText shortens text without splitting a multi-byte
 * character.
 */
#include "link/StationRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace canrx {
namespace {

StationRecord Sample()
{
    StationRecord record;
    record.host = "bench-pc";
    record.interfaceKind = 4;
    record.firstText = "first";
    record.serialText = "SN123";
    record.deviceName = "PCAN-USB";
    record.fourthText = "fourth";
    record.hostValue = -7;
    record.channelIndex = 1;
    record.canFd = 1;
    return record;
}

TEST(StationRecord, LayoutAtDocumentedOffsets)
{
    // Sample fills every field so each offset can be checked; its texts are terminated inside
    // their fields.
    const auto bytes = Sample().ToBytes();
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[0]), "bench-pc");
    EXPECT_EQ(bytes[64], 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[68]), "first");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[580]), "SN123");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[836]), "PCAN-USB");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[1092]), "fourth");
    // hostValue -7 is 0xFFFFFFF9 in two's complement, stored little-endian from 1348, so byte 1348
    // is 0xF9 and byte 1351 is 0xFF.
    EXPECT_EQ(bytes[1348], 0xF9);
    EXPECT_EQ(bytes[1351], 0xFF);
    // channelIndex 1 lands at 1352 and canFd 1 at 1354.
    EXPECT_EQ(bytes[1352], 1);
    EXPECT_EQ(bytes[1354], 1);
    EXPECT_EQ(StationRecord::FromBytes(bytes), Sample());
}

TEST(StationRecord, TextWithoutTerminatorEndsAtItsField)
{
    auto bytes = Sample().ToBytes();
    // 256 'S' bytes fill the serial field from 580 up to 836 with no terminator; reading stops at
    // the field's end, so the device name at 836 stays intact.
    std::memset(&bytes[580], 'S', 256);  // serial text fills its field, runs into the device name
    const StationRecord record = StationRecord::FromBytes(bytes);
    EXPECT_EQ(record.serialText, std::string(256, 'S'));
    EXPECT_EQ(record.deviceName, "PCAN-USB");
    // The full-width text must be written back byte for byte, with no terminator inside its field.
    EXPECT_EQ(record.ToBytes(), bytes) << "written back the way it came";
}

TEST(StationRecord, MatchRule)
{
    struct Case {
        const char* name;
        void (*change)(StationRecord&);
        bool matches;
    };
    // host, interfaceKind, hostValue and canFd are ignored by Matches; the four texts and the
    // channel must be equal, compared case-sensitively and including trailing spaces.
    const Case cases[] = {
        {"identical", [](StationRecord&) {}, true},
        {"host differs", [](StationRecord& r) { r.host = "other"; }, true},
        {"kind differs", [](StationRecord& r) { r.interfaceKind = 1; }, true},
        {"value differs", [](StationRecord& r) { r.hostValue = 3; }, true},
        {"CAN FD differs", [](StationRecord& r) { r.canFd = 0; }, true},
        {"first text", [](StationRecord& r) { r.firstText = "x"; }, false},
        {"serial text", [](StationRecord& r) { r.serialText.clear(); }, false},
        {"device name", [](StationRecord& r) { r.deviceName = "pcan-usb"; }, false},
        {"fourth text", [](StationRecord& r) { r.fourthText += " "; }, false},
        {"channel", [](StationRecord& r) { r.channelIndex = 0; }, false},
    };
    for (const Case& c : cases) {
        StationRecord other = Sample();
        c.change(other);
        EXPECT_EQ(Sample().Matches(other), c.matches) << c.name;
    }
}

TEST(FitText, CutsOnCharacterBoundary)
{
    EXPECT_EQ(FitText("abcdef", 4), "abcd");
    // Four bytes would end after the lead byte of a two-byte sequence, so FitText drops the whole
    // character and returns three bytes.
    EXPECT_EQ(FitText("abc\xC3\xA4", 4), "abc") << "a two-byte character is not split";
    EXPECT_EQ(FitText("ab", 4), "ab");
}

} // namespace
} // namespace canrx

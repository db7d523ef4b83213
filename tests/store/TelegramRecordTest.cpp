/*
 * Tests the raw receive record's byte layout and how BuildEntry turns a record into a list entry.
 * Identifiers sit in a shifted register layout from byte 10, and data follow at byte 12 for
 * standard frames and at byte 14 for extended ones. The entry takes its frame type from the info
 * bits. The counter that is passed in advances only for numbered entries, and event records are
 * kept or dropped by the recording switches. The DLC table and clamped time differences are
 * checked too.
 */
#include "store/ListEntry.h"
#include "store/RxTelegram.h"
#include "store/TimeStamp.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

// Puts the identifier bytes at 10 and 11 and fills the 64 data bytes from byte 12 with 1 to 64, so
// copies can be checked at both ends.
RxTelegram StandardFrame(uint8_t idHigh, uint8_t idLow, uint16_t info)
{
    RxTelegram record;
    record.SetTime({1000, 2, 3});
    record.SetInfo(info);
    record[10] = idHigh;
    record[11] = idLow;
    for (int i = 0; i < 64; ++i)
        record[12 + i] = static_cast<uint8_t>(i + 1);
    return record;
}

RxTelegram EventRecord(EntryKind kind, uint8_t byte11 = 0)
{
    RxTelegram record;
    record.SetTime({500, 6, 7});
    record.SetInfo(RxInfo::EventRecord);
    record[10] = static_cast<uint8_t>(kind);
    record[11] = byte11;
    return record;
}

std::optional<ListEntry> Build(const RxTelegram& record, uint32_t& counter, EntryRecording recording = {})
{
    // The last argument becomes the entry's text colour, checked below as 0x123456.
    return BuildEntry(record, record.Kind(), counter, recording, 0x123456);
}

TEST(RxTelegram, IdentifierLimitsInRegisterLayout)
{
    // 0xFFE0 shifted right by 5 gives 0x7FF, the largest standard identifier.
    EXPECT_EQ(StandardFrame(0xFF, 0xE0, 8).Identifier(), 0x7FFu);
    RxTelegram extended;
    extended.SetInfo(RxInfo::Extended);
    // Extended identifiers use four bytes shifted left by 3: 0xFFFFFFF8 >> 3 = 0x1FFFFFFF.
    extended[10] = extended[11] = extended[12] = 0xFF;
    extended[13] = 0xF8;
    EXPECT_EQ(extended.Identifier(), 0x1FFFFFFFu);
    // 0x100 << 3 = 0x800, written high byte first as 00 00 08 00.
    extended.SetIdentifier(0x100);
    EXPECT_EQ(extended[10], 0x00);
    EXPECT_EQ(extended[12], 0x08);
    EXPECT_EQ(extended.Data().data(), extended.Bytes().data() + 14);
}

TEST(ListEntry, StandardFrameCopiesFieldsAndAdvancesCounter)
{
    uint32_t counter = 41;
    // Bytes 0x24 0x60 hold 0x123 << 5, and info 0x0108 gives DLC 8.
    const auto entry = Build(StandardFrame(0x24, 0x60, 0x0108 | RxInfo::Remote), counter);
    ASSERT_TRUE(entry);
    // The counter advances first and the entry takes the new value, so 41 becomes 42.
    EXPECT_EQ(counter, 42u);
    EXPECT_EQ(entry->number, 42u);
    EXPECT_EQ(entry->identifier, 0x123u);
    EXPECT_EQ(entry->extended, 0u);
    EXPECT_EQ(entry->dlc, 8);
    EXPECT_EQ(entry->frameType, FrameType::Remote);
    EXPECT_EQ(entry->selfReceived, 1u);
    EXPECT_EQ(entry->time, (TimeStamp{1000, 2, 3}));
    EXPECT_TRUE(entry->deltaTime.IsNoTime());
    EXPECT_EQ(entry->data[0], 1);
    EXPECT_EQ(entry->data[63], 64);
    EXPECT_EQ(entry->reserved1[0], 0xFF);
    EXPECT_EQ(entry->reserved2[15], 0xFF);
    EXPECT_EQ(entry->textColour, 0x123456u);
}

TEST(ListEntry, FrameTypeLaterBitsOverrideEarlier)
{
    struct Case {
        uint16_t info;
        FrameType expected;
    };
    // When bits combine, the later type wins: remote with CAN FD gives CAN FD, and the switch bit
    // turns CAN FD into its switched form.
    const Case cases[] = {
        {0x0008, FrameType::Data},
        {RxInfo::Remote, FrameType::Remote},
        {RxInfo::Remote | RxInfo::CanFd, FrameType::CanFd},
        {RxInfo::CanFd | RxInfo::BitRateSwitch, FrameType::CanFdBitRateSwitch},
    };
    for (const Case& c : cases) {
        uint32_t counter = 0;
        EXPECT_EQ(Build(StandardFrame(0, 0, c.info), counter)->frameType, c.expected) << "info " << c.info;
    }
}

TEST(ListEntry, ExtendedFrameTakesDataFromOffset14)
{
    RxTelegram record;
    record.SetInfo(RxInfo::Extended | 2);
    record.SetIdentifier(0x18DAF110);
    record[14] = 0xAB;
    uint32_t counter = 0;
    const auto entry = Build(record, counter);
    EXPECT_EQ(entry->extended, 1u);
    EXPECT_EQ(entry->identifier, 0x18DAF110u);
    EXPECT_EQ(entry->data[0], 0xAB);
}

TEST(ListEntry, EventsAndErrorsFollowTheRecordingSwitches)
{
    struct Case {
        EntryKind kind;
        EntryRecording recording;
        bool accepted;
        bool numbered;
        bool timed;
    };
    // Errors follow the first switch, while stop and pause follow the second, and only error
    // frames take a number. Bus-off and overrun are kept with both switches off. Overruns and kind
    // 7 carry no time.
    const Case cases[] = {
        {EntryKind::Error, {true, true}, true, true, true},
        {EntryKind::Error, {false, true}, false, false, false},
        {EntryKind::Start, {true, true}, true, false, true},
        {EntryKind::Stop, {true, false}, false, false, false},
        {EntryKind::Pause, {true, false}, false, false, false},
        {EntryKind::Continue, {true, true}, true, false, true},
        {EntryKind::BusOff, {false, false}, true, false, true},
        {EntryKind::Overrun, {false, false}, true, false, false},
        {static_cast<EntryKind>(7), {true, true}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        uint32_t counter = 10;
        const auto entry = Build(EventRecord(c.kind, 0x4A), counter, c.recording);
        ASSERT_EQ(entry.has_value(), c.accepted);
        EXPECT_EQ(counter, c.numbered ? 11u : 10u);
        if (!entry)
            continue;
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->number, c.numbered ? 11u : 0u);
        EXPECT_EQ(entry->time.IsNoTime(), !c.timed);
    }
}

TEST(ListEntry, ErrorFrameCarriesCaptureByteTwice)
{
    uint32_t counter = 0;
    const auto entry = Build(EventRecord(EntryKind::Error, 0x4A), counter);
    // The error capture byte fills both the error code and the identifier.
    EXPECT_EQ(entry->errorCode, 0x4A);
    EXPECT_EQ(entry->identifier, 0x4Au);
}

TEST(ListEntry, CopiesOwnTheirStrings)
{
    ListEntry a;
    a.name = "EngineData";
    a.decodedText = "Speed=12";
    ListEntry b = a;
    a.name[0] = 'X';
    EXPECT_EQ(b.name, "EngineData");
    b = a;
    // Assignment copies the strings as well, so the changed name carries over and the two entries
    // compare equal.
    EXPECT_EQ(b, a);
}

TEST(DlcToByteCount, FollowsCanFdTable)
{
    const uint8_t expected[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};
    for (uint8_t dlc = 0; dlc < 16; ++dlc)
        EXPECT_EQ(DlcToByteCount(dlc), expected[dlc]) << int(dlc);
}

TEST(TimeDifference, Cases)
{
    const TimeStamp none = TimeStamp::NoTime();
    struct Case {
        const char* name;
        TimeStamp a, b, expected;
    };
    // TimeDifference(a, b) is a minus b. It is clamped to zero when a is earlier and gives no-time
    // when either side has none. The borrow case is 11.000001 s − 10.999002 s = 0.000999 s.
    const Case cases[] = {
        {"equal", {10, 5, 5}, {10, 5, 5}, {0, 0, 0}},
        {"no-time left", none, {10, 0, 0}, none},
        {"no-time right", {10, 0, 0}, none, none},
        {"one microsecond earlier", {10, 5, 4}, {10, 5, 5}, {0, 0, 0}},
        {"earlier second", {9, 999, 999}, {10, 0, 0}, {0, 0, 0}},
        {"borrow", {11, 0, 1}, {10, 999, 2}, {0, 0, 999}},
        {"plain", {12, 30, 40}, {10, 10, 20}, {2, 20, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeDifference(c.a, c.b), c.expected) << c.name;
}

} // namespace
} // namespace canrx

/*
 * Turns received telegrams from their wire form into the fixed-size record layout, and packs and
 * unpacks them in link packages. Frame builds a telegram with a set time and a data pattern of
 * 0xA0 + index. Each test passes it through ToRxTelegram and checks record bytes by offset: time,
 * identifier in register layout, info word and data. The last two tests cover packages, whose
 * entries are 82 bytes each, at most 50 to a package.
 */
#include "link/WireTelegram.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

// Every data byte differs, so a record byte checked against 0xA0 + i shows which data byte landed
// there.
WireTelegram Frame(uint32_t identifier, uint16_t flags)
{
    WireTelegram telegram;
    telegram.timeMicros = 1'234'567'890;
    telegram.flags = flags;
    telegram.identifier = identifier;
    for (int i = 0; i < 64; ++i)
        telegram.data[i] = static_cast<uint8_t>(0xA0 + i);
    return telegram;
}

TEST(WireTelegram, TimeStampSplitsIntoRecordFields)
{
    const RxTelegram record = ToRxTelegram(Frame(0x123, 8));
    // 1,234,567,890 microseconds split into 1234 s, 567 ms and 890 µs; the seconds are also the
    // record's first little-endian 32-bit value.
    EXPECT_EQ(record.Time(), (TimeStamp{1234, 567, 890}));
    EXPECT_EQ(ReadU32(record.Bytes(), 0), 1234u);
}

TEST(WireTelegram, StandardFrameInRegisterLayout)
{
    const RxTelegram record = ToRxTelegram(Frame(0x123, 8));
    // 0x123 shifted left by 5 gives 0x2460, so a standard identifier takes two bytes and the 64
    // data bytes follow at 12 to 75.
    EXPECT_EQ(record[10], 0x24);
    EXPECT_EQ(record[11], 0x60);
    EXPECT_EQ(record.Info(), 0x08);
    EXPECT_EQ(record[12], 0xA0);
    EXPECT_EQ(record[75], 0xA0 + 63);
    EXPECT_EQ(record[76], 0);
}

TEST(WireTelegram, ExtendedFrameInRegisterLayout)
{
    // An extended identifier takes four bytes (0x100 << 3 = 0x800), which moves the data two bytes
    // on, to 14 to 77; Identifier() drops the wire's extended bit and returns 0x100.
    const RxTelegram record = ToRxTelegram(Frame(0x100 | WireExtendedBit, 4));
    EXPECT_EQ(record[10], 0x00);
    EXPECT_EQ(record[11], 0x00);
    EXPECT_EQ(record[12], 0x08);
    EXPECT_EQ(record[13], 0x00);
    EXPECT_TRUE(record.Info() & RxInfo::Extended);
    EXPECT_EQ(record[14], 0xA0);
    EXPECT_EQ(record[77], 0xA0 + 63);
    EXPECT_EQ(record.Identifier(), 0x100u);
}

TEST(WireTelegram, InfoWordFromFlags)
{
    struct Case {
        const char* name;
        uint16_t flags;
        uint16_t flags2;
        uint16_t info;
        uint8_t byte10;
        uint8_t byte11;
    };
    // Frames keep their identifier bytes (0x123 -> 24 60); event records carry a kind.
    const Case cases[] = {
        {"remote", WireFlags::Remote | 2, 0, 0x42, 0x24, 0x60},
        {"CAN FD with BRS, self", WireFlags::CanFd | WireFlags::BitRateSwitch | WireFlags::SelfReceived | 15, 0, 0x070F,
         0x24, 0x60},
        {"trigger mark", 8, 1, 0x28, 0x24, 0x60},
        {"unused flag bits dropped", 0xF808 & ~0x00E0, 0, 0x08, 0x24, 0x60},
        {"error frame", WireFlags::ErrorFrame, 1, 0x30, 2, 0xA0},
        {"bit 5 wins over bit 7", WireFlags::ErrorFrame | WireFlags::Event, 0, 0x10, 2, 0xA0},
        {"bit 5 wins over bit 6", WireFlags::ErrorFrame | WireFlags::Overrun, 0, 0x10, 2, 0xA0},
        {"overrun", WireFlags::Overrun, 1, 0x30, 1, 0},
        {"event ignores trigger mark", WireFlags::Event, 1, 0x10, 0xA0, 0},
    };
    // Remote gives 0x40 and flags2 bit 0 gives 0x20 in the info word, and flag bits outside the
    // known set are dropped (0xF808 without 0x00E0 leaves 0x08). Error frames, overruns and events
    // get info 0x10, and the trigger mark is kept for the first two only. Bytes 10 and 11 then
    // stop holding the identifier: an error frame gives 2 and data byte 0, an overrun 1 and 0, and
    // an event data byte 0 and 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WireTelegram telegram = Frame(0x123, c.flags);
        telegram.flags2 = c.flags2;
        const RxTelegram record = ToRxTelegram(telegram);
        EXPECT_EQ(record.Info(), c.info);
        EXPECT_EQ(record[10], c.byte10);
        EXPECT_EQ(record[11], c.byte11);
    }
}

TEST(WireTelegram, EventRecordTakesKindFromDataByte0)
{
    WireTelegram telegram = Frame(0, WireFlags::Event);
    // The kind comes from data byte 0 alone; every record byte from offset 11 on stays zero.
    telegram.data[0] = static_cast<uint8_t>(EntryKind::BusOff);
    const RxTelegram record = ToRxTelegram(telegram);
    EXPECT_EQ(record.Kind(), EntryKind::BusOff);
    for (std::size_t i = 11; i < RxTelegram::Size; ++i)
        ASSERT_EQ(record[i], 0) << i;
}

TEST(WireTelegram, PackageEntryCount)
{
    // 60 telegrams are offered, but the package is capped at 50 entries of 82 bytes, which is 4100
    // bytes of payload.
    std::vector<WireTelegram> many(60, Frame(0x321, 8));
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i].timeMicros = i;
    const LinkPackage full = MakeTelegramsPackage(StationRecord{}, many);
    EXPECT_EQ(full.payloadLength, 4100);
    const auto parsed = ParseTelegrams(full);
    ASSERT_EQ(parsed.size(), 50u);
    EXPECT_EQ(parsed[49], many[49]);

    struct Case {
        uint16_t length;
        std::size_t entries;
    };
    // The count is the number of whole entries the stated length covers, capped at 50: 81 bytes
    // hold none, 165 hold two, and a claimed 65535 still yields 50.
    for (const Case c : {Case{4100, 50}, Case{81, 0}, Case{82, 1}, Case{165, 2}, Case{0, 0}, Case{65535, 50}}) {
        LinkPackage package = full;
        package.payloadLength = c.length;
        EXPECT_EQ(ParseTelegrams(package).size(), c.entries) << "length " << c.length;
    }
}

TEST(WireTelegram, EntryLayout)
{
    // Flags 0x0208, flags2 1 and the extended bit 29 in the identifier check that every field
    // survives writing and reading back.
    WireTelegram telegram = Frame(0x1ABCDEF0 | WireExtendedBit, 0x0208);
    telegram.flags2 = 1;
    std::array<uint8_t, 82> bytes{};
    telegram.WriteTo(bytes);
    // Entry layout: 64-bit time at 0, 16-bit flags at 8, 32-bit identifier at 10, 64 data bytes at
    // 14 to 77, and 16-bit flags2 at 78.
    EXPECT_EQ(ReadU64(bytes, 0), 1'234'567'890u);
    EXPECT_EQ(ReadU16(bytes, 8), 0x0208);
    EXPECT_EQ(ReadU32(bytes, 10), 0x1ABCDEF0u | WireExtendedBit);
    EXPECT_EQ(bytes[14], 0xA0);
    EXPECT_EQ(ReadU16(bytes, 78), 1);
    EXPECT_EQ(WireTelegram::FromBytes(bytes), telegram);
}

} // namespace
} // namespace canrx

// BLF: records written and read back unchanged; hand-laid files of every object kind and
// of both container forms read to the values worked out below; damaged files keep what
// comes before the damage and name its offset. The peer python-can: BlfPeerTest.

#include "document/BlfLog.h"
#include "platform/Locale.h"
#include "store/ListEntry.h"
#include "tests/document/BlfTestSupport.h"
#include "tests/document/LogTestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

namespace canrx {
namespace {

using test::At;
using test::Cet;
using test::EveryKind;
using test::Frame;
using test::ReadAll;
using test::ReadBack;
using test::TemporaryFolder;

// --- laying out BLF bytes by hand ---

struct Layout : std::vector<uint8_t> {
    Layout& U8(uint8_t v)
    {
        push_back(v);
        return *this;
    }
    Layout& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    Layout& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    Layout& U64(uint64_t v) { return U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
    Layout& Text(const char* text)
    {
        insert(end(), text, text + std::strlen(text));
        return *this;
    }
    Layout& Put(const std::vector<uint8_t>& bytes)
    {
        insert(end(), bytes.begin(), bytes.end());
        return *this;
    }
    Layout& Zeros(std::size_t count)
    {
        insert(end(), count, 0);
        return *this;
    }
};

// 144-byte file header; start 2024-03-05 (a Tuesday) 11:20:30.400 wall clock.
Layout FileHeader(std::array<uint16_t, 8> start = {2024, 3, 2, 5, 11, 20, 30, 400})
{
    Layout header;
    header.Text("LOGG").U32(144).Zeros(8).U64(0).U64(0).U32(0).U32(0);
    for (uint16_t field : start)
        header.U16(field);
    header.Zeros(144 - header.size());
    return header;
}
// That start in UTC: 2024-03-05 is day 19787 after 1970-01-01; 10:20:30 UTC.
constexpr uint32_t StartSeconds = 19787u * 86400u + 10 * 3600 + 20 * 60 + 30;

// An object with a version 1 (32-byte) or 2 (40-byte) header, padded by its size
// modulo 4 as the peers pad.
Layout Object(uint32_t type, uint16_t version, uint32_t timeFlags, uint64_t stamp, const Layout& fields)
{
    const uint16_t headerSize = version == 2 ? 40 : 32;
    Layout object;
    object.Text("LOBJ").U16(headerSize).U16(version).U32(uint32_t(headerSize + fields.size())).U32(type);
    object.U32(timeFlags).U16(0).U16(0).U64(stamp);
    if (version == 2)
        object.U64(0);
    object.Put(fields);
    object.Zeros(object.size() % 4);
    return object;
}

constexpr uint32_t TenMicros = 1;
constexpr uint32_t Nanos = 2;

Layout ClassicFields(uint16_t channel, uint8_t flags, uint8_t dlc, uint32_t identifier, std::vector<uint8_t> data)
{
    Layout fields;
    fields.U16(channel).U8(flags).U8(dlc).U32(identifier).Put(data);
    return fields.Zeros(16 - fields.size());
}

Layout ClassicObject(uint64_t stampNs, uint32_t identifier, std::vector<uint8_t> data)
{
    return Object(1, 1, Nanos, stampNs, ClassicFields(1, 0, uint8_t(data.size()), identifier, data));
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> packed(size);
    EXPECT_EQ(compress(packed.data(), &size, bytes.data(), uLong(bytes.size())), Z_OK);
    packed.resize(size);
    return packed;
}

// A LOG_CONTAINER of `stream`: zlib (method 2) or stored (method 0); `declared` replaces
// the inflated size it names.
Layout Container(const std::vector<uint8_t>& stream, uint16_t method = 2, std::optional<uint32_t> declared = {})
{
    const std::vector<uint8_t> data = method == 2 ? Deflated(stream) : stream;
    Layout container;
    container.Text("LOBJ").U16(16).U16(1).U32(uint32_t(32 + data.size())).U32(10);
    container.U16(method).Zeros(6).U32(declared.value_or(uint32_t(stream.size()))).Zeros(4);
    container.Put(data);
    return container.Zeros(container.size() % 4);
}

// Classic frames 0x000 + i, i milliseconds after the start.
std::vector<uint8_t> Frames(uint32_t first, uint32_t count)
{
    Layout stream;
    for (uint32_t i = first; i < first + count; ++i)
        stream.Put(ClassicObject(uint64_t(i) * 1000, i, {uint8_t(i)}));
    return stream;
}

// --- round trips ---

TEST(BlfRoundTrip, EveryFrameKindComesBackExactly)
{
    TemporaryFolder folder;
    const std::vector<LogRecord> records = EveryKind();
    Result opened;
    auto writer = OpenBlfWriter(folder / "out.blf", Cet, opened);
    ASSERT_TRUE(opened) << opened.Message();
    // The events without a BLF object are left out and counted.
    std::vector<LogRecord> withEvents = records;
    withEvents.insert(withEvents.begin() + 2, Frame(test::EventRecord(EntryKind::Overrun, TimeStamp::NoTime())));
    withEvents.push_back(Frame(test::EventRecord(EntryKind::BusOff, At(1709634032, 0))));
    withEvents.push_back(Frame(test::EventRecord(EntryKind::Start, At(1709634032, 1))));
    ASSERT_TRUE(writer->Write(std::span(withEvents).first(5)));
    ASSERT_TRUE(writer->Write(std::span(withEvents).subspan(5)));
    ASSERT_TRUE(writer->Finish());
    EXPECT_EQ(writer->LeftOutCount(), 3u);

    const ReadBack back = ReadAll(folder / "out.blf");
    ASSERT_TRUE(back.open) << back.open.Message();
    EXPECT_TRUE(back.failure) << back.failure.Message();
    EXPECT_EQ(back.records, records);
    EXPECT_EQ(back.report.skippedCount, 0u);
    EXPECT_EQ(back.report.channels, (std::vector<uint16_t>{1, 2, 3, 4}));
    // Read in another zone, the same wall clock is another moment: an hour later in UTC.
    const ReadBack utc = ReadAll(folder / "out.blf", FixedTimeZone(0));
    ASSERT_FALSE(utc.records.empty());
    EXPECT_EQ(utc.records[0].telegram.Time(), At(1709634030 + 3600, 400001));
}

TEST(BlfRoundTrip, ManyContainersWithObjectsAcrossTheirEndsAndHeaderCounts)
{
    TemporaryFolder folder;
    std::vector<LogRecord> records;
    for (uint32_t i = 0; i < 20000; ++i) {
        const std::vector<uint8_t> data(i % 9, uint8_t(i * 7));
        RxTelegram telegram = test::Telegram(0x100 + i % 0x600, data, At(1709634030 + i / 1000, i % 1000 * 1000 + i % 997));
        if (i % 50 == 3) {
            telegram = test::Telegram(0x18FF0000 + i, {}, telegram.Time(), RxInfo::Extended | RxInfo::CanFd | 13);
            for (std::size_t b = 0; b < 32; ++b)
                telegram.Data()[b] = uint8_t(b * i);
        }
        records.push_back(Frame(telegram, uint16_t(1 + i % 3)));
    }
    Result opened;
    auto writer = OpenBlfWriter(folder / "many.blf", Cet, opened);
    ASSERT_TRUE(opened);
    for (std::size_t at = 0; at < records.size(); at += 777)
        ASSERT_TRUE(writer->Write(std::span(records).subspan(at, std::min<std::size_t>(777, records.size() - at))));
    ASSERT_TRUE(writer->Finish());

    for (std::size_t piece : {1u, 4096u}) {
        const ReadBack back = ReadAll(folder / "many.blf", Cet, piece);
        EXPECT_TRUE(back.failure) << back.failure.Message();
        EXPECT_EQ(back.records.size(), records.size());
        EXPECT_TRUE(back.records == records);
    }

    // The header's counts and sizes: the file's size, the objects inside the containers,
    // and the header with every container inflated.
    const std::vector<uint8_t> bytes = test::FileBytes(folder / "many.blf");
    const auto u64 = [&bytes](std::size_t at) {
        uint64_t v = 0;
        std::memcpy(&v, bytes.data() + at, 8);
        return v;
    };
    EXPECT_EQ(u64(16), bytes.size());
    EXPECT_EQ(uint32_t(u64(32)), records.size());
    uint64_t inflated = 144;
    std::size_t containers = 0;
    for (std::size_t at = 144; at < bytes.size(); ++containers) {
        ASSERT_EQ(std::memcmp(bytes.data() + at, "LOBJ", 4), 0) << at;
        uint32_t size = 0;
        uint32_t declared = 0;
        std::memcpy(&size, bytes.data() + at + 8, 4);
        std::memcpy(&declared, bytes.data() + at + 24, 4);
        EXPECT_LE(declared, 128u * 1024);
        inflated += 32 + declared;
        at += size + size % 4;
    }
    EXPECT_GT(containers, 3u);
    EXPECT_EQ(u64(24), inflated);
}

TEST(BlfWriter, AnUnfinishedOrFailedWriteLeavesTheOldFile)
{
    TemporaryFolder folder;
    test::WriteText(folder / "old.blf", "old");
    {
        Result opened;
        auto writer = OpenBlfWriter(folder / "old.blf", Cet, opened);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(writer->Write(EveryKind()));
    }
    EXPECT_EQ(test::FileBytes(folder / "old.blf"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    Result opened;
    EXPECT_EQ(OpenBlfWriter(folder / "missing" / "x.blf", Cet, opened), nullptr);
    EXPECT_NE(opened.Message().find((folder / "missing" / "x.blf").string()), std::string::npos) << opened.Message();
}

// --- hand-laid files ---

// Every object kind, in a zlib container and a stored one, the CAN FD object cut by the
// end of the first container. Expected values from the fields as laid out here.
TEST(BlfFixture, EveryObjectKindReadsToItsFields)
{
    Layout stream;
    // 12345 x 10 us = 0.123450 s after the start; channel 2, sent, DLC 3.
    stream.Put(Object(1, 1, TenMicros, 12345, ClassicFields(2, 0x01, 3, 0x123, {0x11, 0x22, 0x33})));
    // Version 2 header; 1,000,001,999 ns = 1.000002 s (to the nearest microsecond);
    // extended remote frame, DLC 5, data bytes present but not part of a remote frame.
    Layout message2 = ClassicFields(1, 0x80, 5, 0x80000000u | 0x18FEF100, {9, 9, 9, 9, 9, 9, 9, 9});
    message2.U32(0).U8(0).U8(0).U16(0);  // frame length, bit count, reserved
    stream.Put(Object(86, 2, Nanos, 1'000'001'999, message2));
    // CAN_FD_MESSAGE, 2 s; channel 3; DLC 9 (12 bytes), EDL and BRS.
    Layout fd;
    fd.U16(3).U8(0).U8(9).U32(0x7FF).U32(0).U8(0).U8(0x03).U8(12).Zeros(5);
    for (uint8_t i = 1; i <= 64; ++i)
        fd.U8(i <= 12 ? i : 0xEE);
    stream.Put(Object(100, 1, Nanos, 2'000'000'000, fd));
    const std::size_t cut = stream.size() - 40;
    // CAN_FD_MESSAGE_64, 300000 x 10 us = 3 s; channel 1, DLC 13 (32 bytes), extended,
    // EDL without BRS, sent.
    Layout fd64;
    fd64.U8(1).U8(13).U8(32).U8(0).U32(0x80000000u | 0x1ABCDE).U32(0).U32(0x1000).Zeros(18).U8(1).U8(0).U32(0);
    for (uint8_t i = 0; i < 32; ++i)
        fd64.U8(uint8_t(0xA0 + i));
    stream.Put(Object(101, 1, TenMicros, 300000, fd64));
    const std::size_t textAt = stream.size();
    // An application text (65): skipped and counted.
    stream.Put(Object(65, 1, Nanos, 0, Layout().U32(0).U32(4).Text("note")));
    // CAN_ERROR, 4 s, channel 2: an error frame without a recorded code.
    stream.Put(Object(2, 1, Nanos, 4'000'000'000, Layout().U16(2).U16(0)));
    // CAN_ERROR_EXT, 5.000007 s, channel 1, the SJA1000 code capture 0x8A marked valid.
    Layout errorExt;
    errorExt.U16(1).U16(0).U32(1).U8(0x8A).U8(0).U8(0).U8(0).U32(0).U32(0).U16(0).U16(0).Zeros(8);
    stream.Put(Object(73, 1, Nanos, 5'000'007'000, errorExt));

    const Layout first = Container(std::vector<uint8_t>(stream.begin(), stream.begin() + long(cut)), 2);
    Layout file = FileHeader();
    file.Put(first).Put(Container(std::vector<uint8_t>(stream.begin() + long(cut), stream.end()), 0));
    TemporaryFolder folder;
    test::WriteBytes(folder / "fixture.blf", file);
    ASSERT_TRUE(StartsLikeBlf(file));

    using test::EventRecord;
    using test::Telegram;
    const uint32_t s = StartSeconds;
    RxTelegram fdFrame = Telegram(0x7FF, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, At(s + 2, 400000),
                                  RxInfo::CanFd | RxInfo::BitRateSwitch);
    fdFrame.SetInfo(RxInfo::CanFd | RxInfo::BitRateSwitch | 9);
    RxTelegram fd64Frame = Telegram(0x1ABCDE, {}, At(s + 3, 400000), RxInfo::Extended | RxInfo::CanFd
                                                                         | RxInfo::SelfReceived | 13);
    for (uint8_t i = 0; i < 32; ++i)
        fd64Frame.Data()[i] = uint8_t(0xA0 + i);
    const std::vector<LogRecord> expected = {
        Frame(Telegram(0x123, {0x11, 0x22, 0x33}, At(s, 523450), RxInfo::SelfReceived), 2),
        Frame(Telegram(0x18FEF100, {}, At(s + 1, 400002), RxInfo::Extended | RxInfo::Remote | 5), 1),
        Frame(fdFrame, 3),
        Frame(fd64Frame, 1),
        Frame(EventRecord(EntryKind::Error, At(s + 4, 400000), 0xFF), 2),
        Frame(EventRecord(EntryKind::Error, At(s + 5, 400007), 0x8A), 1),
    };
    const ReadBack back = ReadAll(folder / "fixture.blf");
    ASSERT_TRUE(back.open) << back.open.Message();
    EXPECT_TRUE(back.failure) << back.failure.Message();
    EXPECT_EQ(back.records, expected);
    EXPECT_EQ(back.report.channels, (std::vector<uint16_t>{1, 2, 3}));
    // The application text carries no telegram: passed over, counted by kind, not warned.
    ASSERT_GT(textAt, cut);
    EXPECT_EQ(back.report.skippedCount, 0u) << back.report.SkippedReport("BLF");
    EXPECT_EQ(back.report.passed, (std::vector<LogPassed>{{"texts, triggers and markers", 1}}));
}

// Objects that cannot become records are skipped, counted and named; the ones around
// them are read.
TEST(BlfFixture, UnusableObjectsAreSkippedAndTheRestRead)
{
    Layout stream;
    stream.Put(ClassicObject(0, 0x001, {1}));
    stream.Put(Object(1, 1, Nanos, UINT64_MAX, ClassicFields(1, 0, 1, 0x002, {2})));       // after 2106
    stream.Put(Object(1, 1, TenMicros, UINT64_MAX / 5, ClassicFields(1, 0, 1, 0x003, {3})));  // after 2106
    stream.Put(Object(1, 1, Nanos, 0, ClassicFields(1, 0, 1, 0x800, {5})));                // standard above 7FF
    stream.Put(Object(1, 3, Nanos, 0, ClassicFields(1, 0, 1, 0x006, {6})));                // header version 3
    stream.Put(Object(1, 1, Nanos, 0, Layout().U16(1).U16(0)));                             // 4 of 16 bytes
    stream.Put(Object(1, 1, Nanos, 0, Layout().U16(1).U16(0)));                             // again
    stream.Put(Object(1, 1, Nanos, 0, Layout().U16(1).U16(0)));                             // and again
    stream.Put(Object(1, 1, Nanos, 0, Layout().U16(1).U16(0)));                             // a fourth
    stream.Put(ClassicObject(1000, 0x007, {7}));
    TemporaryFolder folder;
    test::WriteBytes(folder / "skips.blf", FileHeader().Put(Container(stream)));
    const ReadBack back = ReadAll(folder / "skips.blf");
    EXPECT_TRUE(back.failure) << back.failure.Message();
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(back.records[0].telegram.Identifier(), 0x001u);
    EXPECT_EQ(back.records[1].telegram.Identifier(), 0x007u);
    EXPECT_EQ(back.records[1].telegram.Time(), At(StartSeconds, 400001));
    EXPECT_EQ(back.report.skippedCount, 8u);
    std::vector<std::string> causes;
    for (const LogSkipped& skipped : back.report.skipped) {
        EXPECT_EQ(skipped.place, 144u);
        causes.push_back(skipped.cause);
    }
    // Three places of each cause are named, the rest counted.
    const char* const shortObject = "an object shorter than the fields of its kind";
    EXPECT_EQ(causes, (std::vector<std::string>{"a time after the year 2106", "a time after the year 2106",
                                                "a standard identifier above 7FF",
                                                "an object header of an unknown version", shortObject, shortObject,
                                                shortObject}));
    EXPECT_EQ(back.report.SkippedReport("BLF"),
              "8 entries of the BLF log were left out: offsets 144, 144 (a time after the year 2106); offset 144 (a "
              "standard identifier above 7FF); offset 144 (an object header of an unknown version); offsets 144, 144, "
              "144 and 1 more (an object shorter than the fields of its kind)");
}

// The objects as analysers and python-can lay them out, each alone in a file: what they
// claim and what they hold may differ; the bytes held are read, the rest is zeros.
TEST(BlfFixture, ObjectsAsRealWritersLayThemOut)
{
    const auto fd64 = [](uint8_t dlc, uint8_t valid, uint32_t flags, uint8_t extendedAt, uint8_t held) {
        Layout fields;
        fields.U8(1).U8(dlc).U8(valid).U8(0).U32(0x100).U32(0).U32(flags).Zeros(18).U8(0).U8(extendedAt).U32(0);
        for (uint8_t i = 0; i < held; ++i)
            fields.U8(uint8_t(i + 1));
        return fields;
    };
    const auto bytes = [](std::size_t count) {
        std::string text;
        char two[3];
        for (std::size_t i = 0; i < 64; ++i) {
            std::snprintf(two, sizeof two, "%02X", unsigned(i < count ? i + 1 : 0));
            text += two;
        }
        return text;
    };
    struct Case {
        const char* name;
        Layout object;
        std::string expected;  // told as test::Told tells a record, or "pass: " and the kind
    };
    constexpr uint32_t Edl = 0x1000, Brs = 0x2000, Esi = 0x4000;
    const std::string at = "1 " + std::to_string(StartSeconds) + ".400000 ";
    const Case cases[] = {
        {"FD 64 claiming 64 bytes and holding 48", Object(101, 1, Nanos, 0, fd64(15, 64, Edl | Brs, 0, 48)),
         at + "100 Rx fd brs dlc15 " + bytes(48)},
        {"FD 64 with its extended-data part after 12 bytes",
         Object(101, 1, Nanos, 0, fd64(9, 12, Edl, 52, 12).Zeros(12)), at + "100 Rx fd dlc9 " + bytes(12).substr(0, 24)},
        {"FD 64 claiming 64, its extended-data part after 48",
         Object(101, 1, Nanos, 0, fd64(15, 64, Edl, 88, 48).Zeros(12)), at + "100 Rx fd dlc15 " + bytes(48)},
        {"FD 64 with a length code beyond 15", Object(101, 1, Nanos, 0, fd64(0xFF, 20, Edl, 0, 20)),
         at + "100 Rx fd dlc11 " + bytes(20).substr(0, 40)},
        {"FD 64 with the error state", Object(101, 2, TenMicros, 0, fd64(1, 1, Edl | Esi, 0, 1)), at + "100 Rx fd dlc1 01"},
        {"CAN_FD_MESSAGE holding 8 of its 64 bytes",
         Object(100, 1, Nanos, 0, Layout().U16(1).U8(0).U8(9).U32(0x100).U32(0).U8(0).U8(1).U8(12).Zeros(5).Put(
                                      {1, 2, 3, 4, 5, 6, 7, 8})),
         at + "100 Rx fd dlc9 0102030405060708" + std::string(8, '0')},
        {"CAN_MESSAGE with a length code of 200", Object(1, 1, Nanos, 0, ClassicFields(1, 0, 200, 0x100, {1, 2, 3, 4, 5, 6, 7, 8})),
         at + "100 Rx dlc8 0102030405060708"},
        {"CAN_FD_ERROR_64 with a code", Object(104, 1, Nanos, 0, Layout().U8(1).U8(0).U8(0).U8(0x8A).U16(1).Zeros(74)),
         at + "error 8A"},
        {"CAN_FD_ERROR_64 without", Object(104, 2, TenMicros, 0, Layout().U8(1).U8(0).U8(0).U8(0x8A).U16(0).Zeros(74)),
         at + "error FF"},
        {"a LIN message", Object(11, 1, Nanos, 0, Layout().Zeros(20)), "pass: objects of other buses and kinds"},
        {"CAN statistics", Object(4, 1, Nanos, 0, Layout().Zeros(48)), "pass: status and statistics of CAN controllers"},
        {"an environment variable", Object(7, 1, Nanos, 0, Layout().Zeros(24)), "pass: environment and system variables"},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        // Padding between the objects and between the containers, as some writers leave it.
        Layout stream = Layout().Put(c.object).Zeros(4);
        test::WriteBytes(folder / "one.blf", FileHeader().Zeros(4).Put(Container(stream)).Zeros(4).Put(Container(Layout())));
        const ReadBack back = ReadAll(folder / "one.blf");
        EXPECT_TRUE(back.failure) << c.name << ": " << back.failure.Message();
        EXPECT_EQ(back.report.skippedCount, 0u) << c.name << ": " << back.report.SkippedReport("BLF");
        if (c.expected.starts_with("pass: ")) {
            EXPECT_TRUE(back.records.empty()) << c.name;
            EXPECT_EQ(back.report.passed, (std::vector<LogPassed>{{c.expected.substr(6), 1}})) << c.name;
            continue;
        }
        ASSERT_EQ(back.records.size(), 1u) << c.name;
        std::string told = test::Told(back.records[0]);
        EXPECT_EQ(told, c.expected) << c.name;
        EXPECT_EQ(back.records[0].errorState, std::string(c.name) == "FD 64 with the error state") << c.name;
    }
}

// A stored container that holds more than it declares: everything it holds is read, and
// the failure says it as for a compressed one. 20 of 40 frames came out, and no word.
TEST(BlfFixture, AStoredContainerHoldingMoreThanItDeclaresIsReadWholeAndSaysSo)
{
    const std::vector<uint8_t> frames = Frames(0, 40);
    TemporaryFolder folder;
    test::WriteBytes(folder / "stored.blf", FileHeader().Put(Container(frames, 0, uint32_t(frames.size() / 2))));
    const ReadBack back = ReadAll(folder / "stored.blf");
    EXPECT_EQ(back.records.size(), 40u);
    ASSERT_FALSE(back.failure);
    EXPECT_NE(back.failure.Message().find("beyond offset 144: a container inflates beyond its declared size"),
              std::string::npos)
        << back.failure.Message();
}

// --- damaged files ---

// A file of two containers whose second one is damaged as each case says: the first
// container's records stay, and the failure names the second one's offset and the cause.
struct Damage {
    const char* name;
    const char* cause;
    std::function<void(Layout& file, std::size_t second, const Layout& stream)> apply;
};

class BlfDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(BlfDamage, KeepsWhatCameBeforeAndNamesTheOffset)
{
    const Layout stream = [] {
        Layout s;
        s.Put(Frames(100, 50));
        return s;
    }();
    Layout file = FileHeader();
    file.Put(Container(Frames(0, 10)));
    const std::size_t second = file.size();
    file.Put(Container(stream));
    GetParam().apply(file, second, stream);
    TemporaryFolder folder;
    test::WriteBytes(folder / "damaged.blf", file);
    const ReadBack back = ReadAll(folder / "damaged.blf");
    ASSERT_TRUE(back.open) << back.open.Message();
    ASSERT_GE(back.records.size(), 10u);
    EXPECT_LE(back.records.size(), 60u);
    for (std::size_t i = 0; i < back.records.size(); ++i)
        EXPECT_EQ(back.records[i].telegram.Identifier(), i < 10 ? i : 90 + i);
    ASSERT_FALSE(back.failure);
    EXPECT_NE(back.failure.Message().find("beyond offset " + std::to_string(second) + ": " + GetParam().cause),
              std::string::npos)
        << back.failure.Message();
    EXPECT_NE(back.failure.Message().find("damaged.blf"), std::string::npos);
}

void SetU32(Layout& file, std::size_t at, uint32_t value)
{
    std::memcpy(file.data() + at, &value, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlfDamage,
    ::testing::Values(
        Damage{"Cut", "the file ends inside a container",
               [](Layout& file, std::size_t, const Layout&) { file.resize(file.size() - 30); }},
        Damage{"InflatesBeyond", "a container inflates beyond its declared size",
               [](Layout& file, std::size_t second, const Layout& stream) {
                   SetU32(file, second + 24, uint32_t(stream.size() / 2));
               }},
        Damage{"DeclaresTooMuch", "a container declares more than 16 MiB",
               [](Layout& file, std::size_t second, const Layout&) { SetU32(file, second + 24, 1u << 30); }},
        Damage{"DeclaresMoreThanItHolds", "a container holds fewer bytes than it declares",
               [](Layout& file, std::size_t second, const Layout& stream) {
                   SetU32(file, second + 24, uint32_t(stream.size() + 100));
               }},
        Damage{"UnknownMethod", "a container's compression method is unknown",
               [](Layout& file, std::size_t second, const Layout&) { file[second + 16] = 7; }},
        Damage{"ObjectSizeBeyondTheFile", "the file ends inside a container",
               [](Layout& file, std::size_t second, const Layout&) { SetU32(file, second + 8, 1u << 20); }},
        Damage{"ObjectSmallerThanItsHeader", "an object is smaller than its header",
               [](Layout& file, std::size_t second, const Layout& stream) {
                   Layout broken = stream;
                   SetU32(broken, 48 * 3 + 8, 8);
                   file.resize(second);
                   file.Put(Container(broken));
               }},
        Damage{"GarbageInsideTheStream", "no object begins where the one before ended",
               [](Layout& file, std::size_t second, const Layout& stream) {
                   Layout broken = stream;
                   std::fill(broken.begin() + 48 * 3, broken.begin() + 48 * 4, 0xA5);
                   file.resize(second);
                   file.Put(Container(broken));
               }},
        Damage{"LastObjectCut", "the last container ends inside an object",
               [](Layout& file, std::size_t second, const Layout& stream) {
                   file.resize(second);
                   file.Put(Container(std::vector<uint8_t>(stream.begin(), stream.end() - 20)));
               }},
        Damage{"GarbageAfterTheFirstContainer", "no object begins where the one before ended",
               [](Layout& file, std::size_t second, const Layout&) {
                   file.resize(second);
                   file.insert(file.end(), 4096, 0x5A);
               }},
        Damage{"DamagedDeflateData", "a container's compressed data are damaged",
               [](Layout& file, std::size_t second, const Layout&) {
                   std::fill(file.begin() + long(second) + 40, file.begin() + long(second) + 60, 0xFF);
               }}),
    [](const ::testing::TestParamInfo<Damage>& damage) { return std::string(damage.param.name); });

TEST(BlfBadFile, HeadersThatAreNotBlfAreRefusedAtOnce)
{
    TemporaryFolder folder;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* cause;
    } cases[] = {
        {"empty.blf", {}, "not a BLF file"},
        {"text.blf", Layout().Text("(1700000000.000000) can0 123#00\n").Zeros(80), "not a BLF file"},
        {"small-header.blf", [] { Layout h = FileHeader(); SetU32(h, 4, 16); return h; }(), "declares a size it cannot have"},
        {"huge-header.blf", [] { Layout h = FileHeader(); SetU32(h, 4, 1u << 30); return h; }(), "declares a size it cannot have"},
        {"no-date.blf", FileHeader({2024, 13, 0, 5, 11, 20, 30, 400}), "start time in the file header is no date"},
    };
    for (const auto& c : cases) {
        test::WriteBytes(folder / c.name, c.bytes);
        if (std::string(c.cause) == "not a BLF file") {
            EXPECT_FALSE(StartsLikeBlf(c.bytes)) << c.name;
        }
        const ReadBack back = ReadAll(folder / c.name);
        ASSERT_FALSE(back.open) << c.name;
        EXPECT_NE(back.open.Message().find(c.cause), std::string::npos) << back.open.Message();
        EXPECT_NE(back.open.Message().find(c.name), std::string::npos) << back.open.Message();
    }
    // All zeros in the start time: times are from 1970, as python-can writes relative logs.
    test::WriteBytes(folder / "relative.blf", FileHeader({0, 0, 0, 0, 0, 0, 0, 0}).Put(Container(Frames(0, 2))));
    const ReadBack relative = ReadAll(folder / "relative.blf");
    ASSERT_EQ(relative.records.size(), 2u);
    EXPECT_EQ(relative.records[1].telegram.Time(), At(0, 1));
}

// Ten gigabytes (sparse, so no disk is spent): garbage is refused by its first bytes, and
// a good start followed by nothing usable stops at the first bad offset, quickly and in
// bounded memory, with the good part kept.
TEST(BlfBadFile, TenGigabytesOfGarbageCostNothing)
{
    TemporaryFolder folder;
    constexpr off_t TenGigabytes = off_t(10) << 30;
    Layout garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.U8(uint8_t(i * 131 + 7));
    test::WriteBytes(folder / "garbage.blf", garbage);
    ASSERT_EQ(::truncate((folder / "garbage.blf").c_str(), TenGigabytes), 0);
    EXPECT_FALSE(StartsLikeBlf(garbage));
    EXPECT_EQ(BlfLogFormat().detect(garbage), false);
    ReadBack back = ReadAll(folder / "garbage.blf");
    EXPECT_FALSE(back.open);

    Layout start = FileHeader();
    start.Put(Container(Frames(0, 5)));
    test::WriteBytes(folder / "turns-bad.blf", start);
    ASSERT_EQ(::truncate((folder / "turns-bad.blf").c_str(), TenGigabytes), 0);
    back = ReadAll(folder / "turns-bad.blf");
    ASSERT_TRUE(back.open);
    EXPECT_EQ(back.records.size(), 5u);
    EXPECT_NE(back.failure.Message().find("beyond offset " + std::to_string(start.size())), std::string::npos)
        << back.failure.Message();
}

} // namespace
} // namespace canrx

/*
 * Checks the reader of binary traces: ReadTrace over bytes built with TraceHeader and
 * AppendTraceRecord, ReadTraceFile over the same bytes on disk, and BuildEntry over an error
 * record. Each timestamp is the header's start plus the record's millisecond offset, moved by the
 * time zone passed in. A damaged header fails. A cut last record, a record limit or an unknown
 * event kind end the walk and keep what came before.
 */
#include "document/TraceFile.h"
#include "store/ListEntry.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace canrx {
namespace {

// The argument is in minutes, as the 3600 s difference below shows for -60.
const FixedTimeZone utc(0);

TEST(TraceFile, HeaderOnlyImportsNothing)
{
    const auto trace = ReadTrace(TraceHeader(0), utc);
    EXPECT_TRUE(trace.result);
    EXPECT_TRUE(trace.records.empty());
}

TEST(TraceFile, RefusesWrongMagicVersionAndShortHeader)
{
    // Changing byte 1 or byte 15, or cutting the header to 31 of its 32 bytes, must each fail with
    // a message.
    auto wrongMagic = TraceHeader(0);
    wrongMagic[1] = 'X';
    auto wrongVersion = TraceHeader(0);
    wrongVersion[15] = 2;
    auto shortHeader = TraceHeader(0);
    shortHeader.resize(31);
    for (const auto& file : {wrongMagic, wrongVersion, shortHeader}) {
        const auto trace = ReadTrace(file, utc);
        EXPECT_FALSE(trace.result);
        EXPECT_FALSE(trace.result.Message().empty());
    }
    EXPECT_FALSE(ReadTraceFile("/nonexistent/file.trc", utc).result);
}

TEST(TraceFile, RecordLengthsAndFields)
{
    auto file = TraceHeader(1'000'000'000'000ull);
    // A data record is 9 bytes plus its data, but never more than 8 data bytes: DLC 12 still takes
    // 17 bytes, a remote frame 9 and two bytes 11. Event kind 2 takes 7 bytes, and kinds 1 and 8
    // take 6.
    AppendTraceRecord(file, {.offsetMs = 1500, .dlc = 12, .identifier = 0x123,
                             .data = {1, 2, 3, 4, 5, 6, 7, 8}});                           // 17 bytes
    AppendTraceRecord(file, {.offsetMs = 2, .extended = true, .remote = true, .dlc = 4, .identifier = 0x18DAF110});  // 9
    AppendTraceRecord(file, {.offsetMs = 3, .selfReceived = true, .dlc = 2, .identifier = 0x7FF, .data = {0xAA, 0xBB}});
    AppendTraceRecord(file, {.offsetMs = 4, .eventKind = 2});                                // 7
    AppendTraceRecord(file, {.offsetMs = 5, .eventKind = 1});                                // 6
    AppendTraceRecord(file, {.offsetMs = 6, .eventKind = 8});                                // 6
    EXPECT_EQ(file.size(), 32u + 17 + 9 + 11 + 7 + 6 + 6);

    const FixedTimeZone utcPlusOne(-60);
    const auto trace = ReadTrace(file, utcPlusOne);
    ASSERT_TRUE(trace.result);
    ASSERT_EQ(trace.records.size(), 6u);
    const auto& r = trace.records;

    // The header start of 10^12 ms is 10^9 s. Adding 1.5 s of offset and taking away the zone's
    // hour gives 999996401.5 s.
    EXPECT_EQ(r[0].Time(), (TimeStamp{999'996'401, 500, 0}));
    // Info keeps the DLC 12 although only 8 bytes were stored.
    EXPECT_EQ(r[0].Info(), 12);
    EXPECT_EQ(r[0].Identifier(), 0x123u);
    EXPECT_EQ(r[0].Data()[7], 8);
    EXPECT_EQ(r[0].Data()[8], 0) << "at most 8 data bytes";

    EXPECT_EQ(r[1].Info(), RxInfo::Extended | RxInfo::Remote | 4);
    EXPECT_EQ(r[1].Identifier(), 0x18DAF110u);
    EXPECT_EQ(r[1].Data()[0], 0) << "a remote frame carries no data";

    EXPECT_EQ(r[2].Info(), RxInfo::SelfReceived | 2);
    EXPECT_EQ(r[2].Data()[1], 0xBB);

    EXPECT_EQ(r[3].Kind(), EntryKind::Error);
    // Byte 11 of the error record holds the code, and BuildEntry carries it into errorCode.
    EXPECT_EQ(r[3][11], 0xFF);
    EXPECT_EQ(r[4].Kind(), EntryKind::Overrun);
    EXPECT_EQ(r[5].Kind(), EntryKind::BusOff);

    uint32_t counter = 0;
    const auto errorRow = BuildEntry(r[3], r[3].Kind(), counter, {}, 0);
    EXPECT_EQ(errorRow->errorCode, 0xFF);
}

TEST(TraceFile, TruncatedLastRecordReadsAsFarAsTheFileGoes)
{
    auto file = TraceHeader(0);
    AppendTraceRecord(file, {.offsetMs = 1, .dlc = 8, .identifier = 0x100, .data = {9, 9, 9, 9, 9, 9, 9, 9}});
    // Cutting 3 bytes keeps 5 of the 8 data bytes; the rest read as zero.
    file.resize(file.size() - 3);
    const auto trace = ReadTrace(file, utc);
    ASSERT_TRUE(trace.result);
    ASSERT_EQ(trace.records.size(), 1u);
    EXPECT_EQ(trace.records[0].Data()[4], 9);
    EXPECT_EQ(trace.records[0].Data()[5], 0);
}

TEST(TraceFile, LimitAndUnknownEventKind)
{
    auto file = TraceHeader(0);
    for (int i = 0; i < 5; ++i)
        AppendTraceRecord(file, {.offsetMs = uint32_t(i), .dlc = 0, .identifier = 1});
    EXPECT_EQ(ReadTrace(file, utc, 3).records.size(), 3u);

    AppendTraceRecord(file, {.eventKind = 7});
    AppendTraceRecord(file, {.dlc = 0, .identifier = 2});
    const auto trace = ReadTrace(file, utc);
    EXPECT_TRUE(trace.result);
    EXPECT_EQ(trace.records.size(), 5u) << "an undefined event kind ends the walk";
    // Offset 77 is the 32-byte header plus five 9-byte records; the data record after the unknown
    // kind is not read.
    EXPECT_EQ(trace.stopReason, "unknown event kind 7 at offset 77 ends the trace; the 5 records before it were kept");
    EXPECT_TRUE(ReadTrace(TraceHeader(0), utc).stopReason.empty());
}

// The file is read in pieces of 256 KiB: records that straddle two pieces, a truncated
// last record and the limit come out as from the whole file at once.
TEST(TraceFile, ReadingInPiecesGivesWhatTheWholeFileGives)
{
    auto file = TraceHeader(1'000'000'000'000ull);
    for (uint32_t i = 0; i < 90'000; ++i) {
        // Every seventh record is an event, of kind 2 or 8 by parity, and the rest are data
        // records of up to 8 bytes.
        if (i % 7 == 3)
            AppendTraceRecord(file, {.offsetMs = i, .eventKind = uint8_t(i % 2 ? 2 : 8)});
        else
            AppendTraceRecord(file, {.offsetMs = i, .extended = i % 5 == 0, .dlc = uint8_t(i % 9),
                                     .identifier = i, .data = {1, 2, 3, 4, 5, 6, 7, uint8_t(i)}});
    }
    // The last record, i = 89999, is an 8-byte data record cut by 2 bytes, yet it still counts,
    // since the limit of 90000 must be reached.
    file.resize(file.size() - 2);
    ASSERT_GT(file.size(), 3u * 256 * 1024);
    test::TemporaryFolder folder;
    std::ofstream(folder / "t.trc", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), long(file.size()));

    for (const std::size_t limit : {std::size_t{90'000}, std::size_t{40'000}}) {
        const auto whole = ReadTrace(file, utc, limit);
        const auto pieces = ReadTraceFile(folder / "t.trc", utc, limit);
        ASSERT_TRUE(pieces.result) << pieces.result.Message();
        ASSERT_EQ(pieces.records.size(), whole.records.size()) << limit;
        EXPECT_EQ(pieces.records.size(), limit);
        for (std::size_t i = 0; i < whole.records.size(); ++i)
            ASSERT_TRUE(std::ranges::equal(pieces.records[i].Bytes(), whole.records[i].Bytes())) << "record " << i;
    }
}

} // namespace
} // namespace canrx

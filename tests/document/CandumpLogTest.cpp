// candump logs: every line form read and written back, bad lines named by number while
// the rest is read, lines split between the reader's pieces, a recording exported and
// read back equal, and the export read by can-utils' log2asc and by python-can.

#include "document/CandumpLog.h"
#include "tests/document/LogTestSupport.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/platform/MarkingCatalogue.h"

#include <gtest/gtest.h>

#include <sstream>

namespace canrx {
namespace {

using namespace test;

// The row a record becomes in the store.
ListEntry Row(const RxTelegram& record)
{
    // Each row is built with a fresh zero counter; the result is dereferenced, so only records
    // that build a row may be passed.
    uint32_t counter = 0;
    return *BuildEntry(record, record.Kind(), counter, {}, 0);
}

// Failures come back as text rather than a crash, so the case table's message shows the parse
// error or the missing form.
std::string WrittenBack(const std::string& line)
{
    RxTelegram record;
    const char* error = nullptr;
    if (ParseCandumpLine(line, record, error) != CandumpLineKind::Frame)
        return std::string("bad: ") + (error ? error : "?");
    std::string out;
    // AppendCandumpLine carries the previous line's time in this value. It is seeded with the
    // cases' own time stamp.
    uint64_t lastMicros = 1'700'000'000'123'456;
    if (!AppendCandumpLine(out, Row(record), lastMicros))
        return "no candump form";
    return out;
}

TEST(CandumpLog, EveryLineFormIsWrittenBackAsCandumpWritesIt)
{
    struct Case {
        const char* line;
        const char* written;  // null: the line itself
    };
    // Rewrites show normalisation. FD flags 3 and 2 keep only the bit-rate-switch bit, a
    // lower-case r becomes R, any interface becomes can0, and the fraction is cut or padded to six
    // digits with seconds padded to ten.
    const Case cases[] = {
        {"(1700000000.123456) can0 123#DEADBEEF", nullptr},
        {"(1700000000.123456) can0 123#", nullptr},
        {"(1700000000.123456) can0 000#0001020304050607", nullptr},
        {"(1700000000.123456) can0 18DAF110#0102030405060708", nullptr},
        {"(1700000000.123456) can0 00000001#01", nullptr},
        // CAN FD: the flags digit, 0 to 64 bytes; the error state indicator has no place in
        // the store (a log converted to a log keeps it: LogFormatTest).
        {"(1700000000.123456) can0 123##1000102030405060708090A0B", nullptr},
        {"(1700000000.123456) can0 18DAF110##0"
         "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
         "202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F",
         nullptr},
        {"(1700000000.123456) can0 123##3DEADBEEF", "(1700000000.123456) can0 123##1DEADBEEF"},
        {"(1700000000.123456) can0 123##2DEADBEEF", "(1700000000.123456) can0 123##0DEADBEEF"},
        {"(1700000000.123456) can0 123##1", nullptr},
        // A classic frame's length code above 8, as candump -8 writes it.
        {"(1700000000.123456) can0 123#1122334455667788_F", nullptr},
        {"(1700000000.123456) can0 123#11.22.33.44.55.66.77.88_a", "(1700000000.123456) can0 123#1122334455667788_A"},
        // Remote frames with and without a length.
        {"(1700000000.123456) can0 123#R", nullptr},
        {"(1700000000.123456) can0 123#R5", nullptr},
        {"(1700000000.123456) can0 1FFFFFFF#R8", nullptr},
        {"(1700000000.123456) can0 7FF#r0", "(1700000000.123456) can0 7FF#R"},
        // Kernel error frames: protocol errors keep type, direction and location; bus-off
        // and controller overflow become the store's events; others have no code.
        {"(1700000000.123456) can0 20000088#0000010800000000", nullptr},
        {"(1700000000.123456) can0 20000088#0000821900000000", nullptr},
        {"(1700000000.123456) can0 20000008#00000419", "(1700000000.123456) can0 20000088#0000041900000000"},
        {"(1700000000.123456) can0 20000080#0000000000000000", nullptr},
        {"(1700000000.123456) can0 20000001#", "(1700000000.123456) can0 20000080#0000000000000000"},
        {"(1700000000.123456) can0 20000040#0000000000000000", "(1700000000.123456) can0 200000C0#0000000000000000"},
        {"(1700000000.123456) can0 20000004#0002000000000000", "(1700000000.123456) can0 20000084#0001000000000000"},
        // Direction marks as asc2log and python-can write them: sent frames are marked.
        {"(1700000000.123456) can0 123#11 T", nullptr},
        {"(1700000000.123456) can0 123#11 R", "(1700000000.123456) can0 123#11"},
        {"(1700000000.123456) can0 18DAF110##1DEADBEEF t", "(1700000000.123456) can0 18DAF110##1DEADBEEF T"},
        // Any interface name; one channel.
        {"(1700000000.123456) vcan12 123#11", "(1700000000.123456) can0 123#11"},
        {"(1700000000.123456) slcan-0:bus.1 123#11", "(1700000000.123456) can0 123#11"},
        // Time stamps: leading zeros in the fraction, short and long fractions, zero padding.
        {"(1700000000.000001) can0 123#11", nullptr},
        {"(0000000000.000000) can0 123#11", nullptr},
        {"(12.000050) can0 123#11", "(0000000012.000050) can0 123#11"},
        {"(1.5) can0 123#11", "(0000000001.500000) can0 123#11"},
        {"(1700000000.123456789) can0 123#11", "(1700000000.123456) can0 123#11"},
        {"(4294967295.999999) can0 123#11", nullptr},
        // Spelling: lower case, dots between bytes, tabs, spaces, a CR before the line break.
        {"(1700000000.123456) can0 1ab#de.ad.be.ef", "(1700000000.123456) can0 1AB#DEADBEEF"},
        {"  (1700000000.123456)\tcan0\t\t123#11  T \r", "(1700000000.123456) can0 123#11 T"},
    };
    for (const Case& c : cases) {
        // Every written line ends in one line break, whether expected from written or from the
        // line itself.
        const std::string expected = std::string(c.written ? c.written : c.line) + "\n";
        EXPECT_EQ(WrittenBack(c.line), expected) << c.line;
    }
}

TEST(CandumpLog, LinesBecomeTheRecordsTheLinkDelivers)
{
    RxTelegram r;
    const char* error = nullptr;
    // The fraction 012345 splits into 12 ms and 345 µs. The T mark sets SelfReceived, and two data
    // bytes give length code 2.
    ASSERT_EQ(ParseCandumpLine("(1700000000.012345) can0 18DAF110#0102 T", r, error), CandumpLineKind::Frame);
    EXPECT_EQ(r.Time(), (TimeStamp{1'700'000'000, 12, 345}));
    EXPECT_EQ(r.Info(), RxInfo::Extended | RxInfo::SelfReceived | 2);
    EXPECT_EQ(r.Identifier(), 0x18DAF110u);
    EXPECT_EQ(r.Data()[1], 0x02);

    // Twenty-four 'A' digits are 12 bytes of 0xAA; flags digit 1 sets the bit-rate switch.
    ASSERT_EQ(ParseCandumpLine("(1.000000) can0 7FF##1" + std::string(24, 'A'), r, error), CandumpLineKind::Frame);
    EXPECT_EQ(r.Info(), RxInfo::CanFd | RxInfo::BitRateSwitch | 9) << "12 bytes: length code 9";
    EXPECT_EQ(r.Data()[11], 0xAA);

    // A remote frame keeps its length 3 while its data stays zero.
    ASSERT_EQ(ParseCandumpLine("(1.000000) can0 123#R3", r, error), CandumpLineKind::Frame);
    EXPECT_EQ(r.Info(), RxInfo::Remote | 3);
    EXPECT_EQ(r.Data()[0], 0);

    ASSERT_EQ(ParseCandumpLine("(1.000000) can0 20000088#0000040A", r, error), CandumpLineKind::Frame);
    EXPECT_EQ(r.Kind(), EntryKind::Error);
    EXPECT_EQ(Row(r).errorCode, 0xAA) << "stuff error (2), received (0x20), data field (0x0A)";

    // The _C suffix stores the classic length code 12 with no flag bits.
    ASSERT_EQ(ParseCandumpLine("(1.000000) can0 123#0102030405060708_C", r, error), CandumpLineKind::Frame);
    EXPECT_EQ(r.Info(), 12);

    // Whitespace-only and empty lines are Blank and comments are Comment, neither of them Bad.
    EXPECT_EQ(ParseCandumpLine(" \t\r", r, error), CandumpLineKind::Blank);
    EXPECT_EQ(ParseCandumpLine("", r, error), CandumpLineKind::Blank);
    EXPECT_EQ(ParseCandumpLine("  # recorded on the test bench", r, error), CandumpLineKind::Comment);
}

TEST(CandumpLog, BadLinesNameTheirCause)
{
    struct Case {
        const char* line;
        const char* cause;
    };
    // 4294967296 seconds is one past the largest 32-bit count and fails with the year message,
    // while 4294967295 is read in the first test.
    const Case cases[] = {
        {"1700000000.123456 can0 123#11", "time stamp"},
        {"(1700000000) can0 123#11", "time stamp"},
        {"(1700000000.) can0 123#11", "time stamp"},
        {"(1700000000.1234567890) can0 123#11", "time stamp"},
        {"(17x0000000.123456) can0 123#11", "time stamp"},
        {"(1700000000.123456 can0 123#11", "time stamp"},
        {"(4294967296.000000) can0 123#11", "2106"},
        {"(1700000000.123456)can0 123#11", "interface"},
        {"(1700000000.123456) can0", "interface"},
        {"(1700000000.123456) 123#11", "interface"},
        {"(1700000000.123456) can0 1234#11", "three (standard) or eight (extended)"},
        {"(1700000000.123456) can0 123456789#11", "three (standard) or eight (extended)"},
        {"(1700000000.123456) can0 #11", "three (standard) or eight (extended)"},
        {"(1700000000.123456) can0 12G#11", "three (standard) or eight (extended)"},
        {"(1700000000.123456) can0 123", "three (standard) or eight (extended)"},
        {"(1700000000.123456) can0 800#11", "at most 7FF"},
        {"(1700000000.123456) can0 40000000#11", "at most 1FFFFFFF"},
        {"(1700000000.123456) can0 E0000000#11", "above the error flag"},
        {"(1700000000.123456) can0 123#ABC", "pairs of hexadecimal digits"},
        {"(1700000000.123456) can0 123#1G", "pairs of hexadecimal digits"},
        {"(1700000000.123456) can0 123#010203040506070809", "at most 8"},
        {"(1700000000.123456) can0 20000080#010203040506070809", "at most 8"},
        {"(1700000000.123456) can0 123##1010203040506070809", "0 to 8, 12, 16"},
        {"(1700000000.123456) can0 123##", "flags digit"},
        {"(1700000000.123456) can0 123##X11", "flags digit"},
        {"(1700000000.123456) can0 123#R9", "remote frame"},
        {"(1700000000.123456) can0 123#RR", "remote frame"},
        {"(1700000000.123456) can0 123#R12", "remote frame"},
        {"(1700000000.123456) can0 123#11 X", "direction mark"},
        {"(1700000000.123456) can0 123#11 T T", "direction mark"},
        {"(1700000000.123456) can0 123#11 RX", "direction mark"},
        {"(1700000000.123456) can0 123#11_F", "after _ is 9 to F"},
        {"(1700000000.123456) can0 123#1122334455667788_8", "after _ is 9 to F"},
        {"(1700000000.123456) can0 123##11122334455667788_F", "pairs of hexadecimal digits"},
    };
    for (const Case& c : cases) {
        RxTelegram record;
        const char* error = nullptr;
        ASSERT_EQ(ParseCandumpLine(c.line, record, error), CandumpLineKind::Bad) << c.line;
        // Checked before building a string from it, since constructing std::string from a null
        // pointer is undefined.
        ASSERT_NE(error, nullptr) << c.line;
        // Each cause is a fragment of the message, so the test pins the cause and not the whole
        // wording.
        EXPECT_NE(std::string(error).find(c.cause), std::string::npos) << c.line << ": " << error;
    }
}

TEST(CandumpLog, BadLinesAreNamedByNumberAndTheRestIsRead)
{
    std::string text;
    for (int i = 1; i <= 20; ++i) {
        if (i == 2 || i == 5 || i == 6 || i == 9 || i == 11 || i == 12 || i == 17)
            text += "(1700000000.000000) can0 XYZ#11\n";
        else if (i == 3)
            text += "\n";
        else
            text += "(1700000000." + std::string(6 - std::to_string(i).size(), '0') + std::to_string(i)
                  + ") can0 123#11\n";
    }
    const CandumpRecords log = ReadCandump(text);
    ASSERT_TRUE(log.result);
    ASSERT_EQ(log.records.size(), 12u) << "20 lines, 7 bad, 1 blank";
    EXPECT_EQ(log.recordCount, 12u);
    EXPECT_EQ(log.records.front().Time().microseconds, 1);
    EXPECT_EQ(log.records.back().Time().microseconds, 20);
    EXPECT_EQ(log.badLineCount, 7u);
    // Three lines of a cause are named, the rest of it counted.
    const std::vector<std::size_t> named = {2, 5, 6};
    ASSERT_EQ(log.report.skipped.size(), named.size());
    for (std::size_t i = 0; i < named.size(); ++i)
        EXPECT_EQ(log.report.skipped[i].place, named[i]);
    const std::string report = log.BadLineReport();
    EXPECT_EQ(report, "7 lines are not candump frames and were left out: lines 2, 5, 6 and 4 more (the identifier is "
                      "not three (standard) or eight (extended) hexadecimal digits followed by #)");

    const CandumpRecords one = ReadCandump("(1.0) can0 123#11\nnonsense");
    EXPECT_EQ(one.records.size(), 1u) << "the last line needs no line break";
    EXPECT_EQ(one.BadLineReport(), "1 line is not a candump frame and was left out: line 2 (the line does not start "
                                   "with the time stamp (seconds.microseconds))");
    EXPECT_EQ(ReadCandump("(1.0) can0 123#11\r\n\r\n").BadLineReport(), "") << "CR LF and blank lines are fine";

    // Comments are the log's own: passed over and counted, never a bad line; a log may
    // start with them.
    const std::string commented = "# candump -l can0\n(1.0) can0 123#11\n  # end\n";
    // Two comment lines, the first and the indented "# end", are counted under "comments".
    const CandumpRecords withComments = ReadCandump(commented);
    EXPECT_EQ(withComments.records.size(), 1u);
    EXPECT_EQ(withComments.BadLineReport(), "");
    EXPECT_EQ(withComments.report.passed, (std::vector<LogPassed>{{"comments", 2}}));
    EXPECT_TRUE(StartsLikeCandump(std::span(reinterpret_cast<const uint8_t*>(commented.data()), commented.size())));
}

// A log names at most 65,535 interfaces, as many as channels can tell apart: the lines of
// more are damaged and named, never merged into one channel. Their names are looked up in
// a table (140,000 names took 20 s searched in a list).
TEST(CandumpLog, InterfacesBeyondTheChannelsAreDamagedLines)
{
    std::string text;
    constexpr uint32_t Interfaces = 65535 + 4;
    for (uint32_t i = 0; i < Interfaces; ++i)
        text += "(1.000000) if" + std::to_string(i) + " 123#11\n";
    // These names are already known, so they reuse channels 1 and 65535 instead of being skipped.
    text += "(2.000000) if0 124#22\n(2.000000) if65534 125#33\n";
    TemporaryFolder folder;
    WriteText(folder / "many.log", text);
    Result opened;
    const auto reader = CandumpLogFormat().openReader(folder / "many.log", opened);
    ASSERT_TRUE(reader) << opened.Message();
    const std::vector<LogRecord> records = ReadAll(*reader);
    ASSERT_EQ(records.size(), 65535u + 2);
    // Record 65534 is the last new interface, if65534; the next two are the reused names.
    EXPECT_EQ(records[65534].channel, 65535);
    EXPECT_EQ(records[65535].channel, 1);
    EXPECT_EQ(records[65536].channel, 65535);
    EXPECT_EQ(reader->Report().skippedCount, 4u);
    EXPECT_EQ(reader->SkippedText("candump"),
              "4 lines are not candump frames and were left out: lines 65536, 65537, 65538 and 1 more (the line names "
              "a 65,536th interface, more than channels tell apart)");
}

// The parser keeps a bad line's cause in English at no cost per line; the report looks it
// up, with the sentences around it, once it is written.
TEST(CandumpLog, TheBadLineReportIsLookedUpWhenItIsWritten)
{
    // While this catalogue lives, each looked-up text is wrapped in angle brackets. The nesting in
    // the expected report shows the sentence, line list and cause are looked up separately.
    const test::MarkingCatalogue marked;
    EXPECT_EQ(ReadCandump("(1.0) can0 123#11\nnonsense").BadLineReport(),
              "<1 line is not a candump frame and was left out: <line 2 (<the line does not start with the time stamp "
              "(seconds.microseconds)>)>>");
}

TEST(CandumpLog, FilesAreReadInPiecesUpToTheLimit)
{
    TemporaryFolder folder;
    // Lines of varying length, so that lines straddle the reader's 256 KiB pieces at
    // every offset, one line far longer than any frame, and no line break at the end.
    std::string text;
    // Line i has i%9 data bytes, e.g. i = 10 gives "(1700000000.000010) can1 00A#00".
    for (int i = 0; i < 30000; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "(1700000000.%06d) can%d %03X#%.*s\n", i, i % 3, i % 0x800, 2 * (i % 9),
                      "00112233445566778899");
        text += line;
        if (i == 20000)
            text += "(1700000000.000000) can0 123#" + std::string(5000, 'A') + "\n";
    }
    // Removing the final line break checks that the last line is read without one.
    text.pop_back();
    WriteText(folder / "big.log", text);

    // The in-memory read is the reference: the file read in pieces must give the same records and
    // the same skipped lines.
    const CandumpRecords whole = ReadCandump(text);
    const CandumpRecords file = ReadCandumpFile(folder / "big.log");
    ASSERT_TRUE(file.result);
    EXPECT_EQ(whole.records.size(), 30000u);
    EXPECT_TRUE(file.records == whole.records);
    EXPECT_EQ(file.report.skipped, (std::vector<LogSkipped>{{20002, "the line is longer than any candump frame"}}));
    EXPECT_EQ(whole.report.skipped, file.report.skipped);

    std::vector<RxTelegram> handed;
    std::size_t batches = 0;
    // With a limit of 25000 and a sink, records are handed out in batches and not kept. The count
    // stops at the limit and atLimit is set.
    const CandumpRecords sunk = ReadCandumpFile(folder / "big.log", 25000, [&](const std::vector<RxTelegram>& r) {
        handed.insert(handed.end(), r.begin(), r.end());
        ++batches;
    });
    EXPECT_TRUE(sunk.records.empty());
    EXPECT_EQ(sunk.recordCount, 25000u);
    EXPECT_TRUE(sunk.atLimit);
    EXPECT_GT(batches, 1u);
    // Compares the handed records with the first 25000 of the whole read.
    EXPECT_TRUE(std::equal(handed.begin(), handed.end(), whole.records.begin()));

    EXPECT_FALSE(ReadCandumpFile(folder / "missing.log").result);
    const CandumpRecords folderRead = ReadCandumpFile(folder.Path());
    // Reading a folder fails with a message that names its path.
    EXPECT_NE(folderRead.result.Message().find(folder.Path().string()), std::string::npos);
}

TEST(CandumpLog, TheFirstLineTellsALogFromOtherFiles)
{
    const auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // Only the first non-blank line is judged, so later garbage does not matter.
    EXPECT_TRUE(StartsLikeCandump(bytes("(1700000000.123456) can0 123#11\n(garbage")));
    EXPECT_TRUE(StartsLikeCandump(bytes("\n\r\n(1700000000.123456) can0 123#11")));
    EXPECT_FALSE(StartsLikeCandump(bytes("CMR\x01\x02")));
    EXPECT_FALSE(StartsLikeCandump(bytes("<?xml version=\"1.0\"?>\n")));
    EXPECT_FALSE(StartsLikeCandump(bytes("")));
    // Empty text or blank lines alone do not count as a log.
    EXPECT_FALSE(StartsLikeCandump(bytes("\n\n")));
    EXPECT_TRUE(StartsLikeCandump(bytes("# candump -l can0, nothing came\n\n"))) << "a log without telegrams";
    // A comment only counts when nothing but blank lines or frames follows; here a non-frame line
    // does.
    EXPECT_FALSE(StartsLikeCandump(bytes("# a comment\nnothing of the kind\n")));
}

// The rows of a store that a candump log holds, with what the log keeps of them.
std::vector<std::string> Frames(const TelegramStore& store)
{
    std::vector<std::string> frames;
    ListEntry e;
    for (int i = 0; store.GetEntry(i, e, true); ++i) {
        // Events other than bus-off are left out of the comparison, and so are decoded rows that
        // are not raw rows.
        if (IsEvent(e.kind) && e.kind != EntryKind::BusOff)
            continue;
        if (e.Has(EntryFlags::DecodingApplied) && !e.Has(EntryFlags::RawRow))
            continue;
        std::ostringstream row;
        row << e.time << " kind " << static_cast<int>(e.kind) << " code " << int(e.errorCode) << " id " << e.identifier
            << " ext " << e.extended << " type " << static_cast<int>(e.frameType) << " self " << e.selfReceived
            << " dlc " << int(e.dlc) << " data";
        // Remote rows list no bytes; other rows list the byte count their length code gives.
        for (std::size_t b = 0; b < (e.frameType == FrameType::Remote ? 0 : DlcToByteCount(e.dlc)); ++b)
            row << ' ' << int(e.data[b]);
        frames.push_back(row.str());
    }
    return frames;
}

TEST(CandumpLog, AnExportedRecordingReadsBackEqual)
{
    StoreFixture fixture;
    auto store = fixture.MakeStore(true);
    FillSample(*store, *fixture.symbols);  // decoding on: 0x123 has decoded rows
    // Times are printed with ten-digit seconds.
    const std::string text = CandumpText(*store);
    EXPECT_EQ(text,
              "(0000000100.010000) can0 123#0102\n"
              "(0000000100.020000) can0 456#05\n"
              "(0000000100.030000) can0 123#0103\n"
              "(0000000100.045000) can0 18DAF110#0102030405060708 T\n"
              "(0000000100.050000) can0 7FF##1"
              "0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20"
              "2122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F40\n"
              "(0000000100.070000) can0 123#0909\n"
              "(0000000100.071000) can0 456#R4\n"
              "(0000000100.080000) can0 20000088#0000811200000000\n"
              "(0000000100.080000) can0 20000084#0001000000000000\n"
              "(0000000100.095000) can0 200000C0#0000000000000000\n"
              "(0000000100.120000) can0 456#06\n")
        << "the controller start and the decoded rows have no candump form; an overrun row, which has no "
           "time, takes the time of the line before it";

    TemporaryFolder folder;
    // The exported file is read back into a fresh store, and both stores must give the same rows
    // through Frames.
    ASSERT_TRUE(ExportCandump(*store, folder / "out.log"));
    const CandumpRecords log = ReadCandumpFile(folder / "out.log");
    ASSERT_TRUE(log.result);
    EXPECT_EQ(log.badLineCount, 0u);
    auto back = fixture.MakeStore();
    for (const RxTelegram& record : log.records)
        Add(*back, record);
    EXPECT_EQ(Frames(*back), Frames(*store));

    // A failed export names the file and leaves no file behind.
    const Result failed = ExportCandump(*store, folder / "missing" / "out.log");
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.Message().find("missing"), std::string::npos) << failed.Message();
}

class CandumpReaders : public ::testing::Test {
protected:
    // Each test gets a fresh folder holding an export of the sample store. A fatal failure here
    // keeps the test body from running.
    void SetUp() override
    {
        StoreFixture fixture;
        auto store = fixture.MakeStore(true);
        FillSample(*store, *fixture.symbols);
        ASSERT_TRUE(ExportCandump(*store, folder / "out.log"));
    }
    std::string LogPath() const { return (folder / "out.log").string(); }

    // The folder is a member, so the exported file outlives SetUp's local store and stays for the
    // test body.
    TemporaryFolder folder;
};

TEST_F(CandumpReaders, Log2ascReadsEveryFrame)
{
    if (RunCommand("command -v log2asc").status != 0)
        GTEST_SKIP() << "can-utils is not installed (scripts/install-deps installs it)";
    const CommandRun run = RunCommand("log2asc -I " + LogPath() + " can0");
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream lines(run.output);
    std::vector<std::string> frames;
    // Only lines starting with a space are counted as frame lines, giving the 11 lines of the
    // export.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == ' ')
            frames.push_back(line);
    ASSERT_EQ(frames.size(), 11u) << run.output;
    EXPECT_NE(frames[0].find("0.000000 1  123             Rx   d 2 01 02"), std::string::npos) << frames[0];
    // Times are relative to the first frame: 100.045 − 100.010 gives 0.035000.
    EXPECT_NE(frames[3].find("0.035000 1  18DAF110x       Tx   d 8 01 02 03 04 05 06 07 08"), std::string::npos)
        << frames[3];
    EXPECT_NE(frames[4].find("CANFD"), std::string::npos) << frames[4];
    EXPECT_NE(frames[4].find(" 1 0 f 64 01 02 03"), std::string::npos) << "BRS, no ESI, DLC 15: " << frames[4];
    EXPECT_NE(frames[6].find("456             Rx   r 4"), std::string::npos) << frames[6];
    for (int i : {7, 8, 9})
        EXPECT_NE(frames[static_cast<std::size_t>(i)].find("ErrorFrame"), std::string::npos) << frames[i];
}

TEST_F(CandumpReaders, PythonCanReadsEveryFrameAndFlag)
{
    const char* python = "/usr/bin/python3";
    if (RunCommand(std::string(python) + " -c 'import can'").status != 0)
        GTEST_SKIP() << "python3-can is not installed (scripts/install-deps installs it)";
    // Each message is printed with six-digit time, identifier, flags, error mark, is_rx, length
    // and data.
    const CommandRun run = RunCommand(std::string(python) + " -c \""
                          "import can\n"
                          "for m in can.CanutilsLogReader('" + LogPath() + "'):\n"
                          "    print('%.6f %X %d %d %d %d %d %d %d %s' % (m.timestamp, m.arbitration_id, m.is_extended_id,"
                          " m.is_remote_frame, m.is_fd, m.bitrate_switch, m.is_error_frame, m.is_rx, m.dlc,"
                          " bytes(m.data).hex()))\"");
    ASSERT_EQ(run.status, 0) << run.output;
    // python-can knows one kind of error frame: identifier 0, marked extended, no data.
    EXPECT_EQ(run.output,
              "100.010000 123 0 0 0 0 0 1 2 0102\n"
              "100.020000 456 0 0 0 0 0 1 1 05\n"
              "100.030000 123 0 0 0 0 0 1 2 0103\n"
              "100.045000 18DAF110 1 0 0 0 0 0 8 0102030405060708\n"
              "100.050000 7FF 0 0 1 1 0 1 64 "
              "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20"
              "2122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f40\n"
              "100.070000 123 0 0 0 0 0 1 2 0909\n"
              "100.071000 456 0 1 0 0 0 1 4 \n"
              "100.080000 0 1 0 0 0 1 1 0 \n"
              "100.080000 0 1 0 0 0 1 1 0 \n"
              "100.095000 0 1 0 0 0 1 1 0 \n"
              "100.120000 456 0 0 0 0 0 1 1 06\n");
}

} // namespace
} // namespace canrx

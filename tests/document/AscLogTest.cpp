// ASC logs: every line form read into hand-worked records, the skipped lines named by
// line and cause, dates in local time, records written and read back exactly, the
// written form itself, bad input, and our files read by python-can and can-utils.

#include "document/AscLog.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/LogTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace canrx {
namespace {

using namespace test;

// What a whole text read yields: each record in its told text form, each named skipped place, the
// total skipped count, and the channels the report lists.
struct Read {
    std::vector<std::string> records;
    std::vector<std::string> skipped;
    std::size_t skippedCount = 0;
    std::vector<uint16_t> channels;
};

// Reads the in-memory text to the end. It also checks that the report's record count equals the
// number of records returned and that Failure() tests true afterwards.
Read ReadText(const std::string& text)
{
    const auto reader = ReadAscText(text);
    Read read;
    const std::vector<LogRecord> records = ReadAll(*reader);
    read.records = ToldAll(records);
    read.skipped = SkippedPlaces(reader->Report());
    read.skippedCount = reader->Report().skippedCount;
    read.channels = reader->Report().channels;
    EXPECT_EQ(reader->Report().recordCount, records.size());
    EXPECT_TRUE(reader->Failure());
    return read;
}

TEST(AscLog, EveryLineFormIsReadIntoItsRecord)
{
    struct Case {
        const char* line;
        // The record, "pass: " and the kind of a line without a telegram, or "skip: " and
        // the cause of a damaged one.
        const char* expected;
    };
    // With no date line, times stay plain seconds, so 1.000100 is told as 1.000100. "ID =
    // 417001744x" is decimal for 18DAF110x, "ID = 291" is 123, and "ECC: 10100010" is binary for
    // error code A2. Lower-case "18daf110X" is told as 18DAF110x, and a classic length code F
    // keeps only the 8 given bytes, told as dlc15.
    const Case cases[] = {
        {"   1.000100 1  123             Rx   d 8 11 22 33 44 55 66 77 88  Length = 230000 BitCount = 119 ID = 291",
         "1 1.000100 123 Rx dlc8 1122334455667788"},
        {"2.5 2  18DAF110x       Tx   d 2 01 02", "2 2.500000 18DAF110x Tx dlc2 0102"},
        {"2.5 2  18daf110X       Tx   d 2 0a Bc", "2 2.500000 18DAF110x Tx dlc2 0ABC"},
        {"0.0002 1  7FF Rx r 4", "1 0.000200 7FF Rx r dlc4"},
        {"0.0002 1  7FF Rx r", "1 0.000200 7FF Rx r dlc0"},
        {"0.0002 1  7FF Rx r 8 Length = 0 BitCount = 44 ID = 2047", "1 0.000200 7FF Rx r dlc8"},
        {"0.3 1 12 Rx r  Length = 0 BitCount = 44 ID = 18", "1 0.300000 12 Rx r dlc0"},
        {"0.4 1 100 Rx d 0", "1 0.400000 100 Rx dlc0"},
        {"0.45 1 100 Rx d F 01 02 03 04 05 06 07 08", "1 0.450000 100 Rx dlc15 0102030405060708"},
        {"0.45 1 100 Rx d 12 01 02 03 04 05 06 07 08", "1 0.450000 100 Rx dlc12 0102030405060708"},
        // A symbolic name after the identifier, or in its place with the identifier at the end.
        {"0.46 1 1A0 EngineData Rx d 2 01 02", "1 0.460000 1A0 Rx dlc2 0102"},
        {"0.47 2 EngineData Tx d 2 01 02 Length = 1 BitCount = 2 ID = 417001744x", "2 0.470000 18DAF110x Tx dlc2 0102"},
        {"   0.500000 CANFD   1 Rx   18DAF110x                                  1 0 9 12 00 01 02 03 04 05 06 07 08 "
         "09 0A 0B   130000  130     3000 0 0 0 0 0",
         "1 0.500000 18DAF110x Rx fd brs dlc9 000102030405060708090A0B"},
        {"0.6 CANFD 3 Tx 1A0 Engine_1 0 1 8 8 01 02 03 04 05 06 07 08", "3 0.600000 1A0 Tx fd dlc8 0102030405060708"},
        {"0.65 CANFD 1 Rx 100 0 0 0 0", "1 0.650000 100 Rx fd dlc0"},
        // 6 and 7 fields after the data, as older versions write them: the data length counts.
        {"0.66 CANFD 1 Rx 100 1 0 9 12 00 01 02 03 04 05 06 07 08 09 0A 0B 130000 130 1000 0 0 0",
         "1 0.660000 100 Rx fd brs dlc9 000102030405060708090A0B"},
        {"0.67 CANFD 1 Rx 100 1 0 c 24 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 "
         "130000 130 3000 0 0 0 0",
         "1 0.670000 100 Rx fd brs dlc12 000102030405060708090A0B0C0D0E0F1011121314151617"},
        // The decimal data length counts: a length code for more gives zeros after the data.
        {"0.68 CANFD 1 Rx 123 1 0 9 8 00 01 02 03 04 05 06 07", "1 0.680000 123 Rx fd brs dlc9 000102030405060700000000"},
        {"0.69 CANFD 1 Rx 123 0 0 10 2 AA BB", "1 0.690000 123 Rx fd dlc10 AABB0000000000000000000000000000"},
        // The flags field without the extended data length bit: a classic frame, here remote.
        {"0.7 CANFD 1 Rx 100 0 0 3 0 1000 42 10 0 0 0 0 0", "1 0.700000 100 Rx r dlc3"},
        {"0.75 CANFD 1 Rx 100 0 0 2 2 AA BB 1000 42 0 0 0 0 0 0", "1 0.750000 100 Rx dlc2 AABB"},
        {"0.8 1 ErrorFrame", "1 0.800000 error FF"},
        {"0.9 2 ErrorFrame ECC: 10100010", "2 0.900000 error A2"},
        {"1.0 1 ErrorFrame Flags = 0x2 CodeExt = 0x20a2 Code = 0x82 ID = 0 DLC = 0 Position = 5 Length = 11300",
         "1 1.000000 error FF"},
        {"1.1 CANFD 1 Rx ErrorFrame 0 0 0 0", "1 1.100000 error FF"},
        {"1.2 CANFD 2 ErrorFrame", "2 1.200000 error FF"},
        {"1.3 1 ErrorFrame Rx", "1 1.300000 error FF"},
        {"0.2 Start of measurement", "pass: the start of the measurement"},
        {"0.3 1 Statistic: D 0 R 0 XD 0 XR 0 E 0 O 0 B 0.00%", "pass: bus statistics"},
        {"0.3 1 ChipStat: TxErr 0 RxErr 0", "pass: status of the controller"},
        {"0.3 CAN 1 Status:chip status error active", "pass: status of the controller"},
        {"0.3 1 J1939TP FEEAp 6 0 0 - Rx d 23", "pass: other events"},
        {"0.3 SV: 1 0 1 ::Var = 1", "pass: other events"},
        {"0.3 LIN 1 Rx 12 2 01 02", "pass: records of other buses"},
        {"0.5 1 123 TxRq d 0", "pass: transmit requests"},
        {"0.5 CANFD 1 TxRq 123 0 0 1 1 00", "pass: transmit requests"},
        {"// version 13.0.0", "pass: comments"},
        {"0.1 1 123 Rx d 8 01 02 03", "skip: the line has fewer data bytes than its length says"},
        {"0.1 1 123 Rx d 8 01 02 03 Length = 0", "skip: the line has fewer data bytes than its length says"},
        {"0.1 1 123 Rx d 2 01 2G3", "skip: the line has fewer data bytes than its length says"},
        {"0.6 CANFD 1 Rx 123 1 0 9 12 00 01", "skip: the line has fewer data bytes than its length says"},
        {"0.1 1 123 Rx d X 01", "skip: the length code is not a number from 0 to 15"},
        {"99999999999.000000 1 123 Rx d 0", "skip: the time lies after the year 2106"},
        {"999999999999999.0 1 123 Rx d 0", "skip: the line does not start with a time in seconds"},
        {"1e9 1 123 Rx d 0", "skip: the line does not start with a time in seconds"},
        {"0.4 1 800 Rx d 0", "skip: a standard identifier is at most 7FF"},
        {"0.4 1 20000000x Rx d 0", "skip: an extended identifier is at most 1FFFFFFF"},
        {"0.47 2 EngineData Tx d 2 01 02", "skip: the frame names neither its identifier nor a symbol with \"ID =\""},
        {"0.5 1 123 Xx d 0", "skip: the direction is neither Rx nor Tx"},
        {"0.5 1 123 Rx q 0", "skip: the frame is marked neither d (data) nor r (remote)"},
        {"0.6 CANFD 1 Rx 123 1 0 9 65 00", "skip: the length code or the data length is out of range"},
        {"0.6 CANFD 1 Rx 123 Name 2 0 1 1 00", "skip: the bit rate switch and the error state are not 0 or 1"},
        {"0.7 0 123 Rx d 0", "skip: the channel is not a number from 1 to 65535"},
        {"garbage", "skip: not a line of an ASC log"},
        {"base oct", "skip: the base is neither hex nor dec"},
        {"date Someday 99 25:00:00 2026", "skip: the date is not a date from 1970 to 2106"},
        {"date Mon Feb 30 10:00:00 2026", "skip: the date is not a date from 1970 to 2106"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("base hex  timestamps absolute\n\n") + c.line + "\n";
        const auto reader = ReadAscText(text);
        const std::vector<std::string> records = ToldAll(ReadAll(*reader));
        const LogReadReport& report = reader->Report();
        const std::string expected = c.expected;
        // A skipped line must give exactly one named place with its cause and pass nothing. A
        // passed line gives no record, no skip and a count of 1 under its kind. Any other line
        // must give exactly its record with nothing skipped or passed. In a CANFD line, "1 0 9 12"
        // means bit rate switch on, error state 0, length code 9 and 12 data bytes.
        if (expected.starts_with("skip: ")) {
            EXPECT_TRUE(records.empty()) << c.line;
            EXPECT_EQ(SkippedPlaces(report), std::vector<std::string>{"line 3: " + expected.substr(6)}) << c.line;
            EXPECT_EQ(report.passedCount, 0u) << c.line;
        } else if (expected.starts_with("pass: ")) {
            EXPECT_TRUE(records.empty()) << c.line;
            EXPECT_EQ(report.skippedCount, 0u) << c.line << ": " << ::testing::PrintToString(SkippedPlaces(report));
            EXPECT_EQ(report.passed, (std::vector<LogPassed>{{expected.substr(6), 1}})) << c.line;
        } else {
            EXPECT_EQ(records, std::vector<std::string>{expected}) << c.line;
            EXPECT_EQ(report.skippedCount + report.passedCount, 0u)
                << c.line << ": " << ::testing::PrintToString(SkippedPlaces(report));
        }
    }
}

TEST(AscLog, BaseTimesAndChannelsComeFromTheHeader)
{
    const LocalZone zone("CET-1");  // one hour east of UTC, no daylight saving time
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    // The block's date is 1797185187.123 UTC seconds. The frame at 1.000877 adds up to
    // 1797185188.123877 and the one at 2.5 to 1797185189.623. In the two March cases, 1772406000
    // lies nine hours before 1772438400, which places 12 am at 00:00 local. With the decimal base,
    // 291 is told as 123 and 255 as FF. The second trigger block at 19:10:00 lies 213 s after the
    // first, so its frame at 1.0 lands at 1797185401.
    const Case cases[] = {
        // The trigger block's date is 19:06:27.123 local, 18:06:27.123 UTC.
        {"date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\ninternal events logged\n"
         "Begin Triggerblock Sun Dec 13 07:06:27.123 pm 2026\n   0.000000 Start of measurement\n"
         "   1.000877 1  123 Rx d 0\n   2.5 3  124 Rx d 0\nEnd TriggerBlock\n",
         {"1 1797185188.123877 123 Rx dlc0", "3 1797185189.623000 124 Rx dlc0"}},
        // Without a trigger block the header's date counts; 24-hour clock, no weekday.
        {"date Dec 13 19:06:27 2026\nbase hex timestamps absolute\n0.5 1 1 Rx d 0\n",
         {"1 1797185187.500000 1 Rx dlc0"}},
        // 12 am is midnight; German month names.
        {"date Mo Mär 02 09:00:00.250 2026\n0.0 1 1 Rx d 0\n", {"1 1772438400.250000 1 Rx dlc0"}},
        {"date Mon Mar 02 12:00:00.000 am 2026\n0.0 1 1 Rx d 0\n", {"1 1772406000.000000 1 Rx dlc0"}},
        {"date Mon Mar 2 9:00:00 2026\n0.0 1 1 Rx d 0\n", {"1 1772438400.000000 1 Rx dlc0"}},
        // Relative time stamps add up; decimal base.
        {"base dec  timestamps relative\n1.0 1 291 Rx d 2 1 255\n0.5 2 417001744x Tx d 1 16\n",
         {"1 1.000000 123 Rx dlc2 01FF", "2 1.500000 18DAF110x Tx dlc1 10"}},
        // A second trigger block starts the times anew.
        {"Begin Triggerblock Sun Dec 13 07:06:27.123 pm 2026\n1.0 1 1 Rx d 0\nEnd Triggerblock\n"
         "Begin Triggerblock Sun Dec 13 07:10:00.000 pm 2026\n1.0 1 1 Rx d 0\nEnd Triggerblock\n",
         {"1 1797185188.123000 1 Rx dlc0", "1 1797185401.000000 1 Rx dlc0"}},
    };
    for (const Case& c : cases) {
        const Read read = ReadText(c.text);
        EXPECT_EQ(read.records, c.expected) << c.text;
        EXPECT_EQ(read.skippedCount, 0u) << ::testing::PrintToString(read.skipped);
    }
    // The report lists each channel the frames use, here 1 and 3, once each.
    EXPECT_EQ(ReadText(cases[0].text).channels, (std::vector<uint16_t>{1, 3}));
}

std::vector<LogRecord> SampleRecords()
{
    const uint64_t t0 = 1'797'185'187'123'456;
    return {
        Frame(1, t0, 0x123, 0, 8, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}),
        Frame(2, t0 + 1, 0x18DAF110, RxInfo::Extended | RxInfo::SelfReceived, 2, {1, 2}),
        Frame(1, t0 + 250'000, 0x7FF, RxInfo::Remote, 4),
        Frame(1, t0 + 300'001, 0x1A0, RxInfo::CanFd | RxInfo::BitRateSwitch, 9,
              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
        Frame(3, t0 + 400'000, 0x1FFFFFFF, RxInfo::CanFd | RxInfo::Extended | RxInfo::SelfReceived, 0),
        Event(1, t0 + 500'000, EntryKind::Error, 0xA2),
        Event(2, t0 + 600'000, EntryKind::Error, 0xFF),
        Frame(1, t0 + 3'600'000'000, 0x100, 0, 15, {1, 2, 3, 4, 5, 6, 7, 8}),
    };
}

TEST(AscLog, WrittenInTheToolsFormAndReadBackExactly)
{
    const LocalZone zone("CET-1");
    TemporaryFolder folder;
    const auto path = folder / "out.asc";
    std::vector<LogRecord> records = SampleRecords();
    Result result;
    auto writer = OpenAscWriter(path, result);
    ASSERT_TRUE(result) << result.Message();
    // Writing in three calls shows that records may arrive in several batches. The Overrun, BusOff
    // and Start events in between leave no line and are only counted, which makes LeftOutCount 3.
    ASSERT_TRUE(writer->Write(std::span(records).first(3)));
    // Events without an ASC form are left out and counted.
    const LogRecord leftOut[] = {Event(1, 1'797'185'187'500'000, EntryKind::Overrun),
                                 Event(1, 1'797'185'187'500'000, EntryKind::BusOff),
                                 Event(1, 1'797'185'187'500'000, EntryKind::Start)};
    ASSERT_TRUE(writer->Write(leftOut));
    ASSERT_TRUE(writer->Write(std::span(records).subspan(3)));
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is in place before Finish";
    ASSERT_TRUE(writer->Finish());
    EXPECT_EQ(writer->LeftOutCount(), 3u);

    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The date line is t0 cut to milliseconds in local time, and each time is the offset from it,
    // so t0 + 1 µs is 0.000457 and t0 + one hour is 3600.000456. Self-received frames are written
    // as Tx. Error code A2 is written as its bits after ECC:, and FF as a bare ErrorFrame.
    EXPECT_EQ(text,
              "date Sun Dec 13 07:06:27.123 pm 2026\n"
              "base hex  timestamps absolute\n"
              "no internal events logged\n"
              "Begin Triggerblock Sun Dec 13 07:06:27.123 pm 2026\n"
              "   0.000456 1  123             Rx   d 8 11 22 33 44 55 66 77 88\n"
              "   0.000457 2  18DAF110x       Tx   d 2 01 02\n"
              "   0.250456 1  7FF             Rx   r 4\n"
              "   0.300457 CANFD   1 Rx         1A0                                  1 0 9 12 00 01 02 03 04 05 06 "
              "07 08 09 0A 0B        0    0     3000        0        0        0        0        0\n"
              "   0.400456 CANFD   3 Tx   1FFFFFFFx                                  0 0 0  0        0    0     1000"
              "        0        0        0        0        0\n"
              "   0.500456 1  ErrorFrame ECC: 10100010\n"
              "   0.600456 2  ErrorFrame\n"
              "3600.000456 1  100             Rx   d F 01 02 03 04 05 06 07 08\n"
              "End TriggerBlock\n");

    // Detection must recognise the written text, and reading it back must give the sample records
    // exactly. The left-out events are absent, nothing is skipped, channels 1 to 3 are reported,
    // and the byte progress ends at the file's size.
    ASSERT_TRUE(AscLogFormat().detect(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    auto reader = AscLogFormat().openReader(path, result);
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(ReadAll(*reader), records);
    EXPECT_EQ(reader->Report().skippedCount, 0u) << reader->Report().SkippedReport("ASC");
    EXPECT_EQ(reader->Report().channels, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(reader->BytesRead(), reader->BytesTotal());
    EXPECT_EQ(reader->BytesTotal(), text.size());
}

TEST(AscLog, RandomRecordsKeepEveryBitThroughAFile)
{
    TemporaryFolder folder;
    // A fixed seed makes the 20000 records the same on every run. Times only grow, by less than 3
    // ms each step.
    std::mt19937 random(24);
    std::vector<LogRecord> records;
    uint64_t micros = 1'700'000'000'000'000;
    for (int i = 0; i < 20000; ++i) {
        micros += random() % 3000;
        const uint32_t r = random();
        const auto channel = static_cast<uint16_t>(1 + r % 4);
        // When r is a multiple of 97 the record is an error event with a random code. Otherwise
        // bit 8 of r picks an extended identifier and bit 9 self-reception.
        if (r % 97 == 0) {
            records.push_back(Event(channel, micros, EntryKind::Error, static_cast<uint8_t>(random())));
            continue;
        }
        const bool extended = r & 0x100;
        uint16_t flags = static_cast<uint16_t>((extended ? RxInfo::Extended : 0) | ((r & 0x200) ? RxInfo::SelfReceived : 0));
        const uint32_t id = extended ? random() & 0x1FFFFFFF : random() & 0x7FF;
        auto dlc = static_cast<uint8_t>(random() % 16);
        std::size_t bytes = std::min<std::size_t>(dlc, 8);
        // When r is a multiple of 7 the frame is CAN FD, bit 10 sets the bit rate switch, and the
        // byte count follows the length code. Otherwise, when r is a multiple of 11, it is remote
        // with a length code of 0 to 8 and no data. All other frames carry at most 8 bytes even
        // with a length code up to 15.
        if (r % 7 == 0) {
            flags |= RxInfo::CanFd | ((r & 0x400) ? RxInfo::BitRateSwitch : 0);
            bytes = DlcToByteCount(dlc);
        } else if (r % 11 == 0) {
            flags |= RxInfo::Remote;
            dlc = static_cast<uint8_t>(dlc % 9);
            bytes = 0;
        }
        std::vector<uint8_t> data(bytes);
        for (auto& byte : data)
            byte = static_cast<uint8_t>(random());
        records.push_back(Frame(channel, micros, id, flags, dlc, data));
    }
    Result result;
    auto writer = OpenAscWriter(folder / "random.asc", result);
    ASSERT_TRUE(result);
    ASSERT_TRUE(writer->Write(records));
    ASSERT_TRUE(writer->Finish());
    auto reader = OpenAscReader(folder / "random.asc", result);
    ASSERT_TRUE(result);
    const std::vector<LogRecord> back = ReadAll(*reader);
    // Comparing the told forms one at a time stops at the first differing record and names its
    // index. The full comparison follows.
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(Told(back[i]), Told(records[i])) << i;
    EXPECT_EQ(back, records);
}

TEST(AscLog, GarbageIsCountedByLineAndNeverHeldWhole)
{
    TemporaryFolder folder;
    const auto path = folder / "turns.asc";
    std::string text = "base hex  timestamps absolute\n// turns into garbage\n0.1 1 123 Rx d 1 01\n";
    std::mt19937 random(5);
    // A line of 8 MB without a break, then short lines of random bytes.
    text += std::string(8 << 20, 'A') + "\n";
    // 2000 lines of 40 random non-zero bytes follow, and the last frame comes after them.
    for (int i = 0; i < 2000; ++i) {
        for (int j = 0; j < 40; ++j)
            text += static_cast<char>(random() % 255 + 1 == '\n' ? ' ' : random() % 255 + 1);
        text += '\n';
    }
    text += "0.2 1 124 Rx d 1 02\n";
    WriteText(path, text);

    Result result;
    auto reader = OpenAscReader(path, result);
    ASSERT_TRUE(result);
    const auto records = ToldAll(ReadAll(*reader));
    // The two valid frames before and after the garbage are still read.
    EXPECT_EQ(records, (std::vector<std::string>{"1 0.100000 123 Rx dlc1 01", "1 0.200000 124 Rx dlc1 02"}));
    const LogReadReport& report = reader->Report();
    EXPECT_GE(report.skippedCount, 1900u);
    ASSERT_GE(report.skipped.size(), 2u);
    EXPECT_EQ(report.skipped[0], (LogSkipped{4, "the line is longer than any line of an ASC log"}));
    EXPECT_EQ(report.skipped[1].place, 5u);
    // Named places are capped at LogSkippedNamedPerCause for each cause, so the list stays short
    // however many lines are skipped. The message then refers to the rest as more.
    EXPECT_LE(report.skipped.size(), LogSkippedNamedPerCause * report.skippedCauses.size());
    const std::string message = report.SkippedReport("ASC");
    EXPECT_NE(message.find("of the ASC log were left out: line 4 (the line is longer"), std::string::npos) << message;
    EXPECT_NE(message.find("more"), std::string::npos) << message;
    EXPECT_TRUE(reader->Failure());
}

TEST(AscLog, DetectionLooksAtTheFirstLinesOnly)
{
    // Detection gets only the head of a file. A date, base or trigger block line marks an ASC log,
    // even after blank and comment lines with CRLF endings. A frame line alone, other formats'
    // first lines, zero bytes and empty input do not.
    auto detect = [](const std::string& head) {
        return AscLogFormat().detect(std::span(reinterpret_cast<const uint8_t*>(head.data()), head.size()));
    };
    EXPECT_TRUE(detect("date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\n"));
    EXPECT_TRUE(detect("\r\n// version 13.0.0\r\nbase hex  timestamps absolute\r\n"));
    EXPECT_TRUE(detect("Begin Triggerblock Sun Dec 13 07:06:27.123 pm 2026\n"));
    EXPECT_FALSE(detect("(1700000000.123456) can0 123#DEADBEEF\n"));
    EXPECT_FALSE(detect(";$FILEVERSION=2.1\n"));
    EXPECT_FALSE(detect("   0.000000 1  123 Rx d 0\n"));
    EXPECT_FALSE(detect(std::string(4096, '\0')));
    EXPECT_FALSE(detect(""));
}

TEST(AscLog, FilesThatCannotBeReadOrWrittenAreNamed)
{
    TemporaryFolder folder;
    Result result;
    // A folder, a missing file and a file in a missing folder all give nullptr and a message that
    // names the path.
    EXPECT_EQ(OpenAscReader(folder.Path(), result), nullptr);
    EXPECT_NE(result.Message().find(folder.Path().string()), std::string::npos) << result.Message();
    EXPECT_EQ(OpenAscReader(folder / "missing.asc", result), nullptr);
    EXPECT_NE(result.Message().find("missing.asc"), std::string::npos) << result.Message();
    EXPECT_EQ(OpenAscWriter(folder / "no" / "out.asc", result), nullptr);
    EXPECT_NE(result.Message().find("out.asc"), std::string::npos) << result.Message();

    // An abandoned writer leaves no file, neither under the name nor beside it.
    {
        // The writer is destroyed without Finish, after which the folder must still be empty.
        auto writer = OpenAscWriter(folder / "out.asc", result);
        ASSERT_TRUE(result);
        ASSERT_TRUE(writer->Write(SampleRecords()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

class AscPeers : public ::testing::Test {
protected:
    // Each peer test starts from the sample records, written by our writer into a fresh folder.
    void SetUp() override
    {
        Result result;
        auto writer = OpenAscWriter(Path(), result);
        ASSERT_TRUE(result);
        ASSERT_TRUE(writer->Write(SampleRecords()));
        ASSERT_TRUE(writer->Finish());
    }
    std::string Path() const { return (folder / "ours.asc").string(); }

    TemporaryFolder folder;
};

TEST_F(AscPeers, PythonCanReadsEveryFrameAndFlag)
{
    const char* python = "/usr/bin/python3";
    // Without python-can the test is skipped, not failed.
    if (RunCommand(std::string(python) + " -c 'import can'").status != 0)
        GTEST_SKIP() << "python3-can is not installed (scripts/install-deps installs it)";
    // For each message the script prints the timestamp, the channel, the identifier, the flags
    // extended, remote, FD, bit rate switch, error and received, then the length code and the data
    // in hex.
    const CommandRun run = RunCommand(std::string(python) + " -c \""
                          "import can\n"
                          "for m in can.ASCReader('" + Path() + "', relative_timestamp=False):\n"
                          "    print('%.6f %s %X %d %d %d %d %d %d %d %s' % (m.timestamp, m.channel, m.arbitration_id,"
                          " m.is_extended_id, m.is_remote_frame, m.is_fd, m.bitrate_switch, m.is_error_frame, m.is_rx,"
                          " m.dlc, bytes(m.data).hex()))\"");
    ASSERT_EQ(run.status, 0) << run.output;
    // python-can counts channels from 0, marks error frames extended, and takes a classic
    // length code above 8 for the CAN FD length (the 8 data bytes stay).
    EXPECT_EQ(run.output,
              "1797185187.123456 0 123 0 0 0 0 0 1 8 1122334455667788\n"
              "1797185187.123457 1 18DAF110 1 0 0 0 0 0 2 0102\n"
              "1797185187.373456 0 7FF 0 1 0 0 0 1 4 \n"
              "1797185187.423457 0 1A0 0 0 1 1 0 1 12 000102030405060708090a0b\n"
              "1797185187.523456 2 1FFFFFFF 1 1 1 0 0 0 0 \n"
              "1797185187.623456 0 0 1 0 0 0 1 1 0 \n"
              "1797185187.723456 1 0 1 0 0 0 1 1 0 \n"
              "1797188787.123456 0 100 0 0 0 0 0 1 64 0102030405060708\n");
}

TEST_F(AscPeers, Asc2logReadsEveryFrame)
{
    if (RunCommand("command -v asc2log").status != 0)
        GTEST_SKIP() << "can-utils is not installed (scripts/install-deps installs it)";
    const CommandRun run = RunCommand("asc2log -I " + Path() + " 2>/dev/null");
    ASSERT_EQ(run.status, 0) << run.output;
    // asc2log dates the log by the current time; the frames and their distances count.
    std::istringstream lines(run.output);
    std::vector<std::string> frames;
    double first = -1;
    // Only lines starting with a parenthesised time are frames. Each time is made relative to the
    // first one and put back in front of the rest of the line.
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '(')
            continue;
        const double time = std::stod(line.substr(1));
        if (first < 0)
            first = time;
        char offset[32];
        std::snprintf(offset, sizeof offset, "%.6f", time - first);
        frames.push_back(offset + line.substr(line.find(')')));
    }
    // Self-received frames end in T and received ones in R. The error frames come out with
    // identifier 20000080, eight zero bytes and no direction mark.
    EXPECT_EQ(frames, (std::vector<std::string>{
                          "0.000000) can0 123#1122334455667788 R",
                          "0.000001) can1 18DAF110#0102 T",
                          "0.250000) can0 7FF#R4 R",
                          "0.300001) can0 1A0##1000102030405060708090A0B R",
                          "0.400000) can2 1FFFFFFF##0 T",
                          "0.500000) can0 20000080#0000000000000000",
                          "0.600000) can1 20000080#0000000000000000",
                          // asc2log leaves out the classic frame with length code F.
                      }))
        << run.output;
}

} // namespace
} // namespace canrx

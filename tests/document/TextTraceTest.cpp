// Text traces: a small trace of every version read into hand-worked records, status and
// event lines passed over, damaged lines named, the columns of 2.x as the header names them,
// and detection that tells text traces from binary ones and from other logs.

#include "document/TextTrace.h"
#include "tests/document/LogTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace test;

// One text trace and what reading it must give. As the expected strings show, each record is
// written as channel, time in seconds, identifier with x for extended, direction, flags, DLC and
// data in hex.
struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> records;
    std::vector<std::string> skipped;
    std::size_t statusLines = 0;  // passed over without a word
    // Buses named by a bus column. A trace without one reports none and its records carry channel
    // 0, and a line that is skipped adds no bus, as bus 3 in 2.1 shows.
    std::vector<uint16_t> channels;
};

// ;$STARTTIME=46004.5 is noon of 13 December 2025 local time, 11:00 UTC one hour east.
const Case Cases[] = {
    {"1.0",
     ";##########################################################################\n"
     ";   trace.trc\n"
     ";    Start time: 13.12.2025 12:00:00.000\n"
     ";----+-   ---+---  ----+---  +  -+ -- -- -- -- -- -- --\n"
     "     1)      1841  0300  8  00 11 22 33 44 55 66 77\n"
     "     2)      1842  00000400  2  AA BB\n"
     "     3)      1843  0123  4  RTR\n"
     "     4)      1844  FFFFFFFF  4  00 00 00 04  BUSHEAVY\n",
     {"0 1.841000 300 Rx dlc8 0011223344556677", "0 1.842000 400x Rx dlc2 AABB", "0 1.843000 123 Rx r dlc4"},
     {},
     1,
     {}},
    {"1.1",
     ";$FILEVERSION=1.1\r\n"
     ";$STARTTIME=46004.5\r\n"
     ";   Message Number\r\n"
     "     1)      1059.9  Rx         0300  8  00 00 00 00 04 00 00 00\r\n"
     "     2)      1283.2  Tx     00000400  1  7F\r\n"
     "     3)      1300.0  Warng  FFFFFFFF  4  00 00 00 08  BUSHEAVY\r\n"
     "     4)      1310.5  Error      0000  0\r\n"
     "     5)      1320.0  Rx         0301  2  01\r\n",
     {"0 1765623601.059900 300 Rx dlc8 0000000004000000", "0 1765623601.283200 400x Tx dlc1 7F",
      "0 1765623601.310500 error FF"},
     {"line 8: the line has fewer data bytes than its length says"},
     1,
     {}},
    {"1.2",
     ";$FILEVERSION=1.2\n"
     "     1)      1059.900 2  Rx        0300  1  5A\n",
     {"2 1.059900 300 Rx dlc1 5A"},
     {},
     0,
     {2}},
    {"1.3",
     ";$FILEVERSION=1.3\n"
     ";$STARTTIME=46004.5\n"
     "     1)      1059.900 1  Rx        0300 -  8    00 00 00 00 04 00 00 00\n"
     "     2)      1283.231 2  Tx    18FF0001 -  3    01 02 03\n"
     "     3)      1300.000 1  Rx        0100 -  2    RTR\n"
     "     4)      1400.000 0  Rx        0100 -  0\n",
     {"1 1765623601.059900 300 Rx dlc8 0000000004000000", "2 1765623601.283231 18FF0001x Tx dlc3 010203",
      "1 1765623601.300000 100 Rx r dlc2"},
     {"line 6: the bus is not a number from 1 to 65535"},
     0,
     {1, 2}},
    {"2.0",
     ";$FILEVERSION=2.0\n"
     ";$STARTTIME=46004.5\n"
     ";$COLUMNS=N,O,T,I,d,l,D\n"
     ";---+-- ------+------ +- --+----- +- +- +- -- -- -- -- -- -- --\n"
     "      1      1059.900 DT     0300 Rx 8  00 00 00 00 04 00 00 00\n"
     "      2      1060.000 FD     0301 Rx 12 00 01 02 03 04 05 06 07 08 09 0A 0B\n"
     "      3      1061.000 FB 18FF0001 Tx 2  AA BB\n"
     "      4      1062.000 RR     0123 Rx 4\n"
     "      5      1063.000 ST          Rx    00 00 00 08\n"
     "      6      1064.000 ER          Rx    04 00 02 00 00\n"
     "      7      1065.000 EV User-defined event\n"
     "      8      1066.000 FD     0301 Rx 13 00 01 02 03 04 05 06 07 08 09 0A 0B 0C\n",
     {"0 1765623601.059900 300 Rx dlc8 0000000004000000",
      "0 1765623601.060000 301 Rx fd dlc9 000102030405060708090A0B",
      "0 1765623601.061000 18FF0001x Tx fd brs dlc2 AABB", "0 1765623601.062000 123 Rx r dlc4",
      "0 1765623601.064000 error FF"},
     {"line 12: the length is out of range"},
     2,
     {}},
    {"2.1",
     ";$FILEVERSION=2.1\n"
     ";$STARTTIME=46004.5\n"
     ";$COLUMNS=N,O,T,B,I,d,R,L,D\n"
     "      1      1059.900 DT 1      0300 Rx -  8    00 00 00 00 04 00 00 00\n"
     "      2      1060.000 BI 2  18FF0001 Tx -  9    00 01 02 03 04 05 06 07 08 09 0A 0B\n"
     "      3      1061.000 FE 1      0301 Rx -  2    AA BB\n"
     "      4      1062.000 RR 1      0123 Rx -  4\n"
     "      5      1063.000 EC 1           Rx -       00 00 12 34\n"
     "      6      1064.000 DT 3      0300 Rx -  8    00 01\n"
     "      7      1065.000 DT 1      0800 Rx -  0\n"
     "      8 3000000000000 DT 1      0300 Rx -  0\n",
     {"1 1765623601.059900 300 Rx dlc8 0000000004000000",
      "2 1765623601.060000 18FF0001x Tx fd brs dlc9 000102030405060708090A0B",
      "1 1765623601.061000 301 Rx fd dlc2 AABB", "1 1765623601.062000 123 Rx r dlc4"},
     {"line 9: the line has fewer data bytes than its length says",
      "line 10: the identifier is not a hexadecimal number of its range", "line 11: the time lies after the year 2106"},
     1,
     {1, 2}},
    {"2.1, columns in another order",
     ";$FILEVERSION=2.1\n"
     ";$COLUMNS=N,O,T,I,d,B,l,D\n"
     "      1         5.5 DT 0123 Rx 2 2 AA BB\n",
     {"2 0.005500 123 Rx dlc2 AABB"},
     {},
     0,
     {2}},
};

TEST(TextTrace, EveryVersionIsReadIntoItsRecords)
{
    // A POSIX-style zone one hour east of UTC, in which the $STARTTIME of the cases is read.
    const LocalZone zone("CET-1");
    for (const Case& c : Cases) {
        const auto reader = ReadTextTrace(c.text);
        const std::vector<LogRecord> records = ReadAll(*reader);
        // With a $STARTTIME, the offset in milliseconds is added to the start, so 1059.9 ms gives
        // 1765623601.059900. Without it the offset alone counts, so 1841 ms in 1.0 is 1.841000.
        EXPECT_EQ(ToldAll(records), c.records) << c.name;
        EXPECT_EQ(SkippedPlaces(reader->Report()), c.skipped) << c.name;
        // Lines passed over are reported as one entry holding their count, and as no entry when
        // there are none; in 2.0 these are the ST and EV lines.
        const std::vector<LogPassed> passed =
            c.statusLines ? std::vector<LogPassed>{{"status, error counter and event lines", c.statusLines}}
                          : std::vector<LogPassed>{};
        EXPECT_EQ(reader->Report().passed, passed) << c.name;
        EXPECT_EQ(reader->Report().channels, c.channels) << c.name;
        // The count in the report must equal the records actually handed out.
        EXPECT_EQ(reader->Report().recordCount, records.size()) << c.name;
        const std::string_view text = c.text;
        // Every case text, whatever its version, must also be recognised by detection.
        EXPECT_TRUE(TextTraceLogFormat().detect(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
            << c.name;
    }
}

TEST(TextTrace, DetectionTellsTextTracesFromOtherFiles)
{
    auto detect = [](const std::string& head) {
        return TextTraceLogFormat().detect(std::span(reinterpret_cast<const uint8_t*>(head.data()), head.size()));
    };
    // A 1.x record line alone, with no header, is enough.
    EXPECT_TRUE(detect("     1)      1841  0300  8  00 11 22 33 44 55 66 77\n"));
    // So is a 2.x line with a type column.
    EXPECT_TRUE(detect("      1      1059.900 DT     0300 Rx 8  00\n"));
    // Comment lines before the first record do not hinder detection.
    EXPECT_TRUE(detect(";   no version\n;\n     1)      1059.9  Rx         0300  8  00\n"));
    // The head of a binary file, text followed by zero bytes, is refused.
    EXPECT_FALSE(detect(std::string("@TESKA-CANTRACE") + std::string(17, '\0')));
    // Nor do lines of other logs, comments followed by prose, or 4096 bytes with no line break
    // count as text traces.
    EXPECT_FALSE(detect("date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\n"));
    EXPECT_FALSE(detect("(1700000000.123456) can0 123#DEADBEEF\n"));
    EXPECT_FALSE(detect(";just a comment\nand then prose\n"));
    EXPECT_FALSE(detect(std::string(4096, 'x')));
}

TEST(TextTrace, AMissingFileIsNamed)
{
    Result result;
    // A missing file gives no reader and a message naming the path; the format offers no writer.
    EXPECT_EQ(TextTraceLogFormat().openReader("/nonexistent/trace.trc", result), nullptr);
    EXPECT_NE(result.Message().find("/nonexistent/trace.trc"), std::string::npos) << result.Message();
    EXPECT_EQ(TextTraceLogFormat().openWriter, nullptr);
}

} // namespace
} // namespace canrx

// The text logs the peers write, read through the format table: python-can's ASC and
// candump writers, can-utils' log2asc (both of its ASC forms) and asc2log. Every frame
// comes out, nothing is warned about; what carries no telegram is passed over.

#include "document/LogFormat.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/LogTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace test;

const char* const Python = "/usr/bin/python3";

bool Have(const std::string& check)
{
    return RunCommand(check + " >/dev/null 2>&1").status == 0;
}

struct Read {
    std::vector<std::string> records;  // as Told tells them, " esi" added
    LogReadReport report;
    std::string format;
};

Read ReadLog(const std::filesystem::path& path, bool withTimes)
{
    Read read;
    Result result;
    const LogFormat* format = DetectLogFormat(path, result);
    EXPECT_TRUE(format) << result.Message();
    if (!format)
        return read;
    read.format = format->name;
    auto reader = format->openReader(path, result);
    EXPECT_TRUE(reader) << result.Message();
    if (!reader)
        return read;
    for (const LogRecord& record : ReadAll(*reader)) {
        std::string told = Told(record) + (record.errorState ? " esi" : "");
        // Without times: "channel rest", for a peer that dates its log by the clock.
        if (!withTimes)
            told.erase(told.find(' '), told.find(' ', told.find(' ') + 1) - told.find(' '));
        read.records.push_back(told);
    }
    EXPECT_TRUE(reader->Failure()) << reader->Failure().Message();
    read.report = reader->Report();
    return read;
}

// Frames of every kind, written by python-can at 1709634030.5 and a quarter second apart.
constexpr const char* PythonMessages =
    "t = 1709634030.5\n"
    "ms = [can.Message(timestamp=t, arbitration_id=0x123, is_extended_id=False, data=[1, 2, 3], channel=0),\n"
    "      can.Message(timestamp=t + 0.25, arbitration_id=0x18DAF110, data=[8] * 8, channel=1, is_rx=False),\n"
    "      can.Message(timestamp=t + 0.5, arbitration_id=0x456, is_extended_id=False, is_remote_frame=True, dlc=3,"
    " channel=0),\n"
    "      can.Message(timestamp=t + 0.75, arbitration_id=0x7FF, is_extended_id=False, is_fd=True, bitrate_switch=True,"
    " error_state_indicator=True, data=list(range(12)), channel=2),\n"
    "      can.Message(timestamp=t + 1, is_error_frame=True, channel=0)]\n"
    "for m in ms:\n"
    "    w.on_message_received(m)\n"
    "w.stop()\n";

TEST(LogPeerWritten, PythonCansAscFile)
{
    if (!Have(std::string(Python) + " -c 'import can'"))
        GTEST_SKIP() << "python3-can is not installed (scripts/install-deps installs it)";
    TemporaryFolder folder;
    const auto path = folder / "theirs.asc";
    const CommandRun run = RunCommand(std::string(Python) + " -c \"import can\nw = can.ASCWriter('" + path.string()
                                      + "')\n" + PythonMessages + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    const Read read = ReadLog(path, true);
    EXPECT_EQ(read.format, "ASC");
    EXPECT_EQ(read.records, (std::vector<std::string>{
                                "1 1709634030.500000 123 Rx dlc3 010203",
                                "2 1709634030.750000 18DAF110x Tx dlc8 0808080808080808",
                                "1 1709634031.000000 456 Rx r dlc3",
                                "3 1709634031.250000 7FF Rx fd brs dlc9 000102030405060708090A0B esi",
                                "1 1709634031.500000 error FF",
                            }));
    EXPECT_EQ(read.report.skippedCount, 0u) << read.report.SkippedReport("ASC");
    EXPECT_EQ(read.report.passed, (std::vector<LogPassed>{{"the start of the measurement", 1}}));
}

TEST(LogPeerWritten, PythonCansCandumpFile)
{
    if (!Have(std::string(Python) + " -c 'import can'"))
        GTEST_SKIP() << "python3-can is not installed (scripts/install-deps installs it)";
    TemporaryFolder folder;
    const auto path = folder / "theirs.log";
    const CommandRun run = RunCommand(std::string(Python) + " -c \"import can\nw = can.CanutilsLogWriter('"
                                      + path.string() + "')\n" + PythonMessages + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    const Read read = ReadLog(path, true);
    EXPECT_EQ(read.format, "candump");
    // Channels in the order their interfaces first appear: can0, can1, can2, then the
    // error frame's interface, which python-can names after no channel.
    ASSERT_EQ(read.records.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(read.records.begin(), read.records.end() - 1),
              (std::vector<std::string>{
                  "1 1709634030.500000 123 Rx dlc3 010203",
                  "2 1709634030.750000 18DAF110x Tx dlc8 0808080808080808",
                  // python-can writes a remote frame without its length ("456#R").
                  "1 1709634031.000000 456 Rx r dlc0",
                  "3 1709634031.250000 7FF Rx fd brs dlc9 000102030405060708090A0B esi",
              }));
    EXPECT_NE(read.records.back().find("1709634031.500000 error FF"), std::string::npos) << read.records.back();
    EXPECT_EQ(read.report.skippedCount, 0u) << read.report.SkippedReport("candump");
}

// log2asc's two forms of the same candump log: classic lines, and every frame as a CAN FD
// line whose flags tell the classic ones (-f).
TEST(LogPeerWritten, Log2ascFilesInBothForms)
{
    if (!Have("command -v log2asc"))
        GTEST_SKIP() << "can-utils is not installed (scripts/install-deps installs it)";
    TemporaryFolder folder;
    WriteText(folder / "ours.log", "(1700000000.000100) can0 123#1122\n"
                                   "(1700000000.000200) can1 18DAF110#R3 T\n"
                                   "(1700000000.000300) can0 7FF##3000102030405060708090A0B\n"
                                   "(1700000000.000400) can1 456#0102030405060708\n"
                                   "(1700000000.000500) can0 20000088#0000040A00000000\n");
    for (const char* form : {"", "-f "}) {
        const auto path = folder / "theirs.asc";
        const CommandRun run =
            RunCommand(std::string("log2asc ") + form + "-I " + (folder / "ours.log").string() + " -O " + path.string()
                       + " can0 can1");
        ASSERT_EQ(run.status, 0) << run.output;
        const Read read = ReadLog(path, false);
        std::vector<std::string> expected = {
            "1 123 Rx dlc2 1122",
            "2 18DAF110x Tx r dlc3",
            "1 7FF Rx fd brs dlc9 000102030405060708090A0B esi",
            "2 456 Rx dlc8 0102030405060708",
            // log2asc -f writes an error frame as a frame of identifier 88 holding the
            // kernel's bytes: read as it stands.
            *form ? "1 88 Rx dlc8 0000040A00000000" : "1 error FF",
        };
        EXPECT_EQ(read.records, expected) << form;
        EXPECT_EQ(read.report.skippedCount, 0u) << form << read.report.SkippedReport("ASC");
    }
}

TEST(LogPeerWritten, Asc2logFile)
{
    if (!Have("command -v asc2log"))
        GTEST_SKIP() << "can-utils is not installed (scripts/install-deps installs it)";
    TemporaryFolder folder;
    WriteText(folder / "ours.asc",
              "date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\nno internal events logged\n"
              "Begin Triggerblock Sun Dec 13 07:06:27.123 pm 2026\n"
              "   0.000000 Start of measurement\n"
              "   0.000100 1  123             Rx   d 2 11 22\n"
              "   0.000200 2  18DAF110x       Tx   r 3\n"
              "   0.000300 CANFD   1 Rx        7FF                                   1 1 9 12 00 01 02 03 04 05 06 07 "
              "08 09 0A 0B   130000  130     7000 0 0 0 0 0\n"
              "   0.000400 1  ErrorFrame\n"
              "End TriggerBlock\n");
    const auto path = folder / "theirs.log";
    const CommandRun run =
        RunCommand("asc2log -I " + (folder / "ours.asc").string() + " -O " + path.string() + " 2>/dev/null");
    ASSERT_EQ(run.status, 0) << run.output;
    const Read read = ReadLog(path, false);
    EXPECT_EQ(read.records, (std::vector<std::string>{
                                "1 123 Rx dlc2 1122",
                                "2 18DAF110x Tx r dlc3",
                                "1 7FF Rx fd brs dlc9 000102030405060708090A0B esi",
                                "1 error FF",
                            }));
    EXPECT_EQ(read.report.skippedCount, 0u) << read.report.SkippedReport("candump");
}

} // namespace
} // namespace canrx

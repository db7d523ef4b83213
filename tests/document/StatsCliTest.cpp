// canrx-cli stats over a small trace: the summary line, one line per key, the span (by
// telegram numbers) and the bit rates from the command line, and the errors of wrong ranges.

#include "document/TraceFile.h"
#include "tests/platform/CommandRun.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Cli;
using CliRun = test::CommandRun;

class StatsCliTest : public ::testing::Test {
protected:
    StatsCliTest()
    {
        // 0x123 (2 bytes) at 0, 10 and 30 ms; 0x456 extended at 5 and 25 ms; an overrun.
        std::vector<uint8_t> trace = TraceHeader(1'000'000'000'000);
        AppendTraceRecord(trace, {0, false, false, false, 2, 0x123, {1, 2}, std::nullopt});
        AppendTraceRecord(trace, {5, true, false, false, 2, 0x456, {1, 2}, std::nullopt});
        AppendTraceRecord(trace, {10, false, false, false, 2, 0x123, {1, 3}, std::nullopt});
        AppendTraceRecord(trace, {25, true, false, false, 2, 0x456, {1, 2}, std::nullopt});
        AppendTraceRecord(trace, {30, false, false, false, 2, 0x123, {1, 4}, std::nullopt});
        AppendTraceRecord(trace, {40, false, false, false, 0, 0, {}, uint8_t{1}});
        test::WriteBytes(folder / "t.trc", trace);
    }
    std::string Trace() const { return (folder / "t.trc").string(); }

    test::TemporaryFolder folder;
};

TEST_F(StatsCliTest, SummaryThenOneLinePerKey)
{
    // Worst case 75 bits per standard and 100 per extended 2-byte frame: 850 µs in 30 ms
    // at 500 kbit/s.
    const CliRun run = Cli("stats " + Trace());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output,
              "No. 1 to 5: 5 telegrams in 0.030000 s (166.7/s), bus load 2.83 %\n"
              "Identifier\tFrame\tCount\tMin (ms)\tMax (ms)\tMean (ms)\tStd-Dev (ms)\n"
              "123\tData\t3\t10.000\t20.000\t15.000\t7.071068\n"
              "00000456\tData ext\t2\t20.000\t20.000\t20.000\t-\n"
              "Overrun\t\t1\t-\t-\t-\t-\n");

    // Both forms of an option's value, and a later one replacing an earlier one.
    for (const char* options : {" --from 2 --to 3 --bitrate 250000", " --from=2 --to=3 --bitrate=250000",
                                " --bitrate 500000 --from 1 --to 3 --from=2 --bitrate=250000"}) {
        const CliRun slower = Cli("stats " + Trace() + options);
        ASSERT_EQ(slower.status, 0) << options << ": " << slower.output;
        EXPECT_EQ(slower.output.substr(0, slower.output.find('\n')),
                  "No. 2 to 3: 2 telegrams in 0.005000 s (400.0/s), bus load 14.00 %")
            << options;
    }
}

TEST_F(StatsCliTest, WrongRangesAndInputsSayWhy)
{
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"--from 0", 2, "--from needs a positive number, not '0'"},
        {"--to 6", 1, "there is no telegram No. 6: the list holds No. 1 to 5"},
        {"--from 4 --to 2", 2, "--from 4 comes after --to 2"},
        // Both rows beyond the list: still the order is wrong whatever the input holds.
        {"--from 9 --to 8", 2, "--from 9 comes after --to 8"},
        {"--from 7", 1, "there is no telegram No. 7: the list holds No. 1 to 5"},
        {"--bitrate 1", 2, "--bitrate needs a bit rate from 5000 to 20000000 (bit/s), not '1'"},
        {"--bitrate 20000001", 2, "--bitrate needs a bit rate from 5000 to 20000000 (bit/s), not '20000001'"},
        {"--data-bitrate 4999", 2, "--data-bitrate needs a bit rate from 5000 to 20000000 (bit/s), not '4999'"},
        {"--bitrate", 2, "--bitrate needs a bit rate"},
        {"--frm 2", 2, "unknown option '--frm'"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli("stats " + Trace() + " " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    }
    const CliRun missing = Cli("stats " + (folder / "none.trc").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("none.trc"), std::string::npos) << missing.output;
}

} // namespace
} // namespace canrx

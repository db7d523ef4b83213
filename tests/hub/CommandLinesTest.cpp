// The three programs keep one rule on the command line: --help on standard output and
// exit 0; a usage error names the fault, prints the usage on standard error and exits
// 2; a failed input exits 1. Each --help says so.

#include "tests/platform/CommandRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace canrx {
namespace {

struct Streams {
    int status = -1;
    std::string out;
    std::string error;
};

// Runs the command twice, once for each stream, since the test's helper merges them.
Streams RunBoth(const std::string& command)
{
    Streams streams;
    const test::CommandRun out = test::RunCommand("{ " + command + " 2>/dev/null; }");
    const test::CommandRun error = test::RunCommand("{ " + command + " 2>&1 >/dev/null; }");
    streams.status = out.status;
    streams.out = out.output;
    streams.error = error.output;
    return streams;
}

std::vector<std::string> Programs()
{
    std::vector<std::string> programs = {CANRX_CLI_PATH, CANRX_HUB_PATH};
#ifdef CANRX_WINDOW_PATH
    programs.push_back(CANRX_WINDOW_PATH);
#endif
    return programs;
}

TEST(CommandLines, HelpGoesToStandardOutputAndNamesTheExitCodes)
{
    for (const std::string& program : Programs()) {
        const Streams help = RunBoth(program + " --help");
        EXPECT_EQ(help.status, 0) << program;
        EXPECT_TRUE(help.error.empty()) << program << ": " << help.error;
        EXPECT_NE(help.out.find("usage: "), std::string::npos) << program << ": " << help.out;
        EXPECT_NE(help.out.find("xit status: 0"), std::string::npos) << program << ": " << help.out;
    }
}

TEST(CommandLines, UsageErrorsExitTwoWithTheUsageOnStandardError)
{
    const std::string cli = CANRX_CLI_PATH;
    const std::string hub = CANRX_HUB_PATH;
    std::vector<std::string> commands = {
        cli + " --bogus",
        cli + " stats",
        cli + " stats x.trc --bitrate 1",
        cli + " export-csv in.trc",
        hub + " --bogus",
        hub + " --port 70000",
        hub + " --channels",
    };
#ifdef CANRX_WINDOW_PATH
    commands.push_back("QT_QPA_PLATFORM=offscreen " + std::string(CANRX_WINDOW_PATH) + " --bogus");
#endif
    for (const std::string& command : commands) {
        const Streams run = RunBoth(command);
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_TRUE(run.out.empty()) << command << ": " << run.out;
        EXPECT_NE(run.error.find("usage: "), std::string::npos) << command << ": " << run.error;
    }
}

TEST(CommandLines, FailedInputsExitOne)
{
    const std::string cli = CANRX_CLI_PATH;
    const std::string hub = CANRX_HUB_PATH;
    for (const std::string& command : {cli + " stats /nonexistent/x.trc", cli + " export-csv /nonexistent/x.trc -o /tmp/x.csv",
                                       hub + " --candump /nonexistent/x.log", hub + " --trace /nonexistent/x.trc"}) {
        const Streams run = RunBoth(command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.error.find("/nonexistent/x."), std::string::npos) << command << ": " << run.error;
        EXPECT_EQ(run.error.find("usage: "), std::string::npos) << command << ": an input fault is no usage error";
    }
}

} // namespace
} // namespace canrx

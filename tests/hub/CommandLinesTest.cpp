// The three programs keep one rule on the command line: --help on standard output and
// exit 0; a usage error names the fault, prints the usage on standard error and exits
// 2; a failed input exits 1. Each --help says so.

#include "tests/platform/CommandRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace canrx {
namespace {

// Exit status and the text of each stream from one run. status is -1 until a run sets it.
struct Streams {
    int status = -1;
    std::string out;
    std::string error;
};

// Runs the command twice, once for each stream, since the test's helper merges them.
Streams RunBoth(const std::string& command)
{
    Streams streams;
    // "2>/dev/null" keeps standard output alone. In the second run "2>&1 >/dev/null" first points
    // standard error at the pipe and then sends standard output away, so the order of the two
    // redirections decides what is captured. The braces make the redirections cover the whole
    // command, including any variable set before the program.
    const test::CommandRun out = test::RunCommand("{ " + command + " 2>/dev/null; }");
    const test::CommandRun error = test::RunCommand("{ " + command + " 2>&1 >/dev/null; }");
    // Only the first run's status is kept.
    streams.status = out.status;
    streams.out = out.output;
    streams.error = error.output;
    return streams;
}

std::vector<std::string> Programs()
{
    // The command-line program and the hub are always tested; the window program is added only
    // when its path is defined at build time.
    std::vector<std::string> programs = {CANRX_CLI_PATH, CANRX_HUB_PATH};
#ifdef CANRX_WINDOW_PATH
    programs.push_back(CANRX_WINDOW_PATH);
#endif
    return programs;
}

TEST(CommandLines, HelpGoesToStandardOutputAndNamesTheExitCodes)
{
    for (const std::string& program : Programs()) {
        // --help must print the usage to standard output and nothing to standard error.
        const Streams help = RunBoth(program + " --help");
        EXPECT_EQ(help.status, 0) << program;
        EXPECT_TRUE(help.error.empty()) << program << ": " << help.error;
        EXPECT_NE(help.out.find("usage: "), std::string::npos) << program << ": " << help.out;
        // "xit status: 0" matches both "Exit status" and "exit status".
        EXPECT_NE(help.out.find("xit status: 0"), std::string::npos) << program << ": " << help.out;
    }
}

TEST(CommandLines, UsageErrorsExitTwoWithTheUsageOnStandardError)
{
    const std::string cli = CANRX_CLI_PATH;
    const std::string hub = CANRX_HUB_PATH;
    // Each line is wrong in another way: an unknown option, a command without its input, a bad
    // option value, a missing -o, a port above the largest TCP port (65535), and an option without
    // its value.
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
    // QT_QPA_PLATFORM=offscreen lets the window start without a display, so only its option check
    // can fail.
    commands.push_back("QT_QPA_PLATFORM=offscreen " + std::string(CANRX_WINDOW_PATH) + " --bogus");
#endif
    for (const std::string& command : commands) {
        const Streams run = RunBoth(command);
        EXPECT_EQ(run.status, 2) << command;
        // Nothing may reach standard output on a usage error.
        EXPECT_TRUE(run.out.empty()) << command << ": " << run.out;
        EXPECT_NE(run.error.find("usage: "), std::string::npos) << command << ": " << run.error;
    }
}

// Every command reads its command line through the one parser: the message names the
// option and the cause, and the usage that follows is the command's own.
TEST(CommandLines, UsageErrorsNameTheCauseAndShowTheCommandsUsage)
{
    // Each case pairs a wrong command line with the exact message it must print and the start of
    // the usage for that command or subcommand.
    const std::string cli = CANRX_CLI_PATH;
    const std::string hub = CANRX_HUB_PATH;
    const struct {
        std::string command;
        std::string message;
        std::string usage;
    } cases[] = {
        {cli + " import a.trc", "canrx-cli: missing option -o OUT.cmr", "usage: canrx-cli import IN... -o OUT.cmr"},
        {cli + " export-csv a.trc b.trc -o x.csv", "extra argument 'b.trc' (the command takes IN)",
         "usage: canrx-cli export-csv IN -o OUT.csv [--all-data-bytes] [view switches]"},
        {cli + " dump a.trc --show-raw=some", "--show-raw needs none, all or decoded, not 'some'",
         "usage: canrx-cli dump IN"},
        {cli + " export-candump a.trc -o", "-o needs OUT.log", "usage: canrx-cli export-candump IN -o OUT.log"},
        {cli + " symx-from-dbc -o x.symx", "missing argument IN.dbc", "usage: canrx-cli symx-from-dbc"},
        {cli + " symbols a.dbc", "missing option -o OUT", "usage: canrx-cli symbols IN -o OUT"},
        {cli + " decode --symbols x.symx --separator ab", "--separator needs one character, not 'ab'",
         "usage: canrx-cli decode --symbols FILE [--separator C]"},
        {cli + " stats a.trc --from=x", "--from needs a positive number, not 'x'", "usage: canrx-cli stats IN"},
        {cli + " bench store --telegrams 0", "--telegrams needs a whole number of at least 1, not '0'",
         "usage: canrx-cli bench store [--telegrams N]"},
        {cli + " bench soak --rate 0.5", "--rate needs a number from 1 to 10000000, not '0.5'",
         "usage: canrx-cli bench soak"},
        {cli + " bench journal --seconds", "--seconds needs a whole number from 1 to 86400",
         "usage: canrx-cli bench journal [--seconds N]"},
        {cli + " bench copydata --clients 10001", "--clients needs a number of clients from 1 to 10000, not '10001'",
         "usage: canrx-cli bench copydata"},
        {cli + " bench files --no-marks", "unknown option '--no-marks'", "usage: canrx-cli bench files"},
        {cli + " bench nothing", "unknown command 'bench'", "usage: canrx-cli [--lang de|en]"},
        {hub + " --channels 17", "canrx-hub: --channels needs a whole number from 1 to 16, not '17'",
         "usage: canrx-hub [options]"},
        {hub + " --autostart=yes", "--autostart takes no value, not 'yes'", "usage: canrx-hub"},
        {hub + " --socketcan can0,,can1", "--socketcan needs interface names (can0, or can0,can1), not 'can0,,can1'",
         "usage: canrx-hub"},
        {hub + " --trace a.trc --candump b.log", "--replay, --trace and --candump do not go together: the hub replays one file",
         "usage: canrx-hub"},
        {hub + " --flood --socketcan vcan0", "--flood does not go with --socketcan: a live bus sets its own pace",
         "usage: canrx-hub"},
    };
    for (const auto& c : cases) {
        const Streams run = RunBoth(c.command);
        EXPECT_EQ(run.status, 2) << c.command;
        EXPECT_TRUE(run.out.empty()) << c.command << ": " << run.out;
        // The message must end its line, so a longer message with the same beginning fails the
        // check.
        EXPECT_NE(run.error.find(c.message + "\n"), std::string::npos) << c.command << ": " << run.error;
        EXPECT_NE(run.error.find(c.usage), std::string::npos) << c.command << ": " << run.error;
    }
}

// A command's --help is its own usage, from the declarations that read its options.
TEST(CommandLines, EachCommandsHelpDescribesItsOptions)
{
    const std::string cli = CANRX_CLI_PATH;
    const Streams stats = RunBoth(cli + " stats --help");
    EXPECT_EQ(stats.status, 0);
    EXPECT_TRUE(stats.error.empty()) << stats.error;
    // rfind with position 0 returns 0 only when the output starts with this usage line.
    EXPECT_EQ(stats.out.rfind("usage: canrx-cli stats IN [--from NO] [--to NO] [--bitrate B] [--data-bitrate B] "
                              "[--strict] [--verbose]\n",
                              0),
              0u)
        << stats.out;
    // The options section gives --bitrate on a line of its own, indented by two spaces.
    EXPECT_NE(stats.out.find("\n  --bitrate B "), std::string::npos) << stats.out;
    const std::string hub = CANRX_HUB_PATH;
    // --version must exit 0 and begin with the program's name and a space.
    for (const auto& [program, name] : {std::pair{cli, "canrx-cli "}, std::pair{hub, "canrx-hub "}}) {
        const Streams version = RunBoth(program + " --version");
        EXPECT_EQ(version.status, 0) << program << ": " << version.error;
        EXPECT_EQ(version.out.rfind(name, 0), 0u) << program << ": " << version.out;
    }
    // A command line without a command is a usage error.
    EXPECT_EQ(RunBoth(cli).status, 2) << "no command";
    // Asked for on a wrong command line, the usage is what the user wants.
    EXPECT_EQ(RunBoth(cli + " bench store --telegrams 0 --help").status, 0);
    const Streams all = RunBoth(cli + " --help");
    // The full --help lists each bench subcommand with its options, starting in one column.
    EXPECT_NE(all.out.find("\n  bench soak     [--seconds N] [--rate N] [--stall MS] [--hub PATH]"), std::string::npos)
        << all.out;
}

#ifdef CANRX_WINDOW_PATH
// The window knows a wrong command line before it looks for a display, and takes a theme
// code as the screenshots do.
TEST(CommandLines, TheWindowChecksItsCommandLineBeforeTheDisplayAndTakesATheme)
{
    // env -u removes DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM, so the window finds no display.
    // A usage error must still come first, with status 2.
    const std::string headless = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(CANRX_WINDOW_PATH);
    const struct {
        std::string arguments;
        std::string fault;
    } cases[] = {
        {" --bogus", "canrx: unknown option '--bogus'"},
        {" --theme", "canrx: unknown option '--theme'"},
        {" --theme=0x7435", "canrx: --theme needs a theme code of the main application (0x7448: dark), not '0x7435'"},
        {" --theme=dark", "not 'dark'"},
    };
    for (const auto& c : cases) {
        const Streams run = RunBoth(headless + c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.error.find(c.fault + "\n"), std::string::npos) << run.error;
        EXPECT_NE(run.error.find("usage: canrx"), std::string::npos) << run.error;
    }
    // Toolkit options are no usage error: without a display it ends for want of one.
    const Streams styled = RunBoth(headless + " -style fusion --theme=0x7448");
    // Status 1 rather than 2 shows the command line was accepted and only the display was missing.
    EXPECT_EQ(styled.status, 1);
    EXPECT_NE(styled.error.find("no display"), std::string::npos) << styled.error;
    // The window's help gives the theme option in its =CODE form.
    EXPECT_NE(RunBoth(std::string(CANRX_WINDOW_PATH) + " --help").out.find("--theme=CODE"), std::string::npos);
}
#endif

TEST(CommandLines, FailedInputsExitOne)
{
    const std::string cli = CANRX_CLI_PATH;
    const std::string hub = CANRX_HUB_PATH;
    // Every input lies under /nonexistent, so each fails to open. The hub is tried with both its
    // candump and its trace replay.
    for (const std::string& command : {cli + " stats /nonexistent/x.trc", cli + " export-csv /nonexistent/x.trc -o /tmp/x.csv",
                                       hub + " --candump /nonexistent/x.log", hub + " --trace /nonexistent/x.trc"}) {
        const Streams run = RunBoth(command);
        EXPECT_EQ(run.status, 1) << command;
        // The error must name the file that failed.
        EXPECT_NE(run.error.find("/nonexistent/x."), std::string::npos) << command << ": " << run.error;
        EXPECT_EQ(run.error.find("usage: "), std::string::npos) << command << ": an input fault is no usage error";
    }
}

} // namespace
} // namespace canrx

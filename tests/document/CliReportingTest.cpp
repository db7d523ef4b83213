// How every canrx-cli command reports what its inputs held and ends: damaged records are
// warnings (exit 0, output written; --strict: exit 1, nothing written), a file without
// telegrams is a file, and only a file that cannot be read fails. Also what convert does
// with many inputs (folders, merged by time, logs of any length), and what becomes of an
// output when the program is interrupted, writes through a link or loses its standard
// output. Real files, the program as a process.

#include "document/TraceFile.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace canrx {
namespace {

using test::Cli;
using test::TemporaryFolder;
using CliRun = test::CommandRun;

std::string Text(const std::filesystem::path& path)
{
    const auto bytes = test::FileBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::size_t Lines(const std::string& text)
{
    return std::size_t(std::count(text.begin(), text.end(), '\n'));
}

class CliReportingTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    std::size_t FilesIn(const std::filesystem::path& path) const
    {
        return std::size_t(std::distance(std::filesystem::directory_iterator(path), {}));
    }

    TemporaryFolder folder;
};

// One input of each kind, for each format a test can write by hand.
struct Input {
    const char* name;
    enum Kind { Clean, Damaged, Empty, Unreadable } kind;
};

void WriteInputs(const std::filesystem::path& folder)
{
    std::vector<uint8_t> trace = TraceHeader(1'000'000'000'000);
    AppendTraceRecord(trace, {0, false, false, false, 2, 0x123, {1, 2}, std::nullopt});
    AppendTraceRecord(trace, {10, false, false, false, 1, 0x124, {3}, std::nullopt});
    test::WriteBytes(folder / "clean.trc", trace);
    // An event kind without a length stops the walk: what came before is kept.
    std::vector<uint8_t> stops = trace;
    AppendTraceRecord(stops, {20, false, false, false, 0, 0, {}, uint8_t{9}});
    test::WriteBytes(folder / "damaged.trc", stops);
    test::WriteBytes(folder / "empty.trc", TraceHeader(0));
    test::WriteText(folder / "unreadable.trc", "@TESKA-CANTRACX" + std::string(17, '\0'));

    test::WriteText(folder / "clean.log", "(1700000000.000100) can0 123#0102\n(1700000000.000200) can0 124#03\n");
    test::WriteText(folder / "damaged.log", "(1700000000.000100) can0 123#0102\n(1700000000.000150) can0 125#0\n"
                                            "(1700000000.000200) can0 124#03\n");

    const std::string asc = "date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\n"
                            "Begin Triggerblock Sun Dec 13 07:06:27.123 pm 2026\n   0.000000 Start of measurement\n";
    test::WriteText(folder / "clean.asc", asc + "   1.000000 1  123 Rx d 2 01 02\n   2.000000 1  124 Rx d 1 03\n"
                                                "End TriggerBlock\n");
    test::WriteText(folder / "damaged.asc", asc + "   1.000000 1  123 Rx d 2 01 02\n   1.500000 1  125 Rx d 8 01\n"
                                                  "   2.000000 1  124 Rx d 1 03\nEnd TriggerBlock\n");
    test::WriteText(folder / "empty.asc", asc + "End TriggerBlock\n");

    const std::string text = ";$FILEVERSION=1.1\n;$STARTTIME=46004.5\n;   Message Number\n";
    test::WriteText(folder / "clean-text.trc", text + "     1)      1059.9  Rx         0300  1  7F\n");
    test::WriteText(folder / "damaged-text.trc", text + "     1)      1059.9  Rx         0300  1  7F\n"
                                                        "     2)      1060.0  Rx         0301  8  01\n");
    test::WriteText(folder / "empty-text.trc", text);
}

// Every command on every kind of input: the exit status, the output, and what stands on
// standard error.
TEST_F(CliReportingTest, EveryCommandWritesPastDamageAndFailsOnlyOnWhatCannotBeRead)
{
    WriteInputs(folder.Path());
    // A BLF of our own writer and one without objects.
    ASSERT_EQ(Cli("convert " + Path("clean.log") + " -o " + Path("clean.blf")).status, 0);
    const CliRun noObjects = Cli("convert " + Path("empty.asc") + " -o " + Path("empty.blf"));
    ASSERT_EQ(noObjects.status, 0) << noObjects.output;

    const Input inputs[] = {
        {"clean.trc", Input::Clean},         {"damaged.trc", Input::Damaged},    {"empty.trc", Input::Empty},
        {"unreadable.trc", Input::Unreadable}, {"clean.log", Input::Clean},      {"damaged.log", Input::Damaged},
        {"clean.asc", Input::Clean},         {"damaged.asc", Input::Damaged},    {"empty.asc", Input::Empty},
        {"clean-text.trc", Input::Clean},    {"damaged-text.trc", Input::Damaged}, {"empty-text.trc", Input::Empty},
        {"clean.blf", Input::Clean},         {"empty.blf", Input::Empty},        {"missing.log", Input::Unreadable},
    };
    const struct {
        const char* command;
        const char* output;  // nullptr: standard output
    } commands[] = {
        {"import", "out.cmr"}, {"convert", "out.asc"},  {"export-csv", "out.csv"},
        {"export-candump", "out.log"}, {"dump", nullptr}, {"stats", nullptr},
    };
    for (const Input& input : inputs) {
        for (const auto& command : commands) {
            for (const bool strict : {false, true}) {
                if (strict && input.kind != Input::Damaged)
                    continue;
                const std::string arguments = std::string(command.command) + (strict ? " --strict " : " ")
                                            + Path(input.name) + (command.output ? " -o " + Path(command.output) : "");
                SCOPED_TRACE(arguments);
                const CliRun run = Cli(arguments);
                const bool fails = input.kind == Input::Unreadable || strict;
                EXPECT_EQ(run.status, fails ? 1 : 0) << run.output;
                EXPECT_EQ(run.output.find("An error has occurred"), std::string::npos) << run.output;
                if (command.output) {
                    EXPECT_EQ(std::filesystem::exists(folder / command.output), !fails);
                    std::filesystem::remove(folder / command.output);
                }
                if (input.kind == Input::Damaged) {
                    EXPECT_NE(run.output.find(std::string("canrx-cli: ") + Path(input.name)), std::string::npos)
                        << "the warning names the file: " << run.output;
                }
                if (strict) {
                    EXPECT_NE(run.output.find("--strict: 1 warning about the inputs; nothing was written"),
                              std::string::npos)
                        << run.output;
                }
            }
        }
    }
    EXPECT_EQ(FilesIn(folder.Path()), std::size(inputs) - 1) << "no output or temporary file stays";
}

// Several inputs into one output come out in time order, each input's own order kept.
TEST_F(CliReportingTest, SeveralInputsAreMergedByTime)
{
    test::WriteText(folder / "later.log", "(1700000000.000200) can0 200#02\n(1700000000.000400) can0 200#04\n");
    test::WriteText(folder / "earlier.log", "(1700000000.000100) can1 100#01\n(1700000000.000200) can1 100#02\n"
                                            "(1700000000.000300) can1 100#03\n");
    const CliRun run = Cli("convert " + Path("later.log") + " " + Path("earlier.log") + " -o " + Path("merged.log"));
    ASSERT_EQ(run.status, 0) << run.output;
    // Each log numbers its interfaces from 1 as they appear: both are channel 1 here.
    EXPECT_EQ(Text(folder / "merged.log"), "(1700000000.000100) can0 100#01\n"
                                           "(1700000000.000200) can0 200#02\n"
                                           "(1700000000.000200) can0 100#02\n"
                                           "(1700000000.000300) can0 100#03\n"
                                           "(1700000000.000400) can0 200#04\n");
}

// A pcap holds one interface: can0, can1 and can3 used to come back as can0 without a
// word. The conversion says how many it merged and points to pcapng, which keeps them.
TEST_F(CliReportingTest, SeveralChannelsIntoAPcapAreNamedAndPointToPcapng)
{
    test::WriteText(folder / "three.log", "(1700000000.000100) can0 100#01\n(1700000000.000200) can1 200#02\n"
                                          "(1700000000.000300) can3 300#03\n(1700000000.000400) can1 201#04\n");
    const CliRun pcap = Cli("convert " + Path("three.log") + " -o " + Path("three.pcap"));
    ASSERT_EQ(pcap.status, 0) << pcap.output;
    EXPECT_NE(pcap.output.find("canrx-cli: " + Path("three.pcap") +
                               ": 3 telegrams of channels 2, 3 were written as channel 1: a pcap file holds one "
                               "interface and no direction; write a .pcapng file to keep them"),
              std::string::npos)
        << pcap.output;
    const CliRun pcapng = Cli("convert " + Path("three.log") + " -o " + Path("three.pcapng"));
    ASSERT_EQ(pcapng.status, 0) << pcapng.output;
    EXPECT_EQ(pcapng.output.find("pcap file holds"), std::string::npos) << pcapng.output;
    const CliRun back = Cli("convert " + Path("three.pcapng") + " -o " + Path("back.log"));
    ASSERT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(Text(folder / "back.log"), "(1700000000.000100) can0 100#01\n(1700000000.000200) can1 200#02\n"
                                         "(1700000000.000300) can2 300#03\n(1700000000.000400) can1 201#04\n");
}

// convert --to: each input, and the files of a folder, into the output folder under
// their own names; one that fails is counted and does not stop the others.
TEST_F(CliReportingTest, BatchConvertWritesEachInputUnderItsOwnName)
{
    WriteInputs(folder.Path());
    std::filesystem::create_directory(folder / "in");
    std::filesystem::copy_file(folder / "clean.log", folder / "in" / "drive.log");
    std::filesystem::copy_file(folder / "damaged.asc", folder / "in" / "bench.asc");
    const CliRun run = Cli("convert " + Path("in") + " " + Path("clean.trc") + " --to blf -o " + Path("out"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : {"drive.blf", "bench.blf", "clean.blf"})
        EXPECT_TRUE(std::filesystem::exists(folder / "out" / name)) << name;
    EXPECT_NE(run.output.find("canrx-cli: 3 files converted, 6 telegrams, 1 warning, 0 failed\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("[1/3]"), std::string::npos) << "progress lines only on a terminal";
    const CliRun back = Cli("dump " + Path("out/bench.blf"));
    EXPECT_EQ(Lines(back.output), 2u) << back.output;

    // An input that cannot be read, and a second input of the same name, fail alone.
    std::filesystem::copy_file(folder / "unreadable.trc", folder / "in" / "notes.trc");
    test::WriteText(folder / "in" / "drive.asc", "base hex  timestamps absolute\n   1.000000 1  123 Rx d 2 01 02\n"
                                                "   2.000000 1  124 Rx d 1 03\n");
    const CliRun failing = Cli("convert " + Path("in") + " --to log -o " + Path("logs"));
    EXPECT_EQ(failing.status, 1) << failing.output;
    EXPECT_NE(failing.output.find("2 files converted, 4 telegrams, 1 warning, 2 failed\n"), std::string::npos)
        << failing.output;
    EXPECT_NE(failing.output.find("drive.log is not converted: " + Path("logs/drive.log") + " was written from"),
              std::string::npos)
        << failing.output;
    EXPECT_EQ(FilesIn(folder / "logs"), 2u);

    // A file where the folder belongs is a usage error, as is a folder without --to.
    EXPECT_EQ(Cli("convert " + Path("clean.log") + " --to asc -o " + Path("clean.trc")).status, 2);
    EXPECT_EQ(Cli("convert " + Path("clean.log") + " -o " + Path("out")).status, 2);
    EXPECT_EQ(Cli("convert " + Path("clean.log") + " --to xyz -o " + Path("out")).status, 2);
}

// Beyond the million telegrams the window keeps, every command that needs no document
// goes on to the end; a document keeps its limit and counts the rest in a warning.
TEST_F(CliReportingTest, NoTelegramIsDroppedSilently)
{
    constexpr std::size_t Telegrams = 1'000'100;
    {
        std::ofstream log(folder / "big.asc");
        log << "date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\n";
        char line[64];
        for (std::size_t i = 0; i < Telegrams; ++i) {
            std::snprintf(line, sizeof line, "%zu.%06zu 1 %zX Rx d 1 %02zX\n", i / 1000000, i % 1000000,
                          0x100 + i % 7, i & 0xFF);
            log << line;
        }
    }
    const CliRun csv = Cli("export-csv " + Path("big.asc") + " -o " + Path("big.csv"));
    ASSERT_EQ(csv.status, 0) << csv.output;
    const std::string text = Text(folder / "big.csv");
    EXPECT_EQ(Lines(text), Telegrams + 2) << "two header lines and every telegram";
    EXPECT_NE(text.find("\r\n1000100;"), std::string::npos) << "numbered on to the end";

    const CliRun converted = Cli("convert " + Path("big.asc") + " -o " + Path("big.log"));
    ASSERT_EQ(converted.status, 0) << converted.output;
    EXPECT_EQ(Lines(Text(folder / "big.log")), Telegrams);

    for (const char* input : {"big.asc", "big.log"}) {
        const CliRun stats = Cli("stats " + Path(input));
        EXPECT_EQ(stats.status, 0) << input << stats.output;
        EXPECT_EQ(stats.output.rfind("No. 1 to 1000100: 1000100 telegrams", 0), 0u) << input << stats.output;
    }
}

// A document keeps the window's limit, or --limit, and counts the rest in a warning
// (a failure under --strict); dump, which needs none, shows them all.
TEST_F(CliReportingTest, ADocumentKeepsItsLimitAndSaysHowManyItLeftOut)
{
    std::string log = "date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\n";
    for (int i = 0; i < 10; ++i)
        log += "0.00000" + std::to_string(i) + " 1 123 Rx d 1 01\n";
    test::WriteText(folder / "ten.asc", log);
    for (const char* command : {"import", "convert"}) {
        SCOPED_TRACE(command);
        const CliRun limited = Cli(std::string(command) + " " + Path("ten.asc") + " --limit 4 -o " + Path("ten.cmr"));
        EXPECT_EQ(limited.status, 0) << limited.output;
        EXPECT_NE(limited.output.find("ten.asc: the first 4 telegrams were kept, as many as the telegram limit holds; "
                                      "the 6 after them were left out."),
                  std::string::npos)
            << limited.output;
        EXPECT_EQ(Lines(Cli("dump " + Path("ten.cmr")).output), 4u);
        std::filesystem::remove(folder / "ten.cmr");
        EXPECT_EQ(Cli(std::string(command) + " --strict " + Path("ten.asc") + " --limit 4 -o " + Path("ten.cmr")).status,
                  1);
        EXPECT_FALSE(std::filesystem::exists(folder / "ten.cmr"));
    }
    EXPECT_EQ(Lines(Cli("dump " + Path("ten.asc")).output), 10u);
}

// A recording tells a few channels apart; telegrams of channels beyond them are kept
// without one, and the user reads so instead of finding channels merged.
TEST_F(CliReportingTest, ChannelsARecordingCannotHoldAreNamed)
{
    std::string log;
    for (int channel : {2, 300, 65535})
        log += "0.001 " + std::to_string(channel) + " 123 Rx d 1 01\n";
    test::WriteText(folder / "wide.asc", "date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\n" + log);
    const CliRun imported = Cli("import " + Path("wide.asc") + " -o " + Path("wide.cmr"));
    EXPECT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("wide.asc: 2 telegrams on channels above 15 are kept without their channel."),
              std::string::npos)
        << imported.output;
    EXPECT_EQ(Cli("import --strict " + Path("wide.asc") + " -o " + Path("strict.cmr")).status, 1);
}

// SIGINT, SIGTERM and SIGHUP while an output is written: the hidden temporary file goes,
// the old output stays, the user reads why, and the exit status is 128 + the signal.
TEST_F(CliReportingTest, AnInterruptedWriteLeavesTheOutputAsItWas)
{
    {
        std::ofstream log(folder / "long.log");
        for (int i = 0; i < 600'000; ++i)
            log << "(1700000000.000100) can0 123#0102030405060708\n";
    }
    const struct {
        int signal;
        const char* command;
        const char* output;
    } cases[] = {
        {SIGTERM, "convert", "out.asc"},
        {SIGINT, "export-csv", "out.csv"},
        {SIGHUP, "convert", "out.blf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        test::WriteText(folder / c.output, "old");
        const std::string command = std::string("exec ") + CANRX_CLI_PATH + " --lang en " + c.command + " "
                                  + Path("long.log") + " -o " + Path(c.output) + " 2>" + Path("err.txt");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Once the temporary file is there, the output is being written.
        const std::string hidden = std::string(".") + c.output + ".";
        bool writing = false;
        for (int wait = 0; wait < 20000 && !writing; ++wait) {
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
                writing = writing || entry.path().filename().string().rfind(hidden, 0) == 0;
            if (!writing)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_TRUE(writing);
        ::kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        EXPECT_EQ(Text(folder / "err.txt"), "canrx-cli: interrupted; " + Path(c.output) + " was left as it was\n");
        EXPECT_EQ(Text(folder / c.output), "old");
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names += entry.path().filename().string() + " ";
        EXPECT_EQ(FilesIn(folder.Path()), 3u) << "no temporary file stays: " << names;
        std::filesystem::remove(folder / c.output);
    }
}

// An output named through a symbolic link is written where the link points, as cp
// writes; the file keeps its mode. Every writer goes the same way.
TEST_F(CliReportingTest, OutputsAreWrittenThroughLinksAndKeepTheirMode)
{
    test::WriteText(folder / "in.log", "(1700000000.000100) can0 123#0102\n");
    std::filesystem::create_directory(folder / "real");
    const struct {
        const char* command;
        const char* link;
    } cases[] = {
        {"convert", "link.log"}, {"convert", "link.asc"}, {"convert", "link.blf"},
        {"export-csv", "link.csv"}, {"import", "link.cmr"}, {"export-candump", "link2.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::filesystem::path target = folder / "real" / c.link;
        test::WriteText(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        std::filesystem::create_symlink(std::filesystem::path("real") / c.link, folder / c.link);
        const CliRun run = Cli(std::string(c.command) + " " + Path("in.log") + " -o " + Path(c.link));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(std::filesystem::is_symlink(folder / c.link));
        EXPECT_NE(Text(target), "old");
        struct stat written {};
        ASSERT_EQ(::stat(target.c_str(), &written), 0);
        EXPECT_EQ(written.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(FilesIn(folder / "real"), std::size(cases)) << "no temporary file stays";
}

// What a program prints is only delivered when standard output takes it: a full disk
// is a failure, never exit 0 with the output lost.
TEST_F(CliReportingTest, ALostStandardOutputIsAFailure)
{
    WriteInputs(folder.Path());
    const std::vector<std::string> commands = {"--help", "--version", "convert --help", "dump " + Path("clean.log"),
                                               "stats " + Path("clean.log")};
    for (const std::string& arguments : commands) {
        // Standard error stays on the pipe; only standard output is full.
        const CliRun run = test::RunCommand("(" + std::string(CANRX_CLI_PATH) + " --lang en " + arguments + " >/dev/full)");
        EXPECT_EQ(run.status, 1) << arguments << ": " << run.output;
        EXPECT_NE(run.output.find("canrx-cli: cannot write the standard output"), std::string::npos)
            << arguments << ": " << run.output;
    }
    const CliRun decode = test::RunCommand("(printf '123#0102\\n' | " + std::string(CANRX_CLI_PATH) + " decode --symbols "
                                           + CANRX_TEST_DATA + "/symbols/unordered.symx >/dev/full)");
    EXPECT_EQ(decode.status, 1) << decode.output;
    EXPECT_NE(decode.output.find("cannot write the standard output"), std::string::npos) << decode.output;
    EXPECT_EQ(Cli("dump " + Path("clean.log") + " >/dev/null").status, 0);
    // The hub and the window keep the same rule.
    std::vector<std::string> programs = {CANRX_HUB_PATH};
#ifdef CANRX_WINDOW_PATH
    programs.push_back(CANRX_WINDOW_PATH);
#endif
    for (const std::string& program : programs) {
        for (const char* option : {" --help", " --version"}) {
            const CliRun run = test::RunCommand("(" + program + option + " >/dev/full)");
            EXPECT_EQ(run.status, 1) << program << option << ": " << run.output;
            EXPECT_NE(run.output.find(": cannot write the standard output"), std::string::npos)
                << program << option << ": " << run.output;
        }
    }
}

} // namespace
} // namespace canrx

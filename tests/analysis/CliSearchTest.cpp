// canrx-cli search and find-signal as a user runs them: a DBC file and candump logs
// written to a temporary folder, the real program.

#include "tests/platform/CommandRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using canrx::test::Cli;
using canrx::test::CommandRun;

// Each test gets a folder of its own holding a small DBC file and a candump log, and the real
// command line program runs against those files.
class CliSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time from sharing a folder.
        m_folder = fs::temp_directory_path() / ("canrx-cli-search-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        // Engine is 256, which is 0x100. EngineSpeed is the 16-bit little-endian value in bytes 0
        // and 1 times 0.25, and Gear is the low nibble of byte 2 with the texts P, R, N and D.
        // Identifier 0x200 has no message here.
        Write("v.dbc", "VERSION \"\"\n\nBU_: Ecu\n\n"
                       "BO_ 256 Engine: 8 Ecu\n"
                       " SG_ EngineSpeed : 0|16@1+ (0.25,0) [0|16383] \"rpm\" Ecu\n"
                       " SG_ Gear : 16|4@1+ (1,0) [0|15] \"\" Ecu\n\n"
                       "VAL_ 256 Gear 0 \"P\" 1 \"R\" 2 \"N\" 3 \"D\" ;\n");
        // Decoded, the 0x100 telegrams read: A00F is 0x0FA0 = 4000, which gives 1000 rpm in gear
        // P. E42E is 12004, giving 3001 rpm in D. E02E is 12000, giving 3000 rpm in D. FF3F is
        // 16383, giving 4095.75 rpm in D.
        Write("a.log", "(1700000000.000000) can0 100#A00F000000000000\n"
                       "(1700000000.100000) can0 200#01\n"
                       "(1700000000.200000) can0 100#E42E030000000000\n"
                       "(1700000000.300000) can0 100#E02E030000000000\n"
                       "(1700000000.400000) can0 200#02\n"
                       "(1700000000.500000) can0 200#03\n"
                       "(1700000000.600000) can0 100#FF3F030000000000\n");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program reads it.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(m_folder / name) << text; }

    // The condition is put in single quotes because it contains spaces and double-quoted value
    // texts.
    CommandRun Search(const std::string& where, const std::string& options = "") const
    {
        return Cli("search " + Path("a.log") + " --symbols " + Path("v.dbc") + " --separator . --where '" + where + "' " +
                   options);
    }

    fs::path m_folder;
};

TEST_F(CliSearch, PrintsTheMatchingTelegramsAsDecodeDoes)
{
    // Only the telegrams at .200 and .600 match. The one at .300 is exactly 3000, and the one at
    // .000 is in gear P.
    const CommandRun run = Search("EngineSpeed > 3000 and Gear == \"D\"");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "(1700000000.200000) can0 100#E42E030000000000  Engine\n"
                          "  EngineSpeed = 3001.00rpm\n"
                          "  Gear = D\n"
                          "(1700000000.600000) can0 100#FF3F030000000000  Engine\n"
                          "  EngineSpeed = 4095.75rpm\n"
                          "  Gear = D\n");
}

TEST_F(CliSearch, ContextFirstAndCount)
{
    // Each match is printed with one telegram before and one after. The 0x200 telegrams print as
    // UNDEFINED because the symbol file has no message for them. The line -- separates the two
    // groups that do not touch, and the match at .600 is the last line of the log, so it has
    // nothing after it.
    const CommandRun context = Search("EngineSpeed > 3000", "--context 1");
    EXPECT_EQ(context.status, 0);
    EXPECT_EQ(context.output, "(1700000000.100000) can0 200#01  UNDEFINED\n"
                              "(1700000000.200000) can0 100#E42E030000000000  Engine\n"
                              "  EngineSpeed = 3001.00rpm\n"
                              "  Gear = D\n"
                              "(1700000000.300000) can0 100#E02E030000000000  Engine\n"
                              "  EngineSpeed = 3000.00rpm\n"
                              "  Gear = D\n"
                              "--\n"
                              "(1700000000.500000) can0 200#03  UNDEFINED\n"
                              "(1700000000.600000) can0 100#FF3F030000000000  Engine\n"
                              "  EngineSpeed = 4095.75rpm\n"
                              "  Gear = D\n");
    const CommandRun first = Search("Gear == \"D\"", "--first");
    EXPECT_EQ(first.output, "(1700000000.200000) can0 100#E42E030000000000  Engine\n"
                            "  EngineSpeed = 3001.00rpm\n"
                            "  Gear = D\n");
    // The telegrams at .200, .300 and .600 are in gear D, and none is in gear R, so the count is
    // printed as 0.
    EXPECT_EQ(Search("Gear == \"D\"", "--count").output, "3\n");
    EXPECT_EQ(Search("Gear == \"R\"", "--count").output, "0\n");
}

TEST_F(CliSearch, AFaultyConditionIsAUsageErrorNamingWhere)
{
    struct Case {
        const char* where;
        const char* message;
    };
    // Columns count from 1. "EngineSpeed > " is 14 characters long, so column 15 is its end. In
    // the third case, column 16 is where the quoted "D" begins.
    for (const Case& c : {Case{"EngineSped > 3000", "canrx-cli: --where: column 1: unknown signal \"EngineSped\"\n"},
                          Case{"EngineSpeed > ", "canrx-cli: --where: column 15: expected a signal"},
                          Case{"EngineSpeed == \"D\"", "column 16: the signal \"EngineSpeed\" has no value texts"}}) {
        const CommandRun run = Search(c.where, "--count");
        // Exit status 2 stands for a bad command line, and the usage text goes with it.
        EXPECT_EQ(run.status, 2) << c.where;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: canrx-cli search"), std::string::npos);
    }
    // 10,000 nested function calls crashed the parser's stack (SIGSEGV).
    std::string nested;
    // This builds ten thousand nested abs( calls around Gear. It has to be refused with a usage
    // error, not parsed.
    for (int i = 0; i < 10000; ++i)
        nested += "abs(";
    nested += "Gear";
    nested += std::string(10000, ')') + " > 1";
    const CommandRun deep = Search(nested, "--count");
    EXPECT_EQ(deep.status, 2);
    EXPECT_NE(deep.output.find("the condition nests too deeply"), std::string::npos) << deep.output.substr(0, 200);
    const CommandRun missing = Cli("search " + Path("none.log") + " --symbols " + Path("v.dbc") + " --where 'Gear == 1'");
    // A log that cannot be read gives status 1, not the usage status 2, and the message names the
    // file.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("none.log"), std::string::npos) << missing.output;
}

// 30 s at 100 telegrams per second: at 0x321 a counter in byte 0 and a 10-bit value at
// bits 20-29 that is 0 until 10 s, rises to 1000 by 20 s and stays; at 0x123 a counter,
// a random byte and constant bytes.
std::string HiddenSignalLog()
{
    std::string log;
    uint32_t random = 12345;
    char line[96];
    for (int tick = 0; tick < 3000; ++tick) {
        const double time = tick / 100.0;
        // At tick 1990 (19.9 s), (19.9 - 10) * 100 in doubles falls just short of 990. The cast
        // truncates it to 989, which is why the expected outputs say 989.
        const uint64_t value = time < 10 ? 0 : time < 20 ? static_cast<uint64_t>((time - 10) * 100) : 1000;
        // The counter sits in bits 0 to 7 and the value starts at bit 20. Bits 8 to 19 and bits 30
        // and up stay zero.
        const uint64_t word = uint64_t(tick & 0xFF) | (value << 20);
        // Whole seconds go before the point. The hundredths of the tick are written as
        // microseconds.
        std::snprintf(line, sizeof line, "(%u.%06u) can0 321#", 1700000000u + tick / 100, (tick % 100) * 10000u);
        log += line;
        // The bytes go out lowest first, which is the little-endian placement that 20|10@1+
        // describes.
        for (int b = 0; b < 8; ++b) {
            std::snprintf(line, sizeof line, "%02X", unsigned((word >> (8 * b)) & 0xFF));
            log += line;
        }
        // A linear congruential step with a fixed seed, so the random byte is the same on every
        // run. The byte is taken from bits 16 to 23 of the state.
        random = random * 1103515245u + 12345u;
        // The 0x123 telegram comes 1 ms after the 0x321 telegram of the same tick. It holds the
        // counter, the random byte and six bytes of 0x05.
        std::snprintf(line, sizeof line, "\n(%u.%06u) can0 123#%02X%02X050505050505\n", 1700000000u + tick / 100,
                      (tick % 100) * 10000u + 1000u, unsigned(tick & 0xFF), unsigned((random >> 16) & 0xFF));
        log += line;
    }
    return log;
}

TEST_F(CliSearch, FindSignalNarrowsInTheOrderGiven)
{
    Write("h.log", HiddenSignalLog());
    const CommandRun run = Cli("find-signal " + Path("h.log") +
                               " --between 0:9 --unchanged --between 10:19.9 --increased --between 21:29 --equals 1000");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.output.starts_with("321 20|10@1+  unchanged 0; increased 0 -> 989; equals 1000 (and "))
        << run.output.substr(0, 400);
    // 0x123 drops out: its counter changes in 0 to 9 s, its 0x05 bytes never increase, and its
    // random byte cannot be expected to rise all through 10 to 19.9 s.
    EXPECT_EQ(run.output.find("123 "), std::string::npos) << "the other identifier is gone";

    const CommandRun limited = Cli("find-signal " + Path("h.log") + " --between 10:19.9 --increased --limit 1");
    EXPECT_EQ(limited.status, 0);
    // With --limit 1, exactly one candidate line is printed.
    EXPECT_EQ(std::count(limited.output.begin(), limited.output.end(), '\n'), 1);
}

TEST_F(CliSearch, FindSignalListsTheChangedBitsFirstAndTheirWiderRangesAsOneLine)
{
    Write("h.log", HiddenSignalLog());
    // The same conditions come in a different order, and the report on the line follows that
    // order.
    const CommandRun run = Cli("find-signal " + Path("h.log") + " --between 10:19.9 --increased --between 21:29 --unchanged");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string first = run.output.substr(0, run.output.find('\n'));
    EXPECT_TRUE(first.starts_with("321 20|10@1+  increased 0 -> 989; unchanged 1000 (and ")) << first;
    EXPECT_TRUE(first.ends_with(" wider ranges alike)")) << first;
    // The wider ranges are counted on its line, not listed: 20|10 shows once, in front.
    EXPECT_EQ(run.output.find("321 20|11@1+"), std::string::npos) << run.output.substr(0, 2000);
    EXPECT_EQ(run.output.find("321 16|14@1+"), std::string::npos);
}

TEST_F(CliSearch, FindSignalRefusesWhatCannotBeSearched)
{
    Write("h.log", HiddenSignalLog());
    // The second condition removes every candidate. The exit status is 1, and the candidates left
    // after the first condition are still listed.
    const CommandRun none = Cli("find-signal " + Path("h.log") + " --between 10:19.9 --increased --between 0:9 --equals 77");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("condition 2: no candidate equals 77 between 0 s and 9 s"), std::string::npos) << none.output;
    EXPECT_NE(none.output.find("321 20|10@1+  increased 0 -> 989 (and "), std::string::npos) << "the list before it";

    struct Case {
        const char* conditions;
        const char* message;
    };
    for (const Case& c : {Case{"--increased", "--increased needs a --between T1:T2 before it"},
                          Case{"--between 5:1 --changed", "--between 5:1 ends before it begins"},
                          Case{"--between 1-5 --changed", "--between needs a span T1:T2 in seconds, not '1-5'"},
                          Case{"--between 1:5 --equals x", "--equals needs a whole number, not 'x'"},
                          Case{"--between 1:5", "missing condition"}}) {
        const CommandRun run = Cli("find-signal " + Path("h.log") + " " + c.conditions);
        // Each of these faults in the conditions is a usage error with status 2.
        EXPECT_EQ(run.status, 2) << c.conditions;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

} // namespace

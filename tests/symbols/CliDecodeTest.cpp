// Runs canrx-cli decode as a user does: a symbol file, telegrams on standard input.

#include "tests/platform/CommandRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using canrx::test::CommandRun;

// Writes the input to a temporary file and runs the command line through the shell with that file
// as standard input, so telegrams arrive exactly as from a user's pipe. The options are inserted
// verbatim, and the symbol file defaults to the test data's unordered.symx.
CommandRun Decode(const std::string& input, const std::string& options,
                  const std::string& symbols = std::string(CANRX_TEST_DATA) + "/symbols/unordered.symx")
{
    // The process id keeps test binaries running side by side from sharing one input file; within
    // a process each call removes the file before the next call writes it.
    const fs::path inputFile = fs::temp_directory_path() / ("canrx-cli-decode-" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(inputFile) << input;
    const CommandRun run = canrx::test::RunCommand(std::string(CANRX_CLI) + " decode --symbols " + symbols + " " + options + " < " + inputFile.string());
    fs::remove(inputFile);
    return run;
}

// A DBC file decodes directly, by its own rules: a Motorola signal across four bytes and a
// byte of an FD frame beyond the eighth.
TEST(CliDecode, TakesADbcFileAsItTakesASymbolFile)
{
    // The DBC file sits in the temporary directory under the process id, like the input file, and
    // is removed once the command has run.
    const fs::path dbc = fs::temp_directory_path() / ("canrx-cli-decode-" + std::to_string(::getpid()) + ".dbc");
    std::ofstream(dbc) << "VERSION \"\"\n\nBU_: Ecu\n\n"
                          "BO_ 257 Odo: 8 Ecu\n SG_ Distance : 12|24@0+ (0.01,0) [0|0] \"km\" Ecu\n\n"
                          "BO_ 1024 Fd: 64 Ecu\n SG_ Far : 320|16@1+ (0.5,0) [0|0] \"1/s\" Ecu\n";
    // After "##" comes one flags digit and then 128 hex digits, 64 bytes. The 80 zeros fill bytes
    // 0 to 39, so bytes 40 and 41 hold 34 and 12. Far, Intel at bit 320, reads 0x1234 = 4660,
    // times 0.5 gives 2330.0. The Motorola Distance reads 2746244 from 00 A5 3C F0 96, times 0.01
    // gives 27462.44.
    const CommandRun run = Decode("101#00A53CF096000000\n400##0" + std::string(80, '0') + "3412" + std::string(44, '0') + "\n",
                                  "--separator .", dbc.string());
    fs::remove(dbc);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "101#00A53CF096000000  Odo\n"
                          "  Distance = 27462.44km\n"
                          "400##0" + std::string(80, '0') + "3412" + std::string(44, '0') + "  Fd\n"
                          "  Far = 2330.0 1/s\n");
}

// A J1939 group of a DBC file decodes the telegrams of its PGN from every sender, the
// sender beside its name; a plain extended message only its own identifier.
TEST(CliDecode, DecodesAJ1939GroupFromEverySender)
{
    // EEC1's 2364539904 is 0x8CF00400: bit 31 marks it extended, leaving 0CF00400, PGN F004.
    // Prop's 2566852608 is 0x98FF1000, and its VFrameFormat 1 picks ExtendedCAN from the
    // enumeration, so it matches only 18FF1000.
    const fs::path dbc = fs::temp_directory_path() / ("canrx-cli-decode-j1939-" + std::to_string(::getpid()) + ".dbc");
    std::ofstream(dbc) << "BU_: Engine\n"
                          "BO_ 2364539904 EEC1: 8 Engine\n"
                          " SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" Engine\n"
                          "BO_ 2566852608 Prop: 8 Engine\n"
                          " SG_ Counter : 0|8@1+ (1,0) [0|0] \"\" Engine\n"
                          "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n"
                          "BA_ \"ProtocolType\" \"J1939\";\n"
                          "BA_ \"VFrameFormat\" BO_ 2566852608 1;\n";
    // 18F004F9 carries PGN F004 from source F9 and decodes as EEC1. EngineSpeed reads bytes 3 and
    // 4, 0x1A00 = 6656 times 0.125 = 832 and 0x1900 = 6400 times 0.125 = 800. 18FF1017 differs
    // from Prop's identifier and stays undefined.
    const CommandRun run = Decode("0CF00400#000000001A000000\n18F004F9#0000000019000000\n18FF1000#05\n18FF1017#05\n",
                                  "--separator .", dbc.string());
    fs::remove(dbc);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "0CF00400#000000001A000000  EEC1 (00)\n"
                          "  EngineSpeed = 832.000rpm\n"
                          "18F004F9#0000000019000000  EEC1 (F9)\n"
                          "  EngineSpeed = 800.000rpm\n"
                          "18FF1000#05  Prop\n"
                          "  Counter = 5\n"
                          "18FF1017#05  UNDEFINED\n");
}

TEST(CliDecode, PrintsNameAndRowsPerTelegram)
{
    // One line carries a timestamp and an interface before the frame, and only the frame is
    // echoed. The empty line yields no output. "7FF#R" is a remote frame, and "18FF0001##1020304"
    // an FD frame with flags digit 1 and three data bytes.
    const CommandRun run = Decode("100#10270A00\n(1.5) can0 101#21\n\n7FF#R\n18FF0001##1020304\n", "--separator ,");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "100#10270A00  Engine\n"
                          "  Rpm = 2500,00 1/min\n"
                          "  Temperature = -39,900\u00b0C\n"
                          "101#21  Gearbox\n"
                          "  Erster Gang\n"
                          "7FF#R  UNDEFINED\n"
                          "18FF0001##1020304  Body\n"
                          "  Mode = 0,0050\n"
                          "  Twin = 0x03first\n");
}

TEST(CliDecode, BadLinesAreReportedAndTheRestDecoded)
{
    const CommandRun run = Decode("800#00\n123#ABC\n101#01\n", "--separator .");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("line 1: \"800#00\": a standard identifier is at most 7FF"), std::string::npos);
    EXPECT_NE(run.output.find("line 2: \"123#ABC\""), std::string::npos);
    EXPECT_NE(run.output.find("101#01  Gearbox\n  Erster Gang\n"), std::string::npos);
}

// A DBC file's statements that are skipped are named; the rest decodes.
TEST(CliDecode, NamesWhatLoadingTheDbcFileLeftOut)
{
    // The CM_ statement is the file's fourth line. A skipped statement is reported with the file
    // path and line, yet the exit status stays 0.
    const fs::path dbc = fs::temp_directory_path() / ("canrx-cli-decode-warn-" + std::to_string(::getpid()) + ".dbc");
    std::ofstream(dbc) << "BU_: Ecu\nBO_ 257 Lamp: 8 Ecu\n SG_ On : 0|1@1+ (1,0) [0|0] \"\" Ecu\n"
                          "CM_ 145 \"a comment on a number\";\n";
    const CommandRun run = Decode("101#01\n", "--separator .", dbc.string());
    fs::remove(dbc);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(dbc.string() + ": line 4: CM_ statement skipped: a comment on a bare number"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("101#01  Lamp\n  On = 1\n"), std::string::npos) << run.output;
}

// A line of 8 MB is not read whole nor echoed: it is named by its start and skipped.
TEST(CliDecode, AnOverlongLineIsSkippedAndQuotedByItsStart)
{
    // Eight million digits, far beyond the 4096-character limit. The report quotes only the first
    // 40 characters followed by "...".
    const CommandRun run = Decode(std::string(8'000'000, '1') + "\n101#01\n", "--separator .");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("line 1: longer than 4096 characters, skipped: \"" + std::string(40, '1') + "...\"\n"),
              std::string::npos)
        << run.output.substr(0, 300);
    // Staying under 300 bytes shows that the long line is neither echoed nor copied into the
    // error.
    EXPECT_LT(run.output.size(), 300u);
    EXPECT_NE(run.output.find("101#01  Gearbox\n  Erster Gang\n"), std::string::npos);
}

} // namespace

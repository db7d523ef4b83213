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

CommandRun Decode(const std::string& input, const std::string& options)
{
    const fs::path inputFile = fs::temp_directory_path() / ("canrx-cli-decode-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(inputFile) << input;
    const CommandRun run = canrx::test::RunCommand(std::string(CANRX_CLI) + " decode --symbols " + CANRX_TEST_DATA
                                                   + "/symbols/unordered.symx " + options + " < " + inputFile.string());
    fs::remove(inputFile);
    return run;
}

TEST(CliDecode, PrintsNameAndRowsPerTelegram)
{
    const CommandRun run = Decode("100#10270A00\n(1.5) can0 101#21\n\n7FF#R\n18FF0001##1020304\n", "--separator ,");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "100#10270A00  Engine\n"
                          "  Rpm = 2500,001/min\n"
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

} // namespace

// canrx-cli export-signals as a user runs it: symbol files for one channel each, the
// batch form, and command lines it refuses with their exit status.

#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Cli;

class ExportSignalsCli : public ::testing::Test {
protected:
    // Writes two symbol files that both define identifier 256 (the log's 0x100) with one 8-bit
    // signal, Right's scaled by 2, so that only the channel binding tells which file decodes a
    // frame.
    ExportSignalsCli()
    {
        test::WriteText(folder.Path() / "left.dbc", "VERSION \"\"\nBU_: ECU\nBO_ 256 Left: 8 ECU\n"
                                                    " SG_ Speed : 0|8@1+ (1,0) [0|0] \"\" ECU\n");
        test::WriteText(folder.Path() / "right.dbc", "VERSION \"\"\nBU_: ECU\nBO_ 256 Right: 8 ECU\n"
                                                     " SG_ Level : 0|8@1+ (2,0) [0|0] \"\" ECU\n");
        // One identifier on two buses, each decoded by the file for its channel.
        test::WriteText(folder.Path() / "two.log", "(1700000000.000100) can0 100#05\n"
                                                   "(1700000000.000200) can1 100#07\n"
                                                   "(1700000000.000300) can0 100#06\n");
    }
    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }
    // Reads the file as raw bytes so the CRLF line ends the CSV writer emits are compared exactly.
    std::string Text(const std::string& name) const
    {
        const auto bytes = test::FileBytes(folder.Path() / name);
        return std::string(bytes.begin(), bytes.end());
    }

    test::TemporaryFolder folder;
};

TEST_F(ExportSignalsCli, SymbolFilesForOneChannelEachDecodeTheirBusAlone)
{
    // The number before the colon binds a file to a channel; channels follow the order interfaces
    // first appear, so can0 is 1 and can1 is 2.
    const std::string symbols = " --symbols 1:" + Path("left.dbc") + " --symbols 2:" + Path("right.dbc");
    ASSERT_EQ(Cli("export-signals " + Path("two.log") + symbols + " -o " + Path("two.csv")
                  + " --relative --separator .")
                  .status,
              0);
    // Times are relative to the first frame; the can1 frame 7 becomes Level 14 (7 × 2), a signal's
    // cell is empty until its first frame, and later rows repeat its last value.
    EXPECT_EQ(Text("two.csv"), "Time [s];Left.Speed;Right.Level\r\n"
                               "0.000000;5;\r\n"
                               "0.000100;5;14\r\n"
                               "0.000200;6;14\r\n");

    // Each input of a batch into the folder under its own name.
    ASSERT_EQ(Cli("export-signals " + Path("two.log") + symbols + " --channel 2 --to csv -o " + Path("out")
                  + " --relative --separator .")
                  .status,
              0);
    // With --channel 2 only the can1 frame remains, so its time is 0, yet both columns are still
    // written.
    EXPECT_EQ(Text("out/two.csv"), "Time [s];Left.Speed;Right.Level\r\n"
                                   "0.000000;;14\r\n");
}

TEST_F(ExportSignalsCli, RefusesWhatItCannotDoAndWritesNothing)
{
    const std::string in = Path("two.log") + " --symbols " + Path("left.dbc");
    // Each case gives the arguments, the expected exit status (2 for a refused command line, 1 for
    // a file problem) and text the output must contain.
    const struct {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {in + " -o " + Path("x.txt"), 2, "written as .mf4 or .csv"},
        {in + " --signals Nothing -o " + Path("x.csv"), 2, "matches no signal"},
        {in + " --raster 1 -o " + Path("x.mf4"), 2, "for .csv outputs"},
        {in + " --compress -o " + Path("x.csv"), 2, "for .mf4 outputs"},
        {in + " --from 2 --to 1 -o " + Path("x.csv"), 2, "lies before --from"},
        {in + " --to soon -o " + Path("x.csv"), 2, "--to"},
        {Path("two.log") + " --symbols " + Path("missing.dbc") + " -o " + Path("x.csv"), 1, "missing.dbc"},
        {Path("raw.mf4") + " --symbols " + Path("left.dbc") + " -o " + Path("raw.mf4"), 1, "would destroy the input"},
    };
    // Creates raw.mf4 first so the last case has a real input that its own output path would
    // overwrite.
    ASSERT_EQ(Cli("convert " + Path("two.log") + " -o " + Path("raw.mf4")).status, 0);
    for (const auto& c : cases) {
        const test::CommandRun run = Cli("export-signals " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // No refused run may leave a partial output file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x.mf4"));
}

} // namespace
} // namespace canrx

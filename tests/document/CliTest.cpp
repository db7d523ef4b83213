// canrx-cli import, export-csv and dump as a user runs them: real files in a temporary
// folder, the program as a process, its exit status and standard error.

#include "document/ReceiveJournal.h"
#include "document/TraceFile.h"
#include "store/EntryKind.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>

namespace canrx {
namespace {

using test::Cli;
using test::TemporaryFolder;
using CliRun = test::CommandRun;

class CliTest : public ::testing::Test {
protected:
    // Each test starts from one binary trace in the temporary folder. The header's start time
    // comes back in converted logs as second 1000000000, and record offsets read as milliseconds:
    // offset 10 is written as 1000000000.010000.
    CliTest()
    {
        std::vector<uint8_t> trace = TraceHeader(1'000'000'000'000);
        // Two telegrams share identifier 0x123 with different data, so views that fold by
        // identifier show one row with count 2 and the second record's data.
        AppendTraceRecord(trace, {0, false, false, false, 2, 0x123, {1, 2}, std::nullopt});
        AppendTraceRecord(trace, {10, false, false, false, 2, 0x123, {1, 3}, std::nullopt});
        // The third record carries an event kind instead of data. The tests below read it back as
        // an error row ("Error", "Fehler", "Rahmenfehler") and, in a candump log, as an error
        // frame line.
        AppendTraceRecord(trace, {20, false, false, false, 0, 0, {}, uint8_t{2}});
        test::WriteBytes(folder / "t.trc", trace);
    }
    // Full path inside the temporary folder. Arguments are pasted into a shell command unquoted,
    // so names with spaces need their own quotes, as the convert test gives them.
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    TemporaryFolder folder;
    // A receive list from the shared test data, read by import beside the trace.
    const std::string xml = std::string(CANRX_TEST_DATA) + "/document/receive-list.xml";
};

TEST_F(CliTest, ImportThenExportAndDump)
{
    // The trace and the receive list go into one document; the later steps read only that
    // document.
    const CliRun import = Cli("import " + Path("t.trc") + " " + xml + " -o " + Path("out.cmr"));
    ASSERT_EQ(import.status, 0) << import.output;

    // --relative and --id-dec change the header words and the identifier column the expectations
    // below look for.
    const CliRun csv = Cli("export-csv " + Path("out.cmr") + " -o " + Path("out.csv") + " --relative --id-dec");
    ASSERT_EQ(csv.status, 0) << csv.output;
    const auto bytes = test::FileBytes(folder / "out.csv");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("No;Time stamp (relative);;Type;CAN ID (dec);Data (hex)\r\n", 0), 0u) << text;
    // 0x123 is written as 291 under --id-dec. The dashes are what this run expects in the time
    // columns for the first row.
    EXPECT_NE(text.find("\r\n1;-;-;;291;01;02\r\n2;-;"), std::string::npos) << text;

    // --overwrite folds telegrams of one identifier into one row, so the first line stands for
    // both 0x123 records.
    const CliRun dump = Cli("dump " + Path("out.cmr") + " --overwrite");
    ASSERT_EQ(dump.status, 0) << dump.output;
    const std::string first = dump.output.substr(0, dump.output.find('\n'));
    // Seven tabs mean eight columns. A shifted column would change this count.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\t'), 7) << first;
    // Count 2 and data 01 03: the fold keeps the newest record's data, not the first one's.
    EXPECT_NE(first.find("\t2\t\t123\t2\t01 03"), std::string::npos) << "count 2, newest data: " << first;
}

// The window's texts in what the commands write: "--lang" chooses, else the desktop's
// language; the commands' own usage texts stay English.
TEST_F(CliTest, TheWindowsTextsComeInTheChosenLanguage)
{
    const std::string cli = CANRX_CLI_PATH;
    // The CSV header and the error row come from the window's texts, so --lang de turns them
    // German.
    const CliRun csv = test::RunCommand(cli + " --lang de export-csv " + Path("t.trc") + " -o " + Path("de.csv"));
    ASSERT_EQ(csv.status, 0) << csv.output;
    const auto bytes = test::FileBytes(folder / "de.csv");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("Nr;Zeitstempel (absolut);;Typ;CAN-ID (hex);Daten (hex)\r\n;Datum;Uhrzeit;", 0), 0u) << text;
    EXPECT_NE(text.find(";Fehler;Rahmenfehler\r\n"), std::string::npos) << text;

    // The language is chosen by --lang or by the locale in LC_ALL. Both forms must give the German
    // error word in the dump.
    for (const std::string& german : {cli + " --lang de", "LC_ALL=de_DE.UTF-8 " + cli}) {
        const CliRun dump = test::RunCommand(german + " dump " + Path("t.trc"));
        ASSERT_EQ(dump.status, 0) << german << ": " << dump.output;
        EXPECT_NE(dump.output.find("\tFehler\t"), std::string::npos) << german << ": " << dump.output;
    }
    // This run gives no German choice, and the error word is expected in English.
    EXPECT_NE(Cli("dump " + Path("t.trc")).output.find("\tError\t"), std::string::npos);

    // A missing symbol file fails with exit 1, and its message is also translated. Standard input
    // is /dev/null so decode gets no data to wait for.
    const CliRun decode = test::RunCommand(cli + " --lang de decode --symbols " + Path("missing.symx") + " < /dev/null");
    EXPECT_EQ(decode.status, 1);
    EXPECT_NE(decode.output.find("Beim Lesen der Symboldatei ist ein Fehler aufgetreten."), std::string::npos)
        << decode.output;

    // An unknown language is a usage error (exit 2), refused before anything is read or written.
    const CliRun unknown = test::RunCommand(cli + " --lang fr export-csv " + Path("t.trc") + " -o " + Path("fr.csv"));
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("canrx-cli: --lang needs de or en, not 'fr'"), std::string::npos) << unknown.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "fr.csv"));
}

// Each input fails in its own way: missing, content in no known format, XML cut off mid-element,
// and a document that is not one. Both commands must exit 1 and leave no output file behind.
TEST_F(CliTest, BadInputsWriteNothing)
{
    test::WriteText(folder / "bad.trc", "not a trace file at all, but long enough");
    test::WriteText(folder / "bad.xml", "<L><ScrollList>");
    test::WriteText(folder / "bad.cmr", "nonsense");
    for (const char* input : {"missing.trc", "bad.trc", "bad.xml", "bad.cmr"}) {
        const CliRun run = Cli("export-csv " + Path(input) + " -o " + Path("x.csv"));
        EXPECT_EQ(run.status, 1) << input;
        EXPECT_NE(run.output.find("canrx-cli: "), std::string::npos) << input;
        EXPECT_FALSE(std::filesystem::exists(folder / "x.csv")) << input;
        EXPECT_EQ(Cli("import " + Path(input) + " -o " + Path("x.cmr")).status, 1) << input;
        EXPECT_FALSE(std::filesystem::exists(folder / "x.cmr")) << input;
    }
    // Without -o there is nowhere to write, which is a usage error (exit 2), not a failure (exit
    // 1).
    EXPECT_EQ(Cli("export-csv " + Path("t.trc")).status, 2) << "no output given";
}

// An input whose name starts with "-" is read after "--", and taken for an option
// without it.
TEST_F(CliTest, DoubleDashEndsTheOptions)
{
    // A copy whose name starts with "-", so only the argument parser's handling of "--" decides
    // how it is read.
    std::filesystem::copy_file(folder / "t.trc", folder / "-t.trc");
    // The commands run from inside the folder so the name stays relative and starts with "-" on
    // the command line.
    const std::string here = "cd '" + folder.Path().string() + "' && " + CANRX_CLI_PATH + " --lang en ";
    const CliRun dump = test::RunCommand(here + "dump --id-dec -- -t.trc");
    ASSERT_EQ(dump.status, 0) << dump.output;
    // The dump after "--" must equal the dump of the original file by its full path, which shows
    // the dashed name was read as the same trace.
    EXPECT_EQ(dump.output, Cli("dump --id-dec " + Path("t.trc")).output);
    // Without "--" the same word is parsed as an option and refused as a usage error.
    const CliRun option = test::RunCommand(here + "dump -t.trc");
    EXPECT_EQ(option.status, 2);
    EXPECT_NE(option.output.find("canrx-cli: unknown option '-t.trc'\n"), std::string::npos) << option.output;
}

TEST_F(CliTest, CandumpLogsGoWhereTracesGo)
{
    // The second line is a CAN FD frame on an interface named vcan1, with 24 hex digits, which is
    // 12 bytes of 0xAA. The third is a remote frame of length 2. The fourth is expected to read as
    // an error, as the dump check below shows.
    const std::string log = "(1700000000.000100) can0 123#0102\n"
                            "(1700000000.000200) vcan1 18DAF110##1" + std::string(24, 'A') + " T\n"
                            "(1700000000.000300) can0 7FF#R2\n"
                            "(1700000000.000400) can0 20000088#0000020A00000000\n";
    // The same text is saved under a .log name and a .txt name, so format detection by content is
    // tested apart from the extension.
    test::WriteText(folder / "in.log", log);
    // A log under another name is known by its first line.
    test::WriteText(folder / "capture.txt", log);

    const CliRun exported = Cli("export-candump " + Path("capture.txt") + " -o " + Path("out.log"));
    ASSERT_EQ(exported.status, 0) << exported.output;
    const auto bytes = test::FileBytes(folder / "out.log");
    // vcan1 comes back as can1. Interfaces are numbered in the order they first appear: can0
    // becomes channel 1 and vcan1 channel 2, written again as can0 and can1.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "(1700000000.000100) can0 123#0102\n"
              "(1700000000.000200) can1 18DAF110##1" + std::string(24, 'A') + " T\n"
              "(1700000000.000300) can0 7FF#R2\n"
              "(1700000000.000400) can0 20000088#0000020A00000000\n");

    // One document from a candump log and a binary trace together.
    ASSERT_EQ(Cli("import " + Path("in.log") + " " + Path("t.trc") + " -o " + Path("both.cmr")).status, 0);
    const CliRun again = Cli("export-candump " + Path("both.cmr") + " -o " + Path("both.log"));
    ASSERT_EQ(again.status, 0) << again.output;
    const auto both = test::FileBytes(folder / "both.log");
    // 4 lines from the log plus 3 records from the trace make 7, so none of the inputs is lost on
    // the way through the document.
    EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 7) << "4 from the log, 3 from the trace";

    const CliRun dump = Cli("dump " + Path("in.log"));
    ASSERT_EQ(dump.status, 0) << dump.output;
    // 12 is the FD frame's length in bytes, and its data are shown as AA pairs.
    EXPECT_NE(dump.output.find("\t18DAF110\t12\tAA AA"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("RX: form error (data field)"), std::string::npos) << dump.output;
}

// A message that counts agrees with its count in number, and each ends its line, so the
// next prompt starts on a line of its own.
TEST_F(CliTest, CountedMessagesAgreeInNumberAndEndTheirLines)
{
    // Writes a trace with one telegram and then `overruns` overrun records at offsets 10, 11 and
    // so on. The count decides whether the message must be singular or plural.
    const auto traceWithOverruns = [&](const std::string& name, int overruns) {
        std::vector<uint8_t> trace = TraceHeader(1'000'000'000'000);
        AppendTraceRecord(trace, {0, false, false, false, 2, 0x123, {1, 2}, std::nullopt});
        for (int i = 0; i < overruns; ++i)
            AppendTraceRecord(trace, {uint32_t(10 + i), false, false, false, 0, 0, {}, uint8_t(EntryKind::Overrun)});
        test::WriteBytes(folder / name, trace);
    };
    traceWithOverruns("one.trc", 1);
    traceWithOverruns("two.trc", 2);
    test::WriteText(folder / "started.asc", "date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\n"
                                            "0.000000 Start of measurement\n0.000100 1 123 Rx d 1 01\n");
    // One record and two records check singular against plural. The ASC case checks a counted
    // notice printed only under --verbose.
    const struct {
        std::string command;
        std::string said;  // a whole line of standard error
    } cases[] = {
        {"convert " + Path("one.trc") + " -o " + Path("one.mf4"),
         "canrx-cli: 1 record has no form in the MF4 log and was left out\n"},
        {"convert " + Path("two.trc") + " -o " + Path("two.mf4"),
         "canrx-cli: 2 records have no form in the MF4 log and were left out\n"},
        {"convert --verbose " + Path("started.asc") + " -o " + Path("started.log"),
         "canrx-cli: 1 record of the ASC log carries no telegram and was passed over: "},
    };
    // Each case must exit 0, contain its whole line, and end standard output and error with a
    // newline.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const CliRun run = Cli(c.command);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        // An empty output would make back() undefined, so this guard comes before the newline
        // check.
        ASSERT_FALSE(run.output.empty());
        EXPECT_EQ(run.output.back(), '\n') << run.output;
    }
}

// What `candump -l` leaves on a quiet bus: an empty log, read as one that holds nothing.
// An empty file of a binary format stays an error.
TEST_F(CliTest, AnEmptyTextLogIsALogWithoutTelegrams)
{
    // Four zero-byte files. The text formats and quiet.trc are expected to read as empty
    // recordings, and the empty BLF as content in no known format.
    for (const char* empty : {"quiet.log", "quiet.asc", "quiet.trc", "quiet.blf"})
        test::WriteText(folder / empty, "");
    const struct {
        std::string command;
        int status;
        std::string output;  // what the output holds
    } cases[] = {
        {"convert " + Path("quiet.log") + " -o " + Path("a.asc"), 0, ""},
        {"import " + Path("quiet.asc") + " -o " + Path("b.cmr"), 0, ""},
        {"export-candump " + Path("quiet.trc") + " -o " + Path("c.log"), 0, ""},
        {"convert " + Path("quiet.blf") + " -o " + Path("d.log"), 1, "its content is in no format canrx reads"},
    };
    // For the empty-string cases, find("") always succeeds, so only the exit status is really
    // checked for them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const CliRun run = Cli(c.command);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    }
    // The log written from the empty trace must itself be readable again: dump exits 0 on it.
    const CliRun dump = Cli("dump " + Path("c.log"));
    EXPECT_EQ(dump.status, 0) << dump.output;
}

// The good lines of a log with bad ones are read and written, as in the window; the bad
// ones are named as warnings, and the command ends well unless --strict.
TEST_F(CliTest, CandumpBadLinesAreNamedAndTheRestIsWritten)
{
    test::WriteText(folder / "bad.log", "(1700000000.000100) can0 123#0102\n"
                                        "(1700000000.000200) can0 123#01020\n"
                                        "(1700000000.000300) can0 456#03\n");
    // Every writing command must name the bad line by number and reason, exit 0, and still write
    // its output.
    for (const char* command : {"export-csv", "import", "export-candump"}) {
        const std::string output = Path(std::string("out.") + command);
        const CliRun run = Cli(std::string(command) + " " + Path("bad.log") + " -o " + output);
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.output.find("bad.log: 1 line is not a candump frame and was left out: line 2 (the data are not "
                                  "pairs of hexadecimal digits)"),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(std::filesystem::exists(output)) << command;
    }
    const auto written = test::FileBytes(folder / "out.export-candump");
    EXPECT_EQ(std::string(written.begin(), written.end()),
              "(1700000000.000100) can0 123#0102\n(1700000000.000300) can0 456#03\n");

    // When no line at all is a frame, the input counts as unreadable: exit 1 and no output.
    test::WriteText(folder / "nothing.log", "no frame\nat all\n");
    EXPECT_EQ(Cli("export-candump " + Path("nothing.log") + " -o " + Path("x.log")).status, 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.log")) << "a log of which nothing was read writes nothing";
}

// A log may start at the epoch: time 0 is a time, shown and written as one.
TEST_F(CliTest, TimeZeroIsATime)
{
    test::WriteText(folder / "epoch.log", "(0.000000) can0 123#01\n(0.000250) can0 123#02\n");
    // TZ=UTC fixes the local time, so time 0 prints as midnight, 00:00:00, on every machine.
    const CliRun dump = test::RunCommand("TZ=UTC " + std::string(CANRX_CLI_PATH) + " --lang en dump " + Path("epoch.log"));
    ASSERT_EQ(dump.status, 0) << dump.output;
    const std::string first = dump.output.substr(0, dump.output.find('\n'));
    EXPECT_NE(first.find("00:00:00"), std::string::npos) << first;

    ASSERT_EQ(Cli("export-candump " + Path("epoch.log") + " -o " + Path("again.log")).status, 0);
    const auto bytes = test::FileBytes(folder / "again.log");
    // Seconds are padded to ten digits, so time 0 is written as 0000000000.000000 and not left
    // out.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "(0000000000.000000) can0 123#01\n(0000000000.000250) can0 123#02\n");
}

// Under `ulimit -f` a write beyond the limit would end the program by a signal, with no
// word and a temporary file left beside the output. Every writer says why it failed and
// leaves nothing behind; an older output stays as it was.
TEST_F(CliTest, FileSizeLimitIsReportedAndLeavesNoTemporaryFile)
{
    // 2000 lines of 46 bytes make 92000 bytes of input, and each output made from them is expected
    // to pass the 16-block limit set below.
    std::string log;
    for (int i = 0; i < 2000; ++i)
        log += "(1700000000.000100) can0 123#0102030405060708\n";
    test::WriteText(folder / "big.log", log);
    // An older output that each failing run must leave untouched.
    test::WriteText(folder / "keep.out", "old");
    const std::string cli = CANRX_CLI_PATH;
    for (const char* command : {"export-csv", "import", "export-candump"}) {
        // 16 blocks of 512 bytes (dash) or 1 KiB (bash): far below what the log makes.
        const CliRun run = test::RunCommand("ulimit -f 16; " + cli + " --lang en " + command + " " + Path("big.log")
                                            + " -o " + Path("keep.out"));
        EXPECT_EQ(run.status, 1) << command << ": " << run.output;
        EXPECT_NE(run.output.find("file size limit reached"), std::string::npos) << command << ": " << run.output;
        const auto kept = test::FileBytes(folder / "keep.out");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "old") << command;
        // Three entries stay in the folder: t.trc, big.log and keep.out. A fourth would be a
        // temporary file left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3)
            << command << ": no temporary file beside the output";
    }
}

// A damaged journal gives what it still holds and says what was lost; one of nothing but
// zeros (a hole a crash left) gives no rows at all.
TEST_F(CliTest, DamagedJournalsExportWhatCouldBeReadAndNeverBlankRows)
{
    // Writes a real journal of three telegrams with identifiers 0x120, 0x121 and 0x122, one second
    // apart.
    std::filesystem::path written;
    {
        Result created;
        // `created` reports the outcome. The writer is used only if it is set.
        auto writer = JournalWriter::Create(folder.Path() / "journals", 100, created);
        ASSERT_TRUE(created) << created.Message();
        for (uint32_t i = 0; i < 3; ++i) {
            RxTelegram record;
            record.SetTime({1700000000 + i, 0, 0});
            record.SetInfo(1);
            record.SetIdentifier(0x120 + i);
            writer->Append(record);
        }
        // The file is read only after this block ends and the writer is destroyed.
        written = writer->Folder() / "a.rxj";
    }
    std::vector<uint8_t> bytes = test::FileBytes(written);
    // Zeroes the second record, the bytes from one record past the header up to two records past
    // it. The first and third records stay whole.
    std::fill(bytes.begin() + JournalHeaderSize + RxTelegram::Size, bytes.begin() + JournalHeaderSize + 2 * RxTelegram::Size, 0);
    test::WriteBytes(folder / "damaged.rxj", bytes);
    const CliRun damaged = Cli("export-csv " + Path("damaged.rxj") + " -o " + Path("damaged.csv"));
    EXPECT_EQ(damaged.status, 0);
    EXPECT_NE(damaged.output.find("2 telegrams could be read; the rest of the journal is damaged"), std::string::npos)
        << damaged.output;
    const auto csv = test::FileBytes(folder / "damaged.csv");
    const std::string text(csv.begin(), csv.end());
    // Four newlines are two header lines and the rows of records 1 and 3.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "two header lines and two rows: " << text;
    // The row of 0x122 shows that reading went past the zeroed record instead of stopping there.
    EXPECT_NE(text.find(";122;"), std::string::npos) << "the record after the damage: " << text;

    // Keeps only the header. resize_file then extends the file with zeros to the length of 1000
    // records.
    bytes.resize(JournalHeaderSize);
    test::WriteBytes(folder / "zeros.rxj", bytes);
    std::filesystem::resize_file(folder / "zeros.rxj", JournalHeaderSize + 1000 * RxTelegram::Size);
    const CliRun zeros = Cli("export-csv " + Path("zeros.rxj") + " -o " + Path("zeros.csv"));
    // A journal with nothing readable fails with exit 1 and writes no CSV, instead of 1000 blank
    // rows.
    EXPECT_EQ(zeros.status, 1);
    EXPECT_NE(zeros.output.find("0 telegrams could be read"), std::string::npos) << zeros.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "zeros.csv"));
}

// An output that is one of the inputs, under whatever name, would destroy it. A document
// saved onto the document it was loaded from is the one exception: the window's Save.
TEST_F(CliTest, OutputThatIsAnInputIsRefused)
{
    // x.cmr is the document that the aliases below point to.
    ASSERT_EQ(Cli("import " + Path("t.trc") + " -o " + Path("x.cmr")).status, 0);
    std::filesystem::copy_file(std::string(CANRX_TEST_DATA) + "/symbols/unordered.symx", folder / "s.symx");
    // A hard link, a symbolic link and a sub/../ path all name x.cmr in other ways. Each must
    // still be recognised as the input.
    std::filesystem::create_hard_link(folder / "x.cmr", folder / "hard.csv");
    std::filesystem::create_symlink("x.cmr", folder / "link.csv");
    std::filesystem::create_directory(folder / "sub");
    // Bytes of every input taken before the cases, so each refused run can be shown to have
    // changed nothing.
    const std::vector<std::string> inputs = {"x.cmr", "t.trc", "s.symx"};
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& input : inputs)
        before.push_back(test::FileBytes(folder / input));

    const std::string x = Path("x.cmr");
    const std::string trace = Path("t.trc");
    // The outputs are the input document, a trace or a symbol file, each under its own name or an
    // alias. Every case must be refused with exit 1.
    const std::string cases[] = {
        "export-csv " + x + " -o " + x,
        "export-csv " + x + " -o " + Path("hard.csv"),
        "export-csv " + x + " -o " + Path("link.csv"),
        "export-csv " + x + " -o " + Path("sub/../x.cmr"),
        "export-csv " + x + " --symbols " + Path("s.symx") + " -o " + Path("s.symx"),
        "import " + trace + " -o " + trace,
        "import " + x + " " + trace + " -o " + trace,
        "import " + x + " --symbols " + Path("s.symx") + " -o " + Path("s.symx"),
    };
    for (const std::string& arguments : cases) {
        const CliRun run = Cli(arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_NE(run.output.find("would destroy the input"), std::string::npos) << arguments << ": " << run.output;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ(test::FileBytes(folder / inputs[i]), before[i]) << arguments << ": " << inputs[i];
    }
    // Refusal must also leave the link itself a link.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.csv"));

    // Saving the loaded document through link.csv onto x.cmr is the one allowed case. The document
    // must grow by the trace's records and stay reachable through the link.
    const CliRun save = Cli("import " + x + " " + trace + " -o " + Path("link.csv"));
    ASSERT_EQ(save.status, 0) << save.output;
    EXPECT_GT(test::FileBytes(folder / "x.cmr").size(), before[0].size()) << "the document grew by the trace";
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.csv"));
}

TEST_F(CliTest, OutputThatIsNoFileIsRefused)
{
    // A FIFO and a folder stand where an output file should be. Writing into either must be
    // refused with exit 1.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    for (const char* output : {"pipe", "folder"}) {
        for (const std::string command : {"export-csv", "import"}) {
            const CliRun run = Cli(command + " " + Path("t.trc") + " -o " + Path(output));
            EXPECT_EQ(run.status, 1) << command << " " << output;
            // The message names the output and then its kind, for example "pipe: it is a".
            EXPECT_NE(run.output.find(std::string(output) + ": it is a"), std::string::npos) << run.output;
        }
    }
    // Nothing, not even a temporary file, is created inside the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "folder"));
}

// A folder where a file belongs used to end the program with an uncaught exception, and
// /dev/zero was read until memory ran out. Both end with exit code 1 and the reason.
TEST_F(CliTest, InputsThatAreNoFilesEndWithTheirReason)
{
    // Folders named like inputs of each kind, so their extensions alone cannot tell the program
    // they are not files.
    for (const char* name : {"dir.trc", "dir.xml", "dir.cmr", "dir.symx"})
        std::filesystem::create_directory(folder / name);
    const struct {
        std::string arguments;
        std::string reason;
    } cases[] = {
        {"import " + Path("dir.trc") + " -o " + Path("x.cmr"), Path("dir.trc") + ": it is a folder, not a file"},
        {"import " + Path("dir.xml") + " -o " + Path("x.cmr"), Path("dir.xml") + ": it is a folder, not a file"},
        {"import " + Path("t.trc") + " --symbols " + Path("dir.symx") + " -o " + Path("x.cmr"),
         Path("dir.symx") + ": it is a folder, not a file"},
        {"dump " + Path("dir.cmr"), Path("dir.cmr") + ": it is a folder, not a file"},
        {"dump /dev/zero", "/dev/zero: not a regular file"},
        {"decode --symbols /dev/zero", "/dev/zero: not a regular file"},
    };
    for (const auto& c : cases) {
        // Standard input is /dev/null so decode, which reads frames there, ends without waiting.
        const CliRun run = Cli(c.arguments + " </dev/null");
        EXPECT_EQ(run.status, 1) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.arguments << "\n" << run.output;
        // No case may create the import's output.
        EXPECT_FALSE(std::filesystem::exists(folder / "x.cmr")) << c.arguments;
    }
}

// A name from a symbol file is printed with its control characters escaped, so that a
// tab in it cannot shift the columns and an escape cannot reach the terminal.
TEST_F(CliTest, DumpEscapesControlCharactersOfNames)
{
    // The message name holds a tab (&#9;) and an escape (&#27;) as XML character references. The
    // message uses identifier 0x123, the trace's own.
    test::WriteText(folder / "names.symx", R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<Symbolfile Type="CAN"><Description/><Enums/><Signals/>
<Messages><Message Name="Tab&#9;Esc&#27;" ID="0x123" Ext="False" DLC="2"/></Messages></Symbolfile>)");
    const CliRun run = Cli("dump " + Path("t.trc") + " --symbols " + Path("names.symx") + " --overwrite");
    ASSERT_EQ(run.status, 0) << run.output;
    // Both characters are expected as \x09 and \x1B escapes, and no raw escape byte may reach the
    // output.
    EXPECT_NE(run.output.find("Tab\\x09Esc\\x1B"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x1B'), std::string::npos) << run.output;
    const std::string first = run.output.substr(0, run.output.find('\n'));
    // Seven tabs as in the plain dump: the tab inside the name has not added a column.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\t'), 7) << first;
}

// convert: the output's extension names the format, each input's content its own; a
// log of several channels keeps them, or gives the one --channel names.
TEST_F(CliTest, ConvertWritesTheOutputsFormatFromInputsOfAnyFormat)
{
    // The name holds a space, so each command quotes it. The .txt extension says nothing about the
    // format.
    test::WriteText(folder / "two buses.txt", "(1700000000.000100) can0 100#01\n"
                                              "(1700000000.000200) vcan1 200#0202 T\n"
                                              "(1700000000.000300) can0 101#R3\n");
    // The upper-case .LOG extension still selects the candump log writer.
    const CliRun all = Cli("convert '" + Path("two buses.txt") + "' " + Path("t.trc") + " -o " + Path("all.LOG"));
    ASSERT_EQ(all.status, 0) << all.output;
    const auto written = test::FileBytes(folder / "all.LOG");
    // Inputs are merged by time: the trace's records at second 1000000000 come before the log's at
    // 1700000000. The trace's event record becomes an error frame line.
    EXPECT_EQ(std::string(written.begin(), written.end()),
              "(1000000000.000000) can0 123#0102\n"
              "(1000000000.010000) can0 123#0103\n"
              "(1000000000.020000) can0 20000080#0000000000000000\n"
              "(1700000000.000100) can0 100#01\n"
              "(1700000000.000200) can1 200#0202 T\n"
              "(1700000000.000300) can0 101#R3\n");

    // --channel 2 keeps only the vcan1 telegram, which is still written as can1.
    const CliRun second = Cli("convert '" + Path("two buses.txt") + "' --channel 2 -o " + Path("second.log"));
    ASSERT_EQ(second.status, 0) << second.output;
    const auto secondBytes = test::FileBytes(folder / "second.log");
    EXPECT_EQ(std::string(secondBytes.begin(), secondBytes.end()), "(1700000000.000200) can1 200#0202 T\n");

    // A document and the view's CSV come through a document, as import and export-csv.
    ASSERT_EQ(Cli("convert '" + Path("two buses.txt") + "' --channel 1 -o " + Path("first.cmr")).status, 0);
    // The document holds the two channel 1 telegrams, one dump line each.
    const CliRun dump = Cli("dump " + Path("first.cmr"));
    EXPECT_EQ(std::count(dump.output.begin(), dump.output.end(), '\n'), 2) << dump.output;
    // A .csv output goes through a document, as export-csv does.
    ASSERT_EQ(Cli("convert " + Path("first.cmr") + " -o " + Path("first.csv")).status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "first.csv"));
    // Converting the document back gives the two channel 1 lines unchanged, the remote frame
    // included.
    const CliRun back = Cli("convert " + Path("first.cmr") + " -o " + Path("back.log"));
    ASSERT_EQ(back.status, 0) << back.output;
    const auto backBytes = test::FileBytes(folder / "back.log");
    EXPECT_EQ(std::string(backBytes.begin(), backBytes.end()),
              "(1700000000.000100) can0 100#01\n(1700000000.000300) can0 101#R3\n");
    // MF4, plain and with its data deflated, reads back to the same log.
    for (const char* compress : {"", " --compress"}) {
        // The same log is written to MF4 with and without --compress. Both forms must read back to
        // the original three lines.
        ASSERT_EQ(Cli("convert '" + Path("two buses.txt") + "'" + compress + " -o " + Path("buses.mf4")).status, 0);
        const CliRun mf4 = Cli("convert " + Path("buses.mf4") + " -o " + Path("buses.log"));
        ASSERT_EQ(mf4.status, 0) << mf4.output;
        const auto mf4Bytes = test::FileBytes(folder / "buses.log");
        EXPECT_EQ(std::string(mf4Bytes.begin(), mf4Bytes.end()),
                  "(1700000000.000100) can0 100#01\n"
                  "(1700000000.000200) can1 200#0202 T\n"
                  "(1700000000.000300) can0 101#R3\n")
            << compress;
    }
    // The other commands take --channel too; a document holds one channel, written as can0.
    const CliRun exported = Cli("export-candump '" + Path("two buses.txt") + "' --channel 2 -o " + Path("x2.log"));
    ASSERT_EQ(exported.status, 0) << exported.output;
    const auto exportedBytes = test::FileBytes(folder / "x2.log");
    // One channel taken into a document is written as can0, even though it was can1 in the source.
    EXPECT_EQ(std::string(exportedBytes.begin(), exportedBytes.end()), "(1700000000.000200) can0 200#0202 T\n");
}

TEST_F(CliTest, ConvertRefusesWhatItCannotReadOrWriteAndWritesNothing)
{
    // A file of plain text that no reader takes, and a valid one-line log.
    test::WriteText(folder / "notes.txt", "nothing of the kind\n");
    test::WriteText(folder / "in.log", "(1700000000.000100) can0 100#01\n");
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {Path("notes.txt") + " -o " + Path("out.log"), 1, Path("notes.txt") + ": its content is in no format canrx reads"},
        {Path("in.log") + " " + Path("notes.txt") + " -o " + Path("out.log"), 1, Path("notes.txt")},
        {Path("missing.log") + " -o " + Path("out.log"), 1, Path("missing.log")},
        {Path("in.log") + " --channel 2 -o " + Path("out.log"), 1, "holds no telegram on channel 2"},
        {Path("in.log") + " -o " + Path("out.xyz"), 2, "no format writes '.xyz' files"},
        {Path("in.log") + " --compress -o " + Path("out.log"), 2, "--compress: '.log' files are written in one form only"},
        {Path("in.log") + " -o " + Path("in.log"), 1, "writing it would destroy the input"},
        {Path("in.log") + " --channel 0 -o " + Path("out.log"), 2, "--channel needs a channel number from 1"},
        {"-o " + Path("out.log"), 2, "missing argument IN"},
    };
    // Each case is checked for its exit status (1 for failure, 2 for usage) and for its message,
    // and out.log must never appear.
    for (const auto& c : cases) {
        const CliRun run = Cli("convert " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.log")) << c.arguments;
    }
    // Three entries stay: t.trc, notes.txt and in.log. Any more would be a temporary file left by
    // a refused run.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3) << "no temporary file stays";
}

} // namespace
} // namespace canrx

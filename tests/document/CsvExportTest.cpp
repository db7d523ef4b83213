// CSV export: header lines, telegram and event rows in both modes, decoded rows with
// their continuation prefixes, quoting of symbol-file fields, and the file itself.

#include "document/CsvExport.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/platform/MarkingCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace canrx {
namespace {

using namespace test;

// Tests the CSV export of a telegram store: the text CsvText builds and the file ExportCsv writes,
// both given the cell format the store's display options select. Each test fills a fresh store
// through StoreFixture, changes display or symbol settings, and compares the result line by line
// after splitting it at CR LF. Tests that change what the symbol file shows rebuild the store's
// filtered lists before reading rows again. The file tests check that a successful export replaces
// an existing file whole, and that a failed one leaves the old file and no other entry in the
// folder.
const std::string Header1 = "No;Time stamp (absolute);;Type;CAN ID (hex);Data (hex)\r\n";
const std::string Header2 = ";Date;Time;;;1.Byte;2.Byte;3.Byte;4.Byte;5.Byte;6.Byte;7.Byte;8.Byte\r\n";
// Every absolute time in these tests falls on this day, written as day.month.year in the date
// column.
const std::string Date = "01.01.1970";

// Splits at CR LF and drops the separators. A trailing piece with no CR LF gets "<no CR LF>"
// appended, so an unterminated last line fails every comparison. Text ending in CR LF gives no
// empty last element, and empty text gives no lines. Example: "a\r\nb" gives {"a", "b<no CR LF>"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Skips both separator characters, so the next line starts right after the LF.
        start = end + 2;
    }
    return lines;
}

// The export as the store's display options lay it out.
std::string Csv(const TelegramStore& store)
{
    return CsvText(store, store.ShownCellFormat());
}

Result Export(const TelegramStore& store, const std::filesystem::path& path)
{
    // Uses the same format as Csv, so the written bytes can be compared with Csv's text.
    return ExportCsv(store, path, store.ShownCellFormat());
}

// Data lines only (the two header lines dropped).
std::vector<std::string> Rows(const TelegramStore& store)
{
    auto lines = Lines(Csv(store));
    // The min keeps the erase within the vector when the text has fewer than two lines; one line
    // gives an empty result.
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size()));
    return lines;
}

// Header titles follow the display options: relative time, decimal identifier and decimal data
// rename their columns, and overwrite mode turns Type into Count.
TEST(CsvExport, EmptyListGivesTheTwoHeaderLines)
{
    StoreFixture f;
    auto store = f.MakeStore();
    // An empty store gives exactly the two header lines, each ending in CR LF.
    EXPECT_EQ(Csv(*store), Header1 + Header2);
    ChangeDisplay(*store, [&](DisplayOptions& d) {
        d.relativeTime = true;
        d.identifierHex = false;
        d.dataHex = false;
    });
    EXPECT_EQ(Lines(Csv(*store))[0], "No;Time stamp (relative);;Type;CAN ID (dec);Data (dec)");
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.mode = ViewMode::Overwrite; });
    EXPECT_EQ(Lines(Csv(*store))[0], "No;Time stamp (relative);;Count;CAN ID (dec);Data (dec)");
}

TEST(CsvExport, ScrollRowsWithoutDecoding)
{
    struct Case {
        const char* name;
        RxTelegram record;
        std::string line;
    };
    // The data is filled with bytes 0 to 63, but the row shows only 00 to 07, because there are
    // eight byte columns.
    RxTelegram fd64 = Telegram(0x10, {}, Ms(0), RxInfo::CanFd | 15);
    for (std::size_t i = 0; i < 64; ++i)
        fd64.Data()[i] = static_cast<uint8_t>(i);
    // Start and pause rows show the time without its fraction, overrun rows show dashes for
    // number, date and time, and bus off keeps the fraction. Event rows show "-" in the number
    // column, while the error row is numbered like a telegram.
    const Case cases[] = {
        {"standard", Telegram(0x123, {1, 2}, Ms(0)), "7;" + Date + ";00:01:40,000,000;;123;01;02"},
        {"remote", Telegram(0x123, {}, Ms(0), RxInfo::Remote | 2), "7;" + Date + ";00:01:40,000,000;RTR;123;RTR"},
        {"SR Ext BRS", Telegram(0x18DAF110, {0xAB}, {100, 5, 7}, RxInfo::Extended | RxInfo::SelfReceived | RxInfo::CanFd | RxInfo::BitRateSwitch),
         "7;" + Date + ";00:01:40,005,007;SR|Ext|BRS;18DAF110;AB"},
        {"64 bytes", fd64, "7;" + Date + ";00:01:40,000,000;FD;10;00;01;02;03;04;05;06;07"},
        {"error", EventRecord(EntryKind::Error, Ms(0), 0x12), "7;" + Date + ";00:01:40,000,000;;Error;"},
        {"overrun", EventRecord(EntryKind::Overrun, Ms(0)), "-;-;-;;-;Overrun"},
        {"start", EventRecord(EntryKind::Start, {3700, 250, 0}), "-;" + Date + ";01:01:40;;-;CAN controller started"},
        {"pause", EventRecord(EntryKind::Pause, Ms(0)), "-;" + Date + ";00:01:40;;-;Receive stopped"},
        {"bus off", EventRecord(EntryKind::BusOff, Ms(1)), "-;" + Date + ";00:01:40,001,000;;-;CAN controller - Bus off"},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        auto store = f.MakeStore();
        // With the counter at 6, the one added entry is numbered 7, as every numbered case
        // expects.
        store->SetTelegramCounter(6);
        Add(*store, c.record);
        const auto rows = Rows(*store);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        // rfind(line, 0) == 0 means the row starts with the expected text; only the error row is
        // checked this way, since the error-frame text follows it.
        if (std::string(c.name) == "error")
            EXPECT_EQ(rows[0].rfind(c.line, 0), 0u) << c.name << ": " << rows[0];  // then the error-frame text
        else
            EXPECT_EQ(rows[0], c.line) << c.name;
    }
}

TEST(CsvExport, DecimalAndRelativeSwitches)
{
    StoreFixture f;
    auto store = f.MakeStore();
    Add(*store, Telegram(0x123, {1, 200}, Ms(0)));
    Add(*store, Telegram(0x123, {1, 200}, Ms(10)));
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.identifierHex = false; });
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.dataHex = false; });
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.relativeTime = true; });
    // Decimal identifier 0x123 becomes 291, and data is padded to three digits (1 becomes 001). In
    // relative time the first row shows dashes and the second shows the 10 ms gap as "
    // 0,010,000".
    EXPECT_EQ(Rows(*store), (std::vector<std::string>{"1;-;-;;291;001;200", "2;-;  0,010,000;;291;001;200"}));
}

// In overwrite mode the two telegrams with ID 0x123 share one row holding the latest data (01 03),
// the latest time and count 2 in the Count column. The overrun has count 1, and the start event
// gives no row.
TEST(CsvExport, OverwriteRows)
{
    StoreFixture f;
    auto store = f.MakeStore();
    Add(*store, Telegram(0x123, {1, 2}, Ms(0)));
    Add(*store, Telegram(0x123, {1, 3}, Ms(10)));
    Add(*store, EventRecord(EntryKind::Overrun, Ms(20)));
    Add(*store, EventRecord(EntryKind::Start, Ms(30)));
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.mode = ViewMode::Overwrite; });
    EXPECT_EQ(Rows(*store), (std::vector<std::string>{"1;" + Date + ";00:01:40,010,000;2;123;01;03", "2;-;-;1;-;Overrun"}));
}

// With raw rows shown, each telegram's raw row is followed by continuation lines with four empty
// leading fields, the message name in the fifth and a signal in the sixth. A field holding ';' or
// '"' is quoted with inner quotes doubled. The unknown ID 0x456 gets UNDEFINED and its raw text.
TEST(CsvExport, DecodedRowsContinuationsAndQuoting)
{
    StoreFixture f;
    auto store = f.MakeStore(true);
    f.symbols->Message(0x123, "Speed;km", {"v", "say \"hi\""});
    Add(*store, Telegram(0x123, {1, 2}, Ms(0)));
    Add(*store, Telegram(0x456, {5}, Ms(0)));
    const std::string time = ";" + Date + ";00:01:40,000,000;";
    EXPECT_EQ(Lines(Csv(*store))[0], "No;Time stamp (absolute);;Type;Name;Data (decoded)");
    EXPECT_EQ(Lines(Csv(*store))[1], ";Date;Time");
    EXPECT_EQ(Rows(*store), (std::vector<std::string>{
                                "1" + time + ";;ID:123  01 02",
                                ";;;;\"Speed;km\";v = 1",
                                ";;;;;\"say \"\"hi\"\" = 2\"",
                                "2" + time + ";;ID:456  05",
                                ";;;;UNDEFINED;ID:456  05",
                            }));

    // Without raw rows the display filter is in use and the first decoded row leads.
    f.symbols->ShowRaw(ShowRawMode::None);
    // After the symbol setting changes, the lists must be rebuilt, or Rows would still show the
    // old raw rows.
    store->RebuildFilteredLists();
    EXPECT_EQ(Rows(*store), (std::vector<std::string>{
                                "1" + time + ";\"Speed;km\";v = 1",
                                ";;;;;\"say \"\"hi\"\" = 2\"",
                                "2" + time + ";UNDEFINED;ID:456  05",
                            }));

    f.symbols->ShowRaw(ShowRawMode::All);
    store->RebuildFilteredLists();
    // In overwrite mode the raw row carries count 1 in the Count column before the name field.
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.mode = ViewMode::Overwrite; });
    const auto rows = Rows(*store);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "1" + time + "1;;ID:123  01 02");
    EXPECT_EQ(rows[1], ";;;;\"Speed;km\";v = 1");
}

// In the user's language: the header lines, the words of event rows, error frame texts
// and the remote frame text of a decoded row's raw form.
TEST(CsvExport, TextsComeFromTheUsersCatalogue)
{
    // While this catalogue is alive, every translated text comes out wrapped in < >, so each
    // expected string shows which words went through the catalogue.
    const MarkingCatalogue marked;
    StoreFixture f;
    auto store = f.MakeStore(true);
    FillSample(*store, *f.symbols);
    const std::string text = Csv(*store);
    EXPECT_EQ(Lines(text)[0], "<No>;<Time stamp (absolute)>;;<Type>;<Name>;<Data (decoded)>");
    EXPECT_EQ(Lines(text)[1], ";<Date>;<Time>");
    // Each piece includes CR LF, so it must stand at the end of a line.
    for (const char* piece : {";ID:456  <Remote frame (length = 4)>\r\n", ";<Error>;<TX: ><bit error> <(intermission)>\r\n",
                              ";<Overrun>\r\n", ";<CAN controller - Bus off>\r\n", ";<CAN controller started>\r\n"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in\n" << text;
}

// A spreadsheet would run a name or decoded text that begins like a formula; numbers and
// the placeholders of the fixed columns are no such field and stay as they are.
TEST(CsvExport, SymbolFieldsThatLookLikeFormulasAreText)
{
    StoreFixture f;
    auto store = f.MakeStore(true);
    f.symbols->ShowRaw(ShowRawMode::None);
    f.symbols->Message(0x100, "=1+2", {"-v"});
    f.symbols->Message(0x200, "@SUM(A1)", {"+w"});
    // "=a;b" gets its apostrophe first and is then quoted for the semicolon, so the apostrophe
    // sits inside the quotes. "a=b" has no leading formula sign and stays as it is.
    f.symbols->Message(0x300, "=a;b", {"a=b"});
    Add(*store, Telegram(0x100, {1}, Ms(0)));
    Add(*store, Telegram(0x200, {5}, Ms(0)));
    Add(*store, Telegram(0x300, {7}, Ms(0)));
    store->RebuildFilteredLists();
    const std::string time = ";" + Date + ";00:01:40,000,000;";
    EXPECT_EQ(Rows(*store), (std::vector<std::string>{
                                "1" + time + ";'=1+2;'-v = 1",
                                "2" + time + ";'@SUM(A1);'+w = 5",
                                "3" + time + ";\"'=a;b\";a=b = 7",
                            }));

    ChangeDisplay(*store, [&](DisplayOptions& d) { d.relativeTime = true; });
    // The first relative time is "-", which also begins like a formula, but as a fixed-column
    // placeholder it gets no apostrophe.
    EXPECT_EQ(Rows(*store)[0], "1;-;-;;'=1+2;'-v = 1") << "the dashes of an empty date and time stay";
}

// Every row kind, in both views, with decoding on and off: the text is the same however
// often and by whichever way it is made. A field formatted into a buffer too small for it
// shows as bytes that differ between runs (and as an overflow under the sanitizers).
TEST(CsvExport, SameDocumentExportsToTheSameBytes)
{
    TemporaryFolder folder;
    StoreFixture f;
    auto store = f.MakeStore(true);
    FillSample(*store, *f.symbols);
    for (const EntryKind kind : {EntryKind::Stop, EntryKind::Pause, EntryKind::Continue})
        Add(*store, EventRecord(kind, Ms(200)));
    // Eight combinations: two views, decoding off and on, and hex and decimal columns.
    for (const ViewMode mode : {ViewMode::Scroll, ViewMode::Overwrite}) {
        for (const bool decoding : {false, true}) {
            for (const bool hex : {true, false}) {
                // Settings are applied before the rebuild, so the lists match the combination
                // under test.
                f.symbols->Decoding(decoding);
                ChangeDisplay(*store, [&](DisplayOptions& d) {
                    d.mode = mode;
                    d.identifierHex = hex;
                    d.dataHex = hex;
                });
                store->RebuildFilteredLists();
                const std::string name = std::string(mode == ViewMode::Scroll ? "scroll" : "overwrite")
                                       + (decoding ? ", decoded" : "") + (hex ? ", hex" : ", dec");
                const std::string text = Csv(*store);
                // Exporting twice to the same path also checks that a second export overwrites the
                // first with identical bytes.
                for (int run = 0; run < 2; ++run) {
                    ASSERT_TRUE(Export(*store, folder / "out.csv")) << name;
                    const auto bytes = FileBytes(folder / "out.csv");
                    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << name << ", run " << run;
                }
                for (const std::string& line : Lines(text)) {
                    // The cast to unsigned char lets bytes of 0x80 and above pass; only control
                    // characters such as NUL or a stray CR fail.
                    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; }))
                        << name << ": " << line;
                }
                // The decoded remote frame's raw text is checked only where decoding is on and the
                // identifier is hex, since that is the one form the expected text matches.
                if (decoding && hex && mode == ViewMode::Scroll) {
                    EXPECT_NE(text.find(";ID:456  Remote frame (length = 4)\r\n"), std::string::npos) << text;
                }
            }
        }
    }
}

TEST(CsvExport, WritesTheFileAndReportsFailure)
{
    TemporaryFolder folder;
    StoreFixture f;
    auto store = f.MakeStore();
    Add(*store, Telegram(0x123, {1, 2}, Ms(0)));
    const auto path = folder / "out.csv";
    // The old file is far longer than the export, so any leftover tail would show in the
    // comparison.
    WriteText(path, std::string(10000, 'x'));
    const Result written = Export(*store, path);
    ASSERT_TRUE(written) << written.Message();
    const auto bytes = FileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Csv(*store)) << "an existing file is truncated";
    // The parent folder does not exist, so the export fails, and its message must name the file.
    const Result failed = Export(*store, folder / "missing" / "out.csv");
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.Message().find("out.csv"), std::string::npos);
}

// A failed export must not cost the user the file that was there.
TEST(CsvExport, FailedExportKeepsTheOldFile)
{
    struct Case {
        const char* name;
        std::function<Result(const TelegramStore&, const std::filesystem::path&)> exportTo;
    };
    const Case cases[] = {
        {"write fails half-way",
         [](const TelegramStore& store, const std::filesystem::path& path) {
             // Ten eight-byte rows give much more than 64 bytes, so while the limit is alive the
             // write stops part-way, as the case name says.
             const FileSizeLimit limit(64);
             return Export(store, path);
         }},
        {"another program holds the file",
         [](const TelegramStore& store, const std::filesystem::path& path) {
             // Holds an exclusive flock on the target during the export, and the export must
             // report failure. The descriptor is closed afterwards so the folder can be removed.
             const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
             ::flock(holder, LOCK_EX);
             Result result = Export(store, path);
             ::close(holder);
             return result;
         }},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        StoreFixture f;
        auto store = f.MakeStore();
        // Ten rows make the text long enough to pass the 64-byte limit of the first case.
        for (uint32_t i = 0; i < 10; ++i)
            Add(*store, Telegram(0x123, {1, 2, 3, 4, 5, 6, 7, 8}, Ms(i)));
        const auto path = folder / "out.csv";
        WriteText(path, "old");
        const Result result = c.exportTo(*store, path);
        EXPECT_FALSE(result) << c.name;
        EXPECT_NE(result.Message().find("out.csv"), std::string::npos) << c.name << ": " << result.Message();
        // The old content must survive, so the export may not truncate the target before the whole
        // new text has been written.
        EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'})) << c.name;
        // Exactly one entry, out.csv, may remain; any temporary file the export made must be gone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
            << c.name << ": no temporary file left";
    }
}

} // namespace
} // namespace canrx

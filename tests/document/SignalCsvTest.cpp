// Wide CSV of decoded signals: held values, the raster, value texts, separators, the
// signals chosen and the span, each as the whole file a table case spells out.

#include "document/SignalCsv.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/SignalTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Telegram;

// Engine (0x100) holds Speed, 16 little-endian bits at 0.1 km/h a count, and the 4-bit Gear with
// two value texts. Wide (0x200) holds an unsigned 64-bit Count. In Mux (0x300) the signed A, at
// 0.5 V a count, belongs only to telegrams whose Sel is 1.
constexpr const char* Dbc = R"(VERSION ""
BU_: ECU
BO_ 256 Engine: 8 ECU
 SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] "km/h" ECU
 SG_ Gear : 16|4@1+ (1,0) [0|15] "" ECU
BO_ 512 Wide: 8 ECU
 SG_ Count : 0|64@1+ (1,0) [0|0] "" ECU
BO_ 768 Mux: 8 ECU
 SG_ Sel M : 0|8@1+ (1,0) [0|0] "" ECU
 SG_ A m1 : 8|16@1- (0.5,0) [0|0] "V" ECU
VAL_ 256 Gear 0 "Neutral" 1 "Drive; low" ;
)";

constexpr uint64_t Start = 1700000000100000;

// Speed 100 km/h in Drive; a 64-bit count of all ones; A = -0.5 V under Sel 1; Sel 2
// without A; then an Engine telegram of 2 bytes: Speed 200.5, no Gear.
std::vector<ListEntry> Telegrams()
{
    // Speed 0x03E8 is 1000 counts, 100 km/h, and the low bits of byte 2 give Gear 1. A is 0xFFFF,
    // -1 count, so -0.5 V. The last telegram's 0x07D5 is 2005 counts, 200.5 km/h; its 2 bytes end
    // before Gear's bits 16 to 19, so Gear keeps its earlier text.
    return {
        Telegram(Start, 0x100, {0xE8, 0x03, 0x01, 0, 0, 0, 0, 0}),
        Telegram(Start + 150000, 0x200, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
        Telegram(Start + 200000, 0x300, {0x01, 0xFF, 0xFF, 0, 0, 0, 0, 0}),
        Telegram(Start + 250000, 0x300, {0x02, 0x10, 0x00, 0, 0, 0, 0, 0}),
        Telegram(Start + 300000, 0x100, {0xD5, 0x07}),
    };
}

// One export and the exact bytes it must leave. An empty raster writes a row per telegram, and the
// span is in seconds on the scale of the Time column.
struct CsvCase {
    const char* name;
    // Empty chooses every signal; with Mux and Spe?d chosen, the 0.15 s Wide telegram gives no
    // row.
    std::vector<std::string> patterns;
    // Raster step in microseconds: 100000 gives rows at 0, 0.1, 0.2 and 0.3 s, so Count from 0.15
    // s first shows at 0.2 s and Sel 2 from 0.25 s shows at 0.3 s.
    std::optional<uint64_t> rasterMicros;
    char separator;
    // In the last case the span opens at 0.05 s, so the 100 km/h of the 0 s telegram is not held
    // and Speed stays empty until the 0.3 s telegram.
    SignalSpan span;
    const char* expected;
};

TEST(SignalCsv, WritesEachFormAsTheTableSays)
{
    // The text "Drive; low" is quoted because it holds the ';' that separates the columns.
    const std::vector<CsvCase> cases = {
        {"a row per telegram, the other columns held, empty before their first value", {}, {}, ',', {},
         "Time [s];Engine.Speed [km/h];Engine.Gear;Wide.Count;Mux.Sel;Mux.A [V]\r\n"
         "0,000000;100;\"Drive; low\";;;\r\n"
         "0,150000;100;\"Drive; low\";18446744073709551615;;\r\n"
         "0,200000;100;\"Drive; low\";18446744073709551615;1;-0,5\r\n"
         "0,250000;100;\"Drive; low\";18446744073709551615;2;-0,5\r\n"
         "0,300000;200,5;\"Drive; low\";18446744073709551615;2;-0,5\r\n"},
        {"a raster row holds what came up to its moment, through the last telegram's", {}, 100000, '.', {},
         "Time [s];Engine.Speed [km/h];Engine.Gear;Wide.Count;Mux.Sel;Mux.A [V]\r\n"
         "0.000000;100;\"Drive; low\";;;\r\n"
         "0.100000;100;\"Drive; low\";;;\r\n"
         "0.200000;100;\"Drive; low\";18446744073709551615;1;-0.5\r\n"
         "0.300000;200.5;\"Drive; low\";18446744073709551615;2;-0.5\r\n"},
        {"chosen by message pattern and signal name: rows only for telegrams carrying them", {"Mux", "Spe?d"}, {},
         ',', {},
         "Time [s];Engine.Speed [km/h];Mux.Sel;Mux.A [V]\r\n"
         "0,000000;100;;\r\n"
         "0,200000;100;1;-0,5\r\n"
         "0,250000;100;2;-0,5\r\n"
         "0,300000;200,5;2;-0,5\r\n"},
        {"a span takes nothing from before it", {"*.Count", "Mux.*"}, {}, ',', {0.15, 0.25},
         "Time [s];Wide.Count;Mux.Sel;Mux.A [V]\r\n"
         "0,150000;18446744073709551615;;\r\n"
         "0,200000;18446744073709551615;1;-0,5\r\n"
         "0,250000;18446744073709551615;2;-0,5\r\n"},
        {"a raster within a span starts at the span", {"Engine"}, 100000, ',', {0.05, {}},
         "Time [s];Engine.Speed [km/h];Engine.Gear\r\n"
         "0,100000;;\r\n"
         "0,200000;;\r\n"
         "0,300000;200,5;\r\n"},
    };
    const SymbolDatabaseSet databases = test::DatabasesFromDbc({Dbc});
    test::TemporaryFolder folder;
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SignalExtractor extractor(databases, ChooseSignals(databases, c.patterns));
        const FixedLocaleFormat locale(c.separator);
        const auto path = folder.Path() / "signals.csv";
        Result opened;
        auto csv = OpenSignalCsv(path, extractor.Signals(), {&locale, nullptr, true, c.rasterMicros}, opened);
        ASSERT_TRUE(csv) << opened.Message();
        ASSERT_TRUE(test::RunExport(Telegrams(), extractor, *csv, c.span));
        // Each case writes the same path, and the exact comparison shows that nothing of the case
        // before remains.
        const auto bytes = test::FileBytes(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected);
    }
}

TEST(SignalCsv, AnOutputThatCannotBeBegunNamesTheCauseAndAnOldFileStays)
{
    const SymbolDatabaseSet databases = test::DatabasesFromDbc({Dbc});
    const SignalExtractor extractor(databases, ChooseSignals(databases, {}));
    test::TemporaryFolder folder;
    const FixedLocaleFormat locale(',');
    Result opened;
    // The folder "missing" does not exist, so opening fails and the message names it.
    EXPECT_FALSE(OpenSignalCsv(folder.Path() / "missing" / "out.csv", extractor.Signals(), {&locale}, opened));
    EXPECT_NE(opened.Message().find("missing"), std::string::npos) << opened.Message();

    // An export never finished (an input failed) leaves the file as it was.
    const auto path = folder.Path() / "kept.csv";
    test::WriteText(path, "older");
    {
        auto csv = OpenSignalCsv(path, extractor.Signals(), {&locale, nullptr, true}, opened);
        ASSERT_TRUE(csv);
        std::size_t given = 0;
        const auto telegrams = Telegrams();
        // The source hands out the telegrams and then returns false; Finish is not called before
        // the writer leaves the scope.
        ExportSignals([&](ListEntry& t) { return given < telegrams.size() && (t = telegrams[given++], true); },
                      extractor, *csv, {});
    }
    const auto bytes = test::FileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "older");
}

TEST(SignalPatterns, WildcardsMatchRunsAndSingleCharacters)
{
    // A star matches any run, the empty one included, and a question mark exactly one character;
    // the whole text must match, so Speed does not match Speed2.
    EXPECT_TRUE(WildcardMatch("*", ""));
    EXPECT_TRUE(WildcardMatch("Eng*.Sp?ed", "Engine.Speed"));
    EXPECT_TRUE(WildcardMatch("*a*b", "xaxxab"));
    EXPECT_FALSE(WildcardMatch("Speed", "Speed2"));
    EXPECT_FALSE(WildcardMatch("*.Speed", "Engine.Speeds"));
    EXPECT_FALSE(WildcardMatch("?", ""));
}

} // namespace
} // namespace canrx

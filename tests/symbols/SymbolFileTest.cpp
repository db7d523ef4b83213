/*
 * Checks reading and writing of symbol files: XML documents whose Description, Enums, Signals,
 * Messages and Watchlists sections fill a SymbolDatabase and side data holding the description,
 * enum tables and watchlists. Reading takes a path or a text, and writing produces a path or a
 * text from a timestamp. The tests cover section order, missing sections, scale text, declared
 * encoding, the exact written layout, a write-then-read round trip and a failed write that must
 * leave the old file in place. Written files go into a TemporaryFolder made for each test.
 */
#include "platform/Locale.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "tests/platform/FileSizeLimit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace canrx {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;

const fs::path DataFolder = fs::path(CANRX_TEST_DATA) / "symbols";

// Reads in binary mode so the comparison sees the exact bytes, with no line-ending translation. A
// file that cannot be opened gives an empty string.
std::string FileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class TemporaryFolder {
public:
    // The folder name joins the run's random seed and the test name, so different tests get
    // different folders. Anything left over under that name is removed first, and the destructor
    // removes the folder with its contents.
    TemporaryFolder()
        : m_path(fs::temp_directory_path()
                 / ("canrx-symbols-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TemporaryFolder() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

class SymbolFile : public testing::Test {
protected:
    FixedLocaleFormat locale{','};
    SymbolDatabase database{locale};
    SymbolFileSideData side;
};

TEST_F(SymbolFile, ReadsSectionsInAnyOrderWithEveryConversion)
{
    const auto result = ReadSymbolFile(DataFolder / "unordered.symx", database, side);
    ASSERT_TRUE(result) << result.Message();

    EXPECT_EQ(side.description, "Line one\r\nZweite Zeile: Gr\u00fc\u00dfe");
    ASSERT_EQ(side.enumTables.size(), 1u);
    EXPECT_EQ(side.enumTables[0].entries,
              (std::map<uint32_t, std::string>{{0, "Neutral"}, {1, "Erster Gang"}, {2, "R\u00fcckw\u00e4rts"}}));

    // Ids run in file order.
    ASSERT_EQ(database.Signals().size(), 6u);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(database.Signals()[i].id, i + 1);

    const SymbolSignal& rpm = *database.FindSignal(1);
    EXPECT_EQ(rpm.length, 16);
    EXPECT_EQ(rpm.scale, 0.25);
    EXPECT_EQ(rpm.DecimalPlaces(), 2);
    EXPECT_TRUE(rpm.AutomaticRange());
    // Automatic range for 16 unsigned bits: the raw maximum 65535 times the scale 0.25.
    EXPECT_EQ(rpm.maximum, 65535 * 0.25);
    EXPECT_EQ(rpm.unit, "1/min");

    const SymbolSignal& temperature = *database.FindSignal(2);
    EXPECT_EQ(temperature.byteOrder, ByteOrder::BigEndian);
    EXPECT_EQ(temperature.dataType, DataType::Signed);
    EXPECT_EQ(temperature.scale, 0.01);
    EXPECT_EQ(temperature.DecimalPlaces(), 3);
    // Explicit Min and Max in the file turn the automatic range off.
    EXPECT_FALSE(temperature.AutomaticRange());
    EXPECT_EQ(temperature.minimum, -40.0);
    EXPECT_EQ(temperature.maximum, 150.0);
    EXPECT_EQ(temperature.offset, -40.0);
    EXPECT_EQ(temperature.unit, "\u00b0C");

    const SymbolSignal& gear = *database.FindSignal(3);
    EXPECT_EQ(gear.formatType, FormatType::Enumeration);
    EXPECT_EQ(gear.DecimalPlaces(), 0);
    EXPECT_EQ(gear.enumName, "Gears");
    EXPECT_EQ(gear.enumValues, side.enumTables[0].entries);

    const SymbolSignal& mode = *database.FindSignal(4);
    EXPECT_EQ(mode.scale, 0.0025);
    EXPECT_EQ(mode.DecimalPlaces(), 4);  // the characters after the "."
    EXPECT_EQ(mode.byteOrder, ByteOrder::LittleEndian);  // unknown word keeps the default

    // "NoId" has no identifier and is not stored.
    ASSERT_EQ(database.Messages().size(), 3u);
    const SymbolMessage& engine = *database.FindMessage(0x100);
    EXPECT_EQ(engine.colour, 0x000000FFu);
    EXPECT_EQ(engine.signalRefs, (std::vector<SymbolSignalRef>{{1, 0}, {2, 16}}));  // "Missing" dropped

    // "Ext" before "ID" does not apply.
    const SymbolMessage* gearbox = database.FindMessage(0x101);
    ASSERT_NE(gearbox, nullptr);
    EXPECT_EQ(gearbox->dlc, 4);
    EXPECT_EQ(gearbox->singleLine, 1);

    // Two signals named "Twin": references take the first.
    const SymbolMessage* body = database.FindMessage(0x98FF0001);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->signalRefs, (std::vector<SymbolSignalRef>{{4, 0, SignalKind::Multiplexor, 0},
                                                               {5, 8, SignalKind::Multiplexed, 2}}));

    // Only items whose message references the signal survive.
    ASSERT_EQ(side.watchlists.size(), 1u);
    EXPECT_EQ(side.watchlists[0].id, 1u);
    EXPECT_EQ(side.watchlists[0].name, "Dash");
    EXPECT_FALSE(side.watchlists[0].visible);
    // Of the watchlist's items, only the one for message 0x100 and signal 2 remains.
    EXPECT_EQ(side.watchlists[0].items, (std::vector<SymbolWatchItem>{{0x100, 2, true}}));
}

// A minimal file made of the named sections.
std::string FileWith(const std::vector<std::string>& sections)
{
    // The sections build on each other: the message refers to signal A, and the watchlist refers
    // to message M and signal A. Leaving one out therefore also shows what the later sections
    // yield without it.
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Symbolfile>";
    for (const auto& section : sections) {
        if (section == "Description")
            text += "<Description>About</Description>";
        else if (section == "Enums")
            text += "<Enums><Enum Name=\"E\" N1=\"one\"/></Enums>";
        else if (section == "Signals")
            text += "<Signals><Signal Name=\"A\"/></Signals>";
        else if (section == "Messages")
            text += "<Messages><Message Name=\"M\" ID=\"0x10\"><MSignal Name=\"A\"/></Message></Messages>";
        else if (section == "Watchlists")
            text += "<Watchlists><Watchlist Name=\"W\"><WMessage Name=\"M\"><WSignal Name=\"A\"/></WMessage>"
                    "</Watchlist></Watchlists>";
    }
    return text + "</Symbolfile>";
}

struct MissingCase {
    const char* missing;
    bool succeeds;
    std::size_t enumTables, signalCount, messages, watchlists;
    // A failing case reports its parameter; the section name says which row it was.
    friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.missing; }
};

class MissingSection : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingSection, FailsAndKeepsWhatWasRead)
{
    const auto& c = GetParam();
    std::vector<std::string> sections;
    // No section is named "None", so that row keeps all five sections.
    for (const char* name : {"Description", "Enums", "Signals", "Messages", "Watchlists"})
        if (std::string(name) != c.missing)
            sections.push_back(name);
    FixedLocaleFormat locale(',');
    SymbolDatabase database(locale);
    SymbolFileSideData side;
    const auto result = ReadSymbolText(FileWith(sections), database, side);
    EXPECT_EQ(result.Ok(), c.succeeds) << result.Message();
    if (!c.succeeds) {
        EXPECT_THAT(result.Message(), testing::HasSubstr(c.missing));
    }
    EXPECT_EQ(side.enumTables.size(), c.enumTables);
    EXPECT_EQ(database.Signals().size(), c.signalCount);
    EXPECT_EQ(database.Messages().size(), c.messages);
    EXPECT_EQ(side.watchlists.size(), c.watchlists);
}

// The rows show sections taken in the order Description, Enums, Signals, Messages, Watchlists,
// whatever their order in the file. A missing one among the first four fails the read, names the
// section in the message and keeps what earlier sections gave. A missing Watchlists section still
// succeeds.
INSTANTIATE_TEST_SUITE_P(Cases, MissingSection,
                         testing::Values(MissingCase{"Description", false, 0, 0, 0, 0},
                                         MissingCase{"Enums", false, 0, 0, 0, 0},
                                         MissingCase{"Signals", false, 1, 0, 0, 0},
                                         MissingCase{"Messages", false, 1, 1, 0, 0},
                                         MissingCase{"Watchlists", true, 1, 1, 1, 0},
                                         MissingCase{"None", true, 1, 1, 1, 1}),
                         [](const auto& param) { return std::string(param.param.missing); });

struct ScaleCase {
    const char* name;
    const char* text;
    double scale;
    int places;
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class ScaleText : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleText, GivesScaleAndDecimalPlaces)
{
    const auto& c = GetParam();
    FixedLocaleFormat locale(',');
    SymbolDatabase database(locale);
    SymbolFileSideData side;
    // This file has neither an XML declaration nor a Watchlists section, and it must still read,
    // as the None and Watchlists rows above also show.
    const std::string file = "<Symbolfile><Description/><Enums/><Signals><Signal Scale=\"" + std::string(c.text)
                           + "\"/></Signals><Messages/></Symbolfile>";
    ASSERT_TRUE(ReadSymbolText(file, database, side));
    EXPECT_EQ(database.Signals()[0].scale, c.scale);
    EXPECT_EQ(database.Signals()[0].DecimalPlaces(), c.places);
}

// Worked: "0.010" keeps its trailing zero, giving 3 places. "2.5e-3" counts the four characters
// "5e-3". "abc" gives scale 0 and 0 places. The last row has 33 characters after the "." yet
// reports 1 place.
INSTANTIATE_TEST_SUITE_P(Cases, ScaleText,
                         testing::Values(ScaleCase{"ThreePlaces", "0.010", 0.01, 3}, ScaleCase{"Whole", "1", 1.0, 0},
                                         ScaleCase{"Exponent", "2.5e-3", 0.0025, 4},
                                         ScaleCase{"NotANumber", "abc", 0.0, 0},
                                         ScaleCase{"ManyPlacesWrap", "1.000000000000000000000000000000000", 1.0, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SymbolFile, BadInputFailsWithAReason)
{
    EXPECT_THAT(ReadSymbolText("<Symbolfile><Description>", database, side).Message(),
                testing::HasSubstr("not a valid XML document"));
    EXPECT_THAT(ReadSymbolFile(DataFolder / "no-such-file.symx", database, side).Message(),
                testing::HasSubstr("cannot open"));
    // Neither failure adds anything to the database.
    EXPECT_TRUE(database.Signals().empty());
}

TEST_F(SymbolFile, DeclaredUtf8IsReadAsUtf8)
{
    // The declaration makes the reader take the two bytes as a single UTF-8 character rather than
    // as two one-byte characters.
    const std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Symbolfile><Description>\xC3\xBC"
                             "</Description><Enums/><Signals/><Messages/></Symbolfile>";
    ASSERT_TRUE(ReadSymbolText(file, database, side));
    EXPECT_EQ(side.description, "\u00fc");
}

// The database built in code that the written-file test expects in a fixed layout.
void FillSmallDatabase(SymbolDatabase& database, SymbolFileSideData& side)
{
    SymbolSignal beta;
    beta.name = "Beta";
    beta.length = 16;
    beta.byteOrder = ByteOrder::BigEndian;
    beta.dataType = DataType::Signed;
    beta.scale = 0.5;
    // With the range explicit, the three decimals show in the written Scale as "0.500" and Min and
    // Max are written.
    beta.decimals = 3;  // explicit range
    beta.offset = 2.5;
    beta.minimum = -10.0;
    beta.maximum = 3.0;
    beta.unit = "\u00b0C";
    database.AddSignal(1, beta);
    SymbolSignal alpha;
    alpha.name = "alpha";
    alpha.formatType = FormatType::Enumeration;
    alpha.enumName = "OnOff";
    // alpha keeps its defaults, which the expected text shows as Length 8, Little endian and no
    // Min, Max or Unit.
    alpha.ApplyAutomaticRange();
    database.AddSignal(2, alpha);

    SymbolMessage extended;
    extended.name = "Ext";
    extended.dlc = 4;
    extended.colour = 0x0000FF00;
    extended.singleLine = 1;
    // Signal id 77 does not exist, so the Ext message is written with Beta only.
    extended.signalRefs = {{1, 0}, {77, 8}};  // a missing signal is not written
    database.SetMessage(0x80000100, extended);
    SymbolMessage standard;
    standard.name = "Std";
    standard.signalRefs = {{1, 8, SignalKind::Multiplexed, 3}, {2, 0, SignalKind::Multiplexor, 0}};
    database.SetMessage(0x100, standard);

    side.description = "Zeile\r\nPreis in \u20ac";
    side.enumTables = {{"OnOff", {{1, "Ein"}, {0, "Aus"}}}};
    // The expected text has no WMessage for 0x555, which names no message. The items on 0x100 are
    // written in the order given here.
    side.watchlists = {{1, "W", true, {{0x100, 2, false}, {0x100, 1, true}, {0x555, 1, true}, {0x80000100, 1, true}}}};
}

TEST_F(SymbolFile, WritesTheFixedLayout)
{
    FillSmallDatabase(database, side);
    // The write time is passed in, so the Date attribute in the expected text is fixed.
    const int64_t march7th2024 = 1709769600 + 3600;
    // Std comes before Ext although it was set later, and its references are written by start bit.
    // The extended ID gets eight hex digits. The description's line break becomes the characters
    // \r\n, the euro sign a character reference (8364) and the degree sign one Latin-1 byte.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
        "<Symbolfile Type=\"CAN\" Program=\"Tessaly\" Manufacturer=\"TESKA mbH\" Date=\"03-07-2024\" Version=\"1.0\">\n"
        "\t<Description>Zeile\\r\\nPreis in &#8364;</Description>\n"
        "\t<Enums>\n"
        "\t\t<Enum Name=\"OnOff\" N0=\"Aus\" N1=\"Ein\" />\n"
        "\t</Enums>\n"
        "\t<Signals>\n"
        "\t\t<Signal Name=\"alpha\" Length=\"8\" Endian=\"Little\" DataType=\"Unsigned\" FormatType=\"Enum\" "
        "Scale=\"1\" Offset=\"0.0\" Enum=\"OnOff\" />\n"
        "\t\t<Signal Name=\"Beta\" Length=\"16\" Endian=\"Big\" DataType=\"Signed\" FormatType=\"Dec\" "
        "Scale=\"0.500\" Offset=\"2.5\" Min=\"-10.0\" Max=\"3.0\" Unit=\"\xB0" "C\" />\n"
        "\t</Signals>\n"
        "\t<Messages>\n"
        "\t\t<Message Name=\"Std\" ID=\"0x100\" Ext=\"False\" DLC=\"8\">\n"
        "\t\t\t<MSignal Name=\"alpha\" Start=\"0\" MPX=\"True\" />\n"
        "\t\t\t<MSignal Name=\"Beta\" Start=\"8\" MPXvalue=\"3\" />\n"
        "\t\t</Message>\n"
        "\t\t<Message Name=\"Ext\" ID=\"0x00000100\" Ext=\"True\" DLC=\"4\" Color=\"0x0000FF00\" SingleLine=\"True\">\n"
        "\t\t\t<MSignal Name=\"Beta\" Start=\"0\" />\n"
        "\t\t</Message>\n"
        "\t</Messages>\n"
        "\t<Watchlists>\n"
        "\t\t<Watchlist Name=\"W\" Visible=\"True\">\n"
        "\t\t\t<WMessage Name=\"Std\">\n"
        "\t\t\t\t<WSignal Name=\"alpha\" Visible=\"False\" />\n"
        "\t\t\t\t<WSignal Name=\"Beta\" Visible=\"True\" />\n"
        "\t\t\t</WMessage>\n"
        "\t\t\t<WMessage Name=\"Ext\">\n"
        "\t\t\t\t<WSignal Name=\"Beta\" Visible=\"True\" />\n"
        "\t\t\t</WMessage>\n"
        "\t\t</Watchlist>\n"
        "\t</Watchlists>\n"
        "</Symbolfile>";

    TemporaryFolder folder;
    const fs::path path = folder.Path() / "small.symx";
    // The target already exists, so the write must replace its whole content.
    std::ofstream(path) << "old content";
    const auto result = WriteSymbolFile(path, database, side, march7th2024);
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(FileBytes(path), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 1) << "no temporary file left";
}

// Signals compared without their ids (a written file renumbers them by name order),
// references by signal name.
std::string Canonical(const SymbolDatabase& database, const SymbolFileSideData& side)
{
    std::ostringstream out;
    // Works on copies sorted by name (stable for equal names), so the database itself is left as
    // it is.
    std::vector<SymbolSignal> signalList = database.Signals();
    std::stable_sort(signalList.begin(), signalList.end(),
                     [](const SymbolSignal& a, const SymbolSignal& b) { return a.name < b.name; });
    for (auto signal : signalList) {
        // Zeroing the id on the copy lets two databases that number their signals differently
        // compare equal.
        signal.id = 0;
        out << signal << " enum " << testing::PrintToString(signal.enumValues) << "\n";
    }
    std::vector<SymbolMessage> messages = database.Messages();
    std::sort(messages.begin(), messages.end(),
              [](const SymbolMessage& a, const SymbolMessage& b) { return a.key < b.key; });
    for (const auto& message : messages) {
        SymbolMessage copy = message;
        copy.signalRefs.clear();
        out << copy << "\n";
        for (const auto& ref : message.signalRefs)
            out << "  " << database.FindSignal(ref.signalId)->name << " " << int(ref.startBit) << " " << ref.kind
                << " " << ref.multiplexValue << "\n";
    }
    out << side.description << "\n";
    for (const auto& table : side.enumTables)
        out << table.name << " " << testing::PrintToString(table.entries) << "\n";
    for (const auto& watchlist : side.watchlists) {
        out << watchlist.name << watchlist.visible << "\n";
        for (const auto& item : watchlist.items)
            out << "  " << item.messageKey << " " << database.FindSignal(item.signalId)->name << item.visible << "\n";
    }
    return out.str();
}

TEST_F(SymbolFile, WriteThenReadGivesTheSameDatabase)
{
    ASSERT_TRUE(ReadSymbolFile(DataFolder / "unordered.symx", database, side));
    TemporaryFolder folder;
    const fs::path path = folder.Path() / "again.symx";
    // Timestamp 0 is enough, since Canonical leaves the date out.
    ASSERT_TRUE(WriteSymbolFile(path, database, side, 0));

    SymbolDatabase reread(locale);
    SymbolFileSideData rereadSide;
    const auto result = ReadSymbolFile(path, reread, rereadSide);
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(Canonical(reread, rereadSide), Canonical(database, side));
    // No line break follows the closing tag, matching the fixed layout.
    EXPECT_THAT(FileBytes(path), testing::EndsWith("</Symbolfile>"));
}

TEST_F(SymbolFile, WriteKeepsCharactersBeyondLatin1)
{
    FillSmallDatabase(database, side);
    SymbolDatabase reread(locale);
    SymbolFileSideData rereadSide;
    // SymbolFileText builds the same text in memory, so no file is needed. The euro sign in the
    // description and the degree sign in Beta's unit must survive the round trip.
    ASSERT_TRUE(ReadSymbolText(SymbolFileText(database, side, 0), reread, rereadSide));
    EXPECT_EQ(rereadSide.description, side.description);
    // Beta is at index 1 because the written text lists alpha first and reading numbers signals in
    // file order.
    EXPECT_EQ(reread.Signals()[1].unit, "\u00b0C");
}

TEST_F(SymbolFile, FailedWriteLeavesTheOldFile)
{
    TemporaryFolder folder;
    const fs::path path = folder.Path() / "kept.symx";
    std::ofstream(path) << "old content";
    // The limit lives only inside the lambda, so it is lifted before the old file is read back
    // below.
    const auto result = [&] {
        const FileSizeLimit limit(16);  // the new content cannot be written whole
        return WriteSymbolFile(path, database, side, 0);
    }();
    EXPECT_FALSE(result);
    EXPECT_THAT(result.Message(), testing::HasSubstr("cannot"));
    EXPECT_EQ(FileBytes(path), "old content");
}

} // namespace
} // namespace canrx

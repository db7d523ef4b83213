/*
 * Tests the display filter that decides which list rows stay visible while decoding is on.
 * IsDisplayFilterInUse says whether any setting narrows the lists, and PassesRowTest judges one
 * row by its kind, flags, show modes and search text. The store keeps filtered copies of its
 * scroll and overwrite lists built with that row test. Rows are either built by hand with Row and
 * the flag sets below, or arrive through Add on a store from StoreFixture. The store tests show
 * that each added row is filtered at once, while a changed filter only takes effect on
 * RebuildFilteredLists.
 */
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace canrx::test;

// Sets only the fields the row test reads; kind stays at its default, which the cases below call a
// plain telegram.
ListEntry Row(uint16_t flags, uint32_t identifier = 0x100, std::string name = "", std::string text = "")
{
    ListEntry row;
    row.identifier = identifier;
    row.flags = flags;
    row.name = std::move(name);
    row.decodedText = std::move(text);
    return row;
}

// Flag sets for a decoded row (Applied), a raw row shown beside decoding (Raw), a raw row of an
// undefined message (RawUndefined) and the copy shown for an undefined message (UndefinedCopy);
// all carry DecodingApplied.
constexpr uint16_t Applied = EntryFlags::DecodingApplied;
constexpr uint16_t Raw = EntryFlags::DecodingApplied | EntryFlags::RawRow;
constexpr uint16_t RawUndefined = EntryFlags::DecodingApplied | EntryFlags::RawRow | EntryFlags::Undefined;
constexpr uint16_t UndefinedCopy = EntryFlags::DecodingApplied | EntryFlags::Undefined;

TEST(DisplayFilter, InUseOnlyWhileDecodingAndSomethingNarrows)
{
    const FixedLocaleFormat locale;
    SymbolDatabase decoder(locale);
    TestSymbols symbols(decoder);
    // The middle member is the raw-row mode; the first expectation shows that these settings
    // narrow nothing.
    DecodingSwitches decoding{true, ShowRawMode::All, true};
    DisplayFilterSettings filter;
    EXPECT_FALSE(IsDisplayFilterInUse(decoder, decoding, filter)) << "all rows shown, no text";
    filter.text = "speed";
    EXPECT_TRUE(IsDisplayFilterInUse(decoder, decoding, filter));
    // Text alone is not enough: with both search columns off it cannot remove any row.
    filter.searchName = filter.searchData = false;
    EXPECT_FALSE(IsDisplayFilterInUse(decoder, decoding, filter)) << "no column to search";
    // Each show setting that hides a row kind counts as narrowing on its own, even with no column
    // to search.
    decoding.showRaw = (ShowRawMode::DecodedOnly);
    EXPECT_TRUE(IsDisplayFilterInUse(decoder, decoding, filter));
    decoding.showRaw = (ShowRawMode::All);
    decoding.showUndefined = (false);
    EXPECT_TRUE(IsDisplayFilterInUse(decoder, decoding, filter));
    decoding.showUndefined = (true);
    // An enabled message narrows nothing; disabling it does, because its decoded rows then fail
    // the row test.
    symbols.Message(1, "M", {});
    EXPECT_FALSE(IsDisplayFilterInUse(decoder, decoding, filter));
    symbols.Enable(1, false);
    EXPECT_TRUE(IsDisplayFilterInUse(decoder, decoding, filter)) << "a disabled message";
    // Text and the name column are set back, so only showDecoded being false can explain the
    // result.
    decoding.showDecoded = (false);
    filter.text = "speed";
    filter.searchName = true;
    EXPECT_FALSE(IsDisplayFilterInUse(decoder, decoding, filter)) << "decoding off filters nothing";
}

TEST(DisplayFilter, RowTestByRowKindAndShowMode)
{
    const FixedLocaleFormat locale;
    SymbolDatabase decoder(locale);
    TestSymbols symbols(decoder);
    DecodingSwitches decoding{true, ShowRawMode::All, true};
    symbols.Message(0x100, "VehicleSpeed", {"v"});
    const DisplayFilterSettings filter;
    const CellFormat format;
    ListEntry error = Row(0);
    error.kind = EntryKind::Error;
    ListEntry overrun = Row(0);
    overrun.kind = EntryKind::Overrun;
    struct Case {
        const char* what;
        ListEntry row;
        ShowRawMode showRaw;
        bool showUndefined;
        bool passes;
    };
    // Error and overrun frames pass even with every show option off; a raw row passes DecodedOnly
    // unless its message is undefined; an undefined copy follows showUndefined alone; a decoded
    // row passes only while its identifier is a known message, 0x100 here but not 0x101.
    const Case cases[] = {
        {"plain telegram, all", Row(0), ShowRawMode::All, true, true},
        {"plain telegram, decoded only", Row(0), ShowRawMode::DecodedOnly, true, false},
        {"error frame, none", error, ShowRawMode::None, false, true},
        {"overrun, none", overrun, ShowRawMode::None, false, true},
        {"raw row, all", Row(Raw), ShowRawMode::All, true, true},
        {"raw row, decoded only", Row(Raw), ShowRawMode::DecodedOnly, true, true},
        {"raw row of undefined, decoded only", Row(RawUndefined), ShowRawMode::DecodedOnly, true, false},
        {"raw row, none", Row(Raw), ShowRawMode::None, true, false},
        {"undefined copy, shown", Row(UndefinedCopy), ShowRawMode::None, true, true},
        {"undefined copy, hidden", Row(UndefinedCopy), ShowRawMode::All, false, false},
        {"decoded row of a known message", Row(Applied, 0x100, "VehicleSpeed"), ShowRawMode::None, true, true},
        {"decoded row of an unknown message", Row(Applied, 0x101, "X"), ShowRawMode::All, true, false},
    };
    for (const Case& c : cases) {
        decoding.showRaw = (c.showRaw);
        decoding.showUndefined = (c.showUndefined);
        // Empty lowered text and default filter settings, so only kind, flags and show modes
        // decide.
        EXPECT_EQ(PassesRowTest(c.row, decoder, decoding, filter, "", format), c.passes) << c.what;
    }
}

TEST(DisplayFilter, TextMatchesNameOrDataCaseInsensitivelyAndInverts)
{
    const FixedLocaleFormat locale;
    SymbolDatabase decoder(locale);
    TestSymbols symbols(decoder);
    DecodingSwitches decoding{true, ShowRawMode::All, true};
    symbols.Message(0x100, "VehicleSpeed", {});
    symbols.Message(0x200, "Brake", {});
    const CellFormat format;
    const ListEntry speed = Row(Applied, 0x100, "VehicleSpeed", "v = 50");
    const ListEntry brake = Row(Applied, 0x200, "", "pressure = 3 BAR");
    // Members in order are text, invert, searchName and searchData; the fifth argument of
    // PassesRowTest is the lowered text, so "SPEED" matches "VehicleSpeed" through LowerCase.
    DisplayFilterSettings filter{"SPEED", false, true, true};
    EXPECT_TRUE(PassesRowTest(speed, decoder, decoding, filter, LowerCase(filter.text), format));
    // The brake row has no name, and "speed" does not occur in its decoded text.
    EXPECT_FALSE(PassesRowTest(brake, decoder, decoding, filter, LowerCase(filter.text), format));
    filter.invert = true;
    EXPECT_FALSE(PassesRowTest(speed, decoder, decoding, filter, LowerCase(filter.text), format));
    EXPECT_TRUE(PassesRowTest(brake, decoder, decoding, filter, LowerCase(filter.text), format));
    // "BAR" in the decoded text is found through the data column; the brake row's name is empty,
    // so the name column alone finds nothing.
    filter = {"bar", false, false, true};
    EXPECT_TRUE(PassesRowTest(brake, decoder, decoding, filter, "bar", format)) << "data column";
    filter.searchData = false;
    filter.searchName = true;
    EXPECT_FALSE(PassesRowTest(brake, decoder, decoding, filter, "bar", format)) << "name column only";
    // Invert never applies to the empty text.
    filter = {"", true, true, true};
    EXPECT_TRUE(PassesRowTest(speed, decoder, decoding, filter, "", format));
}

// Gives the tests both gtest's fixture hooks and the store helpers MakeStore, Add, ChangeDisplay
// and symbols.
class FilteredLists : public ::testing::Test, public StoreFixture {};

TEST_F(FilteredLists, AddAndRebuildFillTheFilteredLists)
{
    auto store = MakeStore(true);
    symbols->Message(0x100, "VehicleSpeed", {"v", "odo"});
    symbols->Message(0x200, "Brake", {"p"});
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.filter = {"speed", false, true, true}; });
    Add(*store, Telegram(0x100, {50, 7}));
    Add(*store, Telegram(0x200, {1}));
    Add(*store, EventRecord(EntryKind::Pause));
    // Raw rows all shown; of the decoded rows only the VehicleSpeed one with the name.
    EXPECT_EQ(store->ScrollSize(), 6u);
    EXPECT_EQ(store->GetItemCount(), 4);
    ListEntry entry;
    ASSERT_TRUE(store->GetEntry(1, entry));
    EXPECT_EQ(entry.name, "VehicleSpeed");
    EXPECT_EQ(store->GetOverwriteRowCount(), 3) << "two raw rows and the named row";

    // The new filter changes nothing until the rebuild; afterwards the row named Brake sits at
    // index 2, behind the two raw rows.
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.filter = {"brake", false, true, true}; });
    store->RebuildFilteredLists();
    ASSERT_TRUE(store->GetEntry(2, entry));
    EXPECT_EQ(entry.name, "Brake");
    EXPECT_EQ(store->GetItemCount(), 4);

    // The decoded-data column: signal texts are formatted for the test as rows arrive.
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.filter = {"ODO", false, false, true}; });
    store->RebuildFilteredLists();
    // This telegram arrives after the rebuild, so it is tested against the ODO filter as it is
    // added, through its decoded text.
    Add(*store, Telegram(0x100, {51, 8}));
    EXPECT_EQ(store->GetItemCount(), 6) << "three raw rows, odo = 7 and odo = 8";
    ASSERT_TRUE(store->GetEntry(5, entry));
    EXPECT_EQ(entry.decodedText, "odo = 8");
    // The text was formatted on arrival, which is what let the data-column test see "odo = 8".
    EXPECT_FALSE(entry.textPending);

    // Decoding off: the views read the full lists, and a rebuild leaves the filtered ones empty.
    symbols->Decoding(false);
    store->RebuildFilteredLists();
    EXPECT_EQ(store->FilteredScrollSize(), 0u);
    EXPECT_EQ(store->GetItemCount(), 9);
}

TEST_F(FilteredLists, LimitRemovesTheOldestTelegramFromBothLists)
{
    auto store = MakeStore(true);
    symbols->Message(0x100, "Speed", {"v"});
    symbols->ShowRaw(ShowRawMode::None);
    // With raw rows hidden each telegram gives one filtered row, and the limit of one must drop
    // the first telegram's row from the filtered list as well.
    store->SetTelegramLimit(1);
    Add(*store, Telegram(0x100, {1}));
    Add(*store, Telegram(0x100, {2}));
    EXPECT_EQ(store->FilteredScrollSize(), 1u);
    ListEntry entry;
    ASSERT_TRUE(store->GetEntry(0, entry));
    // number identifies the telegram, so 2 shows that the surviving row belongs to the second one.
    EXPECT_EQ(entry.number, 2u);
}

TEST_F(FilteredLists, OverwriteGroupThatStopsPassingKeepsItsOldRowsUntilRebuilt)
{
    auto store = MakeStore(true);
    symbols->Message(0x100, "Speed", {"v"});
    symbols->ShowRaw(ShowRawMode::None);
    Add(*store, Telegram(0x100, {1}));
    ASSERT_EQ(store->GetOverwriteRowCount(), 1);
    symbols->Enable(0x100, false);  // its decoded rows no longer pass
    // The new telegram fails the row test, so the group's filtered row is not replaced.
    Add(*store, Telegram(0x100, {2}));
    ListEntry row;
    ASSERT_TRUE(store->GetOverwriteRow(0, row));
    EXPECT_EQ(row.data[0], 1) << "old filtered rows stay";
    // A rebuild tests every row again, and none passes now.
    store->RebuildFilteredLists();
    EXPECT_EQ(store->GetOverwriteRowCount(), 0);
}

} // namespace
} // namespace canrx

/*
 * Tests the overwrite list, which folds telegrams, error frames and overruns into one group per
 * key and shows each group's latest data with its count, last interval and group number. With
 * decoding on, a group spans its raw row and its decoded or undefined-copy rows. It also covers
 * the interval statistics per group, the sort order applied when rows are read, and the flat row
 * index that RowsBefore gives. Multiplexed messages and the change marks that record which shown
 * characters of a group's data changed are tested as well. Groups are addressed by number, which
 * follows creation order from 1.
 */
#include "StoreTestSupport.h"
#include "store/CellText.h"
#include "store/OverwriteStatistics.h"

#include <gtest/gtest.h>

#include <limits>

namespace canrx {
namespace {

using namespace canrx::test;

class Overwrite : public ::testing::Test, public StoreFixture {
protected:
    // Reads the overwrite rows in display order until GetOverwriteRow reports no row.
    std::vector<uint32_t> RowIdentifiers(const TelegramStore& store)
    {
        std::vector<uint32_t> identifiers;
        ListEntry row;
        for (int i = 0; store.GetOverwriteRow(i, row); ++i)
            identifiers.push_back(row.identifier);
        return identifiers;
    }
};

TEST_F(Overwrite, KeySeparatesRemoteDataStandardExtendedAndKinds)
{
    auto store = MakeStore();
    Add(*store, Telegram(0x123, {1}));
    Add(*store, Telegram(0x123, {1}, {100, 0, 0}, RxInfo::Remote));
    Add(*store, Telegram(0x123, {1}, {100, 0, 0}, RxInfo::Extended));
    Add(*store, Telegram(0x123, {2}));  // same key as the first
    Add(*store, EventRecord(EntryKind::Error, {100, 0, 0}, 0x79));
    Add(*store, EventRecord(EntryKind::Overrun));
    Add(*store, EventRecord(EntryKind::Overrun));
    for (const EntryKind event : {EntryKind::Start, EntryKind::Stop, EntryKind::Pause, EntryKind::Continue,
                                  EntryKind::BusOff})
        Add(*store, EventRecord(event));
    EXPECT_EQ(store->OverwriteGroupCount(), 5u) << "events never create a group";
    ListEntry row;
    // Row 0 is the first telegram's group; the fourth telegram joined it, raising the count to 2
    // and replacing its data byte with 2.
    ASSERT_TRUE(store->GetOverwriteRow(0, row));
    EXPECT_EQ(row.count, 2u);
    EXPECT_EQ(row.data[0], 2);
    // Groups were created as standard data, remote, extended, error frame and overrun, so the
    // overrun group is number 5 and holds both overruns.
    ASSERT_TRUE(store->GetOverwriteRow(4, row));
    EXPECT_EQ(row.kind, EntryKind::Overrun);
    EXPECT_EQ(row.number, 5u);
    EXPECT_EQ(row.count, 2u);
    EXPECT_FALSE(store->GetOverwriteRow(5, row));
}

TEST_F(Overwrite, CountIntervalAndStatistics)
{
    auto store = MakeStore();
    // TimeStamp reads {seconds, milliseconds, microseconds}, so Ms(10) compares equal to {0, 10,
    // 0}.
    Add(*store, Telegram(0x10, {}, Ms(0)));
    // GetStatistics takes a group number.
    EXPECT_FALSE(store->GetStatistics(1)) << "one telegram has no interval yet";
    Add(*store, Telegram(0x10, {}, Ms(10)));
    ListEntry row;
    ASSERT_TRUE(store->GetOverwriteRow(0, row));
    EXPECT_EQ(row.count, 2u);
    EXPECT_EQ(row.deltaTime, (TimeStamp{0, 10, 0}));
    auto statistics = store->GetStatistics(1);
    ASSERT_TRUE(statistics);
    EXPECT_EQ(statistics->Minimum(), (TimeStamp{0, 10, 0}));
    EXPECT_EQ(statistics->Maximum(), (TimeStamp{0, 10, 0}));
    EXPECT_EQ(statistics->Average(), (TimeStamp{0, 10, 0}));
    EXPECT_TRUE(statistics->StandardDeviation().IsNoTime());
    // With a single interval there is no spread, so the standard deviation is no-time.
    EXPECT_EQ(statistics->MeanCopy(), 0.0);

    // The intervals are now 10 ms and 20 ms, with a sum of 30000 us and a mean of 15 ms. The
    // squared deviations, 25 + 25, divided by n - 1 = 1 give 50; its root, 7.071068 ms, reads as 7
    // ms, 71 us and 68 ns.
    Add(*store, Telegram(0x10, {}, Ms(30)));
    statistics = store->GetStatistics(1);
    EXPECT_EQ(statistics->Count(), 2u);
    EXPECT_EQ(statistics->SumMicros(), 30000u);
    EXPECT_EQ(statistics->Minimum(), (TimeStamp{0, 10, 0}));
    EXPECT_EQ(statistics->Maximum(), (TimeStamp{0, 20, 0}));
    EXPECT_EQ(statistics->Average(), (TimeStamp{0, 15, 0}));
    EXPECT_EQ(statistics->StandardDeviation(), (TimeStamp{0, 7, 71}));
    EXPECT_EQ(statistics->StandardDeviationNanos(), 68);
    EXPECT_DOUBLE_EQ(statistics->MeanCopy(), 15000.0);
    // Only one group exists.
    EXPECT_FALSE(store->GetStatistics(2));
}

TEST(IntervalStatistics, AverageRoundsAndMissingIntervalsAreIgnored)
{
    IntervalStatistics statistics;
    // A no-time interval is skipped and leaves the count at 0.
    statistics.Add(TimeStamp::NoTime());
    EXPECT_EQ(statistics.Count(), 0u);
    for (const uint16_t micros : {1, 2})
        statistics.Add({0, 0, micros});
    EXPECT_EQ(statistics.Average(), (TimeStamp{0, 0, 2})) << "1.5 us rounds up";
    statistics.Add({2, 0, 0});
    EXPECT_EQ(statistics.Maximum(), (TimeStamp{2, 0, 0}));
    EXPECT_EQ(statistics.Minimum(), (TimeStamp{0, 0, 1}));
}

TEST(IntervalStatistics, LoadedValuesBeyondRangeSaturateInsteadOfOverflowing)
{
    // Values a damaged document file can carry; converting them used to be undefined.
    struct Case {
        uint64_t sum;
        uint32_t count;
        double variance;
    };
    for (const Case c : {Case{UINT64_MAX, 1, 1e300}, Case{UINT64_MAX, 1, std::numeric_limits<double>::infinity()},
                         Case{5, 1, -4.0}, Case{5, 1, std::numeric_limits<double>::quiet_NaN()}}) {
        // Each state is built from stored sum, count, mean and variance, and every derived value
        // is read; the reads only have to finish.
        const auto statistics = IntervalStatistics::FromState({}, {}, c.sum, c.count, 0.0, c.variance);
        (void)statistics.Average();
        (void)statistics.StandardDeviation();
        (void)statistics.StandardDeviationNanos();
    }
    const auto huge = IntervalStatistics::FromState({}, {}, 10, 1, 0.0, 1e300);
    // With a variance of 1e300, the deviation's nanoseconds saturate at UINT64_MAX, and the
    // seconds field is that count in whole seconds narrowed to 32 bits.
    EXPECT_EQ(huge.StandardDeviation().seconds, static_cast<uint32_t>(UINT64_MAX / 1000000000u));
}

TEST_F(Overwrite, SortsByEachColumnAndDirectionWhenRead)
{
    auto store = MakeStore();
    // Key 0x30 three times, 0x10 once, 0x20 twice; 0x20 last.
    Add(*store, Telegram(0x30, {}, Ms(1)));
    Add(*store, Telegram(0x10, {}, Ms(2)));
    Add(*store, Telegram(0x30, {}, Ms(3)));
    Add(*store, Telegram(0x20, {}, Ms(4)));
    Add(*store, Telegram(0x30, {}, Ms(5)));
    Add(*store, Telegram(0x20, {}, Ms(9)));
    struct Case {
        int column;
        bool ascending;
        std::vector<uint32_t> order;
    };
    // Column 0 orders by group number, 1 by last time, 2 by count and 4 by name, which without
    // decoding falls back to the hex identifier.
    const Case cases[] = {
        {0, true, {0x30, 0x10, 0x20}},  {0, false, {0x20, 0x10, 0x30}}, {1, true, {0x10, 0x30, 0x20}},
        {1, false, {0x20, 0x30, 0x10}}, {2, false, {0x30, 0x20, 0x10}}, {2, true, {0x10, 0x20, 0x30}},
        {4, true, {0x10, 0x20, 0x30}},  {4, false, {0x30, 0x20, 0x10}},
        {3, true, {0x30, 0x20, 0x10}},  // column 3 leaves the last order
    };
    for (const Case& c : cases) {
        ChangeDisplay(*store, [&](DisplayOptions& d) { d.sortColumn = c.column; d.sortAscending = c.ascending; });
        EXPECT_EQ(RowIdentifiers(*store), c.order) << "column " << c.column << (c.ascending ? " up" : " down");
    }
    // Relative time sorts by the interval: 0x20 had 5 ms, 0x30 2 ms, 0x10 none (no-time
    // sorts last ascending because its seconds are all ones).
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.relativeTime = true; });
    // relativeTime stays on for the rest of the test.
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.sortColumn = 1; d.sortAscending = true; });
    EXPECT_EQ(RowIdentifiers(*store), (std::vector<uint32_t>{0x30, 0x20, 0x10}));
    // A new telegram re-sorts at the next read: 0x10 becomes the busiest with count 4.
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.sortColumn = 2; d.sortAscending = false; });
    // Three more 0x10 telegrams raise its count to 4, above the 3 of 0x30.
    for (int i = 0; i < 3; ++i)
        Add(*store, Telegram(0x10, {}, Ms(20 + i)));
    EXPECT_EQ(RowIdentifiers(*store), (std::vector<uint32_t>{0x10, 0x30, 0x20}));
    ListEntry row;
    store->GetOverwriteRow(0, row);
    EXPECT_EQ(row.number, 2u) << "numbers never change when sorting";
}

TEST_F(Overwrite, SortByNameWithDecodingUsesFirstNameElseHexIdentifier)
{
    auto store = MakeStore(true);
    symbols->Message(0x7, "Zeta", {"s"});
    symbols->Message(0x9, "Alpha", {"s"});
    Add(*store, Telegram(0x7, {}));
    Add(*store, Telegram(0xB, {}));  // undefined: the copy is named "UNDEFINED"
    Add(*store, Telegram(0x9, {}));
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.sortColumn = 4; d.sortAscending = true; });
    std::vector<std::string> names;
    ListEntry row;
    // Raw rows carry no name and are skipped, leaving one named row per group.
    for (int i = 0; store->GetOverwriteRow(i, row); ++i) {
        if (!row.name.empty())
            names.push_back(row.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "UNDEFINED", "Zeta"}));
}

TEST_F(Overwrite, FlatIndexAndRowsBeforeSpanGroupsOfDifferentSizes)
{
    auto store = MakeStore(true);
    symbols->Message(0x1, "One", {"a", "b", "c"});
    Add(*store, Telegram(0x1, {1, 2, 3}));  // group 1: raw row + 3 decoded rows
    Add(*store, Telegram(0x2, {}));         // group 2: raw row + undefined copy
    Add(*store, Telegram(0x1, {1, 2, 3}));
    EXPECT_EQ(store->GetOverwriteRowCount(), 6);
    // RowsBefore takes a group number and gives the flat index of that group's first row: group 2
    // starts after group 1's four rows, and an unknown number gives 0.
    EXPECT_EQ(store->RowsBefore(1), 0u);
    EXPECT_EQ(store->RowsBefore(2), 4u);
    EXPECT_EQ(store->RowsBefore(9), 0u);
    ListEntry row;
    ASSERT_TRUE(store->GetOverwriteRow(3, row));
    // Row 3 is group 1's third decoded row, after the raw row and the rows for a and b.
    EXPECT_EQ(row.decodedText, "c = 3");
    EXPECT_EQ(row.count, 2u) << "decoded rows carry the key row's count";
    ASSERT_TRUE(store->GetOverwriteRow(5, row));
    EXPECT_EQ(row.identifier, 2u);
    EXPECT_TRUE(row.Has(EntryFlags::Undefined));

    // Sorting descending by number puts group 2's two rows first, so group 1 starts at index 2.
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.sortColumn = 0; d.sortAscending = false; });
    EXPECT_EQ(store->RowsBefore(1), 2u);
    EXPECT_EQ(store->RowsBefore(2), 0u);
}

TEST_F(Overwrite, MultiplexedMessageGetsOneGroupPerMultiplexorValue)
{
    auto store = MakeStore(true);
    // The last argument marks the message as multiplexed; telegrams with first byte 1 share a
    // group, and first byte 2 gets its own.
    symbols->Message(0x50, "Mux", {"m"}, NoMessageColour, true);
    Add(*store, Telegram(0x50, {1, 0}));
    Add(*store, Telegram(0x50, {2, 0}));
    Add(*store, Telegram(0x50, {1, 5}));
    EXPECT_EQ(store->OverwriteGroupCount(), 2u);
    ListEntry row;
    store->GetOverwriteRow(0, row);
    EXPECT_EQ(row.count, 2u);
    // The shared group shows the latest data, whose second byte is 5.
    EXPECT_EQ(row.data[1], 5);
    // Decoding off: the multiplexor no longer separates; the first group in list order wins.
    symbols->Decoding(false);
    // Sorting descending by number makes group 2 first in list order, so telegram {7, 0} joins it
    // and no third group appears.
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.sortColumn = 0; d.sortAscending = false; });
    Add(*store, Telegram(0x50, {7, 0}));
    EXPECT_EQ(store->OverwriteGroupCount(), 2u);
    store->GetOverwriteRow(0, row);
    EXPECT_EQ(row.number, 2u);
    EXPECT_EQ(row.count, 2u);
}

TEST_F(Overwrite, ChangeMarksCollectChangedCharacters)
{
    auto store = MakeStore();
    // Group 1 has marks from its first telegram, with nothing marked yet.
    Add(*store, Telegram(0x1, {0x11, 0x22}));
    auto marks = store->GetChangeMarks(1);
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->dataText, "11 22");
    EXPECT_EQ(marks->dataMask, 0u);
    // The non-blank characters 1122 become 1123, so index 3 changes; in the ASCII text the second
    // character changes.
    Add(*store, Telegram(0x1, {0x11, 0x23}));
    marks = store->GetChangeMarks(1);
    EXPECT_EQ(marks->dataText, "11 23");
    EXPECT_EQ(marks->dataMask, 1u << 3) << "the fourth non-blank character";
    EXPECT_EQ(marks->asciiMask, 1u << 1);
    // Marks accumulate, so going back to the old byte does not clear bit 3.
    Add(*store, Telegram(0x1, {0x11, 0x22}));
    EXPECT_EQ(store->GetChangeMarks(1)->dataMask, 1u << 3) << "marks stay";
    // A longer telegram marks the new characters.
    Add(*store, Telegram(0x1, {0x11, 0x22, 0x33}));
    EXPECT_EQ(store->GetChangeMarks(1)->dataMask, (1u << 3) | (1u << 4) | (1u << 5));

    store->ResetChangeMarks();
    EXPECT_FALSE(store->GetChangeMarks(1));
    // After the reset the next telegram starts new marks, so the change from 11 22 33 to 99 goes
    // unmarked.
    Add(*store, Telegram(0x1, {0x99}));
    EXPECT_EQ(store->GetChangeMarks(1)->dataMask, 0u) << "a fresh element starts unmarked";

    // Remote frames and other kinds get no marks; switching the option empties them.
    Add(*store, Telegram(0x1, {}, {100, 0, 0}, RxInfo::Remote));
    EXPECT_FALSE(store->GetChangeMarks(2));
    store->SetMarkChanges(false);
    EXPECT_FALSE(store->GetChangeMarks(1));
    Add(*store, Telegram(0x1, {0x98}));
    EXPECT_FALSE(store->GetChangeMarks(1));
}

TEST(MarkChangedCharacters, CountsNonBlankCharactersModulo32)
{
    uint32_t mask = 0;
    // The non-blank indices are A0 B1 C2 D3, so the changed D sets bit 3.
    MarkChangedCharacters("AB CD", "AB CE", mask);
    EXPECT_EQ(mask, 1u << 3);
    std::string longText(40, 'a');
    std::string changed = longText;
    changed[33] = 'b';
    mask = 0;
    MarkChangedCharacters(longText, changed, mask);
    EXPECT_EQ(mask, 1u << 1) << "position 33 wraps to bit 1";
}

// The marks reckoned from the bytes are those the texts give, in both number formats,
// for bytes that show alike in ASCII ('.'), blanks that do not count, lengths that grow
// and shrink, and CAN FD lengths whose places wrap past bit 31.
TEST(MarkChangedCharacters, FromTheBytesAsFromTheTexts)
{
    struct Case {
        std::vector<uint8_t> stored;
        std::vector<uint8_t> now;
    };
    // 0x20 shows as a blank in ASCII and is not counted; bytes that grow or shrink in length are
    // compared against nothing.
    std::vector<Case> cases = {
        {{0x11, 0x22, 0x33}, {0x11, 0x23, 0x33}},
        {{0x01, 0x41, 0x20, 0x42}, {0x02, 0x41, 0x20, 0x43}},  // 01 -> 02 both '.', a blank between
        {{0x20, 0x20}, {0x21, 0x20, 0x7F}},                      // longer
        {{0x41, 0x42, 0x43}, {0x41}},                            // shorter
        {{}, {0x30, 0x31}},
    };
    // A 64-byte CAN FD payload: the values i*7+0x20 wrap modulo 256, and every fifth byte has its
    // lowest bit flipped, so changed places run past bit 31 and wrap.
    std::vector<uint8_t> fd(64), fdChanged(64);
    for (std::size_t i = 0; i < 64; ++i) {
        fd[i] = uint8_t(i * 7 + 0x20);
        fdChanged[i] = i % 5 == 0 ? uint8_t(fd[i] ^ 0x01) : fd[i];
    }
    cases.push_back({fd, fdChanged});
    // Only the last stretch of eight changes; blanks in the ones before shift the ASCII places.
    std::vector<uint8_t> lateStored = fd;
    lateStored[3] = lateStored[17] = 0x20;
    std::vector<uint8_t> lateNow = lateStored;
    lateNow[60] ^= 0x10;
    lateNow[62] = 0x20;
    cases.push_back({lateStored, lateNow});
    for (const Case& c : cases) {
        for (const bool hex : {true, false}) {
            ListEntry stored;
            ListEntry now;
            std::copy(c.stored.begin(), c.stored.end(), stored.data.begin());
            std::copy(c.now.begin(), c.now.end(), now.data.begin());
            // Eight bytes or fewer use the length as DLC; 15 is the CAN FD code for 64 bytes.
            stored.dlc = c.stored.size() <= 8 ? uint8_t(c.stored.size()) : 15;
            now.dlc = c.now.size() <= 8 ? uint8_t(c.now.size()) : 15;
            // fromBytes starts as a copy, so both paths begin from the same state and only their
            // updates are compared.
            ChangeMarkState fromTexts{0x100, 0x4, true, hex};
            ChangeMarkState fromBytes = fromTexts;
            MarkChangedCharacters(DataText(stored, hex), DataText(now, hex), fromTexts.dataMask);
            std::string storedAscii;
            std::string nowAscii;
            AppendAsciiText(storedAscii, stored);
            AppendAsciiText(nowAscii, now);
            MarkChangedCharacters(storedAscii, nowAscii, fromTexts.asciiMask);
            // Each byte takes 2 digits in hex and 3 in decimal; MarkChangedBytes must reach the
            // same two masks as the text comparisons above.
            MarkChangedBytes(c.stored, c.now, hex ? 2 : 3, fromBytes);
            EXPECT_EQ(fromBytes.dataMask, fromTexts.dataMask) << c.now.size() << (hex ? " hex" : " decimal");
            EXPECT_EQ(fromBytes.asciiMask, fromTexts.asciiMask) << c.now.size() << (hex ? " hex" : " decimal");
        }
    }
}

} // namespace
} // namespace canrx

// The watch panel's statistics, fed telegram by telegram and from a whole store, and
// the list as the settings keep it.

#include "analysis/BehaviourSearch.h"
#include "analysis/WatchList.h"
#include "symbols/SymbolDatabaseSet.h"
#include "store/TelegramStore.h"
#include "tests/analysis/SignalFixture.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace canrx {
namespace {

// Looks the named signal up among the message's references and turns it into a PlottedSignal. The
// key must name an existing message, since the message is dereferenced without a check. A name not
// found records a test failure and yields a default PlottedSignal.
PlottedSignal Watched(const SymbolDatabase& database, uint32_t key, const std::string& name)
{
    const SymbolMessage* message = database.FindMessage(key);
    for (const SymbolSignalRef& ref : message->signalRefs) {
        if (database.FindSignal(ref.signalId)->name == name)
            return *PlottedSignalOf(database, key, ref);
    }
    ADD_FAILURE() << name;
    return {};
}

ListEntry At(ListEntry telegram, uint32_t seconds)
{
    // Whole seconds only, with the other two time fields zero, so the gear test can compare
    // lastChangeTime with 13.0.
    telegram.time = {seconds, 0, 0};
    return telegram;
}

TEST(WatchList, StatisticsOfEachWatchedSignal)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    WatchList list;
    ASSERT_TRUE(list.Add(Watched(*database, 0x100, "Gear")));
    ASSERT_TRUE(list.Add(Watched(*database, 0x200, "SteeringAngle")));
    EXPECT_FALSE(list.Add(Watched(*database, 0x100, "Gear"))) << "watched already";

    // Gears 3, 3, 1, 2, 2 at seconds 10 to 14 give two changes (3 to 1 and 1 to 2; the first value
    // counts as none), the last change at 13 and a mean of 11/5. The Climate telegram that follows
    // carries neither watched signal.
    for (const auto& [gear, second] : {std::pair{3, 10u}, {3, 11u}, {1, 12u}, {2, 13u}, {2, 14u}})
        list.Take(At(test::Frame(0x100, {0, 0, static_cast<uint8_t>(gear), 0, 0, 0, 0, 0}), second), databases);
    list.Take(At(test::Frame(0x300, {0, 0, 0, 0}), 15), databases);

    const WatchStatistics& gear = list.Statistics(0);
    EXPECT_EQ(gear.telegrams, 5u);
    EXPECT_EQ(gear.changes, 2u);
    EXPECT_EQ(gear.current, 2.0);
    EXPECT_EQ(gear.minimum, 1.0);
    EXPECT_EQ(gear.maximum, 3.0);
    EXPECT_DOUBLE_EQ(gear.Mean(), 11.0 / 5);
    EXPECT_EQ(gear.lastChangeTime, 13.0);
    // Current raw 2 is shown through Gear's value table as N; SteeringAngle saw no telegram, so
    // its text is empty.
    EXPECT_EQ(list.CurrentText(0, databases), "N");
    EXPECT_EQ(list.Statistics(1).telegrams, 0u);
    EXPECT_EQ(list.CurrentText(1, databases), "");

    // Reset clears the statistics but keeps both watched signals.
    list.Reset();
    EXPECT_EQ(list.Statistics(0).telegrams, 0u);
    EXPECT_FALSE(list.Statistics(0).current);
    EXPECT_EQ(list.Count(), 2u);
}

TEST(WatchList, NaNCountsAsAChangeButNotInMinimumMaximumOrMean)
{
    WatchStatistics statistics;
    // Values 4, NaN, NaN, -2: 4 to NaN and NaN to -2 count as changes, NaN to NaN does not, so
    // there are two changes with the last at 4. Minimum, maximum and mean use only 4 and -2,
    // giving a mean of (4 - 2) / 2 = 1, while all four count as telegrams.
    statistics.Take(4.0, 1.0);
    statistics.Take(std::numeric_limits<double>::quiet_NaN(), 2.0);
    statistics.Take(std::numeric_limits<double>::quiet_NaN(), 3.0);
    statistics.Take(-2.0, 4.0);
    EXPECT_EQ(statistics.telegrams, 4u);
    EXPECT_EQ(statistics.changes, 2u);
    EXPECT_EQ(statistics.lastChangeTime, 4.0);
    EXPECT_EQ(statistics.minimum, -2.0);
    EXPECT_EQ(statistics.maximum, 4.0);
    EXPECT_DOUBLE_EQ(statistics.Mean(), 1.0);
}

class WatchListOfStore : public ::testing::Test, public test::StoreFixture {};

TEST_F(WatchListOfStore, UpdateTakesOnlyTheNewTelegramsOnceEach)
{
    auto store = MakeStore(true);
    symbols->Message(0x100, "Speed", {"v", "odo"});
    // The no-op deleter lets the set share the fixture's database without ever deleting it.
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(std::shared_ptr<SymbolDatabase>(database, [](SymbolDatabase*) {}));
    WatchList list;
    // signalRefs[1] is odo, the second signal, whose values in these telegrams are 7, 9 and later
    // 4.
    ASSERT_TRUE(list.Add(*PlottedSignalOf(*database, 0x100, database->FindMessage(0x100)->signalRefs[1])));
    test::Add(*store, test::Telegram(0x100, {1, 7}));
    test::Add(*store, test::Telegram(0x100, {2, 9}));
    EXPECT_TRUE(list.Update(*store, databases));
    EXPECT_EQ(list.Statistics(0).telegrams, 2u) << "decoded rows are not further telegrams";
    EXPECT_EQ(list.Statistics(0).current, 9.0);
    // Nothing is new since the last Update, so it reports false.
    EXPECT_FALSE(list.Update(*store, databases));
    test::Add(*store, test::Telegram(0x100, {3, 4}));
    EXPECT_TRUE(list.Update(*store, databases));
    EXPECT_EQ(list.Statistics(0).telegrams, 3u);
    EXPECT_EQ(list.Statistics(0).minimum, 4.0);
    // A restart reads the whole store again.
    list.Restart();
    list.Update(*store, databases);
    EXPECT_EQ(list.Statistics(0).telegrams, 3u);
    // A cleared store numbers from 1 again: its telegrams are new, however few.
    store->Clear();
    test::Add(*store, test::Telegram(0x100, {4, 5}));
    // The store now holds fewer telegrams than were taken, yet Update still takes the new one, and
    // the counts start over at 1.
    EXPECT_TRUE(list.Update(*store, databases));
    EXPECT_EQ(list.Statistics(0).telegrams, 1u);
    EXPECT_EQ(list.Statistics(0).current, 5.0);
    test::Add(*store, test::Telegram(0x100, {5, 6}));
    EXPECT_TRUE(list.Update(*store, databases));
    EXPECT_EQ(list.Statistics(0).telegrams, 2u) << "the statistics go on after the clear";
}

// A J1939 group's telegrams from every sender are the group's: in the lists' names, the
// watch list and the plot, while a message of the exact identifier keeps its own.
TEST_F(WatchListOfStore, AJ1939GroupIsTakenFromEverySender)
{
    auto store = MakeStore(true);
    const uint32_t eec1 = MakeMessageKey(0x0CF00400, true);
    symbols->Message(eec1, "EEC1", {"Torque", "Speed"});
    symbols->Message(MakeMessageKey(0x0CF00421, true), "Gateway", {"Torque", "Speed"});
    // Marks EEC1 as a J1939 group by writing back a changed copy; Gateway stays an exact message.
    SymbolMessage group = *database->GetMessage(eec1);
    group.j1939Group = true;
    database->SetMessage(eec1, group);
    const PlottedSignal speed = *PlottedSignalOf(*database, eec1, group.signalRefs[1]);
    const SymbolDatabaseSet databases =
        SymbolDatabaseSet::Single(std::shared_ptr<SymbolDatabase>(database, [](SymbolDatabase*) {}));
    WatchList list;
    ASSERT_TRUE(list.Add(speed));
    SignalSampler plot;
    ASSERT_TRUE(plot.Add(speed));

    // All four telegrams carry PGN 0xF004, but 0x0CF00421 is Gateway's exact identifier and stays
    // Gateway's. The group therefore takes 7, 9 and 5 from sources 0x17 and 0x00: three telegrams,
    // a maximum of 9, and the same three samples in the plot.
    test::Add(*store, test::Telegram(0x18F00417, {1, 7}, test::Ms(0), RxInfo::Extended));
    test::Add(*store, test::Telegram(0x0CF00421, {1, 8}, test::Ms(1), RxInfo::Extended));  // Gateway's own
    test::Add(*store, test::Telegram(0x0CF00400, {1, 9}, test::Ms(2), RxInfo::Extended));
    test::Add(*store, test::Telegram(0x18F00417, {1, 5}, test::Ms(3), RxInfo::Extended));
    EXPECT_TRUE(list.Update(*store, databases));
    EXPECT_EQ(list.Statistics(0).telegrams, 3u);
    EXPECT_EQ(list.Statistics(0).maximum, 9.0);
    EXPECT_TRUE(plot.Update(*store, databases));
    EXPECT_EQ(std::vector<double>(plot.Samples(0).Values().begin(), plot.Samples(0).Values().end()),
              (std::vector<double>{7, 9, 5}));
    ListEntry row;
    std::vector<std::string> names;
    for (int i = 0; i < store->GetItemCount(); ++i)
        if (store->GetEntry(i, row) && !row.name.empty())
            names.push_back(row.name);
    // Telegrams of the group are named after the group with their source address in parentheses;
    // Gateway's keeps its plain name.
    EXPECT_EQ(names, (std::vector<std::string>{"EEC1 (17)", "Gateway", "EEC1 (00)", "EEC1 (17)"}));
    // In overwrite mode the two 0x18F00417 telegrams share one row, so rows are kept per full
    // identifier rather than per group.
    test::ChangeDisplay(*store, [](DisplayOptions& display) { display.mode = ViewMode::Overwrite; });
    names.clear();
    for (int i = 0; i < store->GetItemCount(); ++i)
        if (store->GetEntry(i, row) && !row.name.empty())
            names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"EEC1 (17)", "Gateway", "EEC1 (00)"}));
}

TEST(WatchList, SavedTextRestoresWhatTheDatabaseStillHas)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    WatchList list;
    list.Add(Watched(*database, 0x100, "Torque"));
    list.Add(Watched(*database, 0x200, "SteeringAngle"));
    // One line per signal: the message key in hex, a tab and the signal name.
    const std::string saved = list.SavedText();
    EXPECT_EQ(saved, "100\tTorque\n200\tSteeringAngle\n");

    WatchList restored;
    std::vector<std::string> missing;
    // Lines that name no signal of the database, and lines that cannot be read, are skipped and
    // handed back in order, unchanged but without their newline.
    restored.Restore(saved + "300\tGone\nnonsense\n", databases, &missing);
    ASSERT_EQ(restored.Count(), 2u);
    EXPECT_TRUE(restored.Signal(1).SamePlacement(list.Signal(1)));
    EXPECT_EQ(missing, (std::vector<std::string>{"300\tGone", "nonsense"}));
}

// A candidate bit range decodes by its own records, with the symbol files or without, and
// comes back from the saved text by its name, beside the signals the database still has.
TEST(WatchList, ACandidateRangeIsWatchedWithoutSymbolFilesAndRestoredByItsName)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet none;
    const SymbolDatabaseSet withFile = SymbolDatabaseSet::Single(database);
    const std::array<const SymbolDatabaseSet*, 2> both{&withFile, &none};
    // Motorola, signed, 12 bits from bit 7: 0x812 is -2030.
    const auto candidate = CandidateSignal(BitRange{MakeMessageKey(0x100, false), 7, 12, true, true});
    ASSERT_TRUE(candidate);
    WatchList list;
    ASSERT_TRUE(list.Add(*candidate));
    ASSERT_TRUE(list.Add(Watched(*database, 0x100, "Gear")));
    EXPECT_FALSE(list.Add(*candidate)) << "watched already";
    // The same telegram is taken once with the symbol file and once without; the candidate decodes
    // both times, Gear only with the database.
    for (const SymbolDatabaseSet* symbols : both)
        list.Take(At(test::Frame(0x100, {0x81, 0x23, 2, 0, 0, 0, 0, 0}), 10), *symbols);
    EXPECT_EQ(list.Statistics(0).telegrams, 2u);
    // From bit 7 of byte 0 the 12 bits are 0x81 followed by the high nibble of 0x23, giving 0x812
    // = 2066, and subtracting 4096 for the sign gives -2030.
    EXPECT_EQ(list.Statistics(0).current, -2030.0);
    EXPECT_EQ(list.CurrentText(0, none), "-2030");
    EXPECT_EQ(list.Statistics(1).telegrams, 1u) << "the database's signal needs the database";

    const std::string saved = list.SavedText();
    // The candidate is saved under a name that spells its placement, 7|12@0- in DBC notation, so
    // it can be restored without any symbol file.
    EXPECT_EQ(saved, "100\t0x100 7|12@0-\n100\tGear\n");
    for (const SymbolDatabaseSet* symbols : both) {
        WatchList restored;
        std::vector<std::string> missing;
        restored.Restore(saved, *symbols, &missing);
        ASSERT_GE(restored.Count(), 1u);
        EXPECT_TRUE(restored.Signal(0).SamePlacement(*candidate));
        // Without symbol files only the candidate comes back and the Gear line is reported
        // missing.
        EXPECT_EQ(restored.Count(), symbols == &none ? 1u : 2u);
        EXPECT_EQ(missing.size(), symbols == &none ? 1u : 0u);
    }
}

} // namespace
} // namespace canrx

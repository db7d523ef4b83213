// The watch panel's statistics, fed telegram by telegram and from a whole store, and
// the list as the settings keep it.

#include "analysis/WatchList.h"
#include "symbols/SymbolDatabaseSet.h"
#include "store/TelegramStore.h"
#include "tests/analysis/SignalFixture.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace canrx {
namespace {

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
    EXPECT_EQ(list.CurrentText(0, databases), "N");
    EXPECT_EQ(list.Statistics(1).telegrams, 0u);
    EXPECT_EQ(list.CurrentText(1, databases), "");

    list.Reset();
    EXPECT_EQ(list.Statistics(0).telegrams, 0u);
    EXPECT_FALSE(list.Statistics(0).current);
    EXPECT_EQ(list.Count(), 2u);
}

TEST(WatchList, NaNCountsAsAChangeButNotInMinimumMaximumOrMean)
{
    WatchStatistics statistics;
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
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(std::shared_ptr<SymbolDatabase>(database, [](SymbolDatabase*) {}));
    WatchList list;
    ASSERT_TRUE(list.Add(*PlottedSignalOf(*database, 0x100, database->FindMessage(0x100)->signalRefs[1])));
    test::Add(*store, test::Telegram(0x100, {1, 7}));
    test::Add(*store, test::Telegram(0x100, {2, 9}));
    EXPECT_TRUE(list.Update(*store, databases));
    EXPECT_EQ(list.Statistics(0).telegrams, 2u) << "decoded rows are not further telegrams";
    EXPECT_EQ(list.Statistics(0).current, 9.0);
    EXPECT_FALSE(list.Update(*store, databases));
    test::Add(*store, test::Telegram(0x100, {3, 4}));
    EXPECT_TRUE(list.Update(*store, databases));
    EXPECT_EQ(list.Statistics(0).telegrams, 3u);
    EXPECT_EQ(list.Statistics(0).minimum, 4.0);
    // A restart reads the whole store again.
    list.Restart();
    list.Update(*store, databases);
    EXPECT_EQ(list.Statistics(0).telegrams, 3u);
}

TEST(WatchList, SavedTextRestoresWhatTheDatabaseStillHas)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    WatchList list;
    list.Add(Watched(*database, 0x100, "Torque"));
    list.Add(Watched(*database, 0x200, "SteeringAngle"));
    const std::string saved = list.SavedText();
    EXPECT_EQ(saved, "100\tTorque\n200\tSteeringAngle\n");

    WatchList restored;
    std::vector<std::string> missing;
    restored.Restore(saved + "300\tGone\nnonsense\n", databases, &missing);
    ASSERT_EQ(restored.Count(), 2u);
    EXPECT_TRUE(restored.Signal(1).SamePlacement(list.Signal(1)));
    EXPECT_EQ(missing, (std::vector<std::string>{"300\tGone", "nonsense"}));
}

} // namespace
} // namespace canrx

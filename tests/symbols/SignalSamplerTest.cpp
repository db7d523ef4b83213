// Gathering the values of plotted signals from a telegram store: the physical values of
// the chosen placement only, arriving telegrams appended, dropped ones let go.

#include "symbols/SignalSampler.h"
#include "symbols/SymbolDatabaseSet.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Add;
using test::Ms;
using test::Telegram;

std::vector<double> Values(const SignalSamples& samples)
{
    return {samples.Values().begin(), samples.Values().end()};
}

std::vector<double> Times(const SignalSamples& samples)
{
    return {samples.Times().begin(), samples.Times().end()};
}

class SignalSamplerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = fixture.MakeStore(true);
        fixture.symbols->Message(0x100, "Engine", {"Speed", "Temp"});
        // A multiplexor at byte 0; byte 1 is "Low" for value 1 and "High" for value 2.
        SymbolMessage multiplexed;
        multiplexed.name = "Mux";
        for (const auto& [name, kind, value] : {std::tuple{"Selector", SignalKind::Multiplexor, 0u},
                                                std::tuple{"Low", SignalKind::Multiplexed, 1u},
                                                std::tuple{"High", SignalKind::Multiplexed, 2u}}) {
            SymbolSignal signal;
            signal.name = name;
            signal.scale = 0.5;
            signal.unit = "V";
            signal.ApplyAutomaticRange();
            const uint32_t id = Database().NextSignalId();
            Database().AddSignal(id, signal);
            multiplexed.signalRefs.push_back({id, uint8_t(kind == SignalKind::Multiplexor ? 0 : 8), kind, value});
        }
        Database().SetMessage(0x300, multiplexed);
    }

    SymbolDatabase& Database() { return *fixture.database; }
    // The store's database as the window reads it: the one file of a set.
    SymbolDatabaseSet Databases()
    {
        return SymbolDatabaseSet::Single(std::shared_ptr<SymbolDatabase>(fixture.database, [](SymbolDatabase*) {}));
    }

    PlottedSignal Placement(uint32_t key, const std::string& name)
    {
        const SymbolMessage& message = *Database().FindMessage(key);
        for (const SymbolSignalRef& ref : message.signalRefs)
            if (Database().FindSignal(ref.signalId)->name == name)
                return *PlottedSignalOf(Database(), key, ref);
        ADD_FAILURE() << "no placement " << name;
        return {};
    }

    test::StoreFixture fixture;
    std::unique_ptr<TelegramStore> store;
    SignalSampler sampler;
};

TEST_F(SignalSamplerTest, TakesThePhysicalValuesOfTheChosenPlacementWithOrWithoutDecoding)
{
    for (const bool decoding : {true, false}) {
        SCOPED_TRACE(decoding ? "decoding" : "plain rows");
        store->Clear();
        fixture.symbols->Decoding(decoding);
        sampler.RemoveAll();
        ASSERT_TRUE(sampler.Add(Placement(0x100, "Temp")));
        EXPECT_FALSE(sampler.Add(Placement(0x100, "Temp"))) << "a placement is plotted once";
        Add(*store, Telegram(0x100, {1, 5}, Ms(2000)));
        Add(*store, Telegram(0x200, {1, 6}, Ms(2005)));  // another message
        Add(*store, Telegram(0x100, {1, 7}, Ms(2010)));
        Add(*store, Telegram(0x100, {1}, Ms(2015)));     // too short for the signal
        Add(*store, test::EventRecord(EntryKind::Error, Ms(2017)));
        Add(*store, Telegram(0x100, {1, 9}, Ms(2020)));

        EXPECT_TRUE(sampler.Update(*store, Databases()));
        EXPECT_EQ(sampler.OriginSeconds(), 102u);
        EXPECT_EQ(Values(sampler.Samples(0)), (std::vector<double>{5, 7, 9}));
        const std::vector<double> times = Times(sampler.Samples(0));
        ASSERT_EQ(times.size(), 3u);
        EXPECT_DOUBLE_EQ(times[0], 0.0);
        EXPECT_DOUBLE_EQ(times[1], 0.010);
        EXPECT_DOUBLE_EQ(times[2], 0.020);
    }
}

TEST_F(SignalSamplerTest, AMultiplexedPlacementHasValuesOnlyUnderItsMultiplexorValue)
{
    sampler.Add(Placement(0x300, "High"));
    sampler.Add(Placement(0x300, "Low"));
    for (const auto& [selector, value] : {std::pair{1, 10}, {2, 20}, {2, 22}, {1, 12}, {3, 30}})
        Add(*store, Telegram(0x300, {uint8_t(selector), uint8_t(value)}, Ms(uint32_t(value))));
    sampler.Update(*store, Databases());
    EXPECT_EQ(Values(sampler.Samples(0)), (std::vector<double>{10, 11})) << "High, scale 0.5";
    EXPECT_EQ(Values(sampler.Samples(1)), (std::vector<double>{5, 6})) << "Low";
}

TEST_F(SignalSamplerTest, UpdatesTakeArrivalsOnlyAndLetGoOfWhatTheStoreDropped)
{
    store->SetTelegramLimit(3);
    sampler.Add(Placement(0x100, "Speed"));
    Add(*store, Telegram(0x100, {1}, Ms(0)));
    Add(*store, Telegram(0x100, {2}, Ms(1)));
    EXPECT_TRUE(sampler.Update(*store, Databases()));
    EXPECT_FALSE(sampler.Update(*store, Databases())) << "nothing new";
    for (uint8_t value = 3; value <= 5; ++value)
        Add(*store, Telegram(0x100, {value}, Ms(value)));
    EXPECT_TRUE(sampler.Update(*store, Databases()));
    EXPECT_EQ(Values(sampler.Samples(0)), (std::vector<double>{3, 4, 5})) << "the store keeps three telegrams";

    store->Clear();
    EXPECT_TRUE(sampler.Update(*store, Databases()));
    EXPECT_TRUE(sampler.Samples(0).Empty()) << "cleared";
    Add(*store, Telegram(0x100, {8}, Ms(9000)));
    sampler.Update(*store, Databases());
    EXPECT_EQ(Values(sampler.Samples(0)), (std::vector<double>{8}));
    EXPECT_EQ(sampler.OriginSeconds(), 109u) << "a new start takes a new origin";
}

// A plot draws each segment as its own line.
TEST_F(SignalSamplerTest, PausesStopsAndLongSilencesStartNewSegmentsLateTelegramsDoNot)
{
    store->SetRecordInteractions(true);
    sampler.Add(Placement(0x100, "Speed"));
    uint32_t ms = 0;
    const auto at = [&](uint32_t step) {
        ms += step;
        Add(*store, Telegram(0x100, {1}, Ms(ms)));
    };
    for (int i = 0; i < 10; ++i)
        at(10);  // samples 0-9, a 10 ms cycle
    at(25);      // 10: late, not yet a gap
    Add(*store, test::EventRecord(EntryKind::Pause, Ms(ms + 1)));
    at(10);      // 11: after a pause
    at(10);      // 12
    Add(*store, test::EventRecord(EntryKind::Stop, Ms(ms + 1)));
    Add(*store, test::EventRecord(EntryKind::Start, Ms(ms + 2)));
    at(10);      // 13: after a stop
    at(10);      // 14
    at(200);     // 15: 20 cycles of silence
    sampler.Update(*store, Databases());
    EXPECT_EQ(sampler.Samples(0).SegmentStarts(), (std::vector<std::size_t>{11, 13, 15}));
}

TEST(SignalSamples, DroppedSamplesTakeTheirSegmentStartsWithThem)
{
    SignalSamples samples;
    for (uint32_t number = 1; number <= 8; ++number) {
        if (number == 3 || number == 7)
            samples.Break();
        samples.Append(number * 0.01, number, number);
    }
    EXPECT_EQ(samples.SegmentStarts(), (std::vector<std::size_t>{2, 6}));
    samples.DropBefore(2);  // not compacted yet
    EXPECT_EQ(samples.SegmentStarts(), (std::vector<std::size_t>{1, 5}));
    samples.DropBefore(5);  // compacted
    EXPECT_EQ(samples.SegmentStarts(), (std::vector<std::size_t>{2}));
    samples.DropBefore(7);
    EXPECT_TRUE(samples.SegmentStarts().empty()) << "the segment that starts at the front is the first";
    samples.Clear();
    samples.Break();
    samples.Append(0, 0, 1);
    EXPECT_TRUE(samples.SegmentStarts().empty()) << "a break before the first sample separates nothing";
}

TEST_F(SignalSamplerTest, ARowStandsForItsSignalOrTheWholeMessage)
{
    Add(*store, Telegram(0x100, {1, 2}, Ms(0)));
    Add(*store, Telegram(0x555, {1, 2}, Ms(1)));
    auto names = [&](int row) {
        ListEntry entry;
        EXPECT_TRUE(store->GetEntry(row, entry, true));
        std::vector<std::string> found;
        for (const PlottedSignal& signal : PlottedSignalsOfRow(Databases(), entry))
            found.push_back(signal.name);
        return found;
    };
    EXPECT_EQ(names(0), (std::vector<std::string>{"Speed", "Temp"})) << "the raw row";
    EXPECT_EQ(names(1), (std::vector<std::string>{"Speed"}));
    EXPECT_EQ(names(2), (std::vector<std::string>{"Temp"}));
    EXPECT_EQ(names(3), (std::vector<std::string>{})) << "an undefined telegram";
}

} // namespace
} // namespace canrx

// Statistics over a span of the scroll list, against the overwrite list that keeps the
// same statistics while telegrams arrive.

#include "StoreTestSupport.h"

#include "store/SpanStatistics.h"

#include <gtest/gtest.h>

#include <random>

namespace canrx {
namespace {

using namespace canrx::test;

// Builds stores from one recording and compares span statistics with the store's overwrite list,
// which keeps the same per-key counts and intervals while telegrams arrive.
class SpanStatisticsTest : public ::testing::Test, public StoreFixture {
protected:
    // A recording with jittered cycles of several keys (standard, extended, remote, CAN FD
    // with and without the switch), error frames, overruns and controller events between.
    static std::vector<RxTelegram> Recording()
    {
        std::vector<RxTelegram> records;
        // A fixed seed makes the jitter, and so every time and every expected value, the same on
        // each run.
        std::mt19937 random(7);
        std::uniform_int_distribution<uint32_t> jitter(0, 900);
        uint64_t micros = 100000000;
        for (int i = 0; i < 600; ++i) {
            // Each record comes 700 to 1600 µs after the one before, starting just past 100 s.
            micros += 700 + jitter(random);
            // Splits the microseconds into seconds, milliseconds and microseconds, so 100000700
            // gives {100, 0, 700}.
            const TimeStamp time{uint32_t(micros / 1000000), uint16_t(micros / 1000 % 1000), uint16_t(micros % 1000)};
            // The index modulo 7 picks the kind, so each kind recurs every seven records.
            switch (i % 7) {
            case 0: records.push_back(Telegram(0x100, {1, 2, 3, 4, 5, 6, 7, 8}, time)); break;
            case 1: records.push_back(Telegram(0x100, {1}, time, RxInfo::Extended)); break;
            case 2: records.push_back(Telegram(0x100, {}, time, RxInfo::Remote)); break;
            case 3: records.push_back(Telegram(0x7FF, std::vector<uint8_t>(15, 0xAA), time, RxInfo::CanFd)); break;
            case 4:
                records.push_back(
                    Telegram(0x7FF, std::vector<uint8_t>(9, 0x55), time, RxInfo::CanFd | RxInfo::BitRateSwitch));
                break;
            // An error frame where i is not a multiple of 3, else a start event: i = 5 gives an
            // error, i = 12 a start.
            case 5: records.push_back(i % 3 ? EventRecord(EntryKind::Error, time, 0x4A) : EventRecord(EntryKind::Start, time)); break;
            // The seventh kind is an overrun on odd i, keeping the default time, and a 0x0C0
            // telegram on even i.
            default: records.push_back(i % 2 ? EventRecord(EntryKind::Overrun) : Telegram(0x0C0, {9, 9}, time)); break;
            }
        }
        return records;
    }

    static std::unique_ptr<TelegramStore> Fed(std::unique_ptr<TelegramStore> store, const std::vector<RxTelegram>& records)
    {
        // Raises the store's telegram limit to its maximum before feeding every record.
        store->SetTelegramLimit(TelegramStore::MaxTelegramLimit);
        for (const RxTelegram& record : records)
            Add(*store, record);
        return store;
    }

    // Each key's count and interval statistics must be those of its overwrite group.
    static void ExpectEqualsOverwriteList(const SpanStatistics& span, const TelegramStore& store)
    {
        // There must be one span key per overwrite group, so the span tells keys apart just as the
        // overwrite list does.
        ASSERT_EQ(span.keys.size(), store.OverwriteGroupCount());
        store.ForEachOverwriteGroup([&](const OverwriteGroup& group) {
            const ListEntry& keyRow = group.front();
            const KeyStatistics& key = span.keys[keyRow.number - 1];  // both in order of first arrival
            EXPECT_EQ(key.key, OverwriteList::KeyOf(keyRow)) << keyRow;
            EXPECT_EQ(key.count, keyRow.count) << keyRow;
            EXPECT_EQ(key.intervals, group.Statistics()) << keyRow;
        });
    }

    static SpanStatistics Whole(const TelegramStore& store, const BitRates& rates = {})
    {
        // The range 0 to SIZE_MAX covers the whole list. The result is empty only when a progress
        // callback cancels, and none is given here.
        const auto statistics = ComputeSpanStatistics(CopySpanRows(store, 0, SIZE_MAX), rates);
        EXPECT_TRUE(statistics);
        return *statistics;
    }
};

TEST_F(SpanStatisticsTest, WholeRecordingEqualsTheOverwriteList)
{
    const auto store = Fed(MakeStore(), Recording());
    const SpanStatistics span = Whole(*store);
    ExpectEqualsOverwriteList(span, *store);
    EXPECT_EQ(span.firstNumber, 1u);
    // The span ends at the store's telegram counter, the number of its last numbered row.
    EXPECT_EQ(span.lastNumber, store->TelegramCounter());
    EXPECT_EQ(ShownNumberRange(*store), (NumberRange{1, store->TelegramCounter()}));
}

TEST_F(SpanStatisticsTest, SpanEqualsTheOverwriteListOfJustItsTelegrams)
{
    const std::vector<RxTelegram> records = Recording();
    const auto whole = Fed(MakeStore(), records);
    // One row per record here; the span runs from the telegram of row 100 to the one of
    // row 450 and takes the events behind that up to the next telegram.
    auto numberOf = [&](std::size_t row) { return whole->ScrollRowAt(row).Number(); };
    // Both rows must carry a number, because unnumbered rows such as starts and overruns show 0.
    ASSERT_NE(numberOf(100), 0u);
    ASSERT_NE(numberOf(450), 0u);
    // Walks past row 450 over the unnumbered rows up to the next numbered one, so the middle part
    // ends with the same trailing events that the span takes.
    std::size_t end = 451;
    while (numberOf(end) == 0)
        ++end;
    const std::vector<RxTelegram> middle(records.begin() + 100, records.begin() + std::ptrdiff_t(end));
    const auto part = Fed(MakeStore(), middle);
    // The span is chosen by number, not by row.
    const auto span = ComputeSpanStatistics(CopySpanRows(*whole, numberOf(100), numberOf(450)), BitRates{});
    ASSERT_TRUE(span);
    ExpectEqualsOverwriteList(*span, *part);
    EXPECT_EQ(span->firstNumber, numberOf(100));
    EXPECT_EQ(span->lastNumber, numberOf(450));
}

TEST_F(SpanStatisticsTest, DecodedTelegramsCountOnceWhateverRowsTheViewShows)
{
    auto store = MakeStore(true);
    symbols->Message(0x100, "Engine", {"Speed", "Load"});
    symbols->ShowRaw(ShowRawMode::All);
    const std::vector<RxTelegram> records = Recording();
    store = Fed(std::move(store), records);
    // Raw rows stay shown beside the decoded ones, so the scroll list holds more rows than there
    // are records.
    ASSERT_GT(store->ScrollSize(), records.size()) << "decoding added rows";
    const SpanStatistics plain = Whole(*Fed(MakeStore(), records));
    // Decoding must not change the statistics: each telegram counts once, however many rows it
    // shows in.
    EXPECT_EQ(Whole(*store).keys, plain.keys);
    EXPECT_EQ(Whole(*store).lastNumber, plain.lastNumber) << "numbers, not the lines decoding added";
    const SpanRows some = CopySpanRows(*store, 10, 20);
    // Numbers 10 to 20 yield as many copied rows with decoding as without, so the lines that
    // decoding adds are left out.
    EXPECT_EQ(some.rows.size(), CopySpanRows(*Fed(MakeStore(), records), 10, 20).rows.size());

    // Without raw rows the view shows only the decoded rows of 0x100 and the events.
    symbols->ShowRaw(ShowRawMode::None);
    // Rebuilds the filtered lists so the changed ShowRaw switch takes effect, which puts the
    // display filter in use.
    store->RebuildFilteredLists();
    ASSERT_TRUE(store->IsDisplayFilterInUse());
    const SpanStatistics decodedOnly = Whole(*store);
    ASSERT_FALSE(decodedOnly.keys.empty());
    // keys[0] is the first arrival's key, so the 0x100 telegrams still count fully through their
    // decoded rows alone.
    EXPECT_EQ(decodedOnly.keys[0], plain.keys[0]) << "0x100, standard data frames";
}

// A receive list numbers its rows as the tester counted them, so many telegrams in a row
// may carry one number: each is a telegram of its own, as the list shows it.
TEST_F(SpanStatisticsTest, TelegramsSharingANumberCountEach)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> numbers;  // 0: an overrun between the telegrams
        uint64_t telegrams;
        NumberRange range;
    };
    // A number given as 0 makes an overrun row, which carries no number and adds no telegram: {3,
    // 0, 3} gives 2 telegrams and 1 interval.
    const Case cases[] = {
        {"all numbered 1", {1, 1, 1, 1, 1}, 5, {1, 1}},
        {"pairs", {7, 7, 9, 9}, 4, {7, 9}},
        {"an overrun between equal numbers", {3, 0, 3}, 2, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = MakeStore();
        uint16_t ms = 0;
        for (const uint32_t number : c.numbers) {
            ListEntry row;
            row.kind = number ? EntryKind::Message : EntryKind::Overrun;
            row.number = number;
            row.identifier = 0x123;
            row.time = {100, ms, 0};
            ms = uint16_t(ms + 10);
            // A loaded row keeps the number it is given, so several rows can share one.
            store->AppendLoadedRow(row);
        }
        EXPECT_EQ(ShownNumberRange(*store), c.range);
        const SpanStatistics span = Whole(*store);
        EXPECT_EQ(span.telegrams, c.telegrams);
        ASSERT_FALSE(span.keys.empty());
        EXPECT_EQ(span.keys[0].count, c.telegrams);
        // n telegrams of one key give n - 1 intervals, so five rows numbered 1 give 4.
        EXPECT_EQ(span.keys[0].intervals.Count(), c.telegrams - 1);
        // Copying by number takes every row within the range, overruns included: three rows for
        // {3, 0, 3}.
        EXPECT_EQ(CopySpanRows(*store, c.range.first, c.range.last).rows.size(), c.numbers.size());
    }
}

TEST_F(SpanStatisticsTest, SpanRateAndBusLoad)
{
    auto store = MakeStore();
    // 0x100 every 10 ms and 0x200 every 20 ms over one second, classic 8 bytes.
    for (uint32_t ms = 0; ms <= 1000; ms += 10) {
        Add(*store, Telegram(0x100, std::vector<uint8_t>(8, 0), Ms(ms)));
        if (ms % 20 == 0)
            Add(*store, Telegram(0x200, std::vector<uint8_t>(8, 0), Ms(ms)));
    }
    // A stop event at 1500 ms stretches the span beyond the last telegram at 1000 ms.
    Add(*store, EventRecord(EntryKind::Stop, Ms(1500)));
    const SpanStatistics span = Whole(*store, {250000, 2000000});
    EXPECT_EQ(span.telegrams, 152u);
    EXPECT_EQ(span.SpanMicros(), 1500000u) << "events widen the span";
    // 152 telegrams over 1.5 s is 101.33 per second.
    EXPECT_NEAR(span.TelegramsPerSecond(), 152 / 1.5, 1e-9);
    // 152 frames of 135 bits at 250 kbit/s in 1.5 s.
    EXPECT_NEAR(span.BusLoadPercent(), 152 * 540.0 / 1.5e6 * 100, 1e-9);
    ASSERT_EQ(span.keys.size(), 2u);
    EXPECT_EQ(span.keys[1].count, 51u);
    // Each frame takes 135 bits × 4 µs = 540 µs at 250 kbit/s, and 152 × 540 µs over 1.5 s is
    // 5.472 %. The summary rounds this to 5.47 and the rate to 101.3.
    EXPECT_EQ(SpanSummaryText(span), "No. 1 to 152: 152 telegrams in 1.500000 s (101.3/s), bus load 5.47 %");
    EXPECT_EQ(SpanKeyCells(span.keys[1]),
              (std::vector<std::string>{"200", "Data", "51", "20.000", "20.000", "20.000", "-"}));
    // The CSV export writes the same cells joined by semicolons, with CRLF line ends and one line
    // per key in order of first arrival.
    EXPECT_EQ(SpanStatisticsCsv(span),
              "Identifier;Frame;Count;Min (ms);Max (ms);Mean (ms);Std-Dev (ms)\r\n"
              "100;Data;101;10.000;10.000;10.000;-\r\n"
              "200;Data;51;20.000;20.000;20.000;-\r\n");
}

TEST_F(SpanStatisticsTest, EdgesOfTheSpan)
{
    auto store = MakeStore();
    // An empty list yields no rows and no number range.
    EXPECT_TRUE(CopySpanRows(*store, 0, 10).rows.empty()) << "an empty list";
    EXPECT_FALSE(ShownNumberRange(*store));
    Add(*store, EventRecord(EntryKind::Start, Ms(0)));
    Add(*store, Telegram(0x1, {1}, Ms(0)));
    Add(*store, Telegram(0x1, {1}, Ms(10)));
    Add(*store, EventRecord(EntryKind::Pause, Ms(20)));
    Add(*store, Telegram(0x1, {1}, Ms(30)));
    Add(*store, EventRecord(EntryKind::Stop, Ms(40)));
    // Start, pause and stop carry no number, so the range covers only the three telegrams.
    EXPECT_EQ(ShownNumberRange(*store), (NumberRange{1, 3})) << "events around the telegrams";

    // A range reaching past the end is clipped to the last number.
    const SpanRows clipped = CopySpanRows(*store, 2, 99);
    EXPECT_EQ(clipped.rows.size(), 4u) << "telegrams 2 and 3, the pause and the stop";
    EXPECT_EQ(clipped.firstNumber, 2u);
    EXPECT_EQ(clipped.lastNumber, 3u) << "clipped to the list";
    EXPECT_EQ(CopySpanRows(*store, 1, 1).rows.size(), 2u) << "the start ahead of the first telegram";
    EXPECT_EQ(CopySpanRows(*store, 4, 9).rows.size(), 0u) << "beyond the last telegram";
    EXPECT_EQ(CopySpanRows(*store, 3, 2).rows.size(), 0u) << "the wrong way round";

    // Telegram 2 at 10 ms alone: its span runs to the pause at 20 ms, which is 10000 µs.
    const auto one = ComputeSpanStatistics(CopySpanRows(*store, 2, 2), {});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->telegrams, 1u);
    EXPECT_EQ(one->SpanMicros(), 10000u) << "to the pause that follows it";
    const auto alone = ComputeSpanStatistics(CopySpanRows(*store, 3, 3), {});
    // A single telegram has no interval.
    EXPECT_EQ(alone->keys[0].intervals.Count(), 0u);
    // Telegram 4 at 50 ms has nothing behind it, so its span has zero length.
    Add(*store, Telegram(0x1, {1}, Ms(50)));
    const auto last = ComputeSpanStatistics(CopySpanRows(*store, 4, 4), {});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->SpanMicros(), 0u);
    EXPECT_EQ(last->TelegramsPerSecond(), 0.0) << "no length, no rate";
    EXPECT_EQ(last->BusLoadPercent(), 0.0);
}

TEST_F(SpanStatisticsTest, ProgressIsReportedAndCanCancel)
{
    SpanRows span;
    // 3 × SpanProgressStep + 5 identical rows, so three full steps and a remainder.
    span.rows.assign(3 * SpanProgressStep + 5, SpanRow{{100, 0, 0}, 0x10, 0, 0, 8, 0});
    std::vector<std::size_t> reported;
    const auto done = ComputeSpanStatistics(span, {}, [&](std::size_t n) {
        reported.push_back(n);
        return true;
    });
    ASSERT_TRUE(done);
    // Progress is reported at each full step and once more at the end with the total row count.
    EXPECT_EQ(reported, (std::vector<std::size_t>{SpanProgressStep, 2 * SpanProgressStep, 3 * SpanProgressStep,
                                                  span.rows.size()}));
    // The callback says no from 2 × SpanProgressStep on, which cancels the computation, so the
    // result is empty.
    EXPECT_FALSE(ComputeSpanStatistics(span, {}, [](std::size_t n) { return n < 2 * SpanProgressStep; }));
}

} // namespace
} // namespace canrx

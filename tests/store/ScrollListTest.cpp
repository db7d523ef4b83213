/*
 * Tests of the store's scroll list and of StoredRow packing. Each fixture test builds a store with
 * MakeStore, adds telegrams and events through the support helpers, and checks rows by reading
 * them back through GetEntry or ScrollNumbers. The cases cover telegram numbering under the limit,
 * the recording switches, delta times, the trigger countdown, chunked capacity, the ring buffer
 * cap and the decoded row layout. The two StoredRow tests check field round trips, and that side
 * texts survive rows being released in any order on any thread.
 */
#include "StoreTestSupport.h"
#include "store/StoredRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <thread>

namespace canrx {
namespace {

using namespace canrx::test;

// Deriving from StoredRow's fixture as well lets each test reach MakeStore, symbols and colours
// directly.
class ScrollList : public ::testing::Test, public StoreFixture {};

TEST_F(ScrollList, TelegramLimitCountsTelegramNumbersNotRows)
{
    auto store = MakeStore();
    store->SetTelegramLimit(3);
    for (uint32_t i = 1; i <= 5; ++i)
        ASSERT_TRUE(Add(*store, Telegram(0x100 + i, {1})));
    // With limit 3, five telegrams numbered 1 to 5 leave only the three highest numbers.
    EXPECT_EQ(ScrollNumbers(*store), (std::vector<uint32_t>{3, 4, 5}));

    // Events carry number 0 and do not advance the counter.
    Add(*store, EventRecord(EntryKind::Pause));
    Add(*store, EventRecord(EntryKind::Continue));
    EXPECT_EQ(store->TelegramCounter(), 5u);
    EXPECT_EQ(ScrollNumbers(*store), (std::vector<uint32_t>{3, 4, 5, 0, 0}));
    Add(*store, Telegram(0x200, {1}));
    // Telegram 6 pushes out telegram 3, the lowest number, while the two number-0 events stay in
    // place.
    EXPECT_EQ(ScrollNumbers(*store), (std::vector<uint32_t>{4, 5, 0, 0, 6}));
}

TEST_F(ScrollList, LimitRemovesAllRowsOfTheOldestTelegramWithDecoding)
{
    auto store = MakeStore(true);
    symbols->Message(0x100, "Speed", {"a", "b"});
    store->SetTelegramLimit(2);
    // Each telegram gives a raw row and two signal rows, so three telegrams make nine rows and
    // limit 2 must drop all three rows of number 1.
    for (int i = 0; i < 3; ++i)
        Add(*store, Telegram(0x100, {1, 2}));
    // Three rows per telegram (raw row and two signals); telegram 1 left as a whole.
    EXPECT_EQ(ScrollNumbers(*store), (std::vector<uint32_t>{2, 2, 2, 3, 3, 3}));
}

TEST_F(ScrollList, RecordingSwitchesRefuseKindsWithoutAdvancingTheCounter)
{
    auto store = MakeStore();
    store->SetRecordErrorFrames(false);
    store->SetRecordInteractions(false);
    // A refused record returns false, adds no row and takes no number.
    EXPECT_FALSE(Add(*store, EventRecord(EntryKind::Error, {100, 0, 0}, 0x79)));
    for (const EntryKind kind : {EntryKind::Start, EntryKind::Stop, EntryKind::Pause, EntryKind::Continue})
        EXPECT_FALSE(Add(*store, EventRecord(kind)));
    EXPECT_EQ(store->TelegramCounter(), 0u);
    EXPECT_EQ(store->ScrollSize(), 0u);

    // Bus off is always accepted, with a time and number 0.
    EXPECT_TRUE(Add(*store, EventRecord(EntryKind::BusOff, {7, 8, 9})));
    // Both switches are off, yet index 0 holds the bus-off row, since the refused records left
    // nothing before it.
    ListEntry entry;
    ASSERT_TRUE(store->GetEntry(0, entry));
    EXPECT_EQ(entry.kind, EntryKind::BusOff);
    EXPECT_EQ(entry.number, 0u);
    EXPECT_EQ(entry.time, (TimeStamp{7, 8, 9}));

    store->SetRecordErrorFrames(true);
    EXPECT_TRUE(Add(*store, EventRecord(EntryKind::Error, {100, 0, 0}, 0x79)));
    // Once error frames are switched on, the error record is accepted and takes telegram number 1,
    // unlike the number-0 events.
    EXPECT_EQ(store->TelegramCounter(), 1u);
}

TEST_F(ScrollList, DeltaTimeFollowsThePreviousRowAndRestartsAfterClear)
{
    auto store = MakeStore();
    Add(*store, Telegram(1, {}, Ms(10)));
    Add(*store, Telegram(2, {}, Ms(25)));
    ListEntry entry;
    ASSERT_TRUE(store->GetEntry(1, entry));
    // 25 ms minus 10 ms gives 15 in the timestamp's millisecond field.
    EXPECT_EQ(entry.deltaTime, (TimeStamp{0, 15, 0}));
    Add(*store, EventRecord(EntryKind::Overrun));
    ASSERT_TRUE(store->GetEntry(2, entry));
    EXPECT_TRUE(entry.deltaTime.IsNoTime()) << "overruns have no time";

    store->Clear();
    EXPECT_EQ(store->TelegramCounter(), 0u);
    // Clear resets both the telegram counter and the overwrite groups, so numbering starts at 1
    // again below.
    EXPECT_EQ(store->OverwriteGroupCount(), 0u);
    Add(*store, Telegram(3, {}, Ms(40)));
    ASSERT_TRUE(store->GetEntry(0, entry));
    EXPECT_TRUE(entry.deltaTime.IsNoTime());
    EXPECT_EQ(entry.number, 1u);
    EXPECT_FALSE(store->GetEntry(1, entry));
    // A negative index is rejected like one past the end.
    EXPECT_FALSE(store->GetEntry(-1, entry));
}

TEST_F(ScrollList, TriggerRecordsNumberAndCountsDown)
{
    auto store = MakeStore();
    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.after = 5;
    // A second call with the same settings reports no change.
    EXPECT_TRUE(store->SetTrigger(trigger));
    EXPECT_FALSE(store->SetTrigger(trigger));
    bool fired = false;
    store->AddTelegram(EntryKind::Message, Telegram(1, {}), fired);
    EXPECT_FALSE(fired);
    EXPECT_EQ(store->RemainingAfterTrigger(), -1);
    // Only a telegram flagged with RxInfo::Trigger fires. Its own number 2 is recorded, and it
    // already counts as one of the five, leaving 4.
    store->AddTelegram(EntryKind::Message, Telegram(2, {}, {100, 0, 0}, RxInfo::Trigger), fired);
    EXPECT_TRUE(fired);
    EXPECT_EQ(store->TriggerNumber(), 2);
    EXPECT_EQ(store->RemainingAfterTrigger(), 4);
    for (int i = 0; i < 4; ++i)
        store->AddTelegram(EntryKind::Message, Telegram(3, {}), fired);
    EXPECT_EQ(store->RemainingAfterTrigger(), 0);
    store->AddTelegram(EntryKind::Message, Telegram(3, {}), fired);
    // After the count reaches 0, one more telegram sends the countdown to -1.
    EXPECT_EQ(store->RemainingAfterTrigger(), -1);
    store->AddTelegram(EntryKind::Message, Telegram(3, {}), fired);
    EXPECT_EQ(store->RemainingAfterTrigger(), -1) << "idle stays idle";

    // Reset brings back the default trigger and no trigger number.
    store->Reset();
    EXPECT_EQ(store->TriggerNumber(), -1);
    EXPECT_EQ(store->Trigger(), TriggerSettings::Default());
}

TEST_F(ScrollList, ScrollListGrowsByChunksAndGivesThemBack)
{
    auto store = MakeStore();
    const std::size_t chunk = TelegramStore::ScrollChunkRows;
    for (uint32_t i = 0; i < 2 * chunk + 10; ++i) {
        Add(*store, EventRecord(EntryKind::BusOff));
        // Capacity is the size rounded up to whole chunks; for example, chunk + 1 rows hold two
        // chunks.
        ASSERT_EQ(store->ScrollCapacity(), (store->ScrollSize() + chunk - 1) / chunk * chunk)
            << "after adding row " << i + 1;
    }
    // The events all carry number 0: with limit 1 the next telegram removes them all at
    // once, and the emptied chunks go but one, kept for the rows to come.
    store->SetTelegramLimit(1);
    Add(*store, Telegram(1, {}));
    EXPECT_EQ(store->ScrollSize(), 1u);
    // Two chunks remain: the one holding the new telegram's row and the spare.
    EXPECT_EQ(store->ScrollCapacity(), 2 * chunk);
    store->Clear();
    EXPECT_EQ(store->ScrollCapacity(), 0u) << "clearing gives all memory back";
}

TEST_F(ScrollList, FullRingBufferOverwritesItsOldestRow)
{
    auto store = MakeStore();
    const std::size_t cap = TelegramStore::RingBufferCap;
    // Events do not count towards the limit, so only the cap bounds them.
    bool fired = false;
    // The loop runs cap + 1 times with seconds 0 to cap, so exactly one row must be overwritten.
    for (uint32_t i = 0; i <= cap; ++i)
        store->AddTelegram(EntryKind::BusOff, EventRecord(EntryKind::BusOff, {i, 0, 0}), fired);
    EXPECT_EQ(store->ScrollSize(), cap);
    // Whole chunks, the first one partly dropped, and one kept for reuse.
    EXPECT_GE(store->ScrollCapacity(), cap);
    EXPECT_LE(store->ScrollCapacity(), cap + 3 * TelegramStore::ScrollChunkRows);
    ListEntry entry;
    ASSERT_TRUE(store->GetEntry(0, entry));
    EXPECT_EQ(entry.time.seconds, 1u) << "the first event was overwritten";
    ASSERT_TRUE(store->GetEntry(static_cast<int>(cap) - 1, entry));
    // The newest row, at index cap - 1, carries seconds equal to cap.
    EXPECT_EQ(entry.time.seconds, cap);
}

TEST_F(ScrollList, UndefinedTelegramWithDecodingGivesGreyRawRowAndUndefinedCopy)
{
    auto store = MakeStore(true);
    Add(*store, Telegram(0x321, {1, 2}));
    ASSERT_EQ(store->ScrollSize(), 2u);
    ListEntry raw, copy;
    ASSERT_TRUE(store->GetEntry(0, raw, true));
    ASSERT_TRUE(store->GetEntry(1, copy, true));
    EXPECT_EQ(raw.flags, EntryFlags::DecodingApplied | EntryFlags::RawRow | EntryFlags::Undefined);
    EXPECT_EQ(raw.textColour, colours.Colour(SystemColour::GrayText));
    EXPECT_EQ(copy.flags, EntryFlags::DecodingApplied | EntryFlags::Undefined);
    EXPECT_EQ(copy.name, "UNDEFINED");
    EXPECT_EQ(copy.textColour, 0x000000FFu);
    // The copy keeps the raw row's telegram number, so the limit removes both rows together.
    EXPECT_EQ(copy.number, raw.number);
}

TEST_F(ScrollList, DecodedTelegramRowsCarryTextsIndicesNameAndColour)
{
    auto store = MakeStore(true);
    // The definition's identifier has bit 31 set and still matches the extended telegram 0x100
    // added below.
    symbols->Message(0x80000100u, "Motor", {"rpm", "temp"}, 0x00ABCDEF);
    Add(*store, Telegram(0x100, {80, 90}, {100, 0, 0}, RxInfo::Extended));
    ASSERT_EQ(store->ScrollSize(), 3u);
    ListEntry raw, first, second;
    store->GetEntry(0, raw, true);
    store->GetEntry(1, first, true);
    store->GetEntry(2, second, true);
    EXPECT_EQ(raw.flags, EntryFlags::DecodingApplied | EntryFlags::RawRow);
    EXPECT_EQ(first.name, "Motor");
    // Only the first signal row of a telegram carries the message name.
    EXPECT_EQ(second.name, "");
    EXPECT_EQ(first.decodedText, "rpm = 80");
    EXPECT_EQ(second.decodedText, "temp = 90");
    // Signal rows count from 0, so the second signal has sub index 1.
    EXPECT_EQ(second.subIndex, 1);
    EXPECT_EQ(second.textColour, 0x00ABCDEFu);
    EXPECT_EQ(second.flags, EntryFlags::DecodingApplied);

    // A known message without shown signals keeps one plain copy, not undefined.
    symbols->Message(0x200, "Empty", {});
    Add(*store, Telegram(0x200, {}));
    ListEntry onlyCopy;
    // Index 4 is the copy: rows 0 to 2 belong to the first telegram and row 3 is the second
    // telegram's raw row.
    store->GetEntry(4, onlyCopy, true);
    EXPECT_EQ(onlyCopy.flags, EntryFlags::DecodingApplied);
    EXPECT_EQ(onlyCopy.name, "Empty");
}

TEST_F(ScrollList, NewStoreStartsWithTheDocumentDefaults)
{
    auto store = MakeStore();
    EXPECT_EQ(store->TelegramLimit(), TelegramStore::DefaultTelegramLimit);
    EXPECT_EQ(store->MarkColour(), colours.Colour(SystemColour::Highlight));
    // The store never sets display options itself, so they stay at their constructed defaults.
    EXPECT_EQ(store->Display(), DisplayOptions()) << "how the lists are shown is the window's to say";
}

TEST(StoredRow, PacksAndUnpacksEveryFieldLosslessly)
{
    ListEntry plain;
    plain.number = 7;
    plain.time = {1, 2, 3};
    plain.deltaTime = {0, 4, 5};
    plain.extended = 1;
    plain.identifier = 0x1ABCDEF;
    plain.frameType = FrameType::CanFdBitRateSwitch;
    plain.selfReceived = 1;
    // The widest DLC value and the last of the 64 data bytes check the edges of the packing.
    plain.dlc = 15;
    plain.data[63] = 0x5A;
    plain.flags = 3;
    plain.subIndex = 2;
    plain.decodeGroup = 9;
    plain.textColour = 0x123456;
    EXPECT_EQ(StoredRow(plain).Unpack(), plain);

    ListEntry rich = plain;
    rich.count = 4;
    // The rich entry adds a count, a kind outside the named values, a wider extended value and
    // both texts, all of which must round trip.
    rich.kind = static_cast<EntryKind>(300);
    rich.extended = 5;
    rich.reserved2[3] = 0;
    rich.name = "Motor";
    rich.decodedText = "rpm = 800";
    const StoredRow row(rich);
    const StoredRow copy = row;
    EXPECT_EQ(copy.Unpack(), rich);
    ListEntry reused = rich;
    // UnpackInto must overwrite every field, including the texts the plain row lacks.
    StoredRow(plain).UnpackInto(reused);
    EXPECT_EQ(reused, plain) << "unpacking over a rich entry clears its extras";
}

// Rows share their side records' memory in chunks; whatever order rows go in, and on
// whichever thread, the others must keep their texts (the sanitizer build watches the
// memory itself).
TEST(StoredRow, TextsSurviveAnyReleaseOrderAndThread)
{
    // The texts depend only on i, so each surviving row can be checked against a freshly built
    // entry.
    const auto entry = [](int i) {
        ListEntry e;
        e.number = static_cast<uint32_t>(i);
        e.name = i % 7 == 0 ? "Message" + std::to_string(i) : "";
        e.decodedText = std::string(static_cast<std::size_t>(i % 50), 'x') + std::to_string(i);
        if (i == 1234)
            e.decodedText.assign(20000, 'L');  // larger than a chunk's share
        return e;
    };
    std::vector<std::optional<StoredRow>> rows;
    for (int i = 0; i < 6000; ++i)
        rows.emplace_back(StoredRow(entry(i)));
    std::vector<StoredRow> copies;
    std::mt19937 random(3);
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    // Half the rows are released in a seeded shuffled order; every third one is copied first, so
    // the copy outlives its original.
    for (std::size_t k = 0; k < order.size() / 2; ++k) {
        const int i = order[k];
        if (k % 3 == 0)
            copies.push_back(*rows[i]);
        rows[i].reset();
    }
    // The copies are destroyed on another thread than the one that made them.
    std::thread([moved = std::move(copies)]() mutable { moved.clear(); }).join();
    // A separate thread creates and drops rows of its own between the releases and the final
    // checks.
    std::thread([&] {
        for (int i = 0; i < 100; ++i)
            StoredRow(entry(i));  // another thread's chunk, filled and let go
    }).join();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (rows[i]) {
            // Each row still held must unpack to exactly the entry it was built from.
            ASSERT_EQ(rows[i]->Unpack(), entry(i));
        }
    }
}

} // namespace
} // namespace canrx

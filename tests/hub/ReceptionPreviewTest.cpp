// The filter and trigger preview against the hub: a recording in a store and the same
// records replayed through a hub channel from a trace source, under the same filter and
// trigger sent the way a window sends them. The preview's counts and rows must be what
// the hub forwarded.

#include "hub/HubChannel.h"
#include "hub/TraceSource.h"
#include "link/WireSettings.h"
#include "store/ReceptionPreview.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace canrx::hub {
namespace {

using test::EventRecord;
using test::Telegram;

// Checks that PreviewReception, run over a store holding a fixed recording, predicts what a
// HubChannel forwards when a TraceSource replays the same records. Each case pairs a filter with a
// trigger. The preview runs on a plain store and on a decoding store, and the two must agree.
// RunHub then replays the records twice: once with the default trigger, for the filter counts, and
// once with the case's trigger, for the trigger and stop rows. The filter and trigger reach the
// channel as wire packages, so their encoding is part of what is compared. ExtendedId is above
// 0x7FF, so it is the only identifier sent with RxInfo::Extended.
constexpr uint32_t ExtendedId = 0x18FF0001;

// Records 1 ms apart, so a hub telegram's source time names its record. Frame data
// count up, so the data condition finds one exact telegram.
std::vector<RxTelegram> Recording()
{
    // A fixed seed makes every call produce the same recording, so both stores and both hub runs
    // see identical records.
    std::mt19937 random(7);
    const uint32_t identifiers[] = {0x100, 0x123, 0x200, 0x7FF, 0x000, ExtendedId};
    std::vector<RxTelegram> records;
    // Index 1234 becomes second 101, millisecond 234; with 3000 records the seconds run from 100
    // to 102.
    auto at = [](std::size_t index) { return TimeStamp{100 + uint32_t(index / 1000), uint16_t(index % 1000), 0}; };
    // Records 0, 1700, 2100 and 2500 are events rather than frames, which is why the test expects
    // four other records and records.size() - 4 frames.
    records.push_back(EventRecord(EntryKind::Start, at(0)));
    for (std::size_t i = 1; i < 3000; ++i) {
        if (i == 1700) {
            records.push_back(EventRecord(EntryKind::Error, at(i), 0x80));
        } else if (i == 2100) {
            RxTelegram overrun = EventRecord(EntryKind::Overrun, at(i));
            records.push_back(overrun);
        } else if (i == 2500) {
            records.push_back(EventRecord(EntryKind::Pause, at(i)));
        } else {
            // Each frame uses two random draws, the identifier first and then the third data byte;
            // changing their order changes the whole recording.
            const uint32_t identifier = identifiers[random() % std::size(identifiers)];
            // The first two bytes hold the index, low byte first, and the last byte is always
            // 0x55.
            const std::vector<uint8_t> data = {uint8_t(i), uint8_t(i >> 8), uint8_t(random()), 0x55};
            records.push_back(
                Telegram(identifier, data, at(i), identifier == ExtendedId ? RxInfo::Extended : uint16_t(0)));
        }
    }
    return records;
}

// What the hub forwarded: frames by key, the record the trigger marked and the last
// record before the trigger's behaviour.
struct HubRun {
    std::map<std::pair<bool, uint32_t>, uint64_t> passed;
    std::optional<std::size_t> triggerRow;
    std::optional<std::size_t> stopRow;
};

HubRun RunHub(const std::vector<RxTelegram>& records, const IdentifierFilterBlock& filter,
              const TriggerSettings& trigger)
{
    // make_shared copies the records into the channel's own vector, so the caller's vector is not
    // referenced afterwards.
    HubChannel channel(StationRecord{}, std::make_unique<TraceSource>(
                                            std::make_shared<const std::vector<RxTelegram>>(records), false), 0);
    std::vector<WireTelegram> out;
    channel.Apply(ChannelAction::Start, 0, out);
    // As the window's packages arrive at the hub.
    channel.SetFilter(FilterFromPackage(MakeFilterPackage(StationRecord{}, PackageType::FilterToMain, filter)));
    const LinkPackage triggerPackage = MakeTriggerPackage(StationRecord{}, PackageType::TriggerToMain, trigger.ToBlock());
    // Only the first WireTrigger::Size bytes of the package payload are read as the trigger.
    channel.SetTrigger(WireTrigger::FromBytes(
        std::span<const uint8_t, WireTrigger::Size>(triggerPackage.payload.data(), WireTrigger::Size)));
    // Output from Start and the settings is dropped, so only telegrams produced by the replay are
    // counted.
    out.clear();
    HubRun run;
    // TakeDue with UINT64_MAX takes every remaining telegram whatever its time, so the loop ends
    // only when the source has none left.
    while (const auto telegram = channel.TakeDue(UINT64_MAX)) {
        // Only the telegrams this Process call appends are inspected.
        const std::size_t before = out.size();
        if (channel.Process(*telegram, out))
            run.stopRow = telegram->timeMicros / 1000;
        for (std::size_t i = before; i < out.size(); ++i) {
            const WireTelegram& sent = out[i];
            // The same time-to-index reading applies to the telegram the hub marked with
            // TriggerFulfilled.
            if (sent.flags2 & WireFlags::TriggerFulfilled)
                run.triggerRow = sent.timeMicros / 1000;
            // Events, overruns and error frames are left out; the key splits the extended bit from
            // the masked identifier to match the preview's extended and identifier pairs.
            if (!(sent.flags & (WireFlags::ErrorFrame | WireFlags::Overrun | WireFlags::Event)))
                ++run.passed[{(sent.identifier & WireExtendedBit) != 0, sent.identifier & WireIdentifierMask}];
        }
    }
    return run;
}

// It starts from a default-constructed block, so each case states only what it changes.
IdentifierFilterBlock Filter(const std::function<void(IdentifierFilterBlock&)>& edit)
{
    IdentifierFilterBlock block;
    edit(block);
    return block;
}

// Identifiers above 0x7FF are marked extended; dlc is the length of data, whose bytes are copied
// to the front of trigger.data, so data must fit there.
TriggerSettings Trigger(TriggerCondition condition, uint32_t identifier, uint16_t after,
                        TriggerBehaviour behaviour = TriggerBehaviour::StopReceiving, std::vector<uint8_t> data = {})
{
    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.condition = uint32_t(condition);
    trigger.identifier = identifier;
    trigger.identifierType = identifier > 0x7FF ? 1 : 0;
    trigger.after = after;
    trigger.behaviour = uint32_t(behaviour);
    trigger.dlc = uint8_t(data.size());
    std::copy(data.begin(), data.end(), trigger.data.begin());
    return trigger;
}

struct Case {
    const char* name;
    IdentifierFilterBlock filter;
    TriggerSettings trigger;
    // Whether the hub is expected to mark a telegram as fulfilling the trigger; the preview must
    // agree.
    bool fires;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class PreviewAgainstHub : public ::testing::TestWithParam<Case> {};

TEST_P(PreviewAgainstHub, CountsAndRowsAreWhatTheHubForwarded)
{
    const Case& c = GetParam();
    const std::vector<RxTelegram> records = Recording();
    // Row i of the plain store is record i; the decoding store adds decoded rows, which
    // the preview must pass over: its answers name the same telegrams.
    test::StoreFixture plainFixture;
    // Only the decoding fixture gets message definitions, for 0x100 and 0x123, and they are what
    // add its decoded rows.
    test::StoreFixture decodingFixture;
    auto store = plainFixture.MakeStore();
    auto decoding = decodingFixture.MakeStore(true);
    decodingFixture.symbols->Message(0x100, "A", {"A0", "A1"});
    decodingFixture.symbols->Message(0x123, "B", {"B0"});
    for (TelegramStore* each : {store.get(), decoding.get()}) {
        // The largest limit keeps all 3000 records, so row indices stay equal to record indices.
        each->SetTelegramLimit(TelegramStore::MaxTelegramLimit);
        for (const RxTelegram& record : records)
            ASSERT_TRUE(test::Add(*each, record));
    }
    ASSERT_EQ(store->ScrollSize(), records.size());
    // Checks that decoded rows really are present; without them the preview's passing over them
    // would go untested.
    ASSERT_GT(decoding->ScrollSize(), records.size() + 1000);

    const ReceptionPreview preview = PreviewReception(*store, c.filter, c.trigger.ToBlock());
    const ReceptionPreview decoded = PreviewReception(*decoding, c.filter, c.trigger.ToBlock());
    EXPECT_EQ(decoded.identifiers, preview.identifiers);
    EXPECT_EQ(decoded.otherRecords, preview.otherRecords);
    EXPECT_EQ(decoded.triggerRow.has_value(), preview.triggerRow.has_value());
    if (decoded.triggerRow && preview.triggerRow) {
        EXPECT_EQ(decoded.triggerRow->number, preview.triggerRow->number);
        // Rows differ between the stores, so only the telegram number is compared, and the
        // decoding store's row must lead back to that number.
        EXPECT_EQ(decoding->ScrollRowAt(decoded.triggerRow->row).Number(), decoded.triggerRow->number);
    }
    EXPECT_EQ(decoded.stopRow.has_value(), preview.stopRow.has_value());
    if (decoded.stopRow && preview.stopRow) {
        EXPECT_EQ(decoded.stopRow->number, preview.stopRow->number);
    }

    // The filter counts cover the whole recording: the hub without the trigger.
    const HubRun unstopped = RunHub(records, c.filter, TriggerSettings::Default());
    std::map<std::pair<bool, uint32_t>, uint64_t> previewPassed;
    uint64_t frames = 0;
    // The hub map holds only identifiers that passed, so zero counts are left out here; every
    // frame is counted once, as passed or blocked.
    for (const IdentifierPassCount& count : preview.identifiers) {
        if (count.passed)
            previewPassed[{count.extended, count.identifier}] = count.passed;
        frames += count.passed + count.blocked;
    }
    EXPECT_EQ(previewPassed, unstopped.passed) << preview;
    // 3000 records less the four events gives 2996 frames.
    EXPECT_EQ(frames, records.size() - 4);
    EXPECT_EQ(preview.otherRecords, 4u);

    const HubRun run = RunHub(records, c.filter, c.trigger);
    // The assertion stops the test when the hub disagrees with the case, before preview rows are
    // compared with a hub row that is not there.
    ASSERT_EQ(run.triggerRow.has_value(), c.fires) << preview;
    EXPECT_EQ(preview.triggerRow.has_value(), c.fires);
    if (run.triggerRow && preview.triggerRow) {
        // A plain-store row equals the record index, which is what the hub row holds.
        EXPECT_EQ(preview.triggerRow->row, *run.triggerRow);
        EXPECT_EQ(store->ScrollRowAt(preview.triggerRow->row).Number(), preview.triggerRow->number);
    }
    ASSERT_EQ(preview.stopRow.has_value(), run.stopRow.has_value());
    if (run.stopRow) {
        EXPECT_EQ(preview.stopRow->row, *run.stopRow);
    }
}

// The events sit at records 1700 (error), 2100 (overrun) and 2500 (pause); the overrun case's
// after of 2000 exceeds the 899 records that follow record 2100.
const Case Cases[] = {
    {"NothingSet", {}, {}, false},
    {"MaskFilter",
     Filter([](IdentifierFilterBlock& f) {
         f.enabled = 1;
         f.maskOn = 1;
         f.mask = 0x700;
         f.value = 0x100;
         // The mask and value are set before DeriveTableFromMasks, so it derives from them.
         f.DeriveTableFromMasks();
     }),
     {}, false},
    {"TriggerOnABlockedIdentifierNeverFires",
     Filter([](IdentifierFilterBlock& f) {
         f.enabled = 1;
         // Everything is blocked and then only 0x123 and 0x7FF are accepted, so the trigger on
         // 0x200 is expected never to fire.
         f.BlockAll();
         const uint32_t accepted[] = {0x123, 0x7FF};
         f.Move(accepted, true);
     }),
     Trigger(TriggerCondition::Identifier, 0x200, 5), false},
    {"DataTriggerStopsTheControllerAfterTen",
     Filter([](IdentifierFilterBlock& f) {
         f.enabled = 1;
         const uint32_t blocked[] = {0x000};
         // Only 0x000 is blocked; the trigger looks for one data byte, 0x10, on 0x123 frames and
         // uses StopController as its behaviour.
         f.Move(blocked, false);
     }),
     Trigger(TriggerCondition::Data, 0x123, 10, TriggerBehaviour::StopController, {0x10}), true},
    {"ErrorFrameWithoutAfter", {}, Trigger(TriggerCondition::ErrorFrame, 0, 0), true},
    {"ExtendedIdentifierPassesTheFilter", Filter([](IdentifierFilterBlock& f) {
         f.enabled = 1;
         // BlockAll is the only edit, yet the trigger on ExtendedId is expected to fire.
         f.BlockAll();
     }),
     Trigger(TriggerCondition::Identifier, ExtendedId, 3), true},
    {"OverrunNearTheEnd", {}, Trigger(TriggerCondition::Overrun, 0, 2000), true},
    {"SwitchedOffTrigger", {}, [] {
         TriggerSettings t = Trigger(TriggerCondition::Identifier, 0x100, 1);
         // The trigger is fully configured but switched off, so frames of 0x100 must not fire it.
         t.enabled = 0;
         return t;
     }(), false},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Hub, PreviewAgainstHub, ::testing::ValuesIn(Cases),
                         [](const auto& named) { return std::string(named.param.name); });

} // namespace
} // namespace canrx::hub

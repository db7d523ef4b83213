// A signal condition where the display filter and the trigger take it: with the real
// store and the real reception gate, beside their own tests, which stay as they were.

#include "analysis/Expression.h"
#include "store/Find.h"
#include "store/ReceptionGate.h"
#include "store/ReceptionPreview.h"
#include "store/WindowTrigger.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace canrx::test;

// Compiles the condition text against the databases and checks that it compiled. If the variant
// holds the error instead, std::get throws and the test fails.
std::shared_ptr<const TelegramCondition> Condition(const char* text, const SymbolDatabaseSet& databases)
{
    auto compiled = SignalCondition::Compile(text, databases);
    EXPECT_TRUE(std::holds_alternative<SignalCondition>(compiled));
    return std::make_shared<SignalCondition>(std::move(std::get<SignalCondition>(compiled)));
}

// An enabled trigger on a standard identifier.
TriggerSettings TriggerOn(uint32_t identifier)
{
    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.condition = static_cast<uint32_t>(TriggerCondition::Identifier);
    trigger.identifier = identifier;
    return trigger;
}

// The test base class is combined with the store fixture that supplies MakeStore, symbols,
// database, Add and the telegram builders.
class ConditionHooks : public ::testing::Test, public StoreFixture {};

TEST_F(ConditionHooks, DisplayFilterShowsEveryRowOfTheTelegramsThatMeetTheCondition)
{
    auto store = MakeStore(true);
    symbols->Message(0x100, "Speed", {"v", "odo"});
    symbols->Message(0x200, "Brake", {"p"});
    // The deleter does nothing, so the fixture keeps owning the database and the set only borrows
    // it.
    const SymbolDatabaseSet databases =
        SymbolDatabaseSet::Single(std::shared_ptr<SymbolDatabase>(database, [](SymbolDatabase*) {}));
    store->SetDisplayCondition(Condition("v > 40", databases));
    Add(*store, Telegram(0x100, {50, 7}));
    Add(*store, Telegram(0x100, {30, 7}));
    Add(*store, Telegram(0x200, {1}));
    Add(*store, EventRecord(EntryKind::Pause));
    // The first telegram's raw row and two signal rows, and the event.
    EXPECT_EQ(store->ScrollSize(), 9u);
    EXPECT_EQ(store->GetItemCount(), 4);
    ListEntry entry;
    ASSERT_TRUE(store->GetEntry(0, entry));
    // Row 0 belongs to the telegram with v = 50.
    EXPECT_EQ(entry.data[0], 50);

    // With the text filter too, both must hold; without the condition all is as before.
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.filter = {"odo", false, true, true}; });
    store->RebuildFilteredLists();
    EXPECT_EQ(store->GetItemCount(), 3) << "raw row, the odo row, the event";
    store->SetDisplayCondition(nullptr);
    store->RebuildFilteredLists();
    // Without the condition the text filter alone applies: the raw rows of all three telegrams,
    // the odo rows of the two 0x100 telegrams, and the event.
    EXPECT_EQ(store->GetItemCount(), 6) << "three raw rows, two odo rows, the event";

    // Decoding off: no filter at all, as before.
    store->SetDisplayCondition(Condition("v > 40", databases));
    symbols->Decoding(false);
    store->RebuildFilteredLists();
    EXPECT_FALSE(store->IsDisplayFilterInUse());
}

TEST_F(ConditionHooks, TriggerConditionNarrowsTheIdentifierAndDataConditions)
{
    auto owned = MakeDatabase();
    symbols->Message(0x100, "Speed", {"v", "odo"});
    // Here the set owns the database itself, unlike the borrowed one in the display tests.
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(std::move(owned));
    TriggerSettings trigger = TriggerOn(0x100);
    ReceptionGate gate({}, trigger.ToBlock());
    const std::array<uint8_t, 2> slow{30, 0};
    const std::array<uint8_t, 2> fast{50, 0};
    const GateTelegram slowFrame{GateTelegram::Kind::Frame, 0x100, false, slow};
    const GateTelegram fastFrame{GateTelegram::Kind::Frame, 0x100, false, fast};
    EXPECT_TRUE(gate.Fulfils(slowFrame)) << "without a condition, as before";
    gate.SetSignalCondition(Condition("v > 40", databases));
    // The identifier matches, but 30 fails v > 40, so the signal condition takes away what the
    // identifier trigger alone had allowed.
    EXPECT_FALSE(gate.Fulfils(slowFrame));
    EXPECT_TRUE(gate.Fulfils(fastFrame));
    EXPECT_FALSE(gate.Take(slowFrame).fulfilsTrigger);
    EXPECT_TRUE(gate.Take(fastFrame).fulfilsTrigger);

    // An error-frame trigger ignores it.
    trigger.condition = static_cast<uint32_t>(TriggerCondition::ErrorFrame);
    // The signal condition is still set, and the error-frame trigger is fulfilled anyway.
    gate.SetTrigger(trigger.ToBlock());
    EXPECT_TRUE(gate.Fulfils({GateTelegram::Kind::ErrorFrame, 0, false, {}}));
}

TEST_F(ConditionHooks, TheWindowRunsATriggerWithASignalConditionAndTheMainApplicationGetsItSwitchedOff)
{
    auto owned = MakeDatabase();
    symbols->Message(0x100, "Speed", {"v", "odo"});
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(std::move(owned));
    TriggerSettings trigger = TriggerOn(0x100);
    trigger.after = 2;

    WindowTrigger window;
    // Without a condition the window leaves the trigger alone: it is passed on unchanged and the
    // window reports nothing.
    EXPECT_FALSE(window.RunsTrigger(trigger)) << "without a signal condition the main application runs it";
    EXPECT_EQ(TriggerForMainApplication(trigger, false), trigger);
    EXPECT_FALSE(window.Take(trigger, Telegram(0x100, {50})).fulfils);

    window.SetCondition(Condition("v > 40", databases));
    EXPECT_TRUE(window.RunsTrigger(trigger));
    // Once the window runs the trigger, the copy sent to the main application is disabled, so the
    // trigger does not fire twice.
    EXPECT_EQ(TriggerForMainApplication(trigger, true).enabled, 0u);
    struct Step {
        RxTelegram record;
        bool fulfils;
        bool behaviourDue;
    };
    // After the condition is met, the pause event does not count toward after = 2. The behaviour
    // is due at the telegram with 60, and nothing follows until the trigger is armed again.
    const Step steps[] = {
        {Telegram(0x100, {30}), false, false},  // the identifier, but not the signal
        {Telegram(0x200, {90}), false, false},  // the signal's value, but another identifier
        {Telegram(0x100, {50}), true, false},
        {EventRecord(EntryKind::Pause), false, false},
        {Telegram(0x100, {60}), false, true},  // the second after it: reception ends
        {Telegram(0x100, {70}), false, false}, // fired once until armed again
    };
    for (const Step& step : steps) {
        const WindowTrigger::Outcome outcome = window.Take(trigger, step.record);
        EXPECT_EQ(outcome.fulfils, step.fulfils) << step.record.Identifier();
        EXPECT_EQ(outcome.behaviourDue, step.behaviourDue) << step.record.Identifier();
    }
    // Other settings arm it again; an error-frame trigger stays with the main application.
    trigger.after = 0;
    // With after = 0, the telegram that meets the condition makes the behaviour due at once.
    const WindowTrigger::Outcome again = window.Take(trigger, Telegram(0x100, {50}));
    EXPECT_TRUE(again.fulfils && again.behaviourDue);
    trigger.condition = static_cast<uint32_t>(TriggerCondition::ErrorFrame);
    EXPECT_FALSE(window.RunsTrigger(trigger));
    // An error-frame trigger is left enabled for the main application even when a condition is
    // set.
    EXPECT_EQ(TriggerForMainApplication(trigger, true).enabled, 1u);
}

TEST_F(ConditionHooks, ThePreviewFiresWhereTheSignalConditionIsFirstMet)
{
    auto store = MakeStore(true);
    symbols->Message(0x100, "Speed", {"v"});
    const SymbolDatabaseSet databases =
        SymbolDatabaseSet::Single(std::shared_ptr<SymbolDatabase>(database, [](SymbolDatabase*) {}));
    // The speeds are 10, 30, 50 and 70, in that order.
    for (const uint8_t v : {10, 30, 50, 70})
        Add(*store, Telegram(0x100, {v}));
    TriggerSettings trigger = TriggerOn(0x100);
    // Rows are numbered from 1 here. The identifier alone fires at the first telegram (10), and
    // with v > 40 it fires at the third (50).
    EXPECT_EQ(PreviewReception(*store, {}, trigger.ToBlock()).triggerRow->number, 1u);
    EXPECT_EQ(PreviewReception(*store, {}, trigger.ToBlock(), Condition("v > 40", databases)).triggerRow->number, 3u);
}

TEST_F(ConditionHooks, FindNextAndPreviousWalkToTheRowsOfMatchingTelegramsWrappingAround)
{
    auto store = MakeStore(true);
    symbols->Message(0x100, "Speed", {"v"});
    // No raw rows, so each telegram is one row: index 0 is 10, 1 is 50, 2 is 20 and 3 is 60.
    symbols->ShowRaw(ShowRawMode::None);
    const SymbolDatabaseSet databases =
        SymbolDatabaseSet::Single(std::shared_ptr<SymbolDatabase>(database, [](SymbolDatabase*) {}));
    for (const uint8_t speed : {10, 50, 20, 60})
        Add(*store, Telegram(0x100, {speed}));
    ASSERT_EQ(store->GetItemCount(), 4);
    const auto condition = Condition("v >= 50", databases);
    const auto rowAt = [&](int index, ListEntry& row) { return store->GetEntry(index, row); };
    const auto matches = [&](const ListEntry& row) { return condition->Matches(row); };
    // The search starts after the start row. Direction 0 goes down and 1 goes up, and both wrap at
    // the ends of the four rows. Downward from 0 the first match is 1 (50). Upward from 1, row 0
    // (10) fails, so it wraps to 3 (60).
    EXPECT_EQ(FindRowWhere(matches, 0, 0, 4, rowAt), 1);
    EXPECT_EQ(FindRowWhere(matches, 0, 1, 4, rowAt), 3);
    EXPECT_EQ(FindRowWhere(matches, 0, 3, 4, rowAt), 1) << "wraps around";
    EXPECT_EQ(FindRowWhere(matches, 1, 1, 4, rowAt), 3) << "upwards, wrapping";
    // When no row matches, the result is empty, not a row index.
    EXPECT_EQ(FindRowWhere([](const ListEntry&) { return false; }, 0, 0, 4, rowAt), std::nullopt);
}

} // namespace
} // namespace canrx

// Decoding a store's telegrams afresh must leave exactly the rows that adding them with
// the new decoder state would have made, also when telegrams arrive and leave while the
// work runs, and must leave the store untouched when its result is stale or cancelled.

#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace canrx::test {
namespace {

constexpr uint32_t Motor = 0x100;
constexpr uint32_t Brake = 0x200;
constexpr uint32_t Door = 0x321;

// Symbol file A knows Motor and Brake; B knows Motor under another name and Door.
void FileA(TestSymbols& symbols)
{
    symbols.Message(Motor, "Motor", {"rpm", "temp"}, 0x00112233);
    symbols.Message(Brake, "Brake", {"pressure"});
}

void FileB(SymbolDatabase& database, TestSymbols& symbols)
{
    database.Clear();
    symbols.Message(Motor, "Engine", {"speed"});
    symbols.Message(Door, "Door", {"open", "locked"});
}

std::vector<RxTelegram> Recording(std::size_t count)
{
    std::vector<RxTelegram> records{EventRecord(EntryKind::Start, Ms(0))};
    const uint32_t identifiers[] = {Motor, Brake, Door, 0x7FF};
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(Telegram(identifiers[i % 4], {uint8_t(i), uint8_t(i * 3), 7}, Ms(uint32_t(10 * (i + 1)))));
    return records;
}

std::vector<ListEntry> OverwriteRows(TelegramStore& store)
{
    ChangeDisplay(store, [](DisplayOptions& d) { d.mode = ViewMode::Overwrite; });
    std::vector<ListEntry> rows;
    ListEntry entry;
    for (int i = 0; store.GetOverwriteRow(i, entry); ++i)
        rows.push_back(entry);
    ChangeDisplay(store, [](DisplayOptions& d) { d.mode = ViewMode::Scroll; });
    return rows;
}

// A store whose telegrams are decoded afresh, and one that received the same telegrams
// with the final decoder state from the start.
struct Pair {
    StoreFixture live;
    StoreFixture reference;
    std::unique_ptr<TelegramStore> liveStore = live.MakeStore(true);
    std::unique_ptr<TelegramStore> referenceStore = reference.MakeStore(true);

    void AddTo(TelegramStore& store, const std::vector<RxTelegram>& records)
    {
        for (const RxTelegram& record : records)
            Add(store, record);
    }
    void ExpectSameRows()
    {
        EXPECT_EQ(ScrollRows(*liveStore), ScrollRows(*referenceStore));
        EXPECT_EQ(OverwriteRows(*liveStore), OverwriteRows(*referenceStore));
    }
};

struct ChangeCase {
    const char* name;
    bool decodingBefore;
    std::function<void(Pair&, StoreFixture&)> before;  // the state while receiving
    std::function<void(Pair&, StoreFixture&)> after;   // the state decoded afresh for
};

class RedecodeAfterChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RedecodeAfterChange, GivesTheRowsOfReceivingWithTheNewState)
{
    const ChangeCase& change = GetParam();
    Pair pair;
    const std::vector<RxTelegram> records = Recording(40);

    change.before(pair, pair.live);
    pair.live.symbols->Decoding(change.decodingBefore);
    pair.AddTo(*pair.liveStore, records);
    pair.live.symbols->Decoding(true);
    change.after(pair, pair.live);
    pair.liveStore->Redecode();

    change.before(pair, pair.reference);
    change.after(pair, pair.reference);
    pair.AddTo(*pair.referenceStore, records);
    pair.ExpectSameRows();
}

const auto NoChange = [](Pair&, StoreFixture&) {};

INSTANTIATE_TEST_SUITE_P(
    Store, RedecodeAfterChange,
    ::testing::Values(
        ChangeCase{"TelegramsReceivedWhileDecodingWasOff", false, [](Pair&, StoreFixture& f) { FileA(*f.symbols); },
                   NoChange},
        ChangeCase{"AnotherSymbolFile", true, [](Pair&, StoreFixture& f) { FileA(*f.symbols); },
                   [](Pair&, StoreFixture& f) { FileB(*f.database, *f.symbols); }},
        ChangeCase{"FileChosenAfterReceiving", true, NoChange, [](Pair&, StoreFixture& f) { FileA(*f.symbols); }},
        ChangeCase{"MessageSwitchedOff", true, [](Pair&, StoreFixture& f) { FileA(*f.symbols); },
                   [](Pair&, StoreFixture& f) { f.symbols->Enable(Motor, false); }},
        ChangeCase{"MessageSwitchedOn", true,
                   [](Pair&, StoreFixture& f) {
                       FileA(*f.symbols);
                       f.symbols->Enable(Motor, false);
                   },
                   [](Pair&, StoreFixture& f) { f.symbols->Enable(Motor, true); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

TEST(Redecode, SwitchingAMessageOffTakesItsNameAndColour)
{
    StoreFixture fixture;
    auto store = fixture.MakeStore(true);
    FileA(*fixture.symbols);
    Add(*store, Telegram(Motor, {1, 2}));
    ASSERT_EQ(ScrollRows(*store)[1].name, "Motor");

    fixture.symbols->Enable(Motor, false);
    store->Redecode();
    const std::vector<ListEntry> rows = ScrollRows(*store);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, SymbolDatabase::UndefinedName);
    EXPECT_EQ(rows[1].textColour, SymbolDatabase::UndefinedColour);
    EXPECT_EQ(rows[2].textColour, SymbolDatabase::UndefinedColour);
}

// The scroll list formats its signal texts when they are read, so a row must be read with
// the decoder that decoded it: another symbol file changes its texts only once the rows are
// decoded afresh, and the replaced decoder goes when no row needs it any more.
TEST(Redecode, RowsKeepTheTextsOfTheirDecoderUntilDecodedAfresh)
{
    StoreFixture fixture;
    auto store = fixture.MakeStore(true);
    FileA(*fixture.symbols);
    Add(*store, Telegram(Motor, {1, 2}));

    // Symbol file B, in a decoder of its own whose end the test can see.
    struct Watched : SymbolDatabase {
        using SymbolDatabase::SymbolDatabase;
        ~Watched() override { *gone = true; }
        std::shared_ptr<bool> gone = std::make_shared<bool>(false);
    };
    auto fileB = std::make_unique<Watched>(fixture.locale);
    TestSymbols symbolsB(*fileB);
    FileB(*fileB, symbolsB);
    const std::shared_ptr<bool> firstGone = fileB->gone;
    store->SetDecoder(std::move(fileB));

    const auto texts = [&] {
        std::vector<std::string> found;
        for (const ListEntry& row : ScrollRows(*store))
            if (row.Has(EntryFlags::DecodingApplied) && !row.Has(EntryFlags::RawRow))
                found.push_back(row.decodedText);
        return found;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"rpm = 1", "temp = 2"}));
    const std::vector<ListEntry> overwrite = OverwriteRows(*store);
    ASSERT_EQ(overwrite.size(), 2u) << "the overwrite list follows the new file at once";
    EXPECT_EQ(overwrite[1].name, "Engine");
    EXPECT_EQ(overwrite[1].decodedText, "speed = 1");

    // The display filter reads the texts the rows show.
    ChangeDisplay(*store, [](DisplayOptions& d) {
        d.filter.text = "TEMP";
        d.filter.searchData = true;
        d.decoding.showRaw = ShowRawMode::None;
    });
    store->RebuildFilteredLists();
    ASSERT_EQ(store->GetItemCount(), 1);
    EXPECT_EQ(Cell(*store, CellColumn::Data, 0), "temp = 2");
    ChangeDisplay(*store, [](DisplayOptions& d) {
        d.filter.text.clear();
        d.decoding.showRaw = ShowRawMode::All;
    });
    store->RebuildFilteredLists();

    // A third file while rows of both earlier ones remain.
    Add(*store, Telegram(Motor, {3}));
    auto fileC = std::make_unique<Watched>(fixture.locale);
    TestSymbols symbolsC(*fileC);
    symbolsC.Message(Motor, "Drive", {"torque"});
    const std::shared_ptr<bool> secondGone = fileC->gone;
    store->SetDecoder(std::move(fileC));
    Add(*store, Telegram(Motor, {4}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"rpm = 1", "temp = 2", "speed = 3", "torque = 4"}));
    EXPECT_FALSE(*firstGone);

    store->Redecode();
    EXPECT_EQ(texts(), (std::vector<std::string>{"torque = 1", "torque = 3", "torque = 4"}));
    EXPECT_TRUE(*firstGone) << "no row needs the replaced decoder any more";
    EXPECT_FALSE(*secondGone);
}

TEST(Redecode, SwitchingDecodingOffGivesPlainRows)
{
    Pair pair;
    FileA(*pair.live.symbols);
    pair.AddTo(*pair.liveStore, Recording(12));
    pair.live.symbols->Decoding(false);
    pair.liveStore->Redecode();

    pair.reference.symbols->Decoding(false);
    pair.AddTo(*pair.referenceStore, Recording(12));
    pair.ExpectSameRows();
}

// The work runs on another thread while the store goes on receiving with the new
// decoder and drops its oldest telegrams at the limit.
TEST(Redecode, TelegramsThatArriveOrLeaveMeanwhileAreHandled)
{
    Pair pair;
    const std::vector<RxTelegram> records = Recording(70);
    const std::vector<RxTelegram> early(records.begin(), records.begin() + 41);
    const std::vector<RxTelegram> late(records.begin() + 41, records.end());
    for (TelegramStore* store : {pair.liveStore.get(), pair.referenceStore.get()})
        store->SetTelegramLimit(50);

    FileA(*pair.live.symbols);
    pair.live.symbols->Enable(Motor, false);
    pair.AddTo(*pair.liveStore, early);
    pair.live.symbols->Enable(Motor, true);
    RedecodeSnapshot snapshot = pair.liveStore->TakeRedecodeSnapshot();
    const std::unique_ptr<TelegramDecoder> copy = pair.live.database->Clone(pair.live.locale);
    pair.AddTo(*pair.liveStore, late);  // 20 telegrams leave at the limit
    RedecodeProgress progress;
    EXPECT_TRUE(pair.liveStore->InstallRedecoded(RedecodeRows(std::move(snapshot), *copy, progress)));
    EXPECT_EQ(progress.done.load(), 41u);  // the start event and 40 raw rows

    FileA(*pair.reference.symbols);
    pair.AddTo(*pair.referenceStore, records);
    pair.ExpectSameRows();

    // The installed list goes on dropping at the limit as before.
    pair.AddTo(*pair.liveStore, Recording(5));
    pair.AddTo(*pair.referenceStore, Recording(5));
    pair.ExpectSameRows();
}

TEST(Redecode, TwoThreadsGiveTheRowsOfOne)
{
    StoreFixture fixture;
    auto store = fixture.MakeStore(true);
    store->SetTelegramLimit(TelegramStore::MaxTelegramLimit);
    fixture.symbols->Decoding(false);
    for (const RxTelegram& record : Recording(30000))
        Add(*store, record);
    fixture.symbols->Decoding(true);
    FileA(*fixture.symbols);

    RedecodeProgress progress;
    const RedecodedRows one = RedecodeRows(store->TakeRedecodeSnapshot(), *fixture.database, progress, 1);
    RedecodedRows two = RedecodeRows(store->TakeRedecodeSnapshot(), *fixture.database, progress, 2);
    ASSERT_EQ(two.outputCount, one.outputCount);
    EXPECT_EQ(two.firstOutput, one.firstOutput);
    ASSERT_EQ(two.rows->size(), one.rows->size());
    for (std::size_t i = 0; i < one.rows->size(); ++i)
        ASSERT_EQ((*two.rows)[i].Unpack(), (*one.rows)[i].Unpack()) << "row " << i;
    EXPECT_TRUE(store->InstallRedecoded(std::move(two)));
    EXPECT_EQ(store->ScrollSize(), 30000u + 1 + 30000 / 4 * (2 + 1) + 30000 / 4 * 2);
}

TEST(Redecode, StaleOrCancelledResultLeavesTheStoreAsItWas)
{
    StoreFixture fixture;
    auto store = fixture.MakeStore(true);
    for (const RxTelegram& record : Recording(8))
        Add(*store, record);
    FileA(*fixture.symbols);
    const std::vector<ListEntry> before = ScrollRows(*store);

    RedecodeProgress cancelled;
    cancelled.cancelled = true;
    const RedecodedRows none = RedecodeRows(store->TakeRedecodeSnapshot(), *fixture.database, cancelled);
    EXPECT_FALSE(none.rows);
    EXPECT_FALSE(store->InstallRedecoded(RedecodeRows(store->TakeRedecodeSnapshot(), *fixture.database, cancelled)));
    EXPECT_EQ(ScrollRows(*store), before);

    // Cleared (or a file loaded) while the work ran: the result belongs to rows now gone.
    RedecodeProgress progress;
    RedecodeSnapshot snapshot = store->TakeRedecodeSnapshot();
    store->Clear();
    Add(*store, Telegram(Brake, {5}));
    const std::vector<ListEntry> afterClear = ScrollRows(*store);
    EXPECT_FALSE(store->InstallRedecoded(RedecodeRows(std::move(snapshot), *fixture.database, progress)));
    EXPECT_EQ(ScrollRows(*store), afterClear);
}

} // namespace
} // namespace canrx::test

/*
 * Tests searching the store's rows with Find and FindRow. A FindKey chooses what to match: an
 * identifier with frame format and remote bit, data bytes with wildcards, or an event kind, plus a
 * search direction. The expected rows show that the search starts after the given row, walks down
 * or up, wraps around the ends and checks the start row last, returning the row index or nullopt.
 * The fixture fills a store without decoding with the six rows numbered in SetUp.
 */
#include "StoreTestSupport.h"
#include "store/Find.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace canrx::test;

class Find : public ::testing::Test, public StoreFixture {
protected:
    void SetUp() override
    {
        store = MakeStore();
        Add(*store, Telegram(0x100, {0x11, 0x22}));                        // 0
        Add(*store, EventRecord(EntryKind::Error, {100, 0, 0}, 0x79));      // 1
        Add(*store, Telegram(0x200, {0x58, 0x33}));                        // 2
        Add(*store, Telegram(0x100, {}, {100, 0, 0}, RxInfo::Remote));     // 3
        Add(*store, Telegram(0x100, {0x11, 0x99}, {100, 0, 0}, RxInfo::Extended));  // 4
        Add(*store, EventRecord(EntryKind::Stop));                         // 5
    }
    // Judging by the expected rows, frameFormat 1 asks for extended, remote 1 for a remote frame,
    // and direction 1 searches upwards.
    static FindKey IdentifierKey(uint32_t identifier, uint32_t format, uint32_t remote, int direction = 0)
    {
        FindKey key;
        key.identifier = identifier;
        key.frameFormat = format;
        key.remote = remote;
        key.direction = direction;
        return key;
    }
    // Only the data pattern and the direction are set; the identifier fields keep their defaults.
    static FindKey DataKey(std::array<uint8_t, 8> pattern, int direction = 0)
    {
        FindKey key;
        key.kind = FindKind::Data;
        key.data = pattern;
        key.direction = direction;
        return key;
    }
    std::unique_ptr<TelegramStore> store;
};

constexpr uint8_t X = FindWildcard;

TEST_F(Find, IdentifierMatchesFormatAndRemoteBitAndWrapsBothWays)
{
    EXPECT_EQ(store->Find(IdentifierKey(0x100, 0, 0), 0), std::optional<int>(0)) << "wraps past the end to row 0";
    // Row 3 is the only remote telegram and row 4 the only extended one, so each of these keys
    // skips row 0.
    EXPECT_EQ(store->Find(IdentifierKey(0x100, 0, 1), 0), std::optional<int>(3));
    EXPECT_EQ(store->Find(IdentifierKey(0x100, 1, 0), 0), std::optional<int>(4));
    EXPECT_EQ(store->Find(IdentifierKey(0x100, 0, 0), 5), std::optional<int>(0)) << "from the last row to row 0";
    // From row 0 upwards the search wraps to row 5 first and reaches row 4 second.
    EXPECT_EQ(store->Find(IdentifierKey(0x100, 1, 0, 1), 0), std::optional<int>(4)) << "upwards from row 0";
    EXPECT_EQ(store->Find(IdentifierKey(0x300, 0, 0), 2), std::nullopt);
}

TEST_F(Find, DataPatternsWithWildcards)
{
    EXPECT_EQ(store->Find(DataKey({X, X, X, X, X, X, X, X}), 0), std::optional<int>(2))
        << "all wildcards match the next telegram row, skipping the error frame";
    EXPECT_EQ(store->Find(DataKey({0x11, 0x99, X, X, X, X, X, X}), 0), std::optional<int>(4));
    // From row 3 the search passes row 4 (second byte 0x99) and the stop at 5, wraps to row 0
    // (0x22), skips the error frame at 1 and stops at 2.
    EXPECT_EQ(store->Find(DataKey({X, 0x33, X, X, X, X, X, X}), 3), std::optional<int>(2));
    // A pattern byte 0x58 is the wildcard, so it cannot ask for the data byte 0x58 alone.
    EXPECT_EQ(store->Find(DataKey({0x58, 0x22, X, X, X, X, X, X}), 2), std::optional<int>(0));
}

TEST_F(Find, EventKindsMatchTheirRows)
{
    FindKey key;
    key.kind = FindKind::ErrorFrame;
    // From row 3 the only error frame, at row 1, is found after wrapping.
    EXPECT_EQ(store->Find(key, 3), std::optional<int>(1));
    key.kind = FindKind::ControllerStopped;
    EXPECT_EQ(store->Find(key, 0), std::optional<int>(5));
    key.kind = FindKind::BusOff;
    EXPECT_EQ(store->Find(key, 0), std::nullopt);
}

TEST_F(Find, DecodedRowsNeverMatchIdentifierOrData)
{
    // A second store, with decoding on, sharing the fixture's symbols.
    auto decoded = MakeStore(true);
    symbols->Message(0x100, "Speed", {"v"});
    symbols->ShowRaw(ShowRawMode::None);  // only the decoded row is shown
    Add(*decoded, Telegram(0x100, {0x11}));
    ASSERT_EQ(decoded->GetItemCount(), 1);
    EXPECT_EQ(decoded->Find(IdentifierKey(0x100, 0, 0), 0), std::nullopt);
    EXPECT_EQ(decoded->Find(DataKey({X, X, X, X, X, X, X, X}), 0), std::nullopt);
    // The raw row is a telegram row.
    symbols->ShowRaw(ShowRawMode::All);
    // Row 0 is now the raw row; from row 1 the search wraps back to it.
    EXPECT_EQ(decoded->Find(IdentifierKey(0x100, 0, 0), 1), std::optional<int>(0));
}

TEST(FindRow, EmptyListFindsNothing)
{
    const auto none = [](int, ListEntry&) { return false; };
    // With no rows and an accessor that always fails, nothing can match.
    EXPECT_EQ(FindRow(FindKey(), 0, 0, none), std::nullopt);
}

} // namespace
} // namespace canrx

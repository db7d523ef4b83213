#include "store/ChunkedRing.h"
#include "store/StoredRow.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace canrx {
namespace {

// A value that counts the live instances, so that a row the list drops, overwrites or
// clears is seen to be destroyed (for stored rows that releases their side record).
struct Counted {
    static inline int live = 0;
    int value = 0;

    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted()
    {
        --live;
        value = -1;  // a destroyed row read by mistake shows
    }
};

// Four rows per chunk and a cap of ten: every few operations cross a chunk boundary,
// and the cap falls in the middle of a chunk.
using SmallRing = ChunkedRing<Counted, 4>;
constexpr std::size_t SmallCap = 10;

std::vector<int> Values(const SmallRing& ring)
{
    std::vector<int> values;
    for (const Counted& row : ring)
        values.push_back(row.value);
    return values;
}

void ExpectSameRows(const SmallRing& ring, const std::deque<int>& model, const std::string& step)
{
    ASSERT_EQ(ring.size(), model.size()) << step;
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(ring[i].value, model[i]) << step << ", index " << i;
    ASSERT_EQ(Values(ring), std::vector<int>(model.begin(), model.end())) << step;
    if (!model.empty()) {
        ASSERT_EQ(ring.front().value, model.front()) << step;
        ASSERT_EQ(ring.back().value, model.back()) << step;
    }
    ASSERT_EQ(Counted::live, static_cast<int>(model.size())) << step << ": rows that left must be destroyed";
    // Chunks that hold rows (the first and last partly, and the ring's short last chunk
    // where the rows wrap), plus at most one kept: no chunk is left behind.
    ASSERT_LE(ring.AllocatedSlots(), ring.size() + 4 * ring.ChunkSize()) << step;
    ASSERT_EQ(ring.full(), model.size() == SmallCap) << step;
}

TEST(ChunkedRing, RandomPushesPopsAndClearsMatchADoubleEndedQueue)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 99);
    {
        SmallRing ring(SmallCap);
        std::deque<int> model;
        for (int step = 0; step < 5000; ++step) {
            const int action = pick(random);
            if (action < 60) {
                ring.push_back(Counted(step));
                model.push_back(step);
                if (model.size() > SmallCap)
                    model.pop_front();  // the cap drops the oldest row
            } else if (action < 98) {
                if (!model.empty()) {
                    ring.pop_front();
                    model.pop_front();
                }
            } else {
                ring.clear();
                model.clear();
                ASSERT_EQ(ring.AllocatedSlots(), 0u) << "clear gives all memory back";
            }
            ExpectSameRows(ring, model, "step " + std::to_string(step));
        }
    }
    EXPECT_EQ(Counted::live, 0) << "the list destroys its rows when it goes";
}

TEST(ChunkedRing, IndexingAfterTheCapWrappedSeveralTimes)
{
    SmallRing ring(SmallCap);
    for (int i = 0; i < 37; ++i)
        ring.push_back(Counted(i));
    EXPECT_EQ(Values(ring), (std::vector<int>{27, 28, 29, 30, 31, 32, 33, 34, 35, 36}));
    EXPECT_EQ(ring[0].value, 27);
    EXPECT_EQ(ring[9].value, 36);
    EXPECT_EQ(Counted::live, 10);
    // At the cap new rows take the oldest rows' slots: no chunk beyond the cap's.
    EXPECT_EQ(ring.AllocatedSlots(), 3 * ring.ChunkSize());
}

TEST(ChunkedRing, GrowingNeverMovesARow)
{
    ChunkedRing<int, 4> ring(1000);
    ring.push_back(1);
    const int* first = &ring[0];
    for (int i = 2; i <= 1000; ++i) {
        ring.push_back(i);
        ASSERT_EQ(ring.AllocatedSlots(), (ring.size() + 3) / 4 * 4) << "one chunk at a time, after " << i;
    }
    EXPECT_EQ(&ring[0], first);
    EXPECT_EQ(ring[999], 1000);
}

TEST(ChunkedRing, PoppingAcrossChunksGivesEmptiedChunksBackButOne)
{
    ChunkedRing<int, 4> ring(1000);
    for (int i = 0; i < 40; ++i)
        ring.push_back(i);
    ASSERT_EQ(ring.AllocatedSlots(), 40u);
    for (int i = 0; i < 37; ++i)
        ring.pop_front();
    EXPECT_EQ(ring.front(), 37);
    EXPECT_EQ(ring.back(), 39);
    EXPECT_EQ(ring.AllocatedSlots(), 8u) << "the chunk of the last three rows and one kept for reuse";
    for (int i = 40; i < 44; ++i)
        ring.push_back(i);
    EXPECT_EQ(ring.AllocatedSlots(), 8u) << "the kept chunk is filled before a new one is made";
    EXPECT_EQ(ring[6], 43);
}

TEST(ChunkedRing, AtTheCapAValueTakenFromTheOldestRowIsCopiedWhole)
{
    SmallRing ring(SmallCap);
    for (int i = 0; i < static_cast<int>(SmallCap); ++i)
        ring.push_back(Counted(i));
    ring.push_back(ring.front());
    EXPECT_EQ(ring.back().value, 0);
    EXPECT_EQ(ring.front().value, 1);
    EXPECT_EQ(Counted::live, static_cast<int>(SmallCap));
}

// A stored row dropped at the cap lets its side record (and with it the texts' chunk)
// go; the rows that stay keep their texts.
TEST(ChunkedRing, StoredRowsKeepTheirTextsWhileOthersAreDropped)
{
    const auto entry = [](int i) {
        ListEntry e;
        e.number = static_cast<uint32_t>(i);
        e.decodedText = "signal = " + std::to_string(i);
        return e;
    };
    ChunkedRing<StoredRow, 8> ring(100);
    for (int i = 0; i < 1000; ++i)
        ring.push_back(StoredRow(entry(i)));
    ASSERT_EQ(ring.size(), 100u);
    for (std::size_t i = 0; i < ring.size(); ++i)
        ASSERT_EQ(ring[i].Unpack(), entry(900 + static_cast<int>(i)));
}

} // namespace
} // namespace canrx

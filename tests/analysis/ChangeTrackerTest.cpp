// Which bytes and bits changed, and when; noise that never lights up; reset marks.

#include "analysis/ChangeTracker.h"
#include "tests/analysis/SignalFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace canrx {
namespace {

// Builds a vector from a brace list, so each call can pass the bytes inline where Take and Record
// expect a vector.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes)
{
    return bytes;
}

TEST(ChangeTracker, MarksChangedBytesAndBitsWithTheirTime)
{
    ChangeTracker tracker;
    tracker.SetTrackBits(true);
    // Nothing was stored for 0x100 before this, so there is no earlier payload to compare against
    // and the mask stays all zero.
    EXPECT_EQ(tracker.Take(0x100, Bytes({1, 2, 3}), 1.0), DataBitMask{}) << "the first telegram is no change";
    // Byte 1 goes from 2 to 6, so 0b010 XOR 0b110 gives 0x04, which is bit 2 of byte 1. Bytes 0
    // and 2 stay the same.
    const DataBitMask changed = tracker.Take(0x100, Bytes({1, 6, 3}), 2.5);
    EXPECT_EQ(changed[1], 0x04);
    EXPECT_EQ(changed[0] | changed[2], 0);
    // Record adds to the telegram count just as Take does, which makes three telegrams. The
    // payload is the same as before, so every change time stays where it was.
    tracker.Record(0x100, Bytes({1, 6, 3}), 4.0);

    const IdentifierChanges* entry = tracker.Find(0x100);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->telegrams, 3u);
    EXPECT_EQ(entry->ByteChangedAt(1), 2.5) << "unchanged since";
    EXPECT_EQ(entry->ByteChangedAt(0), NeverChanged);
    // Bit positions count eight per byte, so bit 2 of byte 1 is 8 + 2 = 10.
    EXPECT_EQ(entry->BitChangedAt(8 + 2), 2.5);
    EXPECT_EQ(entry->BitChangedAt(8 + 1), NeverChanged);
    EXPECT_TRUE(entry->ByteChangedSinceReset(1));
    EXPECT_FALSE(entry->ByteChangedSinceReset(2));
    EXPECT_EQ(tracker.Find(0x200), nullptr);

    // Reset marks: nothing changed since, but the times stay for the fading.
    tracker.ResetMarks();
    EXPECT_FALSE(tracker.Find(0x100)->ByteChangedSinceReset(1));
    EXPECT_EQ(tracker.Find(0x100)->ByteChangedAt(1), 2.5);
    // Byte 2 goes from 0x03 to 0x83. The XOR is 0x80, so only bit 7 of byte 2 (8 * 2 + 7 = 23) is
    // marked since the reset, and bit 6 is not.
    tracker.Record(0x100, Bytes({1, 6, 0x83}), 5.0);
    EXPECT_TRUE(tracker.Find(0x100)->BitChangedSinceReset(16 + 7));
    EXPECT_FALSE(tracker.Find(0x100)->BitChangedSinceReset(16 + 6));
}

TEST(ChangeTracker, ChangesBeyondTheEighthByteAndInTheLengthCount)
{
    ChangeTracker tracker;
    // Sixty-four bytes, so the masks have to cover positions far past the eighth byte.
    std::vector<uint8_t> data(64, 0);
    tracker.Record(0x80000123, data, 0.0);
    data[63] = 1;
    // Byte 63 goes from 0 to 1, so the mask holds 0x01 there.
    EXPECT_EQ(tracker.Take(0x80000123, data, 1.0)[63], 0x01);
    // A shorter telegram: the bytes it lacks are no change; growing again changes them.
    EXPECT_EQ(tracker.Take(0x80000123, std::vector<uint8_t>(8, 0), 2.0), DataBitMask{});
    EXPECT_EQ(tracker.Find(0x80000123)->byteCount, 8);
    // The four bytes that come back (8 to 11) count as fully changed, 0xFF each, even though their
    // values are zero. Byte 12 lies past the new length and stays clear.
    const DataBitMask grown = tracker.Take(0x80000123, std::vector<uint8_t>(12, 0), 3.0);
    EXPECT_EQ(grown[8], 0xFF);
    EXPECT_EQ(grown[11], 0xFF);
    EXPECT_EQ(grown[12], 0x00);
}

TEST(ChangeTracker, NoiseNeverLightsUp)
{
    ChangeTracker tracker;
    DataBitMask noise{};
    // All of byte 0 and the low nibble of byte 1 are masked out of every result.
    noise[0] = 0xFF;  // a counter
    noise[1] = 0x0F;
    tracker.SetNoise(0x100, noise);  // before the identifier is seen
    tracker.Record(0x100, Bytes({0, 0}), 0.0);
    // Byte 0 goes from 0 to 9, but all of it is noise. Byte 1 goes from 0 to 0x3C, and 0x3C with
    // the noise 0x0F removed leaves 0x30.
    const DataBitMask changed = tracker.Take(0x100, Bytes({9, 0x3C}), 1.0);
    EXPECT_EQ(changed[0], 0);
    EXPECT_EQ(changed[1], 0x30);
    // Every change in byte 0 fell inside the noise, so it never gets a change time.
    EXPECT_EQ(tracker.Find(0x100)->ByteChangedAt(0), NeverChanged);
    tracker.ClearNoise();
    // Once the noise is cleared, byte 0 going from 9 to 10 gives 0b1001 XOR 0b1010 = 0x03.
    EXPECT_EQ(tracker.Take(0x100, Bytes({10, 0x3C}), 2.0)[0], 0x03);
}

TEST(ChangeTracker, ExplainedBitsFollowTheSymbolFilesPlacements)
{
    // Intel 0|16, Intel 16|4, Intel signed 24|16, Motorola 7|16 (bytes 0 and 1).
    const auto database = test::LoadDbc(test::VehicleDbc);
    const DataBitMask engine = ExplainedBits(*database->FindMessage(0x100), *database);
    // 0|16 fills bytes 0 and 1 and 16|4 fills the low nibble of byte 2. 24|16 fills bytes 3 and 4.
    // Byte 5 carries no signal.
    EXPECT_EQ((std::vector<uint8_t>(engine.begin(), engine.begin() + 6)), (std::vector<uint8_t>{0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0}));
    const DataBitMask steering = ExplainedBits(*database->FindMessage(0x200), *database);
    EXPECT_EQ((std::vector<uint8_t>(steering.begin(), steering.begin() + 3)), (std::vector<uint8_t>{0xFF, 0xFF, 0}));

    ChangeTracker tracker;
    tracker.AddExplainedBitsAsNoise(*database);
    tracker.Record(0x100, Bytes({0, 0, 0, 0, 0, 0}), 0.0);
    // Explained bits are treated as noise. What is left is the high nibble of byte 2 (0xFF without
    // 0x0F gives 0xF0) and bit 0 of byte 5.
    const DataBitMask changed = tracker.Take(0x100, Bytes({1, 1, 0xFF, 1, 1, 1}), 1.0);
    EXPECT_EQ(changed[2], 0xF0) << "the bits beside Gear are unexplained";
    EXPECT_EQ(changed[5], 0x01);
    EXPECT_EQ(changed[0] | changed[1] | changed[3] | changed[4], 0);
}

TEST(ChangeTracker, ExplainedBitsOfTheSymxBigEndianForm)
{
    SymbolDatabase database(test::PointLocale());
    SymbolSignal signal;
    signal.id = 1;
    signal.name = "Wide";
    signal.length = 12;
    signal.byteOrder = ByteOrder::BigEndian;
    database.AddSignal(1, signal);
    SymbolMessage message;
    message.key = 0x10;
    message.signalRefs.push_back({.signalId = 1, .startBit = 8});
    database.SetMessage(0x10, message);
    // The low bits of the first byte from the start bit upward, then the whole next byte.
    const DataBitMask bits = ExplainedBits(*database.FindMessage(0x10), database);
    EXPECT_EQ(bits[0], 0x00);
    // Four bits in byte 1 and eight in byte 2 make up the twelve bits of the signal's length.
    EXPECT_EQ(bits[1], 0x0F);
    EXPECT_EQ(bits[2], 0xFF);
    EXPECT_EQ(bits[3], 0x00);
}

} // namespace
} // namespace canrx

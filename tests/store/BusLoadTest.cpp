// Frame lengths with worst-case stuffing and the bus load of known frame sequences.

#include "StoreTestSupport.h"

#include "store/BusLoad.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace canrx::test;

TEST(BusLoad, FrameBitsOfKnownFrames)
{
    // bits holds the bits sent at the nominal rate and those sent at the data rate; frames without
    // a bit-rate switch put all of them in the first.
    struct Case {
        const char* what;
        FrameType type;
        bool extended;
        uint8_t dlc;
        FrameBits bits;
    };
    // The classic figures are the textbook worst cases (8 bytes: 135 and 160 bits).
    const Case cases[] = {
        {"classic standard, 8 bytes", FrameType::Data, false, 8, {135, 0}},
        {"classic extended, 8 bytes", FrameType::Data, true, 8, {160, 0}},
        {"classic standard, 0 bytes", FrameType::Data, false, 0, {55, 0}},
        {"remote frames carry no data whatever their DLC", FrameType::Remote, false, 8, {55, 0}},
        {"a classic DLC above 8 still means 8 bytes", FrameType::Data, false, 15, {135, 0}},
        {"FD 64 bytes, bit-rate switch", FrameType::CanFdBitRateSwitch, false, 15, {33, 679}},
        {"FD 64 bytes at one rate", FrameType::CanFd, false, 15, {712, 0}},
        {"FD 16 bytes, 17-bit CRC", FrameType::CanFdBitRateSwitch, false, 10, {33, 194}},
        {"FD 20 bytes, 21-bit CRC", FrameType::CanFdBitRateSwitch, false, 11, {33, 239}},
        {"FD extended, 8 bytes", FrameType::CanFdBitRateSwitch, true, 8, {56, 115}},
    };
    // The FD frame at one rate counts the switched frame's bits as one sum: 33 + 679 = 712.
    for (const Case& c : cases)
        EXPECT_EQ(FrameBitCount(c.type, c.extended, c.dlc), c.bits) << c.what;
}

TEST(BusLoad, BitRateSwitchSpendsTheDataPhaseAtTheDataRate)
{
    const BitRates rates{500000, 2000000};
    // 135 bits at 500 kbit/s, 2000 ns each: 270000 ns.
    EXPECT_EQ(FrameNanoseconds(FrameBitCount(FrameType::Data, false, 8), rates), 270000u);
    // 33 bits at 2 µs and 679 bits at 0.5 µs.
    EXPECT_EQ(FrameNanoseconds(FrameBitCount(FrameType::CanFdBitRateSwitch, false, 15), rates), 405500u);
    // Without the switch all 712 bits run at 500 kbit/s.
    EXPECT_EQ(FrameNanoseconds(FrameBitCount(FrameType::CanFd, false, 15), rates), 712u * 2000u);
    EXPECT_EQ(FrameNanoseconds(FrameBitCount(FrameType::Data, false, 8), {0, 0}), 0u) << "no rate, no time";
}

TEST(BusLoad, RecordAndRowOfOneFrameCostTheSame)
{
    const BitRates rates{250000, 4000000};
    const RxTelegram records[] = {
        Telegram(0x123, std::vector<uint8_t>(8, 0)),
        Telegram(0x123, std::vector<uint8_t>(8, 0), {100, 0, 0}, RxInfo::Extended | RxInfo::Remote),
        Telegram(0x123, std::vector<uint8_t>(13, 0), {100, 0, 0}, RxInfo::CanFd | RxInfo::BitRateSwitch),
    };
    for (const RxTelegram& record : records) {
        uint32_t counter = 0;
        // A record and the list entry built from it must give the same bus time, for a standard
        // frame, an extended remote frame and a switched FD frame.
        const auto entry = BuildEntry(record, record.Kind(), counter, {}, 0);
        ASSERT_TRUE(entry);
        EXPECT_EQ(BusNanoseconds(record, rates), BusNanoseconds(*entry, rates));
        EXPECT_GT(BusNanoseconds(record, rates), 0u);
    }
    EXPECT_EQ(BusNanoseconds(EventRecord(EntryKind::Error), rates), 0u) << "error frames are not counted";
    EXPECT_EQ(BusNanoseconds(EventRecord(EntryKind::Overrun), rates), 0u);
}

// Frames every `periodMicros` for two seconds from second 100; the meter read at the last.
double LoadOf(uint64_t busNanos, uint64_t periodMicros)
{
    BusLoadMeter meter;
    // Starts at 100 s in microseconds; each step splits the time into seconds, milliseconds and
    // microseconds, so 100250000 becomes {100, 250, 0}.
    uint64_t micros = 100000000;
    for (uint64_t t = 0; t < 2000000; t += periodMicros, micros += periodMicros)
        meter.Add({uint32_t(micros / 1000000), uint16_t(micros / 1000 % 1000), uint16_t(micros % 1000)}, busNanos);
    // Read at the newest frame, so the window holds the last second of frames.
    return meter.PercentAt(meter.NewestMicros());
}

// The FD case is 500 x 405.5 µs = 202.75 ms of each second, 20.275 %; the saturated case sends
// 4000 frames of 0.25 ms each second, 1 s of bus time.
TEST(BusLoad, KnownSequencesGiveTheirLoad)
{
    const BitRates rates;  // 500 kbit/s and 2 Mbit/s
    // 1000 classic 8-byte standard frames per second: 1000 x 270 µs = 27 %.
    EXPECT_DOUBLE_EQ(LoadOf(FrameNanoseconds(FrameBitCount(FrameType::Data, false, 8), rates), 1000), 27.0);
    // 500 CAN FD 64-byte frames with the switch per second: 500 x 405.5 µs.
    EXPECT_DOUBLE_EQ(LoadOf(FrameNanoseconds(FrameBitCount(FrameType::CanFdBitRateSwitch, false, 15), rates), 2000),
                     20.275);
    // A saturated bus reads 100 %.
    EXPECT_DOUBLE_EQ(LoadOf(250000, 250), 100.0);
}

TEST(BusLoad, LoadFallsWhenTheBusGoesQuietAndForgetsAnEarlierTimeBase)
{
    BusLoadMeter meter;
    meter.Add({100, 0, 0}, 5000000);
    meter.Add({100, 500, 0}, 5000000);
    // Two 5 ms frames within the second up to 100.5 s: 10 ms, 1 %.
    EXPECT_DOUBLE_EQ(meter.PercentAt(100500000), 1.0);
    EXPECT_DOUBLE_EQ(meter.PercentAt(101000000), 0.5) << "the frame at 100.000 left the second";
    EXPECT_DOUBLE_EQ(meter.PercentAt(101500000), 0.0);

    meter.Add({500, 0, 0}, 5000000);
    // A time earlier than the newest drops what came before: at 3 s only the 7 ms frame counts,
    // 0.7 %, and the frame at 500 s is gone.
    meter.Add({3, 0, 0}, 7000000);  // a device restarted its clock
    EXPECT_DOUBLE_EQ(meter.PercentAt(3000000), 0.7);
    meter.Add(TimeStamp::NoTime(), 5000000);
    EXPECT_DOUBLE_EQ(meter.PercentAt(3000000), 0.7) << "a frame without time is not placed";
}

} // namespace
} // namespace canrx

// The hub's counting sequence: the counter runs without gaps across the wire form,
// the spacing follows the rate without drift, and a damaged telegram is not taken
// for a counter.

#include "hub/SequenceSource.h"
#include "link/WireTelegram.h"

#include <gtest/gtest.h>

namespace canrx::hub {
namespace {

TEST(SequenceSource, CounterRunsWithoutGapsThroughTheWireForm)
{
    SequenceSource source(21277.0);
    std::vector<WireTelegram> telegrams;
    for (int i = 0; i < 3 * static_cast<int>(WireTelegram::MaxPerPackage) + 7; ++i)
        telegrams.push_back(source.Take());
    // Through packages the way the hub sends them and the window parses them.
    uint32_t expected = 0;
    for (std::size_t first = 0; first < telegrams.size(); first += WireTelegram::MaxPerPackage) {
        const std::size_t count = std::min(WireTelegram::MaxPerPackage, telegrams.size() - first);
        const LinkPackage package =
            MakeTelegramsPackage(StationRecord{}, std::span(telegrams.data() + first, count));
        for (const WireTelegram& wire : ParseTelegrams(package)) {
            const RxTelegram record = ToRxTelegram(wire);
            EXPECT_EQ(record.Identifier(), SequenceSource::Identifier);
            EXPECT_EQ(record.Info() & RxInfo::DlcMask, 8);
            EXPECT_EQ(SequenceSource::CounterOf(record.Identifier(), record.Data()), expected);
            ++expected;
        }
    }
    EXPECT_EQ(expected, telegrams.size());
}

TEST(SequenceSource, SpacingFollowsTheRateWithoutDrift)
{
    SequenceSource source(21277.0);
    uint64_t last = 0;
    for (uint64_t i = 0; i < 21277 * 10; ++i) {
        const uint64_t time = *source.NextTime();
        EXPECT_EQ(source.Take().timeMicros, time);
        if (i > 0) {
            // 47 microseconds apart, give or take the rounding to whole microseconds.
            ASSERT_GE(time - last, 46u);
            ASSERT_LE(time - last, 48u);
        }
        last = time;
    }
    EXPECT_NEAR(static_cast<double>(last), 10e6, 50);
}

TEST(SequenceSource, DamagedOrForeignTelegramsCarryNoCounter)
{
    SequenceSource source(1000.0);
    source.Take();
    WireTelegram telegram = source.Take();
    EXPECT_EQ(SequenceSource::CounterOf(telegram.identifier, telegram.data), 1u);
    EXPECT_FALSE(SequenceSource::CounterOf(0x101, telegram.data));
    telegram.data[2] ^= 0x10;
    EXPECT_FALSE(SequenceSource::CounterOf(telegram.identifier, telegram.data));
    EXPECT_FALSE(SequenceSource::CounterOf(SequenceSource::Identifier, std::span(telegram.data.data(), 4)));
}

} // namespace
} // namespace canrx::hub

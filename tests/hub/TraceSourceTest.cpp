// The hub's trace replay: records keep their kind and content on the way to the wire
// form, their spacing becomes the source time, and looping starts the file again.

#include "document/TraceFile.h"
#include "hub/TraceSource.h"
#include "link/WireTelegram.h"

#include <gtest/gtest.h>

namespace canrx::hub {
namespace {

std::shared_ptr<const std::vector<RxTelegram>> Records()
{
    // The record times are spaced by a few units: 100, 105, 110 and so on. The last three records
    // carry no frame data but only the optional byte, with the values 2, 1 and 8.
    std::vector<uint8_t> file = TraceHeader(1'000'000'000'000);
    AppendTraceRecord(file, {100, false, false, true, 2, 0x123, {1, 2}, std::nullopt});
    AppendTraceRecord(file, {105, true, false, false, 8, 0x18DAF110, {1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt});
    AppendTraceRecord(file, {110, false, true, false, 4, 0x7FF, {}, std::nullopt});
    AppendTraceRecord(file, {120, false, false, false, 0, 0, {}, uint8_t{2}});
    AppendTraceRecord(file, {130, false, false, false, 0, 0, {}, uint8_t{1}});
    AppendTraceRecord(file, {140, false, false, false, 0, 0, {}, uint8_t{8}});
    auto trace = ReadTrace(file, FixedTimeZone(0));
    return std::make_shared<const std::vector<RxTelegram>>(std::move(trace.records));
}

TEST(TraceSource, RecordsSurviveTheWireForm)
{
    const auto records = Records();
    for (const RxTelegram& record : *records) {
        WireTelegram wire = ToWireTelegram(record);
        // The record's own total microseconds are set before converting back, so the equality
        // check covers the time as well.
        wire.timeMicros = record.Time().TotalMicros();
        EXPECT_EQ(ToRxTelegram(wire), record);
    }
}

TEST(TraceSource, SpacingBecomesSourceTimeAndLoopsRepeat)
{
    TraceSource once(Records(), false);
    std::vector<uint64_t> times;
    while (once.NextTime())
        times.push_back(once.Take().timeMicros);
    // Times count from the first record: 105 − 100 = 5 units become 5000 µs, and 140 − 100 = 40
    // become 40000 µs.
    EXPECT_EQ(times, (std::vector<uint64_t>{0, 5000, 10000, 20000, 30000, 40000}));

    TraceSource looping(Records(), true);
    for (int i = 0; i < 6; ++i)
        looping.Take();
    ASSERT_TRUE(looping.NextTime());
    // The last record was at 40000 µs, so the next pass begins at 40000 + 1000 = 41000 µs with the
    // first record, 0x123.
    EXPECT_EQ(*looping.NextTime(), 41000u) << "the next pass starts 1 ms after the last record";
    EXPECT_EQ(looping.Take().identifier, 0x123u);
}

} // namespace
} // namespace canrx::hub

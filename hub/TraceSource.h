#pragma once
// Replays the records of a trace file as the hub's telegram source: the records'
// original spacing becomes the source time (the hub scales it by --rate or ignores it
// with --flood), and with looping the file starts again after its last record.

#include "hub/TelegramSource.h"
#include "store/RxTelegram.h"

#include <memory>
#include <vector>

namespace canrx::hub {

// The wire form the main application would have sent for a record.
WireTelegram ToWireTelegram(const RxTelegram& record);

class TraceSource final : public TelegramSource {
public:
    TraceSource(std::shared_ptr<const std::vector<RxTelegram>> records, bool loop);
    // One channel of a log with several: times count from the log's first record and a
    // loop lasts as long as the whole log, so that the channels stay in step.
    TraceSource(std::shared_ptr<const std::vector<RxTelegram>> records, bool loop, uint64_t logFirstMicros,
                uint64_t logLastMicros);

    std::optional<uint64_t> NextTime() const override;
    WireTelegram Take() override;

private:
    uint64_t RecordMicros(std::size_t index) const;

    std::shared_ptr<const std::vector<RxTelegram>> m_records;
    bool m_loop;
    std::size_t m_next = 0;
    uint64_t m_cycleStart = 0;  // source time of the current pass's first record
    uint64_t m_cycleLength = 0; // span of one pass plus one millisecond
    uint64_t m_origin = 0;      // the time of the log's first record
    uint64_t m_lastDue = 0;     // of the record before, for one without a time
};

} // namespace canrx::hub

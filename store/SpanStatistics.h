#pragma once
// Statistics over a stretch of the scroll list, named by the telegram numbers the list's
// No column shows (a decoded telegram's signal lines and the event rows between
// telegrams have no number of their own): its time span, how many telegrams it
// holds and how fast they came, the bus load, and per telegram key the count and the
// interval statistics the overwrite list keeps (IntervalStatistics, fed the same way).
// Over a whole recording that the telegram limit did not cut, each key's figures equal
// those of its overwrite group (without symbolic decoding, which splits multiplexed
// messages into several groups).
//
// The computation reads a compact copy of the rows, so that it can run on another
// thread while the store goes on receiving on the user-interface thread.

#include "store/BusLoad.h"
#include "store/GroupKeyIndex.h"
#include "store/OverwriteStatistics.h"
#include "store/TimeStamp.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

class StoredRow;
class TelegramStore;

// What the statistics need of one row.
struct SpanRow {
    TimeStamp time = TimeStamp::NoTime();
    uint32_t identifier = 0;
    uint8_t kind = 0;       // EntryKind
    uint8_t frameType = 0;  // FrameType
    uint8_t dlc = 0;
    uint8_t extended = 0;
    friend bool operator==(const SpanRow&, const SpanRow&) = default;
};

// A span of the list: its rows (one per telegram or event) and the numbers of the first
// and the last telegram among them (the requested ones when it holds none).
struct SpanRows {
    std::vector<SpanRow> rows;
    uint32_t firstNumber = 0;
    uint32_t lastNumber = 0;
};

// The telegrams numbered firstNumber .. lastNumber of the scroll list the view shows,
// with the events that follow each of them (and those ahead of the list's first
// telegram when the span starts there), one row per telegram: of the rows decoding built
// from one telegram the first shown stands for it. User-interface thread.
SpanRows CopySpanRows(const TelegramStore& store, std::size_t firstNumber, std::size_t lastNumber);

// The numbers of the first and the last telegram of the scroll list the view shows;
// nothing while it holds no telegram.
struct NumberRange {
    uint32_t first = 0;
    uint32_t last = 0;
    friend bool operator==(const NumberRange&, const NumberRange&) = default;
};
std::optional<NumberRange> ShownNumberRange(const TelegramStore& store);

// One telegram key (kind, format, identifier, frame type) within the span.
struct KeyStatistics {
    GroupKey key;
    uint64_t count = 0;
    IntervalStatistics intervals;
    friend bool operator==(const KeyStatistics&, const KeyStatistics&) = default;
};

struct SpanStatistics {
    uint32_t firstNumber = 0;  // telegram numbers, as the list's No column shows them
    uint32_t lastNumber = 0;
    TimeStamp firstTime = TimeStamp::NoTime();  // earliest and latest stamp in the span
    TimeStamp lastTime = TimeStamp::NoTime();
    uint64_t telegrams = 0;  // CAN telegrams (data, remote, CAN FD)
    uint64_t busNanos = 0;   // time they kept the bus busy
    std::vector<KeyStatistics> keys;  // in the order their first telegram came

    uint64_t SpanMicros() const;
    // Telegrams per second over the span; 0 for a span without length.
    double TelegramsPerSecond() const;
    double BusLoadPercent() const;
};

// Called after every ProgressStep rows with the number done; false cancels.
using SpanProgress = std::function<bool(std::size_t done)>;
inline constexpr std::size_t SpanProgressStep = 1u << 16;

// Nothing when the progress callback cancelled.
std::optional<SpanStatistics> ComputeSpanStatistics(const SpanRows& span, const BitRates& rates,
                                                    const SpanProgress& progress = {});

// The same computation fed one row at a time, in list order, for a recording streamed
// through a store too small to hold it (canrx-cli stats): rows as CopySpanRows gives them.
class SpanAccumulator {
public:
    explicit SpanAccumulator(const BitRates& rates);
    ~SpanAccumulator();
    SpanAccumulator(const SpanAccumulator&) = delete;
    SpanAccumulator& operator=(const SpanAccumulator&) = delete;

    void Add(const SpanRow& row);
    // The statistics so far; firstNumber and lastNumber are the caller's to set.
    SpanStatistics& Statistics() { return m_statistics; }

private:
    struct Keys;
    SpanStatistics m_statistics;
    std::unique_ptr<Keys> m_keys;
};

// The statistics of the span CopySpanRows copies, summed while its rows are walked
// instead: a span of a recording read from its files may be any length. `proceed` is
// asked with the share done after every few thousand rows; nothing once it answers false.
std::optional<SpanStatistics> WalkSpanStatistics(const TelegramStore& store, std::size_t firstNumber,
                                                 std::size_t lastNumber, const BitRates& rates,
                                                 const std::function<bool(double done)>& proceed);

// The row of a stored list row the statistics read.
SpanRow SpanRowOf(const StoredRow& row);

// ---- as text, in the user's language: canrx-cli prints it, the window copies and exports it ----

// "No. 1 to 500: 480 telegrams in 1.234567 s (389.0/s), bus load 27.31 %"; the window
// passes the user's decimal separator, the command line and the CSV keep the point.
std::string SpanSummaryText(const SpanStatistics& statistics, char decimalSeparator = '.');
// The columns of a key line: identifier, frame, count, minimum, maximum, mean and
// standard deviation of the intervals in milliseconds.
inline constexpr std::size_t SpanKeyColumns = 7;
std::vector<std::string> SpanKeyHeaders();
std::vector<std::string> SpanKeyCells(const KeyStatistics& key, char decimalSeparator = '.');
// The header line and one line per key, ";"-separated with CR LF, as the CSV export writes.
std::string SpanStatisticsCsv(const SpanStatistics& statistics);

} // namespace canrx

#pragma once
// Per-key timing statistics of the overwrite list (the "Statistic" balloon) and the
// record of which data characters changed between telegrams of a key.

#include "store/TimeStamp.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace canrx {

struct IntervalStatistics {
    TimeStamp minimum = TimeStamp::NoTime();
    TimeStamp maximum = TimeStamp::NoTime();
    TimeStamp average = TimeStamp::NoTime();
    uint64_t sumMicros = 0;
    uint32_t count = 0;  // number of intervals
    TimeStamp standardDeviation = TimeStamp::NoTime();
    uint16_t standardDeviationNanos = 0;
    double meanCopy = 0;
    double mean = 0;      // running mean, microseconds
    double variance = 0;  // running sample variance, microseconds squared

    // Adds one interval between two telegrams of the key; a missing interval is ignored.
    void Add(const TimeStamp& interval);

    friend bool operator==(const IntervalStatistics&, const IntervalStatistics&) = default;
};

// Stamps ordered by seconds, then milliseconds, then microseconds.
int CompareStamps(const TimeStamp& a, const TimeStamp& b);

struct ChangeMarks {
    uint32_t key = 0;  // number of the key row
    std::string dataText;
    uint32_t dataMask = 0;
    std::string asciiText;
    uint32_t asciiMask = 0;

    // Marks the non-blank characters (counted from 0, modulo 32) of the new texts that
    // differ from the stored ones or lie beyond them, then keeps the new texts. Marks
    // are only ever added.
    void Update(std::string_view newDataText, std::string_view newAsciiText);

    friend bool operator==(const ChangeMarks&, const ChangeMarks&) = default;
};

} // namespace canrx

#pragma once
// Per-key timing statistics of the overwrite list (the "Statistic" balloon) and the
// record of which data characters changed between telegrams of a key.

#include "store/ListEntry.h"
#include "store/TimeStamp.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace canrx {

// Intervals between the telegrams of one key. Only the running state is kept; the
// average and the standard deviation are derived when read, which gives the same
// values as updating them with every interval (the variance never falls back to 0
// once it was above 0) and keeps the record small for the per-telegram update.
class IntervalStatistics {
public:
    // Adds one interval; a missing interval (no-time) is ignored.
    void Add(const TimeStamp& interval);

    uint32_t Count() const { return m_count; }  // number of intervals
    TimeStamp Minimum() const { return m_count ? m_minimum : TimeStamp::NoTime(); }
    TimeStamp Maximum() const { return m_count ? m_maximum : TimeStamp::NoTime(); }
    // floor(sum / n + 0.5) microseconds.
    TimeStamp Average() const;
    uint64_t SumMicros() const { return m_sumMicros; }
    double Mean() const { return m_mean; }          // running mean, microseconds
    double MeanCopy() const { return m_count > 1 ? m_mean : 0.0; }
    double Variance() const { return m_variance; }  // running sample variance, microseconds squared
    // Sample standard deviation, rounded to nanoseconds; no-time while the variance is 0.
    TimeStamp StandardDeviation() const;
    uint16_t StandardDeviationNanos() const;

    // Restores a record, as kept in a document file.
    static IntervalStatistics FromState(const TimeStamp& minimum, const TimeStamp& maximum, uint64_t sumMicros,
                                        uint32_t count, double mean, double variance);

    friend bool operator==(const IntervalStatistics&, const IntervalStatistics&) = default;

private:
    uint64_t StandardDeviationTotalNanos() const;

    TimeStamp m_minimum;
    TimeStamp m_maximum;
    uint64_t m_sumMicros = 0;
    uint32_t m_count = 0;
    double m_mean = 0;
    double m_variance = 0;
};

// Stamps ordered by seconds, then milliseconds, then microseconds.
int CompareStamps(const TimeStamp& a, const TimeStamp& b);

// The change-mark element of a key: the texts of its newest telegram and the marked
// non-blank character positions (bit c modulo 32 for the c-th non-blank character).
struct ChangeMarks {
    uint32_t key = 0;  // number of the key row
    std::string dataText;
    uint32_t dataMask = 0;
    std::string asciiText;
    uint32_t asciiMask = 0;

    friend bool operator==(const ChangeMarks&, const ChangeMarks&) = default;
};

// What the overwrite list keeps per key for the change marks: the two masks and the
// data format of the texts they refer to. The texts are those of the key row,
// formatted when somebody asks for them.
struct ChangeMarkState {
    uint32_t dataMask = 0;
    uint32_t asciiMask = 0;
    bool present = false;
    bool hex = true;
};

// Marks the non-blank characters of newText that differ from storedText or lie beyond
// it, counting non-blank characters from 0. Marks are only ever added.
void MarkChangedCharacters(std::string_view storedText, std::string_view newText, uint32_t& mask);
// The same for the data text (in one number format, `digitsPerByte` 2 for hex and 3 for
// decimal) and the ASCII text of a telegram that replaces another, reckoned from their
// bytes without writing the texts: each byte fills fixed places in both, one digit a place.
void MarkChangedBytes(std::span<const uint8_t> stored, std::span<const uint8_t> now, unsigned digitsPerByte,
                      ChangeMarkState& marks);

} // namespace canrx

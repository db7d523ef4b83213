/*
 * Keeps timing statistics of the intervals between a key's telegrams, and marks which character
 * places of a key's texts changed from one telegram to the next. IntervalStatistics::Add folds
 * each interval into a running state: count, sum, extremes, mean and sample variance, all in
 * microseconds. Average and StandardDeviation turn that state into TimeStamps only when read, and
 * FromState restores it unchanged. MarkChangedCharacters compares two texts. MarkChangedBytes
 * reaches the same kind of marks from raw bytes without formatting any text. Both only ever set
 * bits in 32-bit masks.
 */
#include "OverwriteStatistics.h"

#include "store/CellText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace canrx {

namespace {

// Splits a microsecond total into whole seconds, milliseconds and microseconds: 1234567 becomes 1
// s, 234 ms, 567 microseconds.
TimeStamp FromMicros(uint64_t micros)
{
    return {static_cast<uint32_t>(micros / 1000000u), static_cast<uint16_t>(micros / 1000u % 1000u),
            static_cast<uint16_t>(micros % 1000u)};
}

} // namespace

// Returns -1, 0 or 1, comparing from the most significant field down. The order is right only for
// stamps whose milliseconds and microseconds are below 1000.
int CompareStamps(const TimeStamp& a, const TimeStamp& b)
{
    if (a.seconds != b.seconds)
        return a.seconds < b.seconds ? -1 : 1;
    if (a.milliseconds != b.milliseconds)
        return a.milliseconds < b.milliseconds ? -1 : 1;
    if (a.microseconds != b.microseconds)
        return a.microseconds < b.microseconds ? -1 : 1;
    return 0;
}

void IntervalStatistics::Add(const TimeStamp& x)
{
    if (x.IsNoTime())
        return;
    // The interval as one microsecond total, so that the sum and the variance work on plain
    // numbers.
    const uint64_t u = (uint64_t(x.seconds) * 1000u + x.milliseconds) * 1000u + x.microseconds;
    // The first interval sets both extremes and the mean, with variance 0.
    if (m_count == 0) {
        m_minimum = m_maximum = x;
        m_sumMicros = u;
        m_count = 1;
        m_mean = static_cast<double>(u);
        m_variance = 0;
        return;
    }
    if (CompareStamps(x, m_minimum) < 0)
        m_minimum = x;
    if (CompareStamps(x, m_maximum) > 0)
        m_maximum = x;
    m_sumMicros += u;
    ++m_count;
    // A negative or NaN variance, which FromState may restore, stops the mean and variance
    // updates. Count, sum and extremes are still updated.
    if (m_variance >= 0) {
        // Running sample variance, in microseconds.
        const double n = m_count;
        // Running update: the mean moves by (u - mean) / n, and the sample variance becomes
        // (n-2)/(n-1) of the old value plus (u - old mean)^2 / n. For intervals 1000 and 3000, the
        // mean goes 1000 then 2000, and the variance is 0 + 1000^2 * 2 = 2,000,000 microseconds
        // squared.
        const double newMean = (double(u) - m_mean) / n + m_mean;
        m_variance = (1.0 - 1.0 / (n - 1.0)) * m_variance + (newMean - m_mean) * (newMean - m_mean) * n;
        m_mean = newMean;
    }
}

namespace {

// Statistics loaded from a file may hold any double; a value beyond 64 bits must not
// reach the conversion, which is undefined for it.
uint64_t RoundToUint64(double value)
{
    const double rounded = std::floor(value + 0.5);
    // NaN and negative values fail this test and give 0.
    if (!(rounded >= 0))
        return 0;
    // The double nearest UINT64_MAX is 2^64 itself, so this catches every value the conversion
    // could not hold.
    if (rounded >= 18446744073709551615.0)
        return UINT64_MAX;
    return static_cast<uint64_t>(rounded);
}

} // namespace

TimeStamp IntervalStatistics::Average() const
{
    if (m_count == 0)
        return TimeStamp::NoTime();
    // Averages the exact integer sum rather than the running mean: a sum of 4000 over 2 gives 2000
    // microseconds, that is 0 s, 2 ms, 0 microseconds.
    return FromMicros(RoundToUint64(double(m_sumMicros) / m_count));
}

uint64_t IntervalStatistics::StandardDeviationTotalNanos() const
{
    // Converts microseconds to nanoseconds: a variance of 2,000,000 gives a root of 1414.21
    // microseconds, so 1414214 nanoseconds.
    return RoundToUint64(std::sqrt(m_variance) * 1000.0);
}

TimeStamp IntervalStatistics::StandardDeviation() const
{
    // The test is also false for NaN, so a restored NaN variance reads as no-time.
    if (!(m_variance > 0))
        return TimeStamp::NoTime();
    const uint64_t sd = StandardDeviationTotalNanos();
    // Splits the nanosecond total into seconds, milliseconds and microseconds: 1414214 gives 0 s,
    // 1 ms, 414 microseconds. The remaining 214 ns come from StandardDeviationNanos.
    return {static_cast<uint32_t>(sd / 1000000000u), static_cast<uint16_t>(sd % 1000000000u / 1000000u),
            static_cast<uint16_t>(sd % 1000000u / 1000u)};
}

uint16_t IntervalStatistics::StandardDeviationNanos() const
{
    return m_variance > 0 ? static_cast<uint16_t>(StandardDeviationTotalNanos() % 1000u) : 0;
}

IntervalStatistics IntervalStatistics::FromState(const TimeStamp& minimum, const TimeStamp& maximum,
                                                 uint64_t sumMicros, uint32_t count, double mean, double variance)
{
    IntervalStatistics s;
    s.m_minimum = minimum;
    s.m_maximum = maximum;
    s.m_sumMicros = sumMicros;
    s.m_count = count;
    s.m_mean = mean;
    s.m_variance = variance;
    return s;
}

void MarkChangedCharacters(std::string_view storedText, std::string_view newText, uint32_t& mask)
{
    // The bit index is the count of non-blank characters before position i. A differing blank
    // therefore marks the bit of the next non-blank character. Stored "A B" against new "A C":
    // position 2 differs with one non-blank before it, so bit 1 is set.
    unsigned nonBlank = 0;
    for (std::size_t i = 0; i < newText.size(); ++i) {
        if (i >= storedText.size() || storedText[i] != newText[i])
            mask |= 1u << (nonBlank % 32);
        if (newText[i] != ' ')
            ++nonBlank;
    }
}

void MarkChangedBytes(std::span<const uint8_t> stored, std::span<const uint8_t> now, unsigned digitsPerByte,
                      ChangeMarkState& marks)
{
    const auto shown = [](uint8_t byte) { return AsciiCharOf(byte) != ' '; };
    unsigned asciiNonBlank = 0;
    // Eight bytes at a time: a stretch that did not change adds no mark, only its
    // non-blank characters to the count. Frames of 64 bytes mostly change in a few places,
    // and byte by byte their loop cost more than the rest of the overwrite update.
    for (std::size_t start = 0; start < now.size(); start += 8) {
        // Once both masks are full, further bytes can add nothing.
        if (marks.dataMask == ~0u && marks.asciiMask == ~0u)
            return;  // every place is marked already
        const std::size_t end = std::min(now.size(), start + 8);
        const auto nowBytes = now.subspan(start, end - start);
        // A stretch is skipped only when the stored frame covers all of it. Against a shorter
        // stored frame, the byte loop runs, and places beyond the stored frame are always marked.
        if (end <= stored.size() && std::equal(nowBytes.begin(), nowBytes.end(), stored.begin() + long(start))) {
            asciiNonBlank += unsigned(std::count_if(nowBytes.begin(), nowBytes.end(), shown));
            continue;
        }
        for (std::size_t i = start; i < end; ++i) {
            const bool beyond = i >= stored.size();
            if (beyond || stored[i] != now[i]) {
                // Each digit that differs: nibbles in hex, hundreds, tens and ones in decimal.
                for (unsigned digit = 0; digit < digitsPerByte; ++digit) {
                    const auto digitOf = [&](uint8_t byte) {
                        // Hex 0x3A to 0x3B at byte 5: only the low nibble differs, setting bit
                        // 2*5+1 = 11. Decimal 120 to 125 at byte 2: only the ones digit differs,
                        // setting bit 3*2+2 = 8. Byte 16's high nibble in hex wraps to bit 0.
                        return digitsPerByte == 2 ? (digit == 0 ? byte >> 4 : byte & 0x0F)
                                                  : (digit == 0 ? byte / 100 : digit == 1 ? byte / 10 % 10 : byte % 10);
                    };
                    if (beyond || digitOf(stored[i]) != digitOf(now[i]))
                        marks.dataMask |= 1u << ((digitsPerByte * i + digit) % 32);
                }
                if (beyond || AsciiCharOf(stored[i]) != AsciiCharOf(now[i]))
                    marks.asciiMask |= 1u << (asciiNonBlank % 32);
            }
            if (shown(now[i]))
                ++asciiNonBlank;
        }
    }
}

} // namespace canrx

#include "OverwriteStatistics.h"

#include <cmath>

namespace canrx {

namespace {

TimeStamp FromMicros(uint64_t micros)
{
    return {static_cast<uint32_t>(micros / 1000000u), static_cast<uint16_t>(micros / 1000u % 1000u),
            static_cast<uint16_t>(micros % 1000u)};
}

void MarkChanges(std::string& stored, uint32_t& mask, std::string_view text)
{
    unsigned nonBlank = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i >= stored.size() || stored[i] != text[i])
            mask |= 1u << (nonBlank % 32);
        if (text[i] != ' ')
            ++nonBlank;
    }
    stored.assign(text);
}

} // namespace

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
    const uint64_t u = (uint64_t(x.seconds) * 1000u + x.milliseconds) * 1000u + x.microseconds;
    if (count == 0) {
        minimum = maximum = average = x;
        sumMicros = u;
        count = 1;
        mean = static_cast<double>(u);
        meanCopy = 0;
        variance = 0;
        standardDeviation = TimeStamp::NoTime();
        standardDeviationNanos = 0;
        return;
    }
    if (CompareStamps(x, minimum) < 0)
        minimum = x;
    if (CompareStamps(x, maximum) > 0)
        maximum = x;
    sumMicros += u;
    ++count;
    average = FromMicros(static_cast<uint64_t>(std::floor(double(sumMicros) / count + 0.5)));
    if (count > 1 && variance >= 0) {
        // Welford-style running sample variance, in microseconds.
        const double n = count;
        const double newMean = (double(u) - mean) / n + mean;
        variance = (1.0 - 1.0 / (n - 1.0)) * variance + (newMean - mean) * (newMean - mean) * n;
        mean = meanCopy = newMean;
        if (variance > 0) {
            const auto sd = static_cast<uint64_t>(std::floor(std::sqrt(variance) * 1000.0 + 0.5));
            standardDeviation = {static_cast<uint32_t>(sd / 1000000000u),
                                 static_cast<uint16_t>(sd % 1000000000u / 1000000u),
                                 static_cast<uint16_t>(sd % 1000000u / 1000u)};
            standardDeviationNanos = static_cast<uint16_t>(sd % 1000u);
        }
    }
}

void ChangeMarks::Update(std::string_view newDataText, std::string_view newAsciiText)
{
    MarkChanges(dataText, dataMask, newDataText);
    MarkChanges(asciiText, asciiMask, newAsciiText);
}

} // namespace canrx

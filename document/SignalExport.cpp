/*
 * Reads telegrams in order, skipping those without a time. The first timed telegram fixes the
 * origin and the span's bounds and triggers the single Start call. Telegrams inside the span that
 * the extractor takes go to output.Take. The progress callback can cancel between telegrams.
 */
#include "document/SignalExport.h"

#include "store/ListEntry.h"

#include <cmath>

namespace canrx {

namespace {

constexpr uint64_t ProgressEvery = 16384;

// Zero or negative seconds give the origin; otherwise the offset is rounded to the nearest
// microsecond, so 1.5 s gives origin + 1500000.
uint64_t OffsetMicros(uint64_t origin, double seconds)
{
    return seconds <= 0 ? origin : origin + static_cast<uint64_t>(std::llround(seconds * 1e6));
}

} // namespace

SignalExportOutcome ExportSignals(const TelegramSource& next, const SignalExtractor& extractor, SignalOutput& output,
                                  const SignalSpan& span, const SignalProgress& progress)
{
    SignalExportOutcome outcome;
    ListEntry telegram;
    TelegramSamples samples;
    std::optional<uint64_t> origin;
    uint64_t from = 0;
    uint64_t to = UINT64_MAX;
    while (next(telegram)) {
        ++outcome.telegrams;
        // The count includes untimed and out-of-span telegrams.
        if (progress && outcome.telegrams % ProgressEvery == 0 && !progress(outcome.telegrams)) {
            outcome.cancelled = true;
            return outcome;
        }
        if (telegram.time.IsNoTime())
            continue;
        const uint64_t micros = telegram.time.TotalMicros();
        if (!origin) {
            origin = span.originMicros.value_or(micros);
            from = span.from ? OffsetMicros(*origin, *span.from) : *origin;
            to = span.to ? OffsetMicros(*origin, *span.to) : UINT64_MAX;
            output.Start(*origin, from);
        }
        // Both bounds are inclusive.
        if (micros < from || micros > to || !extractor.Take(telegram, samples))
            continue;
        ++outcome.carrying;
        if (outcome.result = output.Take(samples); !outcome.result)
            return outcome;
    }
    // With no timed telegram, Start still runs once, from the given origin or 0.
    if (!origin) {
        const uint64_t start = span.originMicros.value_or(0);
        output.Start(start, span.from ? OffsetMicros(start, *span.from) : start);
    }
    return outcome;
}

} // namespace canrx

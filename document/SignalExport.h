#pragma once
// Decoded signals written out: telegrams read in time order go through a signal
// extractor (symbols/SignalExtractor.h) into an output that writes the samples as wide
// CSV or as signal-level MF4. The span and the recording's start are decided here, so
// every output counts time from the same origin.

#include "platform/Result.h"
#include "symbols/SignalExtractor.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace canrx {

struct ListEntry;

class SignalOutput {
public:
    virtual ~SignalOutput() = default;
    // Before the first sample: the recording's start (its first telegram), in
    // microseconds since 1970, and the first moment of the span exported.
    virtual void Start(uint64_t originMicros, uint64_t fromMicros) = 0;
    // The samples of one telegram; times never run backwards.
    virtual Result Take(const TelegramSamples& samples) = 0;
    // Writes what is left and puts the file in place. Not called: the file is never
    // written and an older one of its name stays as it was.
    virtual Result Finish() = 0;
};

// Seconds from the recording's start; either end open.
struct SignalSpan {
    std::optional<double> from;
    std::optional<double> to;
    // The recording's start (microseconds since 1970) when the telegrams read begin later
    // (a stretch of it); else the first telegram read is its start.
    std::optional<uint64_t> originMicros;
};

// The next telegram; false at the end.
using TelegramSource = std::function<bool(ListEntry&)>;
// Called every few thousand telegrams with the count read so far; false stops the export.
using SignalProgress = std::function<bool(uint64_t telegrams)>;

struct SignalExportOutcome {
    Result result = Result::Success();
    uint64_t telegrams = 0;  // read
    uint64_t carrying = 0;   // of them in the span with a chosen signal
    bool cancelled = false;
};

// Reads every telegram of `next` and hands the samples of those within the span to the
// output; does not finish the output.
SignalExportOutcome ExportSignals(const TelegramSource& next, const SignalExtractor& extractor, SignalOutput& output,
                                  const SignalSpan& span, const SignalProgress& progress = {});

} // namespace canrx

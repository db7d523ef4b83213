/*
 * Samples chosen signals from a log file. It registers each chosen signal with the sampler,
 * detects the format and opens a reader, and refuses files that hold list rows. It then reads 4096
 * records at a time, builds an entry from each and feeds it to the sampler, until the reader has
 * no more or cancel is set. A detection or open failure lands in out.result, and the sampler is
 * returned without samples.
 */
#include "ui/LogSignalSampling.h"

#include "document/LogFormat.h"
#include "platform/Translatable.h"
#include "store/ListEntry.h"

namespace canrx {

namespace {

constexpr std::size_t PieceSize = 4096;

} // namespace

LogSignalSamples SampleLogSignals(const std::filesystem::path& path, const std::vector<PlottedSignal>& chosen,
                                  const SymbolDatabase& database, const TimeZoneInfo& zone,
                                  const std::atomic<bool>* cancel)
{
    LogSignalSamples out;
    for (const PlottedSignal& signal : chosen)
        out.sampler.Add(signal);
    const LogFormat* format = DetectLogFormat(path, out.result);
    // No reader is opened without a detected format; either step that fails records its cause in
    // out.result.
    std::unique_ptr<LogReader> reader = format ? OpenLogReader(*format, path, zone, out.result) : nullptr;
    if (!reader)
        return out;
    if (reader->ListRows()) {
        out.result = Result::Failure(Substituted(
            Translated("SignalPlot", "%1 holds a receive window's lists, not a recording."), {path.string()}));
        return out;
    }
    const EntryRecording recording;
    uint32_t counter = 0;
    std::vector<LogRecord> piece;
    bool more = true;
    // Cancel is checked only between pieces, so at most one piece of 4096 records is read after it
    // is set.
    while (more && !(cancel && cancel->load())) {
        piece.clear();
        more = reader->Read(piece, PieceSize);
        for (const LogRecord& record : piece)
            if (const auto entry = BuildEntry(record.telegram, record.telegram.Kind(), counter, recording, 0))
                out.sampler.Take(*entry, database);
    }
    const Result failure = reader->Failure();
    if (!failure && reader->Report().recordCount == 0) {
        out.result = failure;
        return out;
    }
    out.warning = failure ? reader->SkippedText(format->name) : failure.Message();
    return out;
}

} // namespace canrx

/*
 * Reads chosen time spans of a telegram store into a BehaviourRecording for the search. The
 * constructor collects the sorted message keys of non-remote message groups, the first telegram
 * time in microseconds and the duration in seconds. Each Read merges the new span with those read
 * before and rebuilds the recording from scratch over all merged spans, so spans build up over
 * calls. The merged spans are kept only when a read succeeds.
 */
#include "analysis/BehaviourSpans.h"

#include "platform/Translatable.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolRecords.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <span>

namespace canrx {

namespace {

constexpr std::size_t ProceedRows = 4096;

} // namespace

BehaviourSpans::BehaviourSpans(const TelegramStore& store) : m_store(store)
{
    // A set gives sorted, unique keys, so identifiers are declared in key order whichever spans
    // are read.
    std::set<uint32_t> keys;
    store.ForEachOverwriteGroup([&keys](const OverwriteGroup& group) {
        const ListEntry& row = group.front();
        if (row.kind == EntryKind::Message && row.frameType != FrameType::Remote)
            keys.insert(MakeMessageKey(row.identifier, row.extended != 0));
    });
    m_keys.assign(keys.begin(), keys.end());
    m_firstMicros = store.FirstTelegramTime().value_or(0);
    if (const std::size_t size = store.ScrollSize(); size > 0) {
        const TimeStamp last = store.ScrollRowAt(size - 1).Time();
        // The duration keeps its default when the last row has no time or is not after the first.
        if (!last.IsNoTime() && last.TotalMicros() > m_firstMicros)
            m_duration = double(last.TotalMicros() - m_firstMicros) / 1e6;
    }
}

void BehaviourSpans::Prepare(BehaviourRecording& recording) const
{
    // Reset first, so each Read rebuilds the recording instead of appending to it.
    recording = BehaviourRecording();
    for (const uint32_t key : m_keys)
        recording.Declare(key);
    recording.SetFirstTime(double(m_firstMicros) / 1e6);
}

Result BehaviourSpans::Read(double from, double to, BehaviourRecording& recording,
                            const std::function<bool(double done)>& proceed)
{
    std::vector<std::pair<double, double>> spans = m_spans;
    spans.emplace_back(std::max(0.0, from), std::max(0.0, to));
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> merged;
    // Overlapping or touching spans merge: (1,3), (2,5) and (7,8) become (1,5) and (7,8).
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    Prepare(recording);
    const std::size_t size = m_store.ScrollSize();
    bool stopped = false;
    // Once proceed returns false, every later call also gives false; an empty proceed never stops
    // the read.
    auto ask = [&proceed, &stopped](double done) {
        stopped = stopped || (proceed && !proceed(done));
        return !stopped;
    };
    for (const auto& [begin, end] : merged) {
        // Whole microseconds around the span: the search keeps to its exact seconds.
        const uint64_t first = m_firstMicros + uint64_t(std::floor(begin * 1e6));
        // Floor and ceil widen the span to whole microseconds.
        const uint64_t last = m_firstMicros + uint64_t(std::ceil(end * 1e6));
        const std::optional<std::size_t> start = m_store.FirstScrollRowAtTime(first, ask);
        if (stopped)
            return Result::Cancelled();
        // No row at or after the span's start, so the span holds nothing.
        if (!start)
            continue;
        for (std::size_t index = *start; index < size; ++index) {
            // Asks once every 4096 rows, passing the fraction of all rows reached.
            if ((index - *start) % ProceedRows == ProceedRows - 1 && !ask(double(index) / double(size)))
                return Result::Cancelled();
            const StoredRow& row = m_store.ScrollRowAt(index);
            // Times that run backwards are taken at the latest before them: past one
            // beyond the span, every later one is too.
            if (row.Number() != 0 && !row.Time().IsNoTime() && row.Time().TotalMicros() > last)
                break;
            if (row.Kind() != EntryKind::Message || row.IsDecodedCopy() || row.Frame() == FrameType::Remote)
                continue;
            // Checked before adding, so the recording holds at most MaxTelegrams; on failure the
            // telegrams already added stay in it and the kept spans stay unchanged.
            if (recording.TelegramCount() == MaxTelegrams)
                return Result::Failure(Substituted(
                    Translated("BehaviourSearch",
                               "the spans hold more than %1 telegrams, more than the search keeps; choose a shorter span"),
                    {std::to_string(MaxTelegrams)}));
            // Keeps only the bytes its DLC gives.
            recording.Add(MakeMessageKey(row.Identifier(), row.IsExtended()), double(row.Time().TotalMicros()) / 1e6,
                          std::span(row.Data()).first(DlcToByteCount(row.Dlc())));
        }
    }
    // A cancelled or failed read returns earlier and leaves the previous spans unchanged.
    m_spans = std::move(merged);
    return Result::Success();
}

} // namespace canrx

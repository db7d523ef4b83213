#include "SignalSampler.h"

#include "store/StoredRow.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"

namespace canrx {

bool SignalSampler::Add(PlottedSignal signal)
{
    for (const Series& series : m_signals)
        if (series.signal.SamePlacement(signal))
            return false;
    m_signals.push_back({std::move(signal), {}});
    Restart();
    return true;
}

void SignalSampler::RemoveAll()
{
    m_signals.clear();
    Restart();
}

void SignalSampler::Restart()
{
    for (Series& series : m_signals)
        series.samples.Clear();
    m_origin.reset();
    m_lastNumber = 0;
    ++m_starts;
}

bool SignalSampler::Update(const TelegramStore& store, const SymbolDatabaseSet& databases)
{
    bool changed = false;
    if (store.TelegramCounter() < m_lastNumber) {
        // Cleared: what was sampled is gone from the store.
        changed = m_lastNumber > 0;
        Restart();
    }
    const std::size_t size = store.ScrollSize();
    if (m_signals.empty() || size == 0)
        return changed;

    // New rows are those behind the last telegram taken; events (number 0) go with them.
    std::size_t start = size;
    while (start > 0) {
        const uint32_t number = store.ScrollRowAt(start - 1).Number();
        if (number != 0 && number <= m_lastNumber)
            break;
        --start;
    }

    for (std::size_t index = start; index < size; ++index) {
        const StoredRow& row = store.ScrollRowAt(index);
        // Nothing was received meanwhile: the lines must not run on across.
        if (row.Kind() == EntryKind::Stop || row.Kind() == EntryKind::Pause || row.Kind() == EntryKind::BusOff) {
            for (Series& series : m_signals)
                series.samples.Break();
            continue;
        }
        if (row.Kind() != EntryKind::Message || row.IsDecodedCopy() || row.Time().IsNoTime())
            continue;
        m_lastNumber = std::max(m_lastNumber, row.Number());
        const uint32_t key = MakeMessageKey(row.Identifier(), row.IsExtended());
        for (std::size_t i = 0; i < m_signals.size(); ++i) {
            if (m_signals[i].signal.messageKey != key)
                continue;
            // Looked up per row: which file decodes it depends on the row's channel.
            const auto source = FindSignalSource(databases, m_signals[i].signal, row.Channel());
            if (!source)
                continue;
            const auto value = source->database->PlacementValue(*source->message, m_signals[i].signal.ref,
                                                                *source->signal, row.Data(), row.Dlc());
            if (!value)
                continue;
            const TimeStamp& time = row.Time();
            if (!m_origin)
                m_origin = time.seconds;
            const double seconds = (double(time.seconds) - double(*m_origin)) + time.SubSecondMicros() / 1e6;
            m_signals[i].samples.Append(seconds, *value, row.Number());
            changed = true;
        }
    }

    const uint32_t front = store.ScrollRowAt(0).Number();
    for (Series& series : m_signals) {
        const std::size_t before = series.samples.Size();
        series.samples.DropBefore(front);
        changed = changed || series.samples.Size() != before;
    }
    return changed;
}

std::optional<SignalSource> FindSignalSource(const SymbolDatabaseSet& databases, const PlottedSignal& signal,
                                             uint8_t channel)
{
    const int layer = databases.LayerFor(signal.messageKey, channel);
    if (layer < 0)
        return std::nullopt;
    return FindSignalSource(databases.Layers()[std::size_t(layer)], signal);
}

std::optional<SignalSource> FindSignalSource(const SymbolDatabaseLayer& decoding, const PlottedSignal& signal)
{
    if (!decoding.database || (!signal.file.empty() && decoding.fileName != signal.file))
        return std::nullopt;
    SignalSource source{decoding.database.get(), decoding.database->FindMessage(signal.messageKey),
                        decoding.database->FindSignal(signal.ref.signalId)};
    if (!source.message || !source.signal)
        return std::nullopt;
    return source;
}

std::optional<PlottedSignal> PlottedSignalOf(const SymbolDatabase& database, uint32_t key, const SymbolSignalRef& ref,
                                             const std::string& file)
{
    const SymbolSignal* signal = database.FindSignal(ref.signalId);
    if (!database.FindMessage(key) || !signal)
        return std::nullopt;
    return PlottedSignal{key, ref, signal->name, signal->unit, file};
}

std::vector<PlottedSignal> PlottedSignalsOfRow(const SymbolDatabaseSet& databases, const ListEntry& row)
{
    std::vector<PlottedSignal> chosen;
    const int layer = row.kind == EntryKind::Message ? databases.LayerFor(MessageKey(row), row.channel) : -1;
    if (layer < 0)
        return chosen;
    const SymbolDatabaseLayer& decoding = databases.Layers()[std::size_t(layer)];
    const SymbolDatabase& database = *decoding.database;
    const uint32_t key = MessageKey(row);
    const bool decodedRow = row.Has(EntryFlags::DecodingApplied) && !row.Has(EntryFlags::RawRow);
    if (const SymbolSignalRef* ref = decodedRow ? database.RowPlacement(row) : nullptr) {
        if (auto signal = PlottedSignalOf(database, key, *ref, decoding.fileName))
            chosen.push_back(std::move(*signal));
        return chosen;
    }
    if (const SymbolMessage* message = database.FindMessage(key))
        for (const SymbolSignalRef& ref : message->signalRefs)
            if (auto signal = PlottedSignalOf(database, key, ref, decoding.fileName))
                chosen.push_back(std::move(*signal));
    return chosen;
}

} // namespace canrx

#include "SignalSampler.h"

#include "store/StoredRow.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"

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

bool SignalSampler::Update(const TelegramStore& store, const SymbolDatabase& database)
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

    // Looked up once per update: the database may have changed between updates.
    struct Resolved {
        const SymbolMessage* message;
        const SymbolSignal* signal;
    };
    std::vector<Resolved> resolved;
    resolved.reserve(m_signals.size());
    for (const Series& series : m_signals)
        resolved.push_back({database.FindMessage(series.signal.messageKey), database.FindSignal(series.signal.ref.signalId)});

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
        const uint32_t key = database.DecodingKey(MakeMessageKey(row.Identifier(), row.IsExtended()));
        for (std::size_t i = 0; i < m_signals.size(); ++i) {
            if (m_signals[i].signal.messageKey != key || !resolved[i].message || !resolved[i].signal)
                continue;
            const auto value = database.PlacementValue(*resolved[i].message, m_signals[i].signal.ref,
                                                       *resolved[i].signal, row.Data(), row.Dlc());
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

std::optional<PlottedSignal> PlottedSignalOf(const SymbolDatabase& database, uint32_t key, const SymbolSignalRef& ref)
{
    const SymbolSignal* signal = database.FindSignal(ref.signalId);
    if (!database.FindMessage(key) || !signal)
        return std::nullopt;
    return PlottedSignal{key, ref, signal->name, signal->unit};
}

std::vector<PlottedSignal> PlottedSignalsOfRow(const SymbolDatabase& database, const ListEntry& row)
{
    std::vector<PlottedSignal> chosen;
    if (row.kind != EntryKind::Message)
        return chosen;
    const uint32_t key = database.DecodingKey(MessageKey(row));
    const bool decodedRow = row.Has(EntryFlags::DecodingApplied) && !row.Has(EntryFlags::RawRow);
    if (const SymbolSignalRef* ref = decodedRow ? database.RowPlacement(row) : nullptr) {
        if (auto signal = PlottedSignalOf(database, key, *ref))
            chosen.push_back(std::move(*signal));
        return chosen;
    }
    if (const SymbolMessage* message = database.FindMessage(key))
        for (const SymbolSignalRef& ref : message->signalRefs)
            if (auto signal = PlottedSignalOf(database, key, ref))
                chosen.push_back(std::move(*signal));
    return chosen;
}

} // namespace canrx

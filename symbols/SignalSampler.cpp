#include "SignalSampler.h"

#include "store/StoredRow.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"

#include <algorithm>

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

void SignalSampler::AddSampled(PlottedSignal signal, SignalSamples samples)
{
    m_signals.push_back({std::move(signal), std::move(samples), false});
}

void SignalSampler::RemoveAll()
{
    m_signals.clear();
    Restart();
}

void SignalSampler::Restart()
{
    for (Series& series : m_signals)
        if (series.fromStore)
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
    std::vector<ResolvedSignal> resolved;
    resolved.reserve(m_signals.size());
    for (const Series& series : m_signals)
        resolved.push_back(series.fromStore ? Resolve(database, series.signal) : ResolvedSignal{});

    for (std::size_t index = start; index < size; ++index) {
        const StoredRow& row = store.ScrollRowAt(index);
        // Nothing was received meanwhile: the lines must not run on across.
        if (row.Kind() == EntryKind::Stop || row.Kind() == EntryKind::Pause || row.Kind() == EntryKind::BusOff) {
            Break();
            continue;
        }
        if (row.Kind() != EntryKind::Message || row.IsDecodedCopy() || row.Time().IsNoTime())
            continue;
        m_lastNumber = std::max(m_lastNumber, row.Number());
        const uint32_t key = database.DecodingKey(MakeMessageKey(row.Identifier(), row.IsExtended()));
        for (std::size_t i = 0; i < m_signals.size(); ++i) {
            if (m_signals[i].signal.messageKey != key || !resolved[i])
                continue;
            const std::size_t before = m_signals[i].samples.Size();
            TakeValue(m_signals[i], resolved[i], database, row.Data(), row.Dlc(), row.Time(), row.Number());
            changed = changed || m_signals[i].samples.Size() != before;
        }
    }

    const uint32_t front = store.ScrollRowAt(0).Number();
    for (Series& series : m_signals) {
        if (!series.fromStore)
            continue;
        const std::size_t before = series.samples.Size();
        series.samples.DropBefore(front);
        changed = changed || series.samples.Size() != before;
    }
    return changed;
}

void SignalSampler::Take(const ListEntry& telegram, const SymbolDatabase& database)
{
    if (telegram.kind == EntryKind::Stop || telegram.kind == EntryKind::Pause || telegram.kind == EntryKind::BusOff) {
        Break();
        return;
    }
    if (telegram.kind != EntryKind::Message || telegram.time.IsNoTime())
        return;
    const uint32_t key = MessageKey(telegram);
    for (Series& series : m_signals)
        if (series.fromStore && series.signal.messageKey == key)
            if (const ResolvedSignal resolved = Resolve(database, series.signal))
                TakeValue(series, resolved, database, telegram.data, telegram.dlc, telegram.time, telegram.number);
}

void SignalSampler::Break()
{
    for (Series& series : m_signals)
        if (series.fromStore)
            series.samples.Break();
}

void SignalSampler::TakeValue(Series& series, const ResolvedSignal& resolved, const SymbolDatabase& database,
                              const std::array<uint8_t, 64>& data, uint8_t dlc, const TimeStamp& time, uint32_t number)
{
    const auto value = database.PlacementValue(*resolved.message, series.signal.ref, *resolved.signal, data, dlc);
    if (!value)
        return;
    if (!m_origin)
        m_origin = time.seconds;
    const double seconds = (double(time.seconds) - double(*m_origin)) + time.SubSecondMicros() / 1e6;
    series.samples.Append(seconds, *value, number);
}

ResolvedSignal Resolve(const SymbolDatabase& database, const PlottedSignal& signal)
{
    if (signal.adHoc)
        return {&signal.adHoc->message, &signal.adHoc->signal};
    return {database.FindMessage(signal.messageKey), database.FindSignal(signal.ref.signalId)};
}

std::optional<PlottedSignal> AdHocSignal(uint32_t key, uint16_t startBit, uint8_t length, bool motorola, bool isSigned,
                                         std::string name)
{
    const auto placement = PlaceDbcSignal(startBit, length, motorola, isSigned);
    if (!placement)
        return std::nullopt;
    auto definition = std::make_shared<AdHocDefinition>();
    definition->signal.name = name;
    definition->signal.length = length;
    definition->signal.byteOrder = motorola ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
    definition->signal.dataType = isSigned ? DataType::Signed : DataType::Unsigned;
    definition->message.key = key;
    definition->message.rule = PlacementRule::Dbc;
    PlottedSignal signal;
    signal.messageKey = key;
    signal.ref.dbcStartBit = startBit;
    signal.ref.bits = *placement;
    definition->message.signalRefs.push_back(signal.ref);
    signal.name = std::move(name);
    signal.adHoc = std::move(definition);
    return signal;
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

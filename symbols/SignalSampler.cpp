/*
 * Samples chosen signals over time for plotting, one series per plotted signal. Store-fed series
 * are filled by Update, which walks the rows behind the last telegram number taken, or by Take one
 * telegram at a time. Both end lines at stop, pause and bus-off. Times count seconds from the
 * whole second of the first sample after a restart. The FindSignalSource overloads and
 * TelegramSignals resolve a plotted signal to the database, message and signal that decode it.
 */
#include "SignalSampler.h"

#include "store/StoredRow.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"

#include <algorithm>

namespace canrx {

bool SignalSampler::Add(PlottedSignal signal)
{
    // A signal whose placement is already plotted is refused, so each placement has at most one
    // series.
    for (const Series& series : m_signals)
        if (series.signal.SamePlacement(signal))
            return false;
    m_signals.push_back({std::move(signal), {}});
    // Restart empties every store-fed series, so the next Update samples the whole store again for
    // all of them.
    Restart();
    return true;
}

void SignalSampler::AddSampled(PlottedSignal signal, SignalSamples samples)
{
    // Samples given from elsewhere: with fromStore false, Restart, Update, Take and Break leave
    // this series alone, and no restart happens.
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
    // The next sample sets a new time origin, and a zero last number makes Update take every row
    // again.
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
    // Before the first telegram is taken every row is new: no walk back through a list
    // that may be a recording of any size read from its files.
    std::size_t start = m_lastNumber == 0 ? 0 : size;
    // Walks back over rows numbered above the mark and over events, stopping at the first telegram
    // taken; rows 119, 120, 0, 121 with mark 120 start at the 0 row.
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
            Break();
            continue;
        }
        // Decoded copies are skipped, as are rows without a time, which have no place on the time
        // axis.
        if (row.Kind() != EntryKind::Message || row.IsDecodedCopy() || row.Time().IsNoTime())
            continue;
        m_lastNumber = std::max(m_lastNumber, row.Number());
        // Which file decodes the row depends on its channel; it is looked up per row, and
        // only for a row that carries a chosen signal.
        TelegramSignals carried(databases, MakeMessageKey(row.Identifier(), row.IsExtended()), uint8_t(row.Channel()));
        for (Series& series : m_signals) {
            if (!series.fromStore)
                continue;
            // The source is null when this row does not carry the signal, so the series is left
            // alone.
            if (const auto source = carried.Source(series.signal)) {
                const std::size_t before = series.samples.Size();
                TakeValue(series, *source, row.Data(), row.Dlc(), row.Time(), row.Number());
                // TakeValue may add nothing when the value is absent; only a size change counts as
                // changed.
                changed = changed || series.samples.Size() != before;
            }
        }
    }

    // The number of the store's first row; every store-fed series drops its samples before it, and
    // any drop counts as changed.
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

// The one-telegram path, decoded by a single given database rather than a set.
void SignalSampler::Take(const ListEntry& telegram, const SymbolDatabase& database)
{
    if (telegram.kind == EntryKind::Stop || telegram.kind == EntryKind::Pause || telegram.kind == EntryKind::BusOff) {
        Break();
        return;
    }
    if (telegram.kind != EntryKind::Message || telegram.time.IsNoTime())
        return;
    const uint32_t identifierKey = MessageKey(telegram);
    const uint32_t key = database.DecodingKey(identifierKey);
    // Ad-hoc signals match the telegram's own identifier key, others the database's decoding key
    // of it.
    for (Series& series : m_signals)
        if (series.fromStore && series.signal.messageKey == (series.signal.adHoc ? identifierKey : key))
            if (const auto source = FindSignalSource(database, series.signal))
                TakeValue(series, *source, telegram.data, telegram.dlc, telegram.time, telegram.number);
}

void SignalSampler::Break()
{
    for (Series& series : m_signals)
        if (series.fromStore)
            series.samples.Break();
}

void SignalSampler::TakeValue(Series& series, const SignalSource& source, const std::array<uint8_t, 64>& data,
                              uint8_t dlc, const TimeStamp& time, uint32_t number)
{
    // An absent value adds nothing and leaves the origin unset.
    const auto value = source.Value(series.signal.ref, data, dlc);
    if (!value)
        return;
    if (!m_origin)
        m_origin = time.seconds;
    // Whole seconds cancel before the fraction joins: origin 1000 and time 1002 s plus 250000 us
    // give 2.25.
    const double seconds = (double(time.seconds) - double(*m_origin)) + time.SubSecondMicros() / 1e6;
    series.samples.Append(seconds, *value, number);
}

namespace {

// An ad-hoc signal decodes by the DBC rule, which asks nothing of a database; one is
// needed to call it when no symbol file is loaded.
const SymbolDatabase& AnyDatabase(const SymbolDatabase* given)
{
    static const FixedLocaleFormat locale;
    static const SymbolDatabase empty(locale);
    return given ? *given : empty;
}

SignalSource AdHocSource(const SymbolDatabase* database, const AdHocDefinition& definition)
{
    // The source points into the definition, so it is valid only while the definition lives.
    return {&AnyDatabase(database), &definition.message, &definition.signal};
}

} // namespace

std::optional<double> SignalSource::Value(const SymbolSignalRef& ref, const std::array<uint8_t, 64>& data,
                                          uint8_t dlc) const
{
    return database->PlacementValue(*message, ref, *signal, data, dlc);
}

std::optional<SignalSource> FindSignalSource(const SymbolDatabase& database, const PlottedSignal& signal)
{
    // An ad-hoc signal decodes by its own definition, whatever the database holds.
    if (signal.adHoc)
        return AdHocSource(&database, *signal.adHoc);
    SignalSource source{&database, database.FindMessage(signal.messageKey), database.FindSignal(signal.ref.signalId)};
    if (!source.message || !source.signal)
        return std::nullopt;
    return source;
}

std::optional<SignalSource> FindSignalSource(const SymbolDatabaseSet& databases, const PlottedSignal& signal,
                                             uint8_t channel)
{
    // Should FirstDatabase give null, AnyDatabase supplies the empty one.
    if (signal.adHoc)
        return AdHocSource(FirstDatabase(databases), *signal.adHoc);
    // The layer that decodes this key on this channel; none means no source.
    const int layer = databases.LayerFor(signal.messageKey, channel);
    if (layer < 0)
        return std::nullopt;
    return FindSignalSource(databases.Layers()[std::size_t(layer)], signal);
}

std::optional<SignalSource> FindSignalSource(const SymbolDatabaseLayer& decoding, const PlottedSignal& signal)
{
    if (signal.adHoc)
        return AdHocSource(decoding.database.get(), *signal.adHoc);
    // A signal tied to a file is found only in that file's layer; an empty file name matches any
    // layer.
    if (!decoding.database || (!signal.file.empty() && decoding.fileName != signal.file))
        return std::nullopt;
    return FindSignalSource(*decoding.database, signal);
}

TelegramSignals::TelegramSignals(const SymbolDatabaseSet& databases, uint32_t key, uint8_t channel)
    : m_databases(databases), m_key(key), m_channel(channel)
{
}

int TelegramSignals::Layer()
{
    // -2 marks a layer not looked up yet, so the set is asked at most once, and only when needed.
    if (m_layer == -2)
        m_layer = m_databases.LayerFor(m_key, m_channel);
    return m_layer;
}

uint32_t TelegramSignals::DecodingKey()
{
    const int layer = Layer();
    return layer < 0 ? m_key : m_databases.Layers()[std::size_t(layer)].database->DecodingKey(m_key);
}

std::optional<SignalSource> TelegramSignals::Source(const PlottedSignal& signal)
{
    if (signal.adHoc)
        return signal.messageKey == m_key ? std::optional(AdHocSource(FirstDatabase(m_databases), *signal.adHoc)) : std::nullopt;
    // A telegram filed under its own identifier needs no look-up to be passed over.
    if (signal.messageKey != m_key && !m_databases.HasJ1939Groups())
        return std::nullopt;
    // A placement is read only from the layer decoding this telegram, under the key it decodes as.
    if (signal.messageKey != DecodingKey() || Layer() < 0)
        return std::nullopt;
    return FindSignalSource(m_databases.Layers()[std::size_t(Layer())], signal);
}

std::optional<PlottedSignal> AdHocSignal(uint32_t key, uint16_t startBit, uint8_t length, bool motorola, bool isSigned,
                                         std::string name)
{
    // PlaceDbcSignal rejects start bits and lengths it cannot place, and then there is no signal.
    const auto placement = PlaceDbcSignal(startBit, length, motorola, isSigned);
    if (!placement)
        return std::nullopt;
    auto definition = std::make_shared<AdHocDefinition>();
    // The name is copied here because it is moved into the plotted signal below.
    definition->signal.name = name;
    definition->signal.length = length;
    definition->signal.byteOrder = motorola ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
    definition->signal.dataType = isSigned ? DataType::Signed : DataType::Unsigned;
    definition->message.key = key;
    definition->message.rule = PlacementRule::Dbc;
    PlottedSignal signal;
    signal.messageKey = key;
    signal.ref.dbcStartBit = startBit;
    // The bit placement is set before the ref is copied into the definition's message, so both
    // copies carry it.
    signal.ref.bits = *placement;
    definition->message.signalRefs.push_back(signal.ref);
    signal.name = std::move(name);
    signal.adHoc = std::move(definition);
    return signal;
}

std::optional<PlottedSignal> PlottedSignalOf(const SymbolDatabase& database, uint32_t key, const SymbolSignalRef& ref,
                                             const std::string& file)
{
    const SymbolSignal* signal = database.FindSignal(ref.signalId);
    if (!database.FindMessage(key) || !signal)
        return std::nullopt;
    return PlottedSignal{key, ref, signal->name, signal->unit, file, nullptr};
}

std::vector<PlottedSignal> PlottedSignalsOfRow(const SymbolDatabaseSet& databases, const ListEntry& row)
{
    std::vector<PlottedSignal> chosen;
    const int layer = row.kind == EntryKind::Message ? databases.LayerFor(MessageKey(row), row.channel) : -1;
    if (layer < 0)
        return chosen;
    const SymbolDatabaseLayer& decoding = databases.Layers()[std::size_t(layer)];
    const SymbolDatabase& database = *decoding.database;
    const uint32_t key = database.DecodingKey(MessageKey(row));
    // A decoded, non-raw row offers only the placement RowPlacement gives; when that is null,
    // every placement of the message is offered.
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

#include "analysis/WatchList.h"

#include "analysis/BehaviourSearch.h"

#include "store/TelegramStore.h"
#include "symbols/SignalExtraction.h"
#include "symbols/SignalText.h"
#include "symbols/SymbolDatabase.h"

#include <charconv>
#include <cmath>

namespace canrx {

namespace {

double Seconds(const TimeStamp& time)
{
    return static_cast<double>(time.TotalMicros()) / 1e6;
}

} // namespace

void WatchStatistics::Take(double value, double time)
{
    const bool isNumber = !std::isnan(value);
    if (current) {
        const bool same = std::isnan(*current) ? !isNumber : *current == value;
        if (!same) {
            ++changes;
            lastChangeTime = time;
        }
    }
    ++telegrams;
    if (isNumber) {
        const bool firstNumber = numbers++ == 0;
        if (firstNumber || value < minimum)
            minimum = value;
        if (firstNumber || value > maximum)
            maximum = value;
        sum += value;
    }
    current = value;
}

bool WatchList::Add(PlottedSignal signal)
{
    for (const Item& item : m_items) {
        if (item.signal.SamePlacement(signal))
            return false;
    }
    m_items.push_back({std::move(signal), {}});
    Reindex();
    return true;
}

void WatchList::Remove(std::size_t index)
{
    if (index >= m_items.size())
        return;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    Reindex();
}

void WatchList::RemoveAll()
{
    m_items.clear();
    m_byKey.clear();
    m_keyBits = 0;
}

void WatchList::Reindex()
{
    m_byKey.clear();
    m_keyBits = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_byKey[m_items[i].signal.messageKey].push_back(i);
        m_keyBits |= KeyBit(m_items[i].signal.messageKey);
    }
}

void WatchList::Take(const ListEntry& telegram, const SymbolDatabase& database)
{
    // A decoded row is a copy of its telegram: only the telegram itself (or its raw row) counts.
    if (telegram.kind != EntryKind::Message || (telegram.Has(EntryFlags::DecodingApplied) && !telegram.Has(EntryFlags::RawRow)))
        return;
    const auto it = m_byKey.find(database.DecodingKey(MessageKey(telegram)));
    if (it == m_byKey.end())
        return;
    const double time = Seconds(telegram.time);
    for (const std::size_t index : it->second) {
        Item& item = m_items[index];
        const ResolvedSignal resolved = Resolve(database, item.signal);
        if (!resolved)
            continue;
        const auto value =
            database.PlacementValue(*resolved.message, item.signal.ref, *resolved.signal, telegram.data, telegram.dlc);
        if (!value)
            continue;
        item.statistics.Take(*value, time);
        item.statistics.lastData = telegram.data;
        item.statistics.lastDlc = telegram.dlc;
    }
}

bool WatchList::Update(const TelegramStore& store, const SymbolDatabase& database)
{
    bool changed = false;
    if (store.TelegramCounter() < m_lastNumber) {
        // A cleared store counts from 1 again: everything it holds is new.
        Restart();
        changed = true;
    }
    if (m_items.empty())
        return changed;
    const std::optional<std::size_t> first = store.FirstScrollRowFrom(m_lastNumber + 1);
    if (!first)
        return changed;
    ListEntry telegram;
    const std::size_t size = store.ScrollSize();
    for (std::size_t index = *first; index < size; ++index) {
        const StoredRow& row = store.ScrollRowAt(index);
        if (row.Kind() != EntryKind::Message || row.IsDecodedCopy())
            continue;
        m_lastNumber = std::max(m_lastNumber, row.Number());
        const uint32_t key = database.DecodingKey(MakeMessageKey(row.Identifier(), row.IsExtended()));
        if (!MayBeWatched(key) || !m_byKey.contains(key))
            continue;
        row.UnpackInto(telegram);
        telegram.flags = 0;
        Take(telegram, database);
        changed = true;
    }
    return changed;
}

void WatchList::Reset()
{
    for (Item& item : m_items)
        item.statistics = {};
}

void WatchList::Restart()
{
    Reset();
    m_lastNumber = 0;
}

std::string WatchList::CurrentText(std::size_t index, const SymbolDatabase& database) const
{
    const Item& item = m_items[index];
    if (!item.statistics.current)
        return {};
    const ResolvedSignal resolved = Resolve(database, item.signal);
    if (!resolved)
        return {};
    std::string text;
    const char separator = database.Locale().DecimalSeparator();
    if (resolved.message->rule == PlacementRule::Dbc)
        AppendDbcSignalText(text, item.statistics.lastData.data(), *resolved.signal, item.signal.ref.bits, separator);
    else
        AppendSignalText(text, DataWord(item.statistics.lastData), *resolved.signal, item.signal.ref.startBit, separator);
    return text;
}

std::string WatchList::SavedText() const
{
    std::string text;
    char hex[16];
    for (const Item& item : m_items) {
        const auto end = std::to_chars(hex, hex + sizeof hex, item.signal.messageKey, 16).ptr;
        text.append(hex, end);
        text += '\t';
        text += item.signal.name;
        text += '\n';
    }
    return text;
}

void WatchList::Restore(std::string_view text, const SymbolDatabase& database, std::vector<std::string>* missing)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t tab = line.find('\t');
        if (line.empty())
            continue;
        uint32_t key = 0;
        const std::string_view name = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        const auto parsed = std::from_chars(line.data(), line.data() + (tab == std::string_view::npos ? 0 : tab), key, 16);
        const SymbolMessage* message = parsed.ec == std::errc() ? database.FindMessage(key) : nullptr;
        bool found = false;
        if (message) {
            for (const SymbolSignalRef& ref : message->signalRefs) {
                const SymbolSignal* signal = database.FindSignal(ref.signalId);
                if (signal && signal->name == name) {
                    Add(PlottedSignal{key, ref, signal->name, signal->unit});
                    found = true;
                    break;
                }
            }
        }
        // A candidate bit range the user watched is no symbol file's signal: its name says what it is.
        if (const auto range = found ? std::nullopt : CandidateOfName(name); range && range->messageKey == key)
            if (const auto signal = CandidateSignal(*range)) {
                Add(*signal);
                found = true;
            }
        if (!found && missing)
            missing->push_back(std::string(line));
    }
}

} // namespace canrx

/*
 * Keeps running statistics for a set of watched signal placements, fed one telegram at a time
 * through Take or from a telegram store through Update. Add, Remove and Reindex keep m_byKey
 * (message key to item indices) and the m_keyBits filter in step with m_items, and Take checks
 * both before it decodes anything. Update resumes where its ScrollCursor stopped; when the cursor
 * has no position, it starts at the first row numbered after m_lastNumber, so repeated calls read
 * only new rows. Watched signals go to text through SavedSignalsText and come back through
 * RestoreSignals, and Restore passes them to Add.
 */
#include "analysis/WatchList.h"

#include "analysis/BehaviourSearch.h"

#include "store/TelegramStore.h"
#include "symbols/SignalExtraction.h"
#include "symbols/SignalText.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"

#include <charconv>
#include <cmath>

namespace canrx {

namespace {

double Seconds(const TimeStamp& time)
{
    // Microseconds over 1e6 give seconds, e.g. 2,500,000 µs gives 2.5.
    return static_cast<double>(time.TotalMicros()) / 1e6;
}

} // namespace

void WatchStatistics::Take(double value, double time)
{
    const bool isNumber = !std::isnan(value);
    if (current) {
        // NaN never compares equal, so two NaNs in a row are treated as the same value here; 3
        // followed by NaN counts as a change. The first value ever taken counts no change.
        const bool same = std::isnan(*current) ? !isNumber : *current == value;
        if (!same) {
            ++changes;
            lastChangeTime = time;
        }
    }
    ++telegrams;
    if (isNumber) {
        // The post-increment sees 0 only for the first number, which seeds minimum and maximum.
        // Without it, a first value of 5 would leave minimum at its default 0.
        const bool firstNumber = numbers++ == 0;
        if (firstNumber || value < minimum)
            minimum = value;
        if (firstNumber || value > maximum)
            maximum = value;
        sum += value;
    }
    // This is set last so that the comparison above saw the previous value.
    current = value;
}

bool WatchList::Add(PlottedSignal signal)
{
    for (const Item& item : m_items) {
        if (item.signal.SamePlacement(signal))
            return false;
    }
    m_items.push_back({std::move(signal), {}});
    // m_byKey stores positions in m_items, so the index is rebuilt after every change to the list.
    Reindex();
    return true;
}

void WatchList::Remove(std::size_t index)
{
    if (index >= m_items.size())
        return;
    // Erasing shifts the later items down by one, which leaves the stored indices stale until
    // Reindex runs.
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
        // Several items may share one key, and their indices are kept in list order. Different
        // keys may land on the same bit, so a set bit means only "maybe watched".
        m_byKey[m_items[i].signal.messageKey].push_back(i);
        m_keyBits |= KeyBit(m_items[i].signal.messageKey);
    }
}

void WatchList::Take(const ListEntry& telegram, const SymbolDatabaseSet& databases)
{
    // A decoded row is a copy of its telegram: only the telegram itself (or its raw row) counts.
    if (telegram.kind != EntryKind::Message || (telegram.Has(EntryFlags::DecodingApplied) && !telegram.Has(EntryFlags::RawRow)))
        return;
    const uint32_t key = MessageKey(telegram);
    // This is built once per telegram and shared by both lookups below.
    TelegramSignals carried(databases, key, telegram.channel);
    const double time = Seconds(telegram.time);
    auto take = [&](uint32_t filedUnder) {
        const auto it = m_byKey.find(filedUnder);
        if (it == m_byKey.end())
            return;
        for (const std::size_t index : it->second) {
            Item& item = m_items[index];
            // Either step may give nothing, and then the item is skipped without counting a
            // telegram.
            const auto source = carried.Source(item.signal);
            const auto value = source ? source->Value(item.signal.ref, telegram.data, telegram.dlc) : std::nullopt;
            if (!value)
                continue;
            item.statistics.Take(*value, time);
            // The raw bytes, length and channel are kept so that CurrentText can decode the text
            // later.
            item.statistics.lastData = telegram.data;
            item.statistics.lastDlc = telegram.dlc;
            item.statistics.lastChannel = telegram.channel;
        }
    };
    // Signals of the identifier's own message and bit ranges of it; then, for a telegram
    // a J1939 group decodes, the group message's signals.
    if (MayBeWatched(key))
        take(key);
    // The group key is taken only when it differs from the identifier's key, so no item is counted
    // twice for one telegram.
    if (databases.HasJ1939Groups())
        if (const uint32_t group = carried.DecodingKey(); group != key && MayBeWatched(group))
            take(group);
}

bool WatchList::Update(const TelegramStore& store, const SymbolDatabaseSet& databases,
                       const std::function<bool()>& goOn)
{
    bool changed = false;
    // A counter below the last number taken means the store numbers from 1 again.
    if (store.TelegramCounter() < m_lastNumber) {
        // A cleared store counts from 1 again: everything it holds is new.
        Restart();
        changed = true;
    }
    if (m_items.empty())
        return changed;
    const std::size_t size = store.ScrollSize();
    // SIZE_MAX means the cursor has no position; the fallback is size when no row is numbered
    // after the last one taken, which reads nothing.
    std::size_t first = m_cursor.Resume(store);
    if (first == SIZE_MAX)
        first = store.FirstScrollRowFrom(m_lastNumber + 1).value_or(size);
    ListEntry telegram;
    const bool groups = databases.HasJ1939Groups();
    std::size_t index = first;
    for (; index < size; ++index) {
        // goOn is asked on the last row of each slice, counted from first. Breaking leaves that
        // row unread, and StoppedAt records it so that the next Update starts there.
        if (goOn && (index - first) % ScrollCursor::SliceRows == ScrollCursor::SliceRows - 1 && !goOn())
            break;
        const StoredRow& row = store.ScrollRowAt(index);
        if (row.Kind() != EntryKind::Message || row.IsDecodedCopy())
            continue;
        // This advances for every message row, watched or not, so the fallback start after a lost
        // cursor skips rows that were already passed.
        m_lastNumber = std::max(m_lastNumber, row.Number());
        // A telegram of a J1939 group may carry the group message's signals whatever its
        // identifier: only without groups does the identifier alone rule it out.
        const uint32_t key = MakeMessageKey(row.Identifier(), row.IsExtended());
        if (!groups && (!MayBeWatched(key) || !m_byKey.contains(key)))
            continue;
        row.UnpackInto(telegram);
        // Clearing the flags lets Take's decoded-copy test pass; decoded copies were already
        // dropped above.
        telegram.flags = 0;
        Take(telegram, databases);
        changed = true;
    }
    m_cursor.StoppedAt(store, index);
    return changed;
}

void WatchList::Reset()
{
    // m_lastNumber and the cursor stay, so counting goes on from the next row or telegram.
    for (Item& item : m_items)
        item.statistics = {};
}

void WatchList::Restart()
{
    Reset();
    m_lastNumber = 0;
    m_cursor.Reset();
}

std::string WatchList::CurrentText(std::size_t index, const SymbolDatabaseSet& databases) const
{
    // index must be below Count().
    const Item& item = m_items[index];
    if (!item.statistics.current)
        return {};
    // The file that decodes the value depends on the channel, so the last telegram's channel is
    // used.
    const auto source = FindSignalSource(databases, item.signal, item.statistics.lastChannel);
    if (!source)
        return {};
    const SymbolMessage* message = source->message;
    const SymbolSignal* signal = source->signal;
    std::string text;
    const char separator = source->database->Locale().DecimalSeparator();
    if (message->rule == PlacementRule::Dbc)
        AppendDbcSignalText(text, item.statistics.lastData.data(), *signal, item.signal.ref.bits, separator);
    else
        AppendSignalText(text, DataWord(item.statistics.lastData), *signal, item.signal.ref.startBit, separator);
    return text;
}

std::string SavedSignalsText(const std::vector<PlottedSignal>& chosen)
{
    std::string text;
    // Sixteen characters hold any 32-bit key in hex, e.g. 0x18FEF100 is written as "18fef100" with
    // no prefix.
    char hex[16];
    for (const PlottedSignal& signal : chosen) {
        const auto end = std::to_chars(hex, hex + sizeof hex, signal.messageKey, 16).ptr;
        text.append(hex, end);
        text += '\t';
        text += signal.name;
        text += '\n';
    }
    return text;
}

std::vector<PlottedSignal> RestoreSignals(std::string_view text, const SymbolDatabaseSet& databases,
                                          std::vector<std::string>* missing)
{
    std::vector<PlottedSignal> restored;
    while (!text.empty()) {
        // The last line may lack a newline; min turns npos into the text's end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // Without a newline, the whole rest is removed and the loop ends.
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t tab = line.find('\t');
        // Empty lines are skipped and never reach missing.
        if (line.empty())
            continue;
        uint32_t key = 0;
        const std::string_view name = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        // Without a tab, the key is parsed from an empty range, which fails; the layer is then -1
        // and the name is empty.
        const auto parsed = std::from_chars(line.data(), line.data() + (tab == std::string_view::npos ? 0 : tab), key, 16);
        const int layer = parsed.ec == std::errc() ? databases.LayerFor(key, AllChannels) : -1;
        const SymbolDatabaseLayer* decoding = layer < 0 ? nullptr : &databases.Layers()[std::size_t(layer)];
        const SymbolDatabase* database = decoding ? decoding->database.get() : nullptr;
        const SymbolMessage* message = database ? database->FindMessage(key) : nullptr;
        bool found = false;
        if (message) {
            // The first signal reference whose name matches wins.
            for (const SymbolSignalRef& ref : message->signalRefs) {
                const SymbolSignal* signal = database->FindSignal(ref.signalId);
                if (signal && signal->name == name) {
                    restored.push_back(PlottedSignal{key, ref, signal->name, signal->unit, decoding->fileName});
                    found = true;
                    break;
                }
            }
        }
        // A candidate bit range the user chose is no symbol file's signal: its name says what it is.
        if (const auto range = found ? std::nullopt : CandidateOfName(name); range && range->messageKey == key)
            if (const auto signal = CandidateSignal(*range)) {
                restored.push_back(*signal);
                found = true;
            }
        // The whole line goes to missing, exactly as it was saved.
        if (!found && missing)
            missing->push_back(std::string(line));
    }
    return restored;
}

std::string WatchList::SavedText() const
{
    std::vector<PlottedSignal> watched;
    for (const Item& item : m_items)
        watched.push_back(item.signal);
    return SavedSignalsText(watched);
}

void WatchList::Restore(std::string_view text, const SymbolDatabaseSet& databases, std::vector<std::string>* missing)
{
    // Add drops placements already watched, so restoring the same text twice adds nothing.
    for (PlottedSignal& signal : RestoreSignals(text, databases, missing))
        Add(std::move(signal));
}

} // namespace canrx

/*
 * Keeps the signal and value-table records of a .symx conversion free of duplicates. AddTable
 * stores each table and indexes it by a hash of its entries only if no stored table has equal
 * entries; TableFor reuses such a table or adds one under a free name. SignalId reduces a signal
 * to a byte key, returns the id of an equal earlier record, or appends a new record, renaming it
 * when only its name is taken.
 */
#include "symbols/DbcSymxRecords.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace canrx::dbc {

namespace {

// Everything of a signal record but its id and its table's entries, which the table's
// place stands for, as one string: equal keys, equal records.
std::string SignalKey(const SymbolSignal& signal, std::size_t table)
{
    std::string key = signal.name;
    const auto add = [&key](auto number) { key.append(reinterpret_cast<const char*>(&number), sizeof number); };
    key += '\0';
    add(signal.length);
    add(signal.byteOrder);
    add(signal.dataType);
    add(signal.formatType);
    // Doubles enter the key by their bits, so 0.0 and -0.0 give different keys.
    add(std::bit_cast<uint64_t>(signal.scale));
    add(signal.decimals);
    add(std::bit_cast<uint64_t>(signal.offset));
    add(std::bit_cast<uint64_t>(signal.minimum));
    add(std::bit_cast<uint64_t>(signal.maximum));
    add(table);
    key += signal.unit + '\0' + signal.enumName;
    return key;
}

} // namespace

std::size_t DbcSymxRecords::EntriesHash(const std::map<uint32_t, std::string>& entries)
{
    std::size_t hash = entries.size();
    for (const auto& [value, text] : entries)
        hash = (hash * 0x100000001B3ull) ^ (std::hash<std::string_view>()(text) + value);
    return hash;
}

void DbcSymxRecords::AddTable(const std::string& name, std::map<uint32_t, std::string> entries)
{
    const std::size_t hash = EntriesHash(entries);
    const auto [first, last] = m_tablesByHash.equal_range(hash);
    // Only the first of equal tables is indexed, so TableFor returns that one; a repeated table
    // still gets its own place and name.
    const bool known = std::any_of(first, last, [&](const auto& entry) { return m_tables[entry.second].entries == entries; });
    if (!known)
        m_tablesByHash.emplace(hash, m_tables.size());
    m_tableNames.insert(name);
    m_tables.push_back({name, std::move(entries)});
}

std::pair<std::string, std::size_t> DbcSymxRecords::TableFor(const std::map<uint32_t, std::string>& entries,
                                                             const std::string& signalName)
{
    const auto [first, last] = m_tablesByHash.equal_range(EntriesHash(entries));
    for (auto at = first; at != last; ++at)
        if (m_tables[at->second].entries == entries)
            return {m_tables[at->second].name, at->second};
    const std::string name = UnusedName(signalName, m_tableNames, m_nextTableSuffix);
    AddTable(name, entries);
    // AddTable appended the new table, so its place is the last.
    return {name, m_tables.size() - 1};
}

uint32_t DbcSymxRecords::SignalId(SymbolSignal signal, std::size_t table, const std::string& fallbackName,
                                  std::string& renamedTo)
{
    renamedTo.clear();
    std::string key = SignalKey(signal, table);
    if (const auto same = m_signalByKey.find(key); same != m_signalByKey.end())
        return same->second;
    // The key holds the name, so reaching here with a taken name means a record of that name with
    // other properties.
    if (m_signalNames.count(signal.name) != 0) {
        signal.name = UnusedName(fallbackName, m_signalNames, m_nextSignalSuffix);
        renamedTo = signal.name;
    }
    // Ids equal place plus one, matching the order TakeSignals hands them out.
    signal.id = static_cast<uint32_t>(m_signals.size() + 1);
    m_signalNames.insert(signal.name);
    m_signalByKey.emplace(std::move(key), signal.id);
    m_signals.push_back(std::move(signal));
    return m_signals.back().id;
}

std::string DbcSymxRecords::UnusedName(const std::string& wanted, const std::unordered_set<std::string>& used,
                                       std::unordered_map<std::string, int>& nextSuffix)
{
    if (used.count(wanted) == 0)
        return wanted;
    int& suffix = nextSuffix[wanted];
    // With "Speed" and "Speed_2" taken, this tries 2, then 3, returns "Speed_3" and leaves 4 for
    // the next call.
    suffix = std::max(suffix, 2);
    std::string name;
    do
        name = wanted + "_" + std::to_string(suffix++);
    while (used.count(name) != 0);
    return name;
}

} // namespace canrx::dbc

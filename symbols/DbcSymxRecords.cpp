#include "symbols/DbcSymxRecords.h"

#include <algorithm>
#include <bit>

namespace canrx::dbc {

namespace {

// Everything of a signal record but its id, as one string: equal keys, equal records.
std::string SignalKey(const SymbolSignal& signal)
{
    std::string key = signal.name;
    const auto add = [&key](auto number) { key.append(reinterpret_cast<const char*>(&number), sizeof number); };
    key += '\0';
    add(signal.length);
    add(signal.byteOrder);
    add(signal.dataType);
    add(signal.formatType);
    add(std::bit_cast<uint64_t>(signal.scale));
    add(signal.decimals);
    add(std::bit_cast<uint64_t>(signal.offset));
    add(std::bit_cast<uint64_t>(signal.minimum));
    add(std::bit_cast<uint64_t>(signal.maximum));
    key += signal.unit + '\0' + signal.enumName + '\0';
    for (const auto& [value, text] : signal.enumValues) {
        add(value);
        key += text + '\0';
    }
    return key;
}

} // namespace

void DbcSymxRecords::AddTable(const std::string& name, const std::map<uint32_t, std::string>& entries)
{
    m_tableByEntries.emplace(entries, name);
    m_tableNames.insert(name);
    m_tables.push_back({name, entries});
}

std::string DbcSymxRecords::TableFor(const std::map<uint32_t, std::string>& entries, const std::string& signalName)
{
    if (const auto found = m_tableByEntries.find(entries); found != m_tableByEntries.end())
        return found->second;
    const std::string name = UnusedName(signalName, m_tableNames, m_nextTableSuffix);
    AddTable(name, entries);
    return name;
}

uint32_t DbcSymxRecords::SignalId(SymbolSignal signal, const std::string& fallbackName, std::string& renamedTo)
{
    renamedTo.clear();
    std::string key = SignalKey(signal);
    if (const auto same = m_signalByKey.find(key); same != m_signalByKey.end())
        return same->second;
    if (m_signalNames.count(signal.name) != 0) {
        signal.name = UnusedName(fallbackName, m_signalNames, m_nextSignalSuffix);
        renamedTo = signal.name;
    }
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
    suffix = std::max(suffix, 2);
    std::string name;
    do
        name = wanted + "_" + std::to_string(suffix++);
    while (used.count(name) != 0);
    return name;
}

} // namespace canrx::dbc

#pragma once
// The records a .symx conversion shares between messages: signals, which a symbol file
// shares by name (so names must be unique), and enumeration tables, shared by their
// entries. Look-ups go through hash maps, so that thousands of signals of one name
// convert in linear time, and each table's entries are held once: a file of many value
// descriptions converts within a few times its size.

#include "symbols/SymbolRecords.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace canrx::dbc {

class DbcSymxRecords {
public:
    // A value table of the DBC file, kept under its name.
    void AddTable(const std::string& name, std::map<uint32_t, std::string> entries);
    // The table with these entries, or a new one named after the signal: its name and its
    // place among the tables.
    std::pair<std::string, std::size_t> TableFor(const std::map<uint32_t, std::string>& entries,
                                                 const std::string& signalName);

    // The id of the record equal to `signal` in every property; a new record otherwise,
    // named `signal.name` while that name is free and `fallbackName` (made unique)
    // after. `renamedTo` tells the name of a new record that is not the signal's own.
    // `table` is the place of the signal's table (TableFor), which stands for its
    // entries when records are compared.
    uint32_t SignalId(SymbolSignal signal, std::size_t table, const std::string& fallbackName, std::string& renamedTo);

    // Ids 1, 2, 3, ...; taking them leaves none.
    std::vector<SymbolSignal> TakeSignals() { return std::move(m_signals); }
    std::vector<SymbolEnumTable> TakeTables() { return std::move(m_tables); }

    static constexpr std::size_t NoTable = static_cast<std::size_t>(-1);

private:
    // `wanted`, or `wanted` with the first free suffix _2, _3, ...; the next suffix to
    // try is kept per wanted name, so that many alike names cost linear time.
    static std::string UnusedName(const std::string& wanted, const std::unordered_set<std::string>& used,
                                  std::unordered_map<std::string, int>& nextSuffix);
    static std::size_t EntriesHash(const std::map<uint32_t, std::string>& entries);

    std::vector<SymbolSignal> m_signals;
    std::unordered_map<std::string, uint32_t> m_signalByKey;
    std::unordered_set<std::string> m_signalNames;
    std::unordered_map<std::string, int> m_nextSignalSuffix;
    std::unordered_map<std::string, int> m_nextTableSuffix;
    std::vector<SymbolEnumTable> m_tables;
    // Tables by a hash of their entries, the first of equal entries only: a table's
    // entries are held once, in m_tables.
    std::unordered_multimap<std::size_t, std::size_t> m_tablesByHash;
    std::unordered_set<std::string> m_tableNames;
};

} // namespace canrx::dbc

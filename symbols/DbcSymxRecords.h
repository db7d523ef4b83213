#pragma once
// The records a .symx conversion shares between messages: signals, which a symbol file
// shares by name (so names must be unique), and enumeration tables, shared by their
// entries. Look-ups go through hash maps, so that thousands of signals of one name
// convert in linear time.

#include "symbols/SymbolRecords.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace canrx::dbc {

class DbcSymxRecords {
public:
    // A value table of the DBC file, kept under its name.
    void AddTable(const std::string& name, const std::map<uint32_t, std::string>& entries);
    // The table with these entries, or a new one named after the signal.
    std::string TableFor(const std::map<uint32_t, std::string>& entries, const std::string& signalName);

    // The id of the record equal to `signal` in every property; a new record otherwise,
    // named `signal.name` while that name is free and `fallbackName` (made unique)
    // after. `renamedTo` tells the name of a new record that is not the signal's own.
    uint32_t SignalId(SymbolSignal signal, const std::string& fallbackName, std::string& renamedTo);

    const std::vector<SymbolSignal>& Signals() const { return m_signals; }  // ids 1, 2, 3, ...
    std::vector<SymbolEnumTable> TakeTables() { return std::move(m_tables); }

private:
    // `wanted`, or `wanted` with the first free suffix _2, _3, ...; the next suffix to
    // try is kept per wanted name, so that many alike names cost linear time.
    static std::string UnusedName(const std::string& wanted, const std::unordered_set<std::string>& used,
                                  std::unordered_map<std::string, int>& nextSuffix);

    std::vector<SymbolSignal> m_signals;
    std::unordered_map<std::string, uint32_t> m_signalByKey;
    std::unordered_set<std::string> m_signalNames;
    std::unordered_map<std::string, int> m_nextSignalSuffix;
    std::unordered_map<std::string, int> m_nextTableSuffix;
    std::vector<SymbolEnumTable> m_tables;
    std::map<std::map<uint32_t, std::string>, std::string> m_tableByEntries;
    std::unordered_set<std::string> m_tableNames;
};

} // namespace canrx::dbc

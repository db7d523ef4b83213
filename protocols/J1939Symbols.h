#pragma once
// Parameter-group names from a DBC's messages: a J1939 group is matched by its PGN
// whatever the source address, and the name shows the source beside it. The groups are
// the messages the file flags as J1939 parameter groups; a file that flags none has
// every message with a 29-bit identifier taken as one.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace canrx {

class SymbolDatabase;

class J1939SymbolIndex {
public:
    // Reads the database's DBC messages; the index does not follow later changes of the
    // database.
    explicit J1939SymbolIndex(const SymbolDatabase& symbols);

    // "EEC1 (00)"; empty when no message has the group.
    std::string Name(uint32_t pgn, uint8_t source) const;
    bool Empty() const { return m_names.empty(); }

private:
    std::unordered_map<uint32_t, std::string> m_names;
};

} // namespace canrx

/*
 * Builds a PGN-to-name table once from a symbol database. It takes the enabled DBC messages with
 * 29-bit identifiers, and only the flagged J1939 groups when the database flags any. Name looks up
 * a PGN and adds the source through NameWithSource, returning empty text for an unknown group.
 */
#include "protocols/J1939Symbols.h"

#include "symbols/ParameterGroups.h"
#include "symbols/SymbolDatabase.h"

namespace canrx {

J1939SymbolIndex::J1939SymbolIndex(const SymbolDatabase& symbols)
{
    const bool flagged = symbols.HasJ1939Groups();
    for (const SymbolMessage& message : symbols.Messages()) {
        if (!(message.key & ExtendedKeyFlag) || message.rule != PlacementRule::Dbc || !message.enabled)
            continue;
        if (flagged && !message.j1939Group)
            continue;
        // The first message of a group names it, as in decoding.
        m_names.emplace(ParameterGroupNumber(message.key & IdentifierMask), message.name);
    }
}

std::string J1939SymbolIndex::Name(uint32_t pgn, uint8_t source) const
{
    const auto found = m_names.find(pgn);
    if (found == m_names.end())
        return {};
    return NameWithSource(found->second, source);
}

} // namespace canrx

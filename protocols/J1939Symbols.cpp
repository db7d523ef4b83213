#include "protocols/J1939Symbols.h"

#include "protocols/J1939.h"
#include "protocols/PayloadText.h"
#include "symbols/SymbolDatabase.h"

namespace canrx {

J1939SymbolIndex::J1939SymbolIndex(const SymbolDatabase& symbols)
{
    for (const SymbolMessage& message : symbols.Messages()) {
        if (!(message.key & 0x80000000u) || message.rule != PlacementRule::Dbc || !message.enabled)
            continue;
        const J1939Identifier fields = J1939Identifier::From(message.key & 0x1FFFFFFFu);
        m_names.emplace(fields.pgn, message.name);  // the first message of a group names it
    }
}

std::string J1939SymbolIndex::Name(uint32_t pgn, uint8_t source) const
{
    const auto found = m_names.find(pgn);
    if (found == m_names.end())
        return {};
    return found->second + " (" + HexByteText(source) + ")";
}

} // namespace canrx

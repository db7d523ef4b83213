#include "symbols/DbcBitGrid.h"

#include "symbols/DbcEditor.h"

#include <algorithm>

namespace canrx::dbc {

namespace {

// Where a bit stands in a Motorola signal's walk: from bit 7 of a byte down to bit 0,
// then on at bit 7 of the next byte.
unsigned MotorolaPlace(unsigned bit)
{
    return bit / 8 * 8 + 7 - bit % 8;
}

} // namespace

std::vector<GridBit> MessageBitGrid(const DbcMessage& message, const DbcSignal& edited,
                                    std::optional<std::size_t> replacing)
{
    std::vector<GridBit> grid(static_cast<std::size_t>(message.size) * 8);
    for (std::size_t i = 0; i < message.signals.size(); ++i) {
        const DbcSignal& other = message.signals[i];
        if (i == replacing || !CanBePresentTogether(message, edited, other))
            continue;
        for (const unsigned bit : SignalBits(other))
            if (bit < grid.size() && grid[bit].use == BitUse::Free)
                grid[bit] = {BitUse::Other, other.name};
    }
    for (const unsigned bit : SignalBits(edited)) {
        if (bit >= grid.size())
            continue;
        grid[bit].use = grid[bit].use == BitUse::Other ? BitUse::Overlap : BitUse::Edited;
    }
    return grid;
}

BitSpan SpanBetween(unsigned fromBit, unsigned toBit, bool motorola)
{
    if (!motorola)
        return {std::min(fromBit, toBit), uint64_t(std::max(fromBit, toBit) - std::min(fromBit, toBit)) + 1};
    const unsigned from = MotorolaPlace(fromBit);
    const unsigned to = MotorolaPlace(toBit);
    // The start bit is the most significant one, the first of the walk.
    return {MotorolaPlace(std::min(from, to)), uint64_t(std::max(from, to) - std::min(from, to)) + 1};
}

} // namespace canrx::dbc

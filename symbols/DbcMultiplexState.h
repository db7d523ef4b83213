#pragma once
// Which placements of a DBC-rule message a telegram shows: the message's multiplexors are
// read once per telegram, each only when the multiplexor it depends on shows it itself
// (extended multiplexing), and a multiplexed placement shows when its multiplexor is
// present and has a value within one of its ranges.

#include "symbols/DbcPlacement.h"
#include "symbols/SymbolRecords.h"

#include <cstdint>
#include <optional>

namespace canrx {

class DbcMultiplexState {
public:
    // `data` holds 64 bytes of which `dataBytes` were received.
    DbcMultiplexState(const SymbolMessage& message, const uint8_t* data, unsigned dataBytes)
    {
        const std::size_t count = message.multiplexors.size();
        for (std::size_t slot = 0; slot < count; ++slot) {
            const SymbolSignalRef& ref = message.signalRefs[message.multiplexors[slot]];
            if (ref.bits.bytesNeeded > dataBytes || !Shows(ref))
                continue;
            m_values[slot] = DbcRawBits(data, ref.bits);
            m_present |= uint64_t{1} << slot;
        }
    }

    // Whether the multiplexing lets the placement show (its bytes are checked apart).
    bool Shows(const SymbolSignalRef& ref) const
    {
        const uint8_t slot = ref.multiplexSlot;
        if (slot == NoMultiplexSlot)
            return true;
        if ((m_present & (uint64_t{1} << slot)) == 0)
            return false;
        const uint64_t value = m_values[slot];
        for (const MultiplexRange& range : ref.multiplexRanges)
            if (value >= range.low && value <= range.high)
                return true;
        return false;
    }

    // The value of the multiplexor in the slot when the telegram has it.
    std::optional<uint64_t> Value(std::size_t slot) const
    {
        if (slot >= MaxMultiplexSlots || (m_present & (uint64_t{1} << slot)) == 0)
            return std::nullopt;
        return m_values[slot];
    }

private:
    uint64_t m_present = 0;
    uint64_t m_values[MaxMultiplexSlots];
};

// Whether a DBC-rule placement shows in a telegram of `dataBytes` data bytes: its bits
// are there and the multiplexing, which the caller read when the placement is
// multiplexed (`multiplexing` may be null otherwise), lets it show.
inline bool DbcPlacementShows(const SymbolSignalRef& ref, unsigned dataBytes, const DbcMultiplexState* multiplexing)
{
    return ref.bits.bytesNeeded <= dataBytes && (ref.multiplexSlot == NoMultiplexSlot || multiplexing->Shows(ref));
}

} // namespace canrx

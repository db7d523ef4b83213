#pragma once
// The document's identifier filter: which standard identifiers the main application
// forwards to this window. The client only stores and sends it; the main application
// applies it where the CAN interface is.

#include <array>
#include <cstdint>
#include <span>

namespace canrx {

struct IdentifierFilterBlock {
    static constexpr std::size_t Size = 2060;  // packed form kept in the document file
    static constexpr std::size_t IdentifierCount = 2048;

    uint8_t enabled = 0;      // "Enable Filter"
    uint8_t maskOn = 0;
    uint16_t mask = 0;
    uint16_t value = 0;
    uint8_t mask2On = 0;
    uint16_t mask2 = 0;
    uint16_t value2 = 0;
    uint8_t listEdited = 0;   // 1: the table stands as edited; 0: it follows the mask filters
    std::array<uint8_t, IdentifierCount> accepted = AllAccepted();  // 1 accepted, 0 filtered

    // A new document's block: everything 0, every identifier accepted.
    static IdentifierFilterBlock Default() { return {}; }

    // A mask filter accepts an identifier when it agrees with the value on every mask bit.
    static bool MaskAccepts(uint16_t maskBits, uint16_t valueBits, uint32_t identifier)
    {
        return ((identifier ^ valueBits) & maskBits) == 0;
    }
    // Whether the mask filters accept an identifier: the first is off or accepts it, or
    // the second is on and accepts it.
    bool MasksAccept(uint32_t identifier) const;
    // While the table follows the mask filters (list-edited flag 0), recomputes it from them.
    void DeriveTableFromMasks();

    void Reset() { *this = Default(); }
    // Every identifier filtered; the table stands as edited.
    void BlockAll();
    // Every identifier accepted; the table follows the (now switched off) mask filters.
    void AcceptAll();
    // Moves identifiers between "IDs accepted" and "IDs filtered"; identifiers above 0x7FF
    // are ignored. The table then stands as edited and the mask filters are off.
    void Move(std::span<const uint32_t> identifiers, bool toAccepted);

    std::array<uint8_t, Size> ToBytes() const;
    static IdentifierFilterBlock FromBytes(std::span<const uint8_t, Size> bytes);

    friend bool operator==(const IdentifierFilterBlock&, const IdentifierFilterBlock&) = default;

private:
    static std::array<uint8_t, IdentifierCount> AllAccepted()
    {
        std::array<uint8_t, IdentifierCount> table;
        table.fill(1);
        return table;
    }
};

} // namespace canrx

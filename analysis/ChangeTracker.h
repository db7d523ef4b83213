#pragma once
// Which data bytes and bits of each identifier changed, and when: the core of the
// overwrite view's change highlighting. Per telegram it compares the new data with the
// identifier's previous data eight bytes at a time and writes times only for bytes that
// changed, so it keeps up with the bus limit.
//
// Noise bits (marked by the user, or all bits the symbol files explain) never count as
// a change. "Reset marks" starts a new watch: a byte (bit) that has not changed since
// is one that ChangedSinceReset says so of, and views draw it dim.

#include "symbols/SymbolRecords.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace canrx {

class SymbolDatabase;

// A mask of the bits of up to 64 data bytes: bit b of byte n is (bytes[n] >> b) & 1.
using DataBitMask = std::array<uint8_t, 64>;

// Seconds of the telegram clock (TimeStamp::TotalMicros() / 1e6 in a window).
using ChangeTime = double;
inline constexpr ChangeTime NeverChanged = -1.0;

struct IdentifierChanges {
    std::array<uint8_t, 64> data{};  // the last telegram's data
    uint8_t byteCount = 0;           // of the last telegram
    uint64_t telegrams = 0;          // since the identifier was first seen
    std::array<ChangeTime, 64> byteChangedAt;  // NeverChanged until a byte changes
    // Bits that changed since the last reset of marks, and the noise the tracker ignores.
    DataBitMask changedSinceReset{};
    DataBitMask noise{};
    // Per bit (8 * byte + bit), only while bit tracking is on; empty otherwise.
    std::vector<ChangeTime> bitChangedAt;

    IdentifierChanges() { byteChangedAt.fill(NeverChanged); }

    bool ByteChangedSinceReset(std::size_t byte) const { return changedSinceReset[byte] != 0; }
    bool BitChangedSinceReset(std::size_t bit) const { return (changedSinceReset[bit / 8] >> (bit % 8)) & 1; }
    // When the byte (bit) last changed, NeverChanged when it never did.
    ChangeTime ByteChangedAt(std::size_t byte) const { return byteChangedAt[byte]; }
    ChangeTime BitChangedAt(std::size_t bit) const;
};

class ChangeTracker {
public:
    // Takes one CAN telegram of the message key (bit 31 extended). The first telegram of
    // a key is no change; a byte that appears because the telegram grew counts as changed.
    // Returns the bits that changed with it (noise removed).
    DataBitMask Take(uint32_t key, std::span<const uint8_t> data, ChangeTime time);
    // The same without asking for the mask: the cheap path for every received telegram.
    void Record(uint32_t key, std::span<const uint8_t> data, ChangeTime time);

    const IdentifierChanges* Find(uint32_t key) const;
    std::size_t IdentifierCount() const { return m_identifiers.size(); }

    // Forgets the bits changed so far; the times of the last changes stay.
    void ResetMarks();
    // Forgets everything but the noise and the bit-tracking switch.
    void Clear();

    // Per-bit times cost eight times the per-byte ones; they are kept only when asked.
    void SetTrackBits(bool on);
    bool TracksBits() const { return m_trackBits; }

    // The noise of one key (replacing what it had); it applies from the next telegram.
    void SetNoise(uint32_t key, const DataBitMask& noise);
    void ClearNoise();
    // Marks as noise every bit a message of the database places a signal on.
    void AddExplainedBitsAsNoise(const SymbolDatabase& database);

private:
    IdentifierChanges& Entry(uint32_t key);
    void Apply(IdentifierChanges& entry, std::span<const uint8_t> data, ChangeTime time, DataBitMask* changed);

    std::unordered_map<uint32_t, IdentifierChanges> m_identifiers;
    std::unordered_map<uint32_t, DataBitMask> m_noise;  // also for keys not yet seen
    bool m_trackBits = false;
};

// The bits the placements of a message cover (both placement rules), for noise masks.
DataBitMask ExplainedBits(const SymbolMessage& message, const SymbolDatabase& database);

} // namespace canrx

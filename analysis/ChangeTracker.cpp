/*
 * Keeps, per identifier, the last data and the times its bytes (and bits, when asked) last
 * changed. Take and Record both go through Entry, which makes an entry on first sight. It gives
 * the entry the noise stored for its key and, while bit tracking is on, 512 per-bit times. Apply
 * then compares the telegram with the last data a 64-bit word at a time, with noise removed. Noise
 * is kept both in m_noise, for keys not yet seen, and in each entry, so SetNoise and ClearNoise
 * update both. ExplainedBits builds noise masks from symbol placements by probing one bit at a
 * time.
 */
#include "analysis/ChangeTracker.h"

#include "symbols/SignalExtraction.h"
#include "symbols/SymbolDatabase.h"

#include <algorithm>
#include <cstring>

namespace canrx {

namespace {

// memcpy reads eight bytes as a word without alignment concerns, in host byte order. Apply unpacks
// the diff with memcpy the same way, so byte i of a word stays byte i.
uint64_t Word(const uint8_t* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void SetRange(DataBitMask& mask, unsigned firstBit, unsigned length)
{
    // Bits past the mask's 512 are dropped, so a range running off the end is cut short.
    for (unsigned bit = firstBit; bit < firstBit + length && bit < 8 * mask.size(); ++bit)
        mask[bit / 8] = static_cast<uint8_t>(mask[bit / 8] | (1u << (bit % 8)));
}

} // namespace

ChangeTime IdentifierChanges::BitChangedAt(std::size_t bit) const
{
    // The vector is empty while bit tracking is off, which makes every bit NeverChanged.
    return bit < bitChangedAt.size() ? bitChangedAt[bit] : NeverChanged;
}

IdentifierChanges& ChangeTracker::Entry(uint32_t key)
{
    auto [it, inserted] = m_identifiers.try_emplace(key);
    if (inserted) {
        // Noise set earlier for a key not yet seen is applied before the entry's first telegram.
        if (auto noise = m_noise.find(key); noise != m_noise.end())
            it->second.noise = noise->second;
        if (m_trackBits)
            it->second.bitChangedAt.assign(8 * 64, NeverChanged);
    }
    return it->second;
}

DataBitMask ChangeTracker::Take(uint32_t key, std::span<const uint8_t> data, ChangeTime time)
{
    DataBitMask changed{};
    Apply(Entry(key), data, time, &changed);
    return changed;
}

void ChangeTracker::Record(uint32_t key, std::span<const uint8_t> data, ChangeTime time)
{
    Apply(Entry(key), data, time, nullptr);
}

void ChangeTracker::Apply(IdentifierChanges& entry, std::span<const uint8_t> data, ChangeTime time,
                          DataBitMask* changedOut)
{
    // Data longer than 64 bytes is cut to 64. The copy pads the rest with zeros, so unused bytes
    // compare as zero.
    const std::size_t count = std::min<std::size_t>(data.size(), entry.data.size());
    std::array<uint8_t, 64> incoming{};
    std::memcpy(incoming.data(), data.data(), count);
    // The first telegram only stores its data, so every byteChangedAt stays NeverChanged.
    const bool first = entry.telegrams++ == 0;
    const std::size_t oldCount = entry.byteCount;
    entry.byteCount = static_cast<uint8_t>(count);
    if (first) {
        entry.data = incoming;
        return;
    }
    // Eight bytes at a time: most telegrams change a byte or two, so most words compare
    // equal and cost nothing more.
    const std::size_t words = (std::max(count, oldCount) + 7) / 8;
    // The words cover the longer of the old and new lengths. For example, old 8 and new 12 bytes
    // give two words: bytes 8 to 11 are forced changed (minus noise), and bytes 12 to 15 are
    // cleared.
    for (std::size_t w = 0; w < words; ++w) {
        const std::size_t at = 8 * w;
        uint64_t diff = Word(entry.data.data() + at) ^ Word(incoming.data() + at);
        diff &= ~Word(entry.noise.data() + at);
        // Bytes a shorter telegram lacks are no change; bytes it newly has always are.
        for (std::size_t i = at; i < at + 8; ++i) {
            // Places 0xFF at byte i's position within the word, matching the memcpy layout of
            // Word.
            const uint64_t byteMask = uint64_t{0xFF} << (8 * (i - at));
            if (i >= count)
                diff &= ~byteMask;
            else if (i >= oldCount)
                diff |= byteMask & ~(uint64_t{entry.noise[i]} << (8 * (i - at)));
        }
        // A word whose only differences are noise or absent bytes costs nothing more.
        if (diff == 0)
            continue;
        uint8_t diffBytes[8];
        std::memcpy(diffBytes, &diff, sizeof diff);
        // Unpacked in the same order Word packed it, so diffBytes[i] belongs to data byte at + i.
        for (std::size_t i = 0; i < 8; ++i) {
            if (!diffBytes[i])
                continue;
            const std::size_t byte = at + i;
            entry.byteChangedAt[byte] = time;
            // ORed in, so bits keep accumulating until ResetMarks clears them.
            entry.changedSinceReset[byte] = static_cast<uint8_t>(entry.changedSinceReset[byte] | diffBytes[i]);
            // The caller's mask gets only this telegram's bits; Record passes null and skips this.
            if (changedOut)
                (*changedOut)[byte] = diffBytes[i];
            if (!entry.bitChangedAt.empty()) {
                for (unsigned bit = 0; bit < 8; ++bit) {
                    if ((diffBytes[i] >> bit) & 1)
                        entry.bitChangedAt[8 * byte + bit] = time;
                }
            }
        }
    }
    // The stored data is the zero-padded copy, so bytes past count read as zero next time.
    entry.data = incoming;
}

const IdentifierChanges* ChangeTracker::Find(uint32_t key) const
{
    const auto it = m_identifiers.find(key);
    // The pointer stays valid when later keys are inserted, but Clear invalidates it.
    return it == m_identifiers.end() ? nullptr : &it->second;
}

void ChangeTracker::ResetMarks()
{
    // Only the marks are cleared; the byte and bit change times remain.
    for (auto& [key, entry] : m_identifiers)
        entry.changedSinceReset.fill(0);
}

void ChangeTracker::Clear()
{
    // m_noise and m_trackBits stay, so entries made again get their noise back.
    m_identifiers.clear();
}

void ChangeTracker::SetTrackBits(bool on)
{
    // Returns early when nothing changes, so existing bit times are not wiped.
    if (on == m_trackBits)
        return;
    m_trackBits = on;
    for (auto& [key, entry] : m_identifiers) {
        // Turning tracking on starts every bit at NeverChanged; earlier bit changes are not
        // recovered.
        if (on)
            entry.bitChangedAt.assign(8 * 64, NeverChanged);
        else
            entry.bitChangedAt.clear();
    }
}

void ChangeTracker::SetNoise(uint32_t key, const DataBitMask& noise)
{
    // Kept for the key even before it is seen, so a later Entry picks it up.
    m_noise[key] = noise;
    if (auto it = m_identifiers.find(key); it != m_identifiers.end())
        it->second.noise = noise;
}

void ChangeTracker::ClearNoise()
{
    m_noise.clear();
    for (auto& [key, entry] : m_identifiers)
        entry.noise.fill(0);
}

void ChangeTracker::AddExplainedBitsAsNoise(const SymbolDatabase& database)
{
    for (const SymbolMessage& message : database.Messages()) {
        // operator[] inserts a zero mask for keys without noise, so explained bits are added to
        // any noise the user set rather than replacing it.
        DataBitMask noise = m_noise[message.key];
        const DataBitMask explained = ExplainedBits(message, database);
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<uint8_t>(noise[i] | explained[i]);
        SetNoise(message.key, noise);
    }
}

DataBitMask ExplainedBits(const SymbolMessage& message, const SymbolDatabase& database)
{
    DataBitMask mask{};
    for (const SymbolSignalRef& ref : message.signalRefs) {
        const SymbolSignal* signal = database.FindSignal(ref.signalId);
        if (!signal)
            continue;
        if (message.rule == PlacementRule::Dbc) {
            // The placement's mask, read back through the same extraction a decoder uses:
            // set every bit of the data and see which ones the placement reads.
            for (unsigned bit = 0; bit < 8 * DbcMaxDataBytes; ++bit) {
                std::array<uint8_t, 64 + 8> probe{};
                probe[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
                if (DbcRawBits(probe.data(), ref.bits) != 0)
                    mask[bit / 8] = static_cast<uint8_t>(mask[bit / 8] | (1u << (bit % 8)));
            }
            continue;
        }
        if (signal->byteOrder == ByteOrder::LittleEndian) {
            // The little-endian bits are contiguous upward from the start bit.
            SetRange(mask, ref.startBit, signal->length);
            continue;
        }
        // The .symx big-endian form: the low bits of the first byte from the start bit
        // upward, then whole following bytes.
        for (unsigned bit = 0; bit < 64; ++bit) {
            uint8_t probe[8] = {};
            probe[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
            if (ExtractUnsigned(DataWord(probe), ref.startBit, signal->length, signal->byteOrder) != 0)
                mask[bit / 8] = static_cast<uint8_t>(mask[bit / 8] | (1u << (bit % 8)));
        }
    }
    return mask;
}

} // namespace canrx

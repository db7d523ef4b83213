#pragma once
// Hash index from a telegram's frame key (kind, format, identifier, frame type) to the
// first overwrite group with that key. Open addressing; an entry holds only the slot
// and 32 bits of the key's hash (8 bytes), so the index of 20,000 keys stays in the
// level-2 cache. The key itself is confirmed against the group's key row, which an
// update reads anyway.

#include <cstdint>
#include <vector>

namespace canrx {

struct GroupKey {
    uint32_t kind = 0;
    uint32_t extended = 0;
    uint32_t identifier = 0;
    uint32_t frameType = 0;
    friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

class GroupKeyIndex {
public:
    static constexpr uint32_t None = 0xFFFFFFFFu;

    // The first slot whose hash matches and for which isKey(slot) confirms the key.
    template <class IsKey>
    uint32_t Find(const GroupKey& key, IsKey isKey) const
    {
        if (m_entries.empty())
            return None;
        const uint32_t tag = Tag(key);
        for (std::size_t i = tag & Mask();; i = (i + 1) & Mask()) {
            const Entry& entry = m_entries[i];
            if (entry.slot == None)
                return None;
            if (entry.tag == tag && isKey(entry.slot))
                return entry.slot;
        }
    }

    // Adds a key that is not in the index yet.
    void Insert(const GroupKey& key, uint32_t slot)
    {
        if ((m_used + 1) * 2 > m_entries.size())
            Grow();
        Place({slot, Tag(key)});
        ++m_used;
    }

    void Clear()
    {
        m_entries.clear();
        m_used = 0;
    }

private:
    struct Entry {
        uint32_t slot = None;
        uint32_t tag = 0;
    };

    static uint32_t Tag(const GroupKey& key)
    {
        uint64_t h = (uint64_t(key.identifier) << 32) ^ (uint64_t(key.kind) << 8) ^ (uint64_t(key.frameType) << 1)
                   ^ key.extended;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return static_cast<uint32_t>(h);
    }
    std::size_t Mask() const { return m_entries.size() - 1; }

    void Place(const Entry& entry)
    {
        std::size_t i = entry.tag & Mask();
        while (m_entries[i].slot != None)
            i = (i + 1) & Mask();
        m_entries[i] = entry;
    }

    void Grow()
    {
        std::vector<Entry> old;
        old.swap(m_entries);
        m_entries.assign(old.empty() ? 64 : old.size() * 2, Entry{});
        for (const Entry& entry : old) {
            if (entry.slot != None)
                Place(entry);
        }
    }

    std::vector<Entry> m_entries;  // size is a power of two, at most half full
    std::size_t m_used = 0;
};

} // namespace canrx

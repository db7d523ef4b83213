#pragma once
// Hash index from a telegram's frame key (kind, format, identifier, frame type) to the
// first overwrite group with that key. Open addressing with the slot stored inline, so
// a lookup touches one cache line; the overwrite list's cost per telegram then stays
// flat from 10 keys to 20,000.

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

    uint32_t Find(const GroupKey& key) const
    {
        if (m_entries.empty())
            return None;
        for (std::size_t i = Home(key);; i = (i + 1) & Mask()) {
            const Entry& entry = m_entries[i];
            if (entry.slot == None)
                return None;
            if (entry.key == key)
                return entry.slot;
        }
    }

    // Adds a key that is not in the index yet.
    void Insert(const GroupKey& key, uint32_t slot)
    {
        if ((m_used + 1) * 2 > m_entries.size())
            Grow();
        Place(key, slot);
        ++m_used;
    }

    void Prefetch(const GroupKey& key) const
    {
        if (!m_entries.empty())
            __builtin_prefetch(&m_entries[Home(key)]);
    }

    void Clear()
    {
        m_entries.clear();
        m_used = 0;
    }

private:
    struct Entry {
        GroupKey key;
        uint32_t slot = None;
    };

    static uint64_t Hash(const GroupKey& key)
    {
        uint64_t h = (uint64_t(key.identifier) << 32) ^ (uint64_t(key.kind) << 8) ^ (uint64_t(key.frameType) << 1)
                   ^ key.extended;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }
    std::size_t Mask() const { return m_entries.size() - 1; }
    std::size_t Home(const GroupKey& key) const { return static_cast<std::size_t>(Hash(key)) & Mask(); }

    void Place(const GroupKey& key, uint32_t slot)
    {
        std::size_t i = Home(key);
        while (m_entries[i].slot != None)
            i = (i + 1) & Mask();
        m_entries[i] = {key, slot};
    }

    void Grow()
    {
        std::vector<Entry> old;
        old.swap(m_entries);
        m_entries.assign(old.empty() ? 64 : old.size() * 2, Entry{});
        for (const Entry& entry : old) {
            if (entry.slot != None)
                Place(entry.key, entry.slot);
        }
    }

    std::vector<Entry> m_entries;  // size is a power of two, at most half full
    std::size_t m_used = 0;
};

} // namespace canrx

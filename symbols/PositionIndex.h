#pragma once
// Maps a 32-bit key (message key or signal id) to a position in a table. Decoding one
// telegram looks keys up dozens of times, so this is open addressing with a
// multiplicative hash over a power-of-two table instead of a node-based map that
// divides by a prime on every lookup.

#include <cstdint>
#include <utility>
#include <vector>

namespace canrx {

class PositionIndex {
public:
    static constexpr uint32_t None = 0xFFFFFFFFu;

    uint32_t Find(uint32_t key) const
    {
        if (m_slots.empty())
            return None;
        for (std::size_t i = Home(key);; i = (i + 1) & Mask()) {
            const Slot& slot = m_slots[i];
            if (slot.position == None || slot.key == key)
                return slot.position;
        }
    }

    // The key's position, and whether it was added now with the given position.
    std::pair<uint32_t, bool> FindOrAdd(uint32_t key, uint32_t position)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        std::size_t i = Home(key);
        while (m_slots[i].position != None) {
            if (m_slots[i].key == key)
                return {m_slots[i].position, false};
            i = (i + 1) & Mask();
        }
        m_slots[i] = {key, position};
        ++m_used;
        return {position, true};
    }

    bool Empty() const { return m_used == 0; }

    void Clear()
    {
        m_slots.clear();
        m_used = 0;
    }

private:
    struct Slot {
        uint32_t key = 0;
        uint32_t position = None;
    };

    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Home(uint32_t key) const
    {
        return static_cast<std::size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ULL) >> 32) & Mask();
    }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& slot : old) {
            if (slot.position == None)
                continue;
            std::size_t i = Home(slot.key);
            while (m_slots[i].position != None)
                i = (i + 1) & Mask();
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;  // size is a power of two, at most half full
    std::size_t m_used = 0;
};

} // namespace canrx

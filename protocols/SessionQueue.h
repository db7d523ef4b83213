#pragma once
// The keys of a reassembler's open sessions in the order of their last activity, least
// recent first: adding, touching and removing a key and finding the least recently active
// one take constant time, so that ending the oldest session when the table is full, or
// the timed-out ones, never scans every open session (a flood of first frames on
// distinct keys used to cost a scan of 4,096 sessions per frame).

#include <cstdint>
#include <list>

namespace canrx {

class SessionQueue {
public:
    using Place = std::list<uint64_t>::iterator;

    // The new key is the most recently active.
    Place Add(uint64_t key)
    {
        m_keys.push_back(key);
        return std::prev(m_keys.end());
    }
    void Touch(Place place) { m_keys.splice(m_keys.end(), m_keys, place); }
    void Remove(Place place) { m_keys.erase(place); }
    bool Empty() const { return m_keys.empty(); }
    std::size_t Size() const { return m_keys.size(); }
    uint64_t LeastRecent() const
    {
        ++m_visited;
        return m_keys.front();
    }
    // How often LeastRecent was asked: the sessions looked at to end one.
    uint64_t Visited() const { return m_visited; }
    void Clear() { m_keys.clear(); }

private:
    std::list<uint64_t> m_keys;
    mutable uint64_t m_visited = 0;
};

} // namespace canrx

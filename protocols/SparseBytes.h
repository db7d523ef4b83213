#pragma once
// The bytes of a message that came, each at its offset, without room for those that did
// not: memory follows what arrives, never what a sender announced (an extended transport
// session may announce 16 MiB and send one packet near its end). Writing next to what is
// held (packets in order) extends one run; a packet that fills a hole joins two.

#include "protocols/TransportErrors.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace canrx {

class SparseBytes {
public:
    // Later bytes at the same offsets replace earlier ones.
    void Write(uint64_t offset, std::span<const uint8_t> bytes);
    // The count of distinct bytes held.
    uint64_t Size() const { return m_size; }
    std::size_t Runs() const { return m_runs.size(); }
    // True when what is held begins at offset 0 without a hole (or nothing is held).
    bool IsPrefix() const { return m_runs.empty() || (m_runs.size() == 1 && m_runs.begin()->first == 0); }
    // The bytes held, in the order of their offsets; leaves nothing held.
    std::vector<uint8_t> Take();
    // The ranges of [0, length) that are not held, in order.
    std::vector<ByteRange> Missing(uint64_t length) const;
    void Clear()
    {
        m_runs.clear();
        m_size = 0;
    }

private:
    std::map<uint64_t, std::vector<uint8_t>> m_runs;  // by the offset of their first byte; never touching
    uint64_t m_size = 0;
};

} // namespace canrx

/*
 * Keeps a message's bytes as runs in a map sorted by start offset. Write extends the run that
 * reaches the new offset, or starts a new one, then absorbs every later run the new end touches,
 * so runs never touch and m_size counts distinct bytes. Take joins the runs in offset order and
 * leaves nothing held. Missing walks the same runs to list the holes as inclusive ranges.
 */
#include "protocols/SparseBytes.h"

#include <algorithm>

namespace canrx {

void SparseBytes::Write(uint64_t offset, std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return;
    // Only the run just before the first run starting after the offset can be extended. A run
    // ending exactly at the offset counts as reaching it, so bytes written in order grow a single
    // run.
    const auto next = m_runs.upper_bound(offset);
    auto run = m_runs.end();
    if (next != m_runs.begin()) {
        const auto before = std::prev(next);
        if (before->first + before->second.size() >= offset)
            run = before;
    }
    if (run == m_runs.end())
        run = m_runs.emplace_hint(next, offset, std::vector<uint8_t>());
    std::vector<uint8_t>& held = run->second;
    uint64_t replaced = held.size();
    const std::size_t at = static_cast<std::size_t>(offset - run->first);
    // The count of new bytes that land on bytes already held. For a new run it is zero.
    const std::size_t overlap = std::min(held.size() - at, bytes.size());
    std::copy_n(bytes.begin(), overlap, held.begin() + static_cast<std::ptrdiff_t>(at));
    held.insert(held.end(), bytes.begin() + static_cast<std::ptrdiff_t>(overlap), bytes.end());
    // The runs the new bytes reach join this one; where they overlap, the new bytes hold.
    for (auto following = std::next(run); following != m_runs.end();) {
        // Example: with runs at 0 and 8 of 4 bytes each, writing 4 bytes at 4 grows the first run
        // to 8 bytes, which reaches the second. The second run's bytes are appended, leaving one
        // 12-byte run. replaced is 4 + 4, so m_size becomes 8 - 8 + 12 = 12.
        const uint64_t end = run->first + held.size();
        if (following->first > end)
            break;
        const std::vector<uint8_t>& later = following->second;
        const uint64_t laterEnd = following->first + later.size();
        // Only the part of the later run beyond the new end is kept. Where the two overlap, the
        // new bytes hold.
        if (laterEnd > end)
            held.insert(held.end(), later.begin() + static_cast<std::ptrdiff_t>(end - following->first), later.end());
        replaced += later.size();
        following = m_runs.erase(following);
    }
    m_size = m_size - replaced + held.size();
}

std::vector<uint8_t> SparseBytes::Take()
{
    std::vector<uint8_t> bytes;
    // A single run is moved out without copying.
    if (m_runs.size() == 1) {
        bytes = std::move(m_runs.begin()->second);
    } else {
        bytes.reserve(static_cast<std::size_t>(m_size));
        // The runs are joined end to end, with no filler for holes.
        for (const auto& [offset, run] : m_runs)
            bytes.insert(bytes.end(), run.begin(), run.end());
    }
    Clear();
    return bytes;
}

std::vector<ByteRange> SparseBytes::Missing(uint64_t length) const
{
    std::vector<ByteRange> missing;
    uint64_t cursor = 0;
    for (const auto& [offset, run] : m_runs) {
        if (cursor >= length)
            break;
        if (offset > cursor)
            missing.push_back({cursor, std::min(offset, length) - 1});
        cursor = std::max(cursor, offset + run.size());
    }
    if (cursor < length)
        missing.push_back({cursor, length - 1});
    return missing;
}

} // namespace canrx

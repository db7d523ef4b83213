/*
 * Lends 260-byte zeroed heap buffers under one mutex. Each buffer stays owned by a list entry
 * until Release finds it by address and erases it. Allocate refuses once another buffer would pass
 * the budget, so the default 1048576 bytes allow 4032 buffers at once.
 */
#include "ThreadBufferPool.h"

#include <algorithm>

namespace canrx {

char* CThreadBufferPool::Allocate()
{
    const std::lock_guard guard(m_lock);
    if (m_inUse + BufferSize > m_budget)
        return nullptr;
    m_entries.push_back({BufferSize, std::make_unique<char[]>(BufferSize)});
    m_inUse += BufferSize;
    return m_entries.back().buffer.get();
}

void CThreadBufferPool::Release(char* buffer)
{
    const std::lock_guard guard(m_lock);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [buffer](const Entry& entry) { return entry.buffer.get() == buffer; });
    if (it == m_entries.end())
        return;
    m_inUse -= it->size;
    m_entries.erase(it);
}

std::size_t CThreadBufferPool::BytesInUse() const
{
    const std::lock_guard guard(m_lock);
    return m_inUse;
}

} // namespace canrx

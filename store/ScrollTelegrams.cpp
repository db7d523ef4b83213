/*
 * Walks a clipped range of the store's scroll list and unpacks one entry per telegram, skipping
 * decoded copies and rows the store cannot read. Done derives progress from the row counter.
 */
#include "store/ScrollTelegrams.h"

#include "store/StoredRow.h"
#include "store/TelegramStore.h"

#include <algorithm>

namespace canrx {

ScrollTelegrams::ScrollTelegrams(const TelegramStore& store, std::size_t first, std::size_t end)
    : m_store(store), m_end(std::min(end, store.ScrollSize()))
{
    m_first = m_row = std::min(first, m_end);
}

ScrollTelegrams::ScrollTelegrams(const TelegramStore& store) : ScrollTelegrams(store, 0, store.ScrollSize()) {}

bool ScrollTelegrams::Next(ListEntry& telegram)
{
    while (m_row < m_end) {
        const StoredRow* row = m_store.ReadableScrollRowAt(m_row++);
        if (!row || row->IsDecodedCopy())
            continue;
        row->UnpackInto(telegram);
        return true;
    }
    return false;
}

double ScrollTelegrams::Done() const
{
    // An empty stretch counts as finished, which also avoids a division by zero.
    return m_end == m_first ? 1.0 : double(m_row - m_first) / double(m_end - m_first);
}

} // namespace canrx

/*
 * Records and checks a reader's place in the scroll list. StoppedAt saves the row index and the
 * number and time of the row before it. Resume trusts that index only while that row still
 * matches.
 */
#include "store/ScrollCursor.h"

#include "store/TelegramStore.h"

namespace canrx {

std::size_t ScrollCursor::Resume(const TelegramStore& store) const
{
    // An event row carries no number to tell it from another.
    if (m_row == 0 || m_row > store.ScrollSize() || m_numberBefore == 0)
        return SIZE_MAX;
    const StoredRow& before = store.ScrollRowAt(m_row - 1);
    return before.Number() == m_numberBefore && before.Time() == m_timeBefore ? m_row : SIZE_MAX;
}

void ScrollCursor::StoppedAt(const TelegramStore& store, std::size_t row)
{
    m_row = row;
    m_numberBefore = 0;
    if (row == 0 || row > store.ScrollSize())
        return;
    const StoredRow& before = store.ScrollRowAt(row - 1);
    m_numberBefore = before.Number();
    m_timeBefore = before.Time();
}

} // namespace canrx

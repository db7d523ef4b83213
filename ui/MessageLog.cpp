/*
 * Turns the store's scroll list into transport messages by feeding each numbered row that is not a
 * decoded copy to the assembler, and keeps what it completes in a deque of bounded size. Follow
 * resumes from the cursor, or else from a binary search on telegram numbers. m_lastNumber and
 * m_dropped carry the progress and the sequence numbering across calls and resets.
 */
#include "MessageLog.h"

#include "store/TelegramStore.h"

#include <optional>

namespace canrx {


MessageLog::MessageLog(std::size_t maxMessages) : m_maxMessages(maxMessages)
{
}

void MessageLog::Reset()
{
    m_assembler.Reset();
    // The cleared messages count as dropped, so sequence numbers keep rising and a view holding
    // old ones sees them fall below Begin.
    m_dropped += m_messages.size();
    m_messages.clear();
    m_lastNumber = 0;
    m_cursor.Reset();
}

void MessageLog::SetDeclaredPairs(std::vector<DeclaredPair> pairs)
{
    m_assembler.SetDeclaredPairs(std::move(pairs));
}

std::size_t MessageLog::FirstRowAfter(const TelegramStore& store, uint32_t number)
{
    const std::size_t size = store.ScrollSize();
    // Events carry no number: a probe looks on to the next numbered row.
    auto numberFrom = [&store](std::size_t row, std::size_t end, std::size_t& at) {
        for (at = row; at < end; ++at)
            if (const uint32_t found = store.ScrollRowAt(at).Number(); found != 0)
                return found;
        return UINT32_MAX;
    };
    std::size_t low = 0;
    std::size_t high = size;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        std::size_t at = 0;
        if (numberFrom(middle, high, at) <= number)
            low = at + 1;
        else
            high = middle;
    }
    return low;
}

bool MessageLog::Follow(const TelegramStore& store, const std::function<bool()>& goOn)
{
    const uint64_t endBefore = End();
    const uint64_t droppedBefore = m_dropped;
    // A cleared or replaced recording numbers its telegrams from 1 again.
    if (store.TelegramCounter() < m_lastNumber)
        Reset();
    const std::size_t size = store.ScrollSize();
    std::optional<TimeStamp> newest;
    std::size_t start = m_cursor.Resume(store);
    // SIZE_MAX means the cursor cannot resume in this store, so the place is found again from the
    // last telegram number.
    if (start == SIZE_MAX)
        start = FirstRowAfter(store, m_lastNumber);
    std::size_t row = start;
    for (; row < size; ++row) {
        if (goOn && (row - start) % ScrollCursor::SliceRows == ScrollCursor::SliceRows - 1 && !goOn())
            break;
        const StoredRow& stored = store.ScrollRowAt(row);
        if (stored.Number() == 0 || stored.IsDecodedCopy())
            continue;
        m_assembler.Feed(stored);
        m_lastNumber = stored.Number();
        newest = stored.Time();
    }
    m_cursor.StoppedAt(store, row);
    // Sessions expire by the newest telegram's recording time; a call that read no row expires
    // nothing.
    if (newest)
        m_assembler.Expire(*newest);
    if (m_assembler.HasMessages()) {
        for (TransportMessage& message : m_assembler.TakeMessages())
            m_messages.push_back(std::move(message));
        while (m_messages.size() > m_maxMessages) {
            m_messages.pop_front();
            ++m_dropped;
        }
    }
    return End() != endBefore || m_dropped != droppedBefore;
}

} // namespace canrx

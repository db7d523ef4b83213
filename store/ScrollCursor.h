#pragma once
// Where a reader that follows the store's full scroll list (the Messages view, the watch
// panel) stopped: the row after the last one it read, and the number and time of that
// row, so that it finds its place again at once while the list kept its rows, and
// searches for it anew when rows were dropped from the front or the list was replaced.
// A reader of a recording of any size stops after a slice and reads on from here.

#include "store/TimeStamp.h"

#include <cstddef>
#include <cstdint>

namespace canrx {

class TelegramStore;

class ScrollCursor {
public:
    // Rows a reader reads between two questions whether to go on.
    static constexpr std::size_t SliceRows = 4096;

    // The row to read on from, when the row before it is still the one read last;
    // SIZE_MAX when the place must be searched for anew.
    std::size_t Resume(const TelegramStore& store) const;
    // The reader read the rows before `row`.
    void StoppedAt(const TelegramStore& store, std::size_t row);
    void Reset() { *this = {}; }
    // The rows read so far, of the list as it stood then.
    std::size_t Row() const { return m_row; }

private:
    std::size_t m_row = 0;
    uint32_t m_numberBefore = 0;
    TimeStamp m_timeBefore = TimeStamp::NoTime();
};

} // namespace canrx

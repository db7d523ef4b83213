#pragma once
// The telegrams of a stretch of the store's full scroll list, one row each, as a writer
// of them wants them: the rows decoding made from a telegram after its raw row are passed
// over, and nothing is formatted. Events and error frames come as the list holds them.
// The store must keep its rows while the walk runs (a recording's reading paused).

#include "store/ListEntry.h"

#include <cstddef>

namespace canrx {

class TelegramStore;

class ScrollTelegrams {
public:
    // Rows first .. end - 1, clipped to the list.
    ScrollTelegrams(const TelegramStore& store, std::size_t first, std::size_t end);
    // The whole list.
    explicit ScrollTelegrams(const TelegramStore& store);

    // The next telegram; false at the end of the stretch.
    bool Next(ListEntry& telegram);
    // The share of the stretch's rows walked (0 to 1).
    double Done() const;
    // The row Next reads next.
    std::size_t Row() const { return m_row; }

private:
    const TelegramStore& m_store;
    std::size_t m_first;
    std::size_t m_row;
    std::size_t m_end;
};

} // namespace canrx

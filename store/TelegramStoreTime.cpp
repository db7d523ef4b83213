// The store's scroll list searched by the time of its telegrams.

#include "TelegramStore.h"

#include <algorithm>

namespace canrx {

namespace {

// Rows between two calls of `proceed`: often enough for a repaint, seldom enough to cost nothing.
constexpr std::size_t ProceedRows = 4096;

// Rows numbered 0 or without a time never match, so they are passed over.
bool AtOrAfter(const StoredRow& row, uint64_t micros)
{
    return row.Number() != 0 && !row.Time().IsNoTime() && row.Time().TotalMicros() >= micros;
}

} // namespace

// Maps an unfiltered row to the first filtered index at or after it. With runs {10, count 5,
// before 0} and {30, count 2, before 5}: row 12 gives 2, row 20 gives 5, row 40 gives the total,
// 7.
std::size_t TelegramStore::PagedFilteredFrom(uint64_t row) const
{
    const auto run = std::partition_point(m_pagedFiltered.begin(), m_pagedFiltered.end(),
                                          [row](const RowRun& r) { return r.firstRow + r.count <= row; });
    if (run == m_pagedFiltered.end())
        return std::size_t(m_pagedFilteredRows);
    return std::size_t(run->filteredBefore + (row > run->firstRow ? row - run->firstRow : 0));
}

std::optional<std::size_t> TelegramStore::FirstShownScrollRowAtTime(uint64_t micros,
                                                                     const std::function<bool(double done)>& proceed) const
{
    return RowAtTime(IsDisplayFilterInUse(), micros, proceed);
}

std::optional<std::size_t> TelegramStore::FirstScrollRowAtTime(uint64_t micros,
                                                                const std::function<bool(double done)>& proceed) const
{
    return RowAtTime(false, micros, proceed);
}

// Walks forward to the first row at or after micros; unpaged lists are searched from the start.
std::optional<std::size_t> TelegramStore::RowAtTime(bool filtered, uint64_t micros,
                                                    const std::function<bool(double done)>& proceed) const
{
    if (!m_paged) {
        const RowRing& list = filtered ? m_filteredScroll : m_scroll;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (AtOrAfter(list[i], micros))
                return i;
        return std::nullopt;
    }
    const std::size_t size = filtered ? FilteredScrollSize() : ScrollSize();
    std::size_t start = 0;
    // Only when times rise through the recording may the search start at the page before the time;
    // otherwise it starts at row 0.
    if (m_paged->TimesRise() && !m_paged->Pages().empty()) {
        const uint64_t firstRow = m_paged->Pages()[m_paged->PageBeforeTime(micros)].firstRow;
        start = filtered ? PagedFilteredFrom(firstRow) : std::size_t(firstRow);
    }
    for (std::size_t i = start; i < size; ++i) {
        // A filtered index is mapped back to its recording row; a row that cannot be read gives
        // null and is passed over.
        const StoredRow* row = PagedRowAt(filtered ? PagedFilteredRow(i) : i);
        if (row && AtOrAfter(*row, micros))
            return i;
        // proceed is asked every 4096 rows from start; false abandons the search with no result.
        if (proceed && (i - start) % ProceedRows == ProceedRows - 1 && !proceed(double(i + 1) / double(size)))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<uint64_t> TelegramStore::FirstTelegramTime() const
{
    // Events and rows without a time come first only in a handful: a list whose first
    // page holds no telegram is not walked on.
    const std::size_t size = std::min(ScrollSize(), ProceedRows);
    for (std::size_t i = 0; i < size; ++i) {
        const StoredRow& row = ScrollRowAt(i);
        if (row.Number() != 0 && !row.Time().IsNoTime())
            return row.Time().TotalMicros();
    }
    return std::nullopt;
}

} // namespace canrx

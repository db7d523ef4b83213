#include "store/PagedScroll.h"

#include <algorithm>

namespace canrx {

std::size_t PagedScroll::PageOfRow(uint64_t row) const
{
    // Pages that made no rows share their first row with the next: the last of them holds it.
    const auto after = std::upper_bound(m_pages.begin(), m_pages.end(), row,
                                        [](uint64_t wanted, const PageStart& page) { return wanted < page.firstRow; });
    return std::size_t(after - m_pages.begin()) - 1;
}

std::size_t PagedScroll::PageBeforeTime(uint64_t micros) const
{
    // The first page has no row before it: it comes before any time.
    const auto after = std::partition_point(m_pages.begin() + (m_pages.empty() ? 0 : 1), m_pages.end(),
                                            [micros](const PageStart& page) {
                                                return page.timeBefore.TotalMicros() < micros;
                                            });
    return after == m_pages.begin() ? 0 : std::size_t(after - m_pages.begin()) - 1;
}

const std::vector<StoredRow>* PagedScroll::Kept(std::size_t page) const
{
    for (KeptPage& kept : m_kept) {
        if (kept.page != page)
            continue;
        // The last page grows while the recording is read: kept only once complete.
        if (kept.rows.size() != PageEndRow(page) - m_pages[page].firstRow)
            return nullptr;
        kept.lastUse = ++m_uses;
        return &kept.rows;
    }
    return nullptr;
}

const std::vector<StoredRow>& PagedScroll::Keep(std::size_t page, std::vector<StoredRow> rows) const
{
    auto slot = std::find_if(m_kept.begin(), m_kept.end(), [page](const KeptPage& kept) { return kept.page == page; });
    if (slot == m_kept.end() && m_kept.size() < KeptPages) {
        m_kept.emplace_back();
        slot = m_kept.end() - 1;
    } else if (slot == m_kept.end()) {
        slot = std::min_element(m_kept.begin(), m_kept.end(),
                                [](const KeptPage& a, const KeptPage& b) { return a.lastUse < b.lastUse; });
    }
    slot->page = page;
    slot->lastUse = ++m_uses;
    slot->rows = std::move(rows);
    return slot->rows;
}

} // namespace canrx

#include "store/PagedScroll.h"

#include <algorithm>
#include <unordered_map>

namespace canrx {

namespace {

constexpr std::size_t TableSlots = 2 * PagedScroll::PageKeys;

std::size_t SlotOf(uint64_t key)
{
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 56) % TableSlots;
}

} // namespace

void PagedScroll::Took(std::size_t rows, std::size_t decoded, uint32_t counterBefore, TimeStamp timeBefore,
                       const RxTelegram* frame)
{
    if (m_records % PageRecords == 0) {
        CloseKeys();
        m_pages.push_back({m_rows, counterBefore, timeBefore, uint32_t(m_keys.size()), 0, 0});
    }
    ++m_records;
    m_rows += rows;
    m_pages.back().plainRows = uint16_t(m_pages.back().plainRows + (rows - decoded));
    if (frame)
        CountKey(DecodeKey(*frame));
}

void PagedScroll::CountKey(uint64_t key)
{
    PageStart& page = m_pages.back();
    if (page.keyCount > PageKeys)
        return;
    if (m_open.empty())
        m_open.resize(TableSlots);
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) % TableSlots) {
        KeyCount& entry = m_open[slot];
        if (entry.count != 0 && entry.key == key) {
            ++entry.count;
            return;
        }
        if (entry.count == 0) {
            if (++page.keyCount > PageKeys)
                return;
            entry.key = key;
            entry.count = 1;
            ++m_openKeys;
            return;
        }
    }
}

void PagedScroll::CloseKeys()
{
    if (m_pages.empty() || m_openKeys == 0)
        return;
    if (m_pages.back().keyCount <= PageKeys)
        for (const KeyCount& entry : m_open)
            if (entry.count != 0)
                m_keys.push_back(entry);
    std::fill(m_open.begin(), m_open.end(), KeyCount{});
    m_openKeys = 0;
}

bool PagedScroll::Recount(const std::function<std::optional<std::size_t>(uint64_t key)>& decodedRows)
{
    std::unordered_map<uint64_t, std::optional<std::size_t>> known;
    const auto rowsOf = [&](const KeyCount& entry) -> std::optional<uint64_t> {
        const uint64_t key = entry.key;
        auto [at, added] = known.try_emplace(key);
        if (added)
            at->second = decodedRows(key);
        if (!at->second)
            return std::nullopt;
        return uint64_t(*at->second) * entry.count;
    };
    std::vector<uint64_t> firstRows;
    firstRows.reserve(m_pages.size());
    uint64_t rows = 0;
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        const PageStart& start = m_pages[page];
        if (start.keyCount > PageKeys)
            return false;
        firstRows.push_back(rows);
        rows += start.plainRows;
        const bool open = page + 1 == m_pages.size();
        if (open) {
            for (const KeyCount& entry : m_open)
                if (entry.count != 0) {
                    const std::optional<uint64_t> decoded = rowsOf(entry);
                    if (!decoded)
                        return false;
                    rows += *decoded;
                }
            continue;
        }
        for (std::size_t i = start.keysAt; i < start.keysAt + start.keyCount; ++i) {
            const std::optional<uint64_t> decoded = rowsOf(m_keys[i]);
            if (!decoded)
                return false;
            rows += *decoded;
        }
    }
    for (std::size_t page = 0; page < m_pages.size(); ++page)
        m_pages[page].firstRow = firstRows[page];
    m_rows = rows;
    Forget();
    return true;
}

std::size_t PagedScroll::PageOfRow(uint64_t row) const
{
    // Pages that made no rows share their first row with the next: the last of them holds it.
    const auto after = std::upper_bound(m_pages.begin(), m_pages.end(), row,
                                        [](uint64_t wanted, const PageStart& page) { return wanted < page.firstRow; });
    return std::size_t(after - m_pages.begin()) - 1;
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

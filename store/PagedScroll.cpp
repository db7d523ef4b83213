/*
 * Indexes a large recording's rows by pages of PageRecords records, so rows can be found and
 * rebuilt without holding them all. Took is called once per record, in store order. At each page
 * boundary it closes the previous page's key table and opens a new PageStart; it then adds the
 * record's rows and counts its frame key in an open-addressed table. CloseKeys numbers those keys
 * and appends them compactly to m_pageKeys. KeysOf reads them back, and Recount uses them to
 * recompute every page's first row under a new decoding. PageOfRow and PageBeforeTime search the
 * page starts, while Kept and Keep hold a few rebuilt pages, evicting the least recently used.
 */
#include "store/PagedScroll.h"

#include <algorithm>

namespace canrx {

namespace {

// Twice the keys a page notes, a power of two: the top bits of a multiplicative hash.
constexpr int TableBits = 10;
constexpr std::size_t TableSlots = std::size_t(1) << TableBits;
// The table holds at most PageKeys keys and has at least twice as many slots, so linear probing in
// CountKey always reaches a free slot.
static_assert(TableSlots >= 2 * PagedScroll::PageKeys);

std::size_t SlotOf(uint64_t key)
{
    // Multiplies by an odd 64-bit constant and keeps the top TableBits bits, giving a slot in
    // 0..1023.
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - TableBits));
}

} // namespace

void PagedScroll::Took(std::size_t rows, std::size_t decoded, uint32_t counterBefore, TimeStamp timeBefore,
                       const RxTelegram* frame)
{
    // For the first record of a page, the previous page's keys are closed first. Only then does
    // the new PageStart record where its own keys will start in m_pageKeys.
    if (m_records % PageRecords == 0) {
        CloseKeys();
        m_pages.push_back({m_rows, counterBefore, timeBefore, m_pageKeys.size(), 0, 0});
    }
    ++m_records;
    m_rows += rows;
    // Each page keeps only the rows that do not depend on decoding. Decoded rows are recomputed
    // from the key counts.
    m_pages.back().plainRows = uint16_t(m_pages.back().plainRows + (rows - decoded));
    if (frame)
        CountKey(DecodeKey(*frame));
}

void PagedScroll::CountKey(uint64_t key)
{
    PageStart& page = m_pages.back();
    // A keyCount above PageKeys marks a page with too many keys to note, and further keys are
    // ignored.
    if (page.keyCount > PageKeys)
        return;
    if (m_open.empty())
        m_open.resize(TableSlots);
    // Linear probing that wraps with the power-of-two mask. A count of 0 marks a free slot, so key
    // 0 can still be stored.
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & (TableSlots - 1)) {
        KeyCount& entry = m_open[slot];
        if (entry.count != 0 && entry.key == key) {
            ++entry.count;
            return;
        }
        if (entry.count == 0) {
            // The 513th distinct key only raises keyCount past PageKeys and is not stored, so the
            // table never fills beyond half its slots.
            if (++page.keyCount > PageKeys)
                return;
            entry = {key, 1};
            ++m_openKeys;
            return;
        }
    }
}

std::optional<uint32_t> PagedScroll::KeyNumber(uint64_t key)
{
    if (const auto known = m_keyNumbers.find(key); known != m_keyNumbers.end())
        return known->second;
    // Numbers are dense indices into m_keys. Once RecordingKeys keys are numbered, a new key gets
    // none.
    if (m_keys.size() == RecordingKeys)
        return std::nullopt;
    m_keys.push_back(key);
    return m_keyNumbers.emplace(key, uint32_t(m_keys.size() - 1)).first->second;
}

void PagedScroll::CloseKeys()
{
    if (m_pages.empty() || m_openKeys == 0)
        return;
    PageStart& page = m_pages.back();
    std::vector<std::pair<uint32_t, uint32_t>> numbered;
    if (page.keyCount <= PageKeys) {
        for (const KeyCount& entry : m_open) {
            if (entry.count == 0)
                continue;
            const std::optional<uint32_t> number = KeyNumber(entry.key);
            if (!number) {
                // A key that cannot be numbered makes the whole page uncountable, as if it had too
                // many keys.
                page.keyCount = PageKeys + 1;
                break;
            }
            numbered.emplace_back(*number, entry.count);
        }
    }
    if (page.keyCount <= PageKeys) {
        // Sorted by number, so that each key can be written as its rise from the previous one.
        std::sort(numbered.begin(), numbered.end());
        const auto put = [this](uint32_t value) {
            // Writes seven bits per byte, low bits first, with the high bit set on every byte but
            // the last: a rise of 197 becomes C5 01.
            while (value >= 0x80) {
                m_pageKeys.push_back(uint8_t(value | 0x80));
                value >>= 7;
            }
            m_pageKeys.push_back(uint8_t(value));
        };
        uint32_t last = 0;
        for (const auto& [number, count] : numbered) {
            put(number - last);
            put(count);
            last = number;
        }
    }
    // Clearing the table keeps it at its size for the next page.
    std::fill(m_open.begin(), m_open.end(), KeyCount{});
    m_openKeys = 0;
}

std::vector<std::pair<uint32_t, uint32_t>> PagedScroll::KeysOf(std::size_t page) const
{
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    // The last page is always the open one, because CloseKeys runs only when a new page starts.
    if (page + 1 == m_pages.size()) {
        // The open page's keys are numbered when it closes, or by Recount before it asks.
        for (const KeyCount& entry : m_open) {
            if (entry.count == 0)
                continue;
            const auto known = m_keyNumbers.find(entry.key);
            // A key without a number leaves the page's list unknown, so an empty list is returned.
            if (known == m_keyNumbers.end())
                return {};
            keys.emplace_back(known->second, entry.count);
        }
        return keys;
    }
    std::size_t at = std::size_t(m_pages[page].keysAt);
    const auto get = [&] {
        uint32_t value = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t byte = m_pageKeys[at++];
            value |= uint32_t(byte & 0x7F) << shift;
            if (byte < 0x80)
                return value;
        }
    };
    uint32_t number = 0;
    // keyCount equals the number of pairs written, because keys were written only for pages that
    // stayed within PageKeys.
    for (uint16_t i = 0; i < m_pages[page].keyCount; ++i) {
        number += get();
        keys.emplace_back(number, get());
    }
    return keys;
}

bool PagedScroll::Recount(const std::function<std::optional<std::size_t>(uint64_t key)>& decodedRows)
{
    // The open page's keys not numbered yet are numbered now, so that they are counted too.
    for (const KeyCount& entry : m_open)
        if (entry.count != 0 && !KeyNumber(entry.key))
            return false;
    // known caches decodedRows by key number, so each key is asked at most once across all pages.
    std::vector<std::optional<std::size_t>> known(m_keys.size());
    std::vector<bool> asked(m_keys.size());
    std::vector<uint64_t> firstRows;
    firstRows.reserve(m_pages.size());
    uint64_t rows = 0;
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        if (m_pages[page].keyCount > PageKeys)
            return false;
        // The new first rows are gathered aside and stored only after every page has been counted,
        // so a false return leaves the pages untouched.
        firstRows.push_back(rows);
        rows += m_pages[page].plainRows;
        for (const auto& [number, count] : KeysOf(page)) {
            if (!asked[number]) {
                asked[number] = true;
                known[number] = decodedRows(m_keys[number]);
            }
            if (!known[number])
                return false;
            // A page's rows are its plain rows plus each key's decoded rows times its frame count.
            // For example, 4096 plain rows and a key of 3 rows met in 100 frames give 4396.
            rows += uint64_t(*known[number]) * count;
        }
    }
    for (std::size_t page = 0; page < m_pages.size(); ++page)
        m_pages[page].firstRow = firstRows[page];
    m_rows = rows;
    // Kept pages were made with the old decoding and no longer match the new row counts.
    Forget();
    return true;
}

std::size_t PagedScroll::PageOfRow(uint64_t row) const
{
    // Pages that made no rows share their first row with the next: the last of them holds it.
    const auto after = std::upper_bound(m_pages.begin(), m_pages.end(), row,
                                        [](uint64_t wanted, const PageStart& page) { return wanted < page.firstRow; });
    // upper_bound finds the first page that starts after the row, and the page before it holds the
    // row. With first rows 0, 10, 10, 25, row 10 gives page 2. The row must be below RowCount;
    // page 0 starts at row 0, so the result never falls before it.
    return std::size_t(after - m_pages.begin()) - 1;
}

std::size_t PagedScroll::PageBeforeTime(uint64_t micros) const
{
    // The first page has no row before it: it comes before any time.
    const auto after = std::partition_point(m_pages.begin() + (m_pages.empty() ? 0 : 1), m_pages.end(),
                                            [micros](const PageStart& page) {
                                                return page.timeBefore.TotalMicros() < micros;
                                            });
    // The partition point over the pages from the second on is meaningful only when times rise. If
    // pages 1 to 3 have times before of 100, 200 and 300 microseconds, micros 250 gives page 2 and
    // micros 50 gives page 0.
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
        // Marks the page as the most recently used, for Keep's eviction.
        kept.lastUse = ++m_uses;
        return &kept.rows;
    }
    return nullptr;
}

const std::vector<StoredRow>& PagedScroll::Keep(std::size_t page, std::vector<StoredRow> rows) const
{
    auto slot = std::find_if(m_kept.begin(), m_kept.end(), [page](const KeptPage& kept) { return kept.page == page; });
    // A page already kept is replaced in place. Otherwise a new slot is used while fewer than
    // KeptPages exist, and after that the least recently used slot.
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
    // The reference points into m_kept, so a later Keep that adds a slot, or a Forget, may
    // invalidate it.
    return slot->rows;
}

} // namespace canrx

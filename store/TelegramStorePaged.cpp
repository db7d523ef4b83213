// The store's scroll list when it is paged: rows made again from a recording's records.

#include "TelegramStore.h"

#include "platform/SystemColours.h"

#include <algorithm>

namespace canrx {

void TelegramStore::SetPagedScroll(std::shared_ptr<const ScrollRecordSource> source)
{
    Clear();
    m_paged = std::make_unique<PagedScroll>(std::move(source));
}

bool TelegramStore::MakePage(std::size_t page, std::vector<StoredRow>& rows) const
{
    const PagedScroll::PageStart& start = m_paged->Pages()[page];
    std::vector<RxTelegram> records;
    std::string failure;
    if (!m_paged->Source().ReadRecords(uint64_t(page) * PagedScroll::PageRecords, m_paged->PageRecordCount(page), records,
                                       failure)) {
        m_paged->SetFailure(std::move(failure));
        return false;
    }
    // The same steps as adding them, with the counter and the time they were added with.
    const uint32_t windowText = m_env.colours.Colour(SystemColour::WindowText);
    uint32_t counter = start.counterBefore;
    TimeStamp lastTime = start.timeBefore;
    std::vector<ListEntry> decoded;
    rows.clear();
    rows.reserve(std::size_t(m_paged->PageEndRow(page) - start.firstRow));
    for (const RxTelegram& record : records) {
        std::optional<ListEntry> built =
            BuildEntry(record, record.Kind(), counter, {m_recordErrorFrames, m_recordInteractions}, windowText);
        if (!built)
            continue;
        ListEntry& entry = *built;
        entry.deltaTime = TimeDifference(entry.time, lastTime);
        DecodedRowsOf(entry, decoded);
        rows.emplace_back(entry, m_decoderNumber);
        for (const ListEntry& row : decoded)
            rows.emplace_back(row, m_decoderNumber);
        lastTime = decoded.empty() ? entry.time : decoded.back().time;
    }
    m_paged->SetFailure({});
    return true;
}

bool TelegramStore::RecountPagedRows()
{
    if (!m_paged)
        return false;
    // A frame of the key, as the store would have built it: its decoded rows depend on
    // the key alone unless its message is multiplexed.
    std::vector<ListEntry> decoded;
    const auto decodedRows = [&](uint64_t key) -> std::optional<std::size_t> {
        RxTelegram record;
        record.SetInfo(uint16_t(key >> 29));
        record.SetIdentifier(uint32_t(key & 0x1FFFFFFFu));
        uint32_t counter = 0;
        std::optional<ListEntry> entry = BuildEntry(record, EntryKind::Message, counter, {true, true}, 0);
        if (!entry)
            return std::nullopt;
        if (m_display.decoding.showDecoded && m_decoder->MultiplexorValue(*entry))
            return std::nullopt;
        DecodedRowsOf(*entry, decoded);
        return decoded.size();
    };
    if (!m_paged->Recount(decodedRows))
        return false;
    m_pagedFiltered.clear();
    m_pagedFilteredRows = 0;
    RedecodeOverwrite();
    RebuildFilteredOverwrite();
    return true;
}

const std::vector<StoredRow>* TelegramStore::PagedPage(std::size_t page) const
{
    if (const std::vector<StoredRow>* kept = m_paged->Kept(page))
        return kept;
    std::vector<StoredRow> rows;
    if (!MakePage(page, rows))
        return nullptr;
    // Decoding or the recording switches changed since the page's rows were counted: its
    // rows no longer line up with the index, and are not shown as if they did.
    if (rows.size() != m_paged->PageEndRow(page) - m_paged->Pages()[page].firstRow) {
        m_paged->SetFailure("the rows of the recording changed since it was read");
        return nullptr;
    }
    return &m_paged->Keep(page, std::move(rows));
}

const StoredRow* TelegramStore::PagedRowAt(std::size_t row) const
{
    if (row >= m_paged->RowCount())
        return nullptr;
    const std::size_t page = m_paged->PageOfRow(row);
    const std::vector<StoredRow>* rows = PagedPage(page);
    if (!rows)
        return nullptr;
    return &(*rows)[std::size_t(row - m_paged->Pages()[page].firstRow)];
}

std::size_t TelegramStore::PagedFilteredRow(std::size_t filteredRow) const
{
    const auto after = std::upper_bound(m_pagedFiltered.begin(), m_pagedFiltered.end(), uint64_t(filteredRow),
                                        [](uint64_t wanted, const RowRun& run) { return wanted < run.filteredBefore; });
    if (after == m_pagedFiltered.begin())
        return SIZE_MAX;
    const RowRun& run = *(after - 1);
    return std::size_t(run.firstRow + (filteredRow - run.filteredBefore));
}

void TelegramStore::RebuildPagedFilter(const std::function<bool(double done)>& proceed)
{
    // Every page is made once, in order, and none is kept: a filter over a recording of
    // any size holds its passing rows as runs.
    const CellFormat format = CurrentCellFormat(ViewMode::Scroll);
    ListEntry scratch;
    std::vector<StoredRow> rows;
    for (std::size_t page = 0; page < m_paged->Pages().size(); ++page) {
        const std::vector<StoredRow>* pageRows = m_paged->Kept(page);
        if (!pageRows) {
            if (!MakePage(page, rows))
                continue;
            pageRows = &rows;
        }
        const uint64_t firstRow = m_paged->Pages()[page].firstRow;
        for (std::size_t i = 0; i < pageRows->size(); ++i) {
            if (!StoredRowPasses((*pageRows)[i], scratch, format))
                continue;
            AppendPagedFiltered(firstRow + i);
        }
        if (proceed && !proceed(double(page + 1) / double(m_paged->Pages().size())))
            return;
    }
}

void TelegramStore::AppendPagedFiltered(uint64_t row)
{
    if (!m_pagedFiltered.empty() && m_pagedFiltered.back().firstRow + m_pagedFiltered.back().count == row)
        ++m_pagedFiltered.back().count;
    else
        m_pagedFiltered.push_back({row, m_pagedFilteredRows, 1});
    ++m_pagedFilteredRows;
}

} // namespace canrx

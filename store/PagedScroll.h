#pragma once
// The scroll list of a recording too large to hold, kept as an index of its rows instead
// of the rows: for every PageRecords records the store took, the row they start at, the
// telegram number and the time before them. Pages of rows are made again from the
// records (ScrollRecordSource, a recording's files) when a view or a search wants them,
// and the last few are kept. What it holds grows by 24 bytes per 4096 records.

#include "store/RxTelegram.h"
#include "store/StoredRow.h"
#include "store/TimeStamp.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace canrx {

// Where the store's records are read again: records `first` .. `first + count - 1` in
// the order the store took them. A failure names what could not be read.
class ScrollRecordSource {
public:
    virtual ~ScrollRecordSource() = default;
    virtual bool ReadRecords(uint64_t first, std::size_t count, std::vector<RxTelegram>& out,
                             std::string& failure) const = 0;
};

class PagedScroll {
public:
    static constexpr std::size_t PageRecords = 4096;
    // Pages kept made: enough for a screen, a page either side and the last search.
    static constexpr std::size_t KeptPages = 12;

    struct PageStart {
        uint64_t firstRow = 0;
        uint32_t counterBefore = 0;  // the telegram number before the page's first record
        TimeStamp timeBefore = TimeStamp::NoTime();  // of the row before, for its delta time
    };

    explicit PagedScroll(std::shared_ptr<const ScrollRecordSource> source) : m_source(std::move(source)) {}

    const ScrollRecordSource& Source() const { return *m_source; }

    // The store took one more record, which made `rows` rows; the counter and the time of
    // the last row before it, for a record that starts a page.
    void Took(std::size_t rows, uint32_t counterBefore, TimeStamp timeBefore)
    {
        if (m_records % PageRecords == 0)
            m_pages.push_back({m_rows, counterBefore, timeBefore});
        ++m_records;
        m_rows += rows;
    }
    // The time of the record the store took last, so that a search by time knows whether
    // times rise along the list.
    void NoteTime(TimeStamp time)
    {
        if (time.IsNoTime() || (!m_latest.IsNoTime() && time.TotalMicros() < m_latest.TotalMicros()))
            m_timesRise = false;
        m_latest = time;
    }
    // No record came earlier than one before it: the pages' times rise with them.
    bool TimesRise() const { return m_timesRise; }
    // The last page whose row before it is earlier than `micros`: where the first row at
    // or after that time is, when times rise.
    std::size_t PageBeforeTime(uint64_t micros) const;
    uint64_t RecordCount() const { return m_records; }
    uint64_t RowCount() const { return m_rows; }
    const std::vector<PageStart>& Pages() const { return m_pages; }
    // The page that holds a row below RowCount().
    std::size_t PageOfRow(uint64_t row) const;
    uint64_t PageEndRow(std::size_t page) const
    {
        return page + 1 < m_pages.size() ? m_pages[page + 1].firstRow : m_rows;
    }
    std::size_t PageRecordCount(std::size_t page) const
    {
        return std::size_t(std::min<uint64_t>(PageRecords, m_records - uint64_t(page) * PageRecords));
    }

    // A page made before and still complete; null otherwise.
    const std::vector<StoredRow>* Kept(std::size_t page) const;
    const std::vector<StoredRow>& Keep(std::size_t page, std::vector<StoredRow> rows) const;
    // Pages made with what the rows depend on (the decoder, the display) before a change.
    void Forget() const { m_kept.clear(); }

    // Why the last page could not be made; empty when it was.
    const std::string& Failure() const { return m_failure; }
    void SetFailure(std::string failure) const { m_failure = std::move(failure); }

private:
    struct KeptPage {
        std::size_t page = 0;
        uint64_t lastUse = 0;
        std::vector<StoredRow> rows;
    };

    std::shared_ptr<const ScrollRecordSource> m_source;
    std::vector<PageStart> m_pages;
    uint64_t m_records = 0;
    uint64_t m_rows = 0;
    TimeStamp m_latest = TimeStamp::NoTime();
    bool m_timesRise = true;
    mutable std::vector<KeptPage> m_kept;
    mutable uint64_t m_uses = 0;
    mutable std::string m_failure;
};

} // namespace canrx

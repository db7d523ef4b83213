#pragma once
// The scroll list of a recording too large to hold, kept as an index of its rows instead
// of the rows: for every PageRecords records the store took, the row they start at, the
// telegram number and the time before them. Pages of rows are made again from the
// records (ScrollRecordSource, a recording's files) when a view or a search wants them,
// and the last few are kept. What it holds grows by 32 bytes per 4096 records, and by
// about two bytes for each frame key a page met (its channel, frame info and identifier:
// what the count of a frame's decoded rows depends on) with the count of its frames, so
// that other symbol files count their rows again without reading the recording again.

#include "store/RxTelegram.h"
#include "store/StoredRow.h"
#include "store/TimeStamp.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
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

    // A page counts its frames by key up to this many keys, and the recording knows up to
    // RecordingKeys keys; a page of more, or of keys beyond those, cannot be counted again
    // without being read.
    static constexpr std::size_t PageKeys = 512;
    static constexpr std::size_t RecordingKeys = 65536;

    struct PageStart {
        uint64_t firstRow = 0;
        uint32_t counterBefore = 0;  // the telegram number before the page's first record
        TimeStamp timeBefore = TimeStamp::NoTime();  // of the row before, for its delta time
        uint64_t keysAt = 0;      // where its frame keys start in the bytes of every page's
        uint16_t keyCount = 0;    // PageKeys + 1: more than could be noted
        uint16_t plainRows = 0;   // rows without decoded ones
    };

    // The key of a frame's decoded rows.
    static uint64_t DecodeKey(const RxTelegram& record)
    {
        return uint64_t(record.Info()) << 29 | (record.Identifier() & 0x1FFFFFFFu);
    }

    explicit PagedScroll(std::shared_ptr<const ScrollRecordSource> source) : m_source(std::move(source)) {}

    const ScrollRecordSource& Source() const { return *m_source; }

    // The store took one more record, which made `rows` rows, `decoded` of them decoded
    // ones; the counter and the time of the last row before it, for a record that starts
    // a page. `frame`: the record is a frame whose decoded rows depend on its DecodeKey.
    void Took(std::size_t rows, std::size_t decoded, uint32_t counterBefore, TimeStamp timeBefore,
              const RxTelegram* frame);
    // Counts every page's rows again for other decoded rows, from the keys of its frames:
    // `decodedRows` tells a key's count, or nothing when it depends on more than the key
    // (a multiplexed message). False, with nothing changed, when a page cannot be counted
    // so; the pages kept are forgotten otherwise.
    bool Recount(const std::function<std::optional<std::size_t>(uint64_t key)>& decodedRows);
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

    // The frame keys of the page being filled, counted in an open-addressed table.
    void CountKey(uint64_t key);
    void CloseKeys();

    struct KeyCount {
        uint64_t key = 0;
        uint32_t count = 0;
    };
    // Each key a number of its own, in the order met.
    std::optional<uint32_t> KeyNumber(uint64_t key);
    // The keys of a page, as (key number, count); the open page's from its table.
    std::vector<std::pair<uint32_t, uint32_t>> KeysOf(std::size_t page) const;

    std::shared_ptr<const ScrollRecordSource> m_source;
    std::vector<PageStart> m_pages;
    std::unordered_map<uint64_t, uint32_t> m_keyNumbers;
    std::vector<uint64_t> m_keys;      // by number
    // Every complete page's keys from PageStart::keysAt: the rise of the key number and
    // the count, each as a variable-length number.
    std::vector<uint8_t> m_pageKeys;
    std::vector<KeyCount> m_open;  // the open page's table; count 0: a free slot
    std::size_t m_openKeys = 0;
    uint64_t m_records = 0;
    uint64_t m_rows = 0;
    TimeStamp m_latest = TimeStamp::NoTime();
    bool m_timesRise = true;
    mutable std::vector<KeptPage> m_kept;
    mutable uint64_t m_uses = 0;
    mutable std::string m_failure;
};

} // namespace canrx

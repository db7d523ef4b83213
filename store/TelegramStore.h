#pragma once
// The telegram store of one document. It keeps the scroll list (every accepted telegram
// and event in arrival order, up to the telegram limit), the overwrite list (one group
// per telegram key, with interval statistics and change marks), their filtered copies
// for display and the trigger state, and produces the cell texts the views ask for.
// How the lists are shown (DisplayOptions) is owned by the window and handed in.
// Symbolic decoding reaches it through the injected TelegramDecoder. Decoded signal rows
// are kept without their text, which is formatted when a row is read, by the decoder
// that decoded it. Only the user-interface thread touches it.

#include "store/BusLoad.h"
#include "store/ListEntry.h"
#include "store/CellText.h"
#include "store/ChunkedRing.h"
#include "store/DisplayFilter.h"
#include "store/DisplayOptions.h"
#include "store/Find.h"
#include "store/OverwriteList.h"
#include "store/OverwriteStatistics.h"
#include "store/PagedScroll.h"
#include "store/Redecoding.h"
#include "store/RxTelegram.h"
#include "store/StoredRow.h"
#include "store/TelegramDecoder.h"
#include "store/TelegramLosses.h"
#include "store/Trigger.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace canrx {

class LocaleFormat;
class TimeZoneInfo;
class SystemColours;

// The platform services the store reads. All must outlive the store.
struct StoreEnvironment {
    const LocaleFormat& locale;
    const TimeZoneInfo& timeZone;
    const SystemColours& colours;
};

class TelegramStore {
public:
    // Each scroll list holds at most this many rows, whatever the telegram limit.
    static constexpr std::size_t RingBufferCap = 1000000;
    // The scroll lists allocate and give back their memory in chunks of this many rows.
    static constexpr std::size_t ScrollChunkRows = 4096;
    static constexpr uint32_t MaxTelegramLimit = 1000000;
    static constexpr uint32_t DefaultTelegramLimit = 10000;

    // Starts with the document defaults (Reset). A null decoder means no symbolic
    // decoding (NoTelegramDecoder).
    explicit TelegramStore(StoreEnvironment environment, std::unique_ptr<TelegramDecoder> decoder = nullptr);
    ~TelegramStore();
    TelegramStore(const TelegramStore&) = delete;
    TelegramStore& operator=(const TelegramStore&) = delete;

    TelegramDecoder& Decoder() { return *m_decoder; }
    const TelegramDecoder& Decoder() const { return *m_decoder; }
    // Decodes the overwrite list with the new decoder at once. The scroll list's rows keep
    // their decoding, and the texts they were decoded for, until they are decoded afresh
    // (Redecode) or cleared.
    void SetDecoder(std::unique_ptr<TelegramDecoder> decoder);

    // Document defaults: recording switches on, limit 10000, marks on, trigger off; clears.
    void Reset();
    // "Clear all lists."
    void Clear();

    // Adds one record: builds its rows, decodes, appends, enforces the limit, updates the
    // overwrite list and counts down the trigger; an overrun counts as a loss. False when
    // the record was refused.
    bool AddTelegram(EntryKind kind, const RxTelegram& record, bool& triggerFired);
    bool AddTelegram(const RxTelegram& record, bool& triggerFired) { return AddTelegram(record.Kind(), record, triggerFired); }

    // Rows of the current view mode (filtered when the display filter is in use).
    int GetItemCount() const;
    // Entry of the (filtered, unless fromFullList) scroll list; false outside the range.
    bool GetEntry(int index, ListEntry& entry, bool fromFullList = false) const;
    // Text of one visible cell of the format's mode; empty outside the range.
    std::string GetCellText(CellColumn column, int row, const CellFormat& format) const;
    // Refills both filtered lists from the full lists; after the filter settings, the
    // decoding switches or the symbol files changed.
    // A paged list's filter reads every page again: `proceed` is asked after each with the
    // share done (0 to 1); when it answers false the filter keeps what it found so far.
    void RebuildFilteredLists(const std::function<bool(double done)>& proceed = {});

    // Decoding afresh with the current decoder and decoding switches (Redecoding.h): the
    // snapshot to decode, and installing what was decoded from it. False when the result
    // no longer fits the store (cleared or loaded meanwhile) and was dropped.
    RedecodeSnapshot TakeRedecodeSnapshot() const;
    bool InstallRedecoded(RedecodedRows decoded);
    // All three steps at once, on this thread.
    void Redecode();

    // Rows first .. last (inclusive, clipped to the list) of the scroll list the view
    // shows (the filtered one while the display filter is in use), in their packed form,
    // which holds no pending texts (GetEntry formats them).
    template <typename Visit>
    void ForEachShownScrollRow(std::size_t first, std::size_t last, Visit visit) const
    {
        if (m_paged) {
            const bool filtered = IsDisplayFilterInUse();
            const std::size_t size = filtered ? FilteredScrollSize() : ScrollSize();
            for (std::size_t i = first; i <= last && i < size; ++i)
                if (const StoredRow* row = PagedRowAt(filtered ? PagedFilteredRow(i) : i))
                    visit(*row);
            return;
        }
        const RowRing& list = IsDisplayFilterInUse() ? m_filteredScroll : m_scroll;
        for (std::size_t i = first; i <= last && i < list.size(); ++i)
            visit(list[i]);
    }

    // The first row of the shown scroll list whose telegram number is `number` or above;
    // events, which carry no number, are passed over. Nothing when no telegram comes that
    // late. Numbers never fall along the list, so this is a binary search.
    std::optional<std::size_t> FirstShownScrollRowFrom(uint32_t number) const;
    // The same in the full scroll list, whatever the display filter shows.
    std::optional<std::size_t> FirstScrollRowFrom(uint32_t number) const;
    // The first row of the shown scroll list with a telegram (a numbered row) whose time
    // is `micros` (since 1970) or later; nothing when none is that late. Times may fall
    // along a list (a log written by several clocks), so the list is walked from its
    // start; a paged list whose times rise starts at the page its page times point to.
    // A paged walk asks `proceed` with the share done; it ends with nothing once
    // `proceed` answers false.
    std::optional<std::size_t> FirstShownScrollRowAtTime(uint64_t micros,
                                                         const std::function<bool(double done)>& proceed = {}) const;
    // The same in the full scroll list, whatever the display filter shows.
    std::optional<std::size_t> FirstScrollRowAtTime(uint64_t micros,
                                                    const std::function<bool(double done)>& proceed = {}) const;
    // The time of the full scroll list's first telegram; nothing while it holds none.
    std::optional<uint64_t> FirstTelegramTime() const;

    // Where the shown scroll list's first row stands: how many rows it dropped from its
    // front since its contents were last replaced (generation). While the generation stays,
    // a row's index falls by exactly the growth of `dropped`, so a view can keep showing
    // the rows of its last refresh while telegrams arrive in between, and a reader that
    // follows the list as it fills and drops (a streaming export) knows how far it got.
    struct ScrollFront {
        uint64_t generation = 0;
        uint64_t dropped = 0;
        bool operator==(const ScrollFront&) const = default;
    };
    ScrollFront ShownScrollFront() const;

    std::size_t ScrollSize() const { return m_paged ? std::size_t(m_paged->RowCount()) : m_scroll.size(); }
    std::size_t FilteredScrollSize() const { return m_paged ? std::size_t(m_pagedFilteredRows) : m_filteredScroll.size(); }
    // Row of the full scroll list without unpacking it; index below ScrollSize(). Of a
    // paged list, the reference holds until a dozen other pages were read; a row whose
    // page cannot be read again (PagedFailure) reads as an empty row.
    const StoredRow& ScrollRowAt(std::size_t index) const
    {
        if (!m_paged)
            return m_scroll[index];
        const StoredRow* row = PagedRowAt(index);
        return row ? *row : m_unreadableRow;
    }
    // The same, null for a row whose page cannot be read again: for readers that must not
    // take an empty row for a telegram.
    const StoredRow* ReadableScrollRowAt(std::size_t index) const
    {
        return m_paged ? PagedRowAt(index) : &m_scroll[index];
    }

    // ---- a recording too large to hold ----
    // Clears the lists; from then on the scroll list keeps no rows but notes where each
    // record's rows start, and makes pages of them again from `source` when they are read
    // (PagedScroll.h). The records the store is given from then on must be those the
    // source reads, in its order. Clear ends it.
    void SetPagedScroll(std::shared_ptr<const ScrollRecordSource> source);
    bool IsPaged() const { return m_paged != nullptr; }
    // After the decoder or the decoding switch changed: counts the paged list's rows again
    // from what it noted of each page, without reading the recording, and forgets the
    // filtered rows (RebuildFilteredLists makes them again). False, with nothing changed,
    // when a page cannot be counted so (a multiplexed message, a page of very many frame
    // keys): the recording must then be read again.
    bool RecountPagedRows();
    // Records taken into the paged list so far.
    uint64_t PagedRecordCount() const { return m_paged ? m_paged->RecordCount() : 0; }
    // Why the last page could not be read again from the recording; empty while all could.
    std::string PagedFailure() const { return m_paged ? m_paged->Failure() : std::string(); }
    // Allocated slots of the scroll lists: whole chunks, with one emptied chunk kept for reuse.
    std::size_t ScrollCapacity() const { return m_scroll.AllocatedSlots(); }
    std::size_t FilteredScrollCapacity() const { return m_filteredScroll.AllocatedSlots(); }
    // Bytes one scroll-list slot takes.
    static constexpr std::size_t RowBytes() { return sizeof(StoredRow); }

    // Overwrite list.
    void UpdateOverwrite(const ListEntry& entry, const std::vector<ListEntry>& decodedRows);
    int GetOverwriteRowCount() const;
    bool GetOverwriteRow(int index, ListEntry& row) const;
    std::size_t RowsBefore(uint32_t number) const;
    std::size_t OverwriteGroupCount() const { return m_overwrite.GroupCount(); }
    // Sorts both overwrite lists by the sort state now (reading them sorts them anyway).
    void SortOverwrite();
    // Nothing until the key had two telegrams.
    std::optional<IntervalStatistics> GetStatistics(uint32_t number) const;
    std::optional<ChangeMarks> GetChangeMarks(uint32_t number) const;
    // Groups of the full overwrite list in display order, with their texts, for writing
    // them out.
    template <typename Visit>
    void ForEachOverwriteGroup(Visit visit) const
    {
        OverwriteGroup formatted;
        for (const uint32_t slot : m_overwrite.Order(m_display.Sort())) {
            const OverwriteGroup& group = m_overwrite.At(slot);
            if (!HasPendingText(group)) {
                visit(group);
                continue;
            }
            formatted = group;
            for (ListEntry& row : formatted.Decoded())
                FormatPendingText(*m_decoder, row);
            visit(std::as_const(formatted));
        }
    }
    // "Reset marker".
    void ResetChangeMarks();

    // Rows restored from a file or an import, bypassing decoding and the add operation.
    // The filtered lists are not touched; call RebuildFilteredLists when done.
    void AppendLoadedRow(const ListEntry& row);
    // Appends a group as the next key; every row gets number = the new group count.
    void AppendLoadedGroup(std::vector<ListEntry> rows);
    void RestoreStatistics(uint32_t number, const IntervalStatistics& statistics);
    void SetTelegramCounter(uint32_t counter) { m_telegramCounter = counter; }
    void SetTriggerNumber(int32_t number) { m_triggerNumber = number; }

    // How the lists are shown. Changing the filter or the decoding switches takes effect
    // for the filtered lists with RebuildFilteredLists, a new sort with SortOverwrite.
    const DisplayOptions& Display() const { return m_display; }
    // False when nothing changed.
    bool SetDisplay(const DisplayOptions& options);

    // Display filter.
    bool IsDisplayFilterInUse() const;
    // A condition on the telegrams' signals the display filter adds to its own tests
    // while decoding is on; null for none. Takes effect with RebuildFilteredLists.
    void SetDisplayCondition(std::shared_ptr<const TelegramCondition> condition);
    const TelegramCondition* DisplayCondition() const { return m_displayCondition.get(); }
    bool PassesDisplayFilter(const ListEntry& row) const;  // as the scroll view shows it
    std::vector<ListEntry> FilterGroup(const OverwriteGroup& group) const;

    // Trigger.
    const TriggerSettings& Trigger() const { return m_trigger; }
    bool SetTrigger(const TriggerSettings& trigger);
    int32_t TriggerNumber() const { return m_triggerNumber; }
    int32_t RemainingAfterTrigger() const { return m_remainingAfterTrigger; }

    // The next or previous matching row of the current view mode's rows.
    std::optional<int> Find(const FindKey& key, int selectedRow,
                            const std::function<bool(int visited)>& proceed = {}) const;

    // Document fields.
    bool RecordInteractions() const { return m_recordInteractions; }
    void SetRecordInteractions(bool on) { m_recordInteractions = on; }
    bool RecordErrorFrames() const { return m_recordErrorFrames; }
    void SetRecordErrorFrames(bool on) { m_recordErrorFrames = on; }
    uint32_t TelegramLimit() const { return m_telegramLimit; }
    void SetTelegramLimit(uint32_t limit) { m_telegramLimit = limit; }
    bool MarkChanges() const { return m_markChanges; }
    // Switching the option starts the marks afresh.
    void SetMarkChanges(bool on);
    uint32_t MarkColour() const { return m_markColour; }
    void SetMarkColour(uint32_t colour) { m_markColour = colour; }
    uint32_t TelegramCounter() const { return m_telegramCounter; }
    // The channel's bit rates for the bus load; Reset restores the defaults.
    const BitRates& ChannelBitRates() const { return m_bitRates; }
    void SetChannelBitRates(const BitRates& rates) { m_bitRates = rates; }
    // Telegrams lost on the way; Clear and Reset start them at 0.
    const TelegramLosses& Losses() const { return m_losses; }
    TelegramLosses& Losses() { return m_losses; }
    void SetLosses(const TelegramLosses& losses) { m_losses = losses; }

    // While suspended (a document loads) the views see no rows and no texts.
    bool Suspended() const { return m_suspended; }
    void SetSuspended(bool on) { m_suspended = on; }

    // The cell format of a mode under the display options, with the store's locale.
    CellFormat CurrentCellFormat(ViewMode mode) const;
    // The same for the mode the display options show.
    CellFormat ShownCellFormat() const { return CurrentCellFormat(m_display.mode); }

private:
    using RowRing = ScrollRing;
    static_assert(ScrollRing::ChunkSize() == ScrollChunkRows);
    static constexpr uint32_t NoSlot = OverwriteList::NoSlot;

    void Append(const ListEntry& row, bool filterInUse);
    void CountTrigger(const RxTelegram& record, bool& triggerFired);
    // The rows decoding makes of a telegram's row while decoding is on; none otherwise.
    void DecodedRowsOf(ListEntry& entry, std::vector<ListEntry>& decoded) const;
    // The rows of one page of a paged list made again from its records, or its rows kept
    // from before; null when its records cannot be read.
    const std::vector<StoredRow>* PagedPage(std::size_t page) const;
    const StoredRow* PagedRowAt(std::size_t row) const;
    // The full list's row of a row of the filtered paged list.
    std::size_t PagedFilteredRow(std::size_t filteredRow) const;
    bool MakePage(std::size_t page, std::vector<StoredRow>& rows) const;
    void RebuildPagedFilter(const std::function<bool(double done)>& proceed);
    void AppendPagedFiltered(uint64_t row);
    std::optional<std::size_t> RowAtTime(bool filtered, uint64_t micros,
                                         const std::function<bool(double done)>& proceed) const;
    // The first row of the filtered paged list that is the full list's row `row` or later.
    std::size_t PagedFilteredFrom(uint64_t row) const;
    // Whether a scroll row passes the display filter; `scratch` takes it unpacked.
    bool StoredRowPasses(const StoredRow& stored, ListEntry& scratch, const CellFormat& format) const;
    // The text of a scroll row read from the list, formatted by the decoder that decoded it.
    void FormatScrollText(ListEntry& row, uint8_t textDecoder) const;
    static bool HasPendingText(const OverwriteGroup& group);
    void RebuildFilteredOverwrite();
    void RedecodeOverwrite();
    void EnforceTelegramLimit();
    uint32_t FindGroup(const ListEntry& entry) const;
    static void FillDecodedRows(std::vector<ListEntry>& rows, const ListEntry& keyRow,
                                const std::vector<ListEntry>& decodedRows);
    void UpdateFilteredGroup(uint32_t slot, bool appendWhenAbsent);
    bool MarksApply(const ListEntry& keyRow) const;
    const OverwriteList& ShownOverwrite() const;
    bool VisibleRow(ViewMode mode, int index, ListEntry& row) const;

    StoreEnvironment m_env;
    std::shared_ptr<TelegramDecoder> m_decoder;
    // Scroll rows with pending texts name their decoder by a number that SetDecoder
    // advances (1 to 255, then 1 again). A decoder replaced while rows of it may remain is
    // kept until they are gone: the list was cleared, or decoded afresh from a snapshot
    // taken after it was replaced. `m_decodersRetired` counts the replacements.
    struct RetiredDecoder {
        uint64_t retirement = 0;
        uint8_t number = 0;
        std::shared_ptr<const TelegramDecoder> decoder;
    };
    uint8_t m_decoderNumber = 1;
    uint64_t m_decodersRetired = 0;
    std::vector<RetiredDecoder> m_retiredDecoders;

    RowRing m_scroll;
    // Rows the scroll list dropped from its front since the last Clear, and a count of
    // the times its contents were replaced: a row's position is m_scrollDropped + index.
    uint64_t m_scrollDropped = 0;
    uint64_t m_generation = 0;
    RowRing m_filteredScroll;
    uint64_t m_filteredDropped = 0;
    uint64_t m_filteredGeneration = 0;
    OverwriteList m_overwrite;
    OverwriteList m_filteredOverwrite;

    // Document fields.
    bool m_recordInteractions = true;
    bool m_recordErrorFrames = true;
    uint32_t m_telegramLimit = DefaultTelegramLimit;
    bool m_markChanges = true;
    uint32_t m_markColour = 0;
    uint32_t m_telegramCounter = 0;
    TriggerSettings m_trigger;
    int32_t m_triggerNumber = -1;
    int32_t m_remainingAfterTrigger = -1;
    BitRates m_bitRates;
    TelegramLosses m_losses;

    DisplayOptions m_display;
    std::string m_lowerFilterText;  // the display filter's text, lower-cased once
    std::shared_ptr<const TelegramCondition> m_displayCondition;
    bool m_suspended = false;

    // A paged scroll list and its filtered rows, as runs of the full list's rows.
    std::unique_ptr<PagedScroll> m_paged;
    TimeStamp m_pagedLastTime = TimeStamp::NoTime();
    struct RowRun {
        uint64_t firstRow = 0;
        uint64_t filteredBefore = 0;
        uint64_t count = 0;
    };
    std::vector<RowRun> m_pagedFiltered;
    uint64_t m_pagedFilteredRows = 0;
    StoredRow m_unreadableRow;

    // Scratch space reused per telegram so that adding allocates nothing in steady state.
    std::vector<ListEntry> m_decodedRows;
};

} // namespace canrx

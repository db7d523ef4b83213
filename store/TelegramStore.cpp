#include "TelegramStore.h"

#include "platform/Locale.h"
#include "platform/SystemColours.h"

#include <algorithm>

namespace canrx {

TelegramStore::TelegramStore(StoreEnvironment environment, std::unique_ptr<TelegramDecoder> decoder)
    : m_env(std::move(environment)),
      m_decoder(decoder ? std::shared_ptr<TelegramDecoder>(std::move(decoder)) : std::make_shared<NoTelegramDecoder>()),
      m_scroll(RingBufferCap),
      m_filteredScroll(RingBufferCap)
{
    Reset();
}

TelegramStore::~TelegramStore() = default;

void TelegramStore::SetDecoder(std::unique_ptr<TelegramDecoder> decoder)
{
    // After 255 replacements without the list being decoded afresh the numbers come round:
    // the oldest replaced decoder goes, and any rows of it left would format with a newer
    // one. The window decodes afresh after every replacement, so this stays theoretical.
    if (m_retiredDecoders.size() == 254)
        m_retiredDecoders.erase(m_retiredDecoders.begin());
    m_retiredDecoders.push_back({++m_decodersRetired, m_decoderNumber, std::move(m_decoder)});
    m_decoderNumber = m_decoderNumber == 255 ? 1 : static_cast<uint8_t>(m_decoderNumber + 1);
    std::erase_if(m_retiredDecoders, [this](const RetiredDecoder& retired) { return retired.number == m_decoderNumber; });
    m_decoder = decoder ? std::move(decoder) : std::make_unique<NoTelegramDecoder>();
    if (m_paged)
        m_paged->Forget();
    // The overwrite list is small enough to follow the new decoder right away.
    RedecodeOverwrite();
    RebuildFilteredOverwrite();
}

void TelegramStore::FormatScrollText(ListEntry& row, uint8_t textDecoder) const
{
    if (!row.textPending)
        return;
    if (textDecoder == m_decoderNumber) {
        FormatPendingText(*m_decoder, row);
        return;
    }
    for (const RetiredDecoder& retired : m_retiredDecoders) {
        if (retired.number == textDecoder) {
            FormatPendingText(*retired.decoder, row);
            return;
        }
    }
    // Only rows of a decoder dropped after 255 replacements get here.
    FormatPendingText(*m_decoder, row);
}

void TelegramStore::Reset()
{
    m_recordInteractions = true;
    m_recordErrorFrames = true;
    m_telegramLimit = DefaultTelegramLimit;
    m_markChanges = true;
    m_markColour = m_env.colours.Colour(SystemColour::Highlight);
    m_bitRates = BitRates{};
    Clear();
    m_trigger = TriggerSettings::Default();
    m_triggerNumber = -1;
    m_remainingAfterTrigger = -1;
}

void TelegramStore::Clear()
{
    m_telegramCounter = 0;
    m_paged.reset();
    m_pagedLastTime = TimeStamp::NoTime();
    m_scroll.clear();
    m_scrollDropped = 0;
    ++m_generation;
    m_overwrite.Clear();
    m_retiredDecoders.clear();
    RebuildFilteredLists();
    m_triggerNumber = -1;
    m_losses = TelegramLosses{};
}

bool TelegramStore::AddTelegram(EntryKind kind, const RxTelegram& record, bool& triggerFired)
{
    triggerFired = false;
    const uint32_t windowText = m_env.colours.Colour(SystemColour::WindowText);
    const uint32_t counterBefore = m_telegramCounter;
    std::optional<ListEntry> built =
        BuildEntry(record, kind, m_telegramCounter, {m_recordErrorFrames, m_recordInteractions}, windowText);
    if (!built) {
        if (m_paged)
            m_paged->Took(0, 0, counterBefore, m_pagedLastTime, nullptr);
        return false;
    }
    ListEntry& entry = *built;
    // Overruns carry no time of their own; the loss is stamped when it reaches the store.
    if (entry.kind == EntryKind::Overrun) {
        if (const uint32_t withheld = record.WithheldCount())
            m_losses.AddWithheld(withheld, WallClockNow());
        else
            m_losses.AddOverrun(WallClockNow());
    }
    if (m_paged) {
        // The rows are made again when a page of them is read; only where they start and
        // the overwrite list are kept.
        entry.deltaTime = TimeDifference(entry.time, m_pagedLastTime);
        m_paged->NoteTime(entry.time);
        DecodedRowsOf(entry, m_decodedRows);
        if (IsDisplayFilterInUse()) {
            const uint64_t firstRow = m_paged->RowCount();
            if (PassesDisplayFilter(entry))
                AppendPagedFiltered(firstRow);
            for (std::size_t i = 0; i < m_decodedRows.size(); ++i)
                if (PassesDisplayFilter(m_decodedRows[i]))
                    AppendPagedFiltered(firstRow + 1 + i);
        }
        m_paged->Took(1 + m_decodedRows.size(), m_decodedRows.size(), counterBefore, m_pagedLastTime,
                      entry.kind == EntryKind::Message ? &record : nullptr);
        m_pagedLastTime = m_decodedRows.empty() ? entry.time : m_decodedRows.back().time;
        UpdateOverwrite(entry, m_decodedRows);
        CountTrigger(record, triggerFired);
        return true;
    }
    entry.deltaTime = m_scroll.empty() ? TimeStamp::NoTime() : TimeDifference(entry.time, m_scroll.back().Time());

    const bool filterInUse = IsDisplayFilterInUse();
    DecodedRowsOf(entry, m_decodedRows);
    Append(entry, filterInUse);
    for (const ListEntry& row : m_decodedRows)
        Append(row, filterInUse);
    EnforceTelegramLimit();
    UpdateOverwrite(entry, m_decodedRows);
    CountTrigger(record, triggerFired);
    return true;
}

void TelegramStore::DecodedRowsOf(ListEntry& entry, std::vector<ListEntry>& decoded) const
{
    decoded.clear();
    if (entry.kind == EntryKind::Message && m_display.decoding.showDecoded)
        DecodeTelegram(*m_decoder, m_env.colours.Colour(SystemColour::GrayText), entry, decoded, SignalTexts::WhenRead);
}

void TelegramStore::CountTrigger(const RxTelegram& record, bool& triggerFired)
{
    if (!m_trigger.enabled)
        return;
    if (record.Info() & RxInfo::Trigger) {
        triggerFired = true;
        m_triggerNumber = static_cast<int32_t>(m_telegramCounter);
        m_remainingAfterTrigger = m_trigger.after;
    }
    if (m_remainingAfterTrigger >= 0)
        --m_remainingAfterTrigger;
}

void TelegramStore::Append(const ListEntry& row, bool filterInUse)
{
    // At the cap every row overwrites the oldest one and releases its side record; asking
    // for both some rows ahead keeps the writes from waiting for memory.
    constexpr std::size_t Ahead = 8;
    if (m_scroll.full() && m_scroll.size() > 2 * Ahead) {
        m_scroll[2 * Ahead].PrefetchRow();
        m_scroll[Ahead].PrefetchSideRecord();
    }
    if (m_scroll.full())
        ++m_scrollDropped;
    m_scroll.push_back(StoredRow(row, m_decoderNumber));
    if (filterInUse && PassesDisplayFilter(row)) {
        if (m_filteredScroll.full())
            ++m_filteredDropped;
        m_filteredScroll.push_back(m_scroll.back());
    }
}

void TelegramStore::EnforceTelegramLimit()
{
    if (m_scroll.empty())
        return;
    // Counted by telegram numbers, not rows: all rows of the oldest telegram go at once,
    // and events (number 0) do not advance the counter.
    const uint32_t first = m_scroll.front().Number();
    if (int64_t(m_telegramCounter) - int64_t(first) < int64_t(m_telegramLimit))
        return;
    // The oldest rows were written long ago: ask for the next ones while these go, or the
    // next telegram waits for memory to read its number.
    constexpr std::size_t Ahead = 8;
    while (!m_scroll.empty() && m_scroll.front().Number() == first) {
        m_scroll.pop_front();
        ++m_scrollDropped;
        if (m_scroll.size() > Ahead)
            m_scroll[Ahead].PrefetchRow();
    }
    while (!m_filteredScroll.empty() && m_filteredScroll.front().Number() == first) {
        m_filteredScroll.pop_front();
        ++m_filteredDropped;
    }
}

TelegramStore::ScrollFront TelegramStore::ShownScrollFront() const
{
    // Odd generations name the filtered list, even ones the full list.
    if (IsDisplayFilterInUse())
        return {2 * m_filteredGeneration + 1, m_filteredDropped};
    return {2 * m_generation, m_scrollDropped};
}

int TelegramStore::GetItemCount() const
{
    if (m_suspended)
        return 0;
    if (m_display.mode == ViewMode::Overwrite)
        return GetOverwriteRowCount();
    // A paged list may hold more rows than a view counts; it shows the first of them.
    const std::size_t rows = IsDisplayFilterInUse() ? FilteredScrollSize() : ScrollSize();
    return static_cast<int>(std::min<std::size_t>(rows, INT32_MAX));
}

bool TelegramStore::GetEntry(int index, ListEntry& entry, bool fromFullList) const
{
    if (m_paged) {
        const bool filtered = !fromFullList && IsDisplayFilterInUse();
        if (index < 0 || std::size_t(index) >= (filtered ? FilteredScrollSize() : ScrollSize()))
            return false;
        const StoredRow* row = PagedRowAt(filtered ? PagedFilteredRow(std::size_t(index)) : std::size_t(index));
        if (!row)
            return false;
        row->UnpackInto(entry);
        FormatScrollText(entry, row->TextDecoder());
        return true;
    }
    const RowRing& list = (!fromFullList && IsDisplayFilterInUse()) ? m_filteredScroll : m_scroll;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return false;
    const StoredRow& row = list[static_cast<std::size_t>(index)];
    row.UnpackInto(entry);
    FormatScrollText(entry, row.TextDecoder());
    return true;
}

namespace {

// Numbers never fall along a list, and events carry none: a binary search over the
// numbered rows.
template <typename NumberAt>
std::optional<std::size_t> FirstRowFrom(std::size_t size, NumberAt numberAt, uint32_t number)
{
    // The number of the first numbered row at or after `row`, looking no further than `end`.
    auto numberFrom = [&numberAt](std::size_t row, std::size_t end, std::size_t& at) {
        for (at = row; at < end; ++at)
            if (const uint32_t found = numberAt(at); found != 0)
                return found;
        return UINT32_MAX;
    };
    std::size_t low = 0;
    std::size_t high = size;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        std::size_t at = 0;
        if (numberFrom(middle, high, at) < number)
            low = at + 1;
        else
            high = middle;
    }
    std::size_t at = 0;
    if (numberFrom(low, size, at) == UINT32_MAX)
        return std::nullopt;
    return at;
}

std::optional<std::size_t> FirstRowFrom(const ScrollRing& list, uint32_t number)
{
    return FirstRowFrom(list.size(), [&list](std::size_t at) { return list[at].Number(); }, number);
}

} // namespace

std::optional<std::size_t> TelegramStore::FirstShownScrollRowFrom(uint32_t number) const
{
    if (m_paged && IsDisplayFilterInUse())
        return FirstRowFrom(
            FilteredScrollSize(), [this](std::size_t at) { return ScrollRowAt(PagedFilteredRow(at)).Number(); }, number);
    if (m_paged)
        return FirstScrollRowFrom(number);
    return FirstRowFrom(IsDisplayFilterInUse() ? m_filteredScroll : m_scroll, number);
}

std::optional<std::size_t> TelegramStore::FirstScrollRowFrom(uint32_t number) const
{
    if (m_paged)
        return FirstRowFrom(ScrollSize(), [this](std::size_t at) { return ScrollRowAt(at).Number(); }, number);
    return FirstRowFrom(m_scroll, number);
}

CellFormat TelegramStore::CurrentCellFormat(ViewMode mode) const
{
    CellFormat format = FormatOf(m_display, mode);
    format.locale = &m_env.locale;
    format.timeZone = &m_env.timeZone;
    return format;
}

bool TelegramStore::VisibleRow(ViewMode mode, int index, ListEntry& row) const
{
    if (mode == ViewMode::Overwrite)
        return GetOverwriteRow(index, row);
    return GetEntry(index, row, false);
}

std::string TelegramStore::GetCellText(CellColumn column, int row, const CellFormat& format) const
{
    if (m_suspended)
        return {};
    ListEntry entry;
    if (!VisibleRow(format.mode, row, entry))
        return {};
    return CellText(entry, column, format);
}

void TelegramStore::RebuildFilteredLists(const std::function<bool(double done)>& proceed)
{
    m_filteredScroll.clear();
    m_filteredDropped = 0;
    ++m_filteredGeneration;
    m_filteredOverwrite.Clear();
    m_pagedFiltered.clear();
    m_pagedFilteredRows = 0;
    if (!IsDisplayFilterInUse())
        return;
    if (m_paged) {
        RebuildPagedFilter(proceed);
    } else {
        const CellFormat format = CurrentCellFormat(ViewMode::Scroll);
        ListEntry row;
        for (const StoredRow& stored : m_scroll)
            if (StoredRowPasses(stored, row, format))
                m_filteredScroll.push_back(stored);
    }
    RebuildFilteredOverwrite();
}

bool TelegramStore::StoredRowPasses(const StoredRow& stored, ListEntry& row, const CellFormat& format) const
{
    // Rows the decoder did not touch pass or fail by their kind alone; only decoded rows
    // need their texts, so most rows of a million are never unpacked.
    if (!(stored.Flags() & EntryFlags::DecodingApplied)) {
        if (!PlainRowPasses(stored.Kind(), m_display.decoding.showRaw))
            return false;
        if (!m_displayCondition || stored.Kind() != EntryKind::Message)
            return true;
        stored.UnpackInto(row);
        return m_displayCondition->Matches(row);
    }
    stored.UnpackInto(row);
    if (!m_lowerFilterText.empty())
        FormatScrollText(row, stored.TextDecoder());
    return PassesRowTest(row, *m_decoder, m_display.decoding, m_display.filter, m_lowerFilterText, format,
                         m_displayCondition.get());
}

void TelegramStore::RebuildFilteredOverwrite()
{
    m_filteredOverwrite.Clear();
    for (const uint32_t slot : m_overwrite.Order(m_display.Sort()))
        UpdateFilteredGroup(slot, true);
}

// ---- decoding afresh -----------------------------------------------------------------

RedecodeSnapshot TelegramStore::TakeRedecodeSnapshot() const
{
    RedecodeSnapshot snapshot;
    snapshot.generation = m_generation;
    snapshot.endPosition = m_scrollDropped + m_scroll.size();
    snapshot.ringCap = m_scroll.max_size();
    snapshot.decode = m_display.decoding.showDecoded;
    snapshot.windowTextColour = m_env.colours.Colour(SystemColour::WindowText);
    snapshot.grayTextColour = m_env.colours.Colour(SystemColour::GrayText);
    snapshot.decodersRetired = m_decodersRetired;
    snapshot.rows.reserve(m_scroll.size());
    snapshot.positions.reserve(m_scroll.size());
    // The decoded copies are made anew from their raw row.
    for (std::size_t i = 0; i < m_scroll.size(); ++i) {
        const StoredRow& row = m_scroll[i];
        if (row.IsDecodedCopy())
            continue;
        snapshot.rows.push_back(row);
        snapshot.positions.push_back(m_scrollDropped + i);
    }
    return snapshot;
}

bool TelegramStore::InstallRedecoded(RedecodedRows decoded)
{
    // A paged list's rows are decoded when their page is made.
    if (m_paged || !decoded.rows || decoded.generation != m_generation || decoded.rows->max_size() != m_scroll.max_size())
        return false;
    ScrollRing& fresh = *decoded.rows;
    // Telegrams whose raw row left the list meanwhile (telegram limit, cap) leave with
    // all their new rows; rows the new list's own cap dropped are gone already.
    const auto kept = std::lower_bound(decoded.positions.begin(), decoded.positions.end(), m_scrollDropped);
    const uint64_t firstKept = kept == decoded.positions.end()
                                   ? decoded.outputCount
                                   : decoded.firstOutput[std::size_t(kept - decoded.positions.begin())];
    for (uint64_t row = decoded.outputCount - fresh.size(); row < firstKept && !fresh.empty(); ++row)
        fresh.pop_front();
    // Rows that arrived meanwhile were decoded as they came, by the decoder now in use.
    const uint64_t arrivedFrom = decoded.endPosition > m_scrollDropped ? decoded.endPosition - m_scrollDropped : 0;
    for (std::size_t i = std::size_t(arrivedFrom); i < m_scroll.size(); ++i)
        fresh.push_back(m_scroll[i]);
    m_scroll.swap(fresh);
    m_scrollDropped = 0;
    ++m_generation;
    // Rows decoded afresh hold their texts; rows that arrived since the snapshot were
    // decoded by the decoder in use then or a later one.
    std::erase_if(m_retiredDecoders,
                  [&](const RetiredDecoder& retired) { return retired.retirement <= decoded.decodersRetired; });
    RedecodeOverwrite();
    RebuildFilteredLists();
    SortOverwrite();
    return true;
}

void TelegramStore::Redecode()
{
    RedecodeProgress progress;
    InstallRedecoded(RedecodeRows(TakeRedecodeSnapshot(), *m_decoder, progress));
}

void TelegramStore::RedecodeOverwrite()
{
    // The groups stay as they are; only their key rows' decoding is made anew.
    const bool decode = m_display.decoding.showDecoded;
    const uint32_t windowText = m_env.colours.Colour(SystemColour::WindowText);
    const uint32_t grayText = m_env.colours.Colour(SystemColour::GrayText);
    ListEntry raw;
    for (uint32_t slot = 0; slot < m_overwrite.GroupCount(); ++slot) {
        if (!m_overwrite.Has(slot))
            continue;
        OverwriteList::Group& group = m_overwrite.Edit(slot);
        ListEntry& key = group.front();
        if (key.kind != EntryKind::Message)
            continue;
        const std::size_t oldSize = group.size();
        raw = key;
        RestoreRawRow(raw, windowText);
        m_decodedRows.clear();
        if (decode)
            DecodeTelegram(*m_decoder, grayText, raw, m_decodedRows, SignalTexts::WhenRead);
        key.flags = raw.flags;
        key.textColour = raw.textColour;
        key.name = raw.name;
        key.decodedText = raw.decodedText;
        FillDecodedRows(group.Decoded(), key, m_decodedRows);
        m_overwrite.Changed(slot, oldSize);
    }
    m_decodedRows.clear();
}

// ---- display filter and trigger -----------------------------------------------------

bool TelegramStore::IsDisplayFilterInUse() const
{
    return canrx::IsDisplayFilterInUse(*m_decoder, m_display.decoding, m_display.filter, m_displayCondition.get());
}

void TelegramStore::SetDisplayCondition(std::shared_ptr<const TelegramCondition> condition)
{
    m_displayCondition = std::move(condition);
}

bool TelegramStore::PassesDisplayFilter(const ListEntry& row) const
{
    return PassesRowTest(row, *m_decoder, m_display.decoding, m_display.filter, m_lowerFilterText,
                         CurrentCellFormat(ViewMode::Scroll), m_displayCondition.get());
}

std::vector<ListEntry> TelegramStore::FilterGroup(const OverwriteGroup& group) const
{
    std::vector<ListEntry> passing;
    if (!IsDisplayFilterInUse())
        return passing;
    const CellFormat format = CurrentCellFormat(ViewMode::Overwrite);
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (PassesRowTest(group[i], *m_decoder, m_display.decoding, m_display.filter, m_lowerFilterText, format,
                          m_displayCondition.get()))
            passing.push_back(group[i]);
    }
    return passing;
}

bool TelegramStore::SetDisplay(const DisplayOptions& options)
{
    if (options == m_display)
        return false;
    m_display = options;
    m_lowerFilterText = LowerCase(options.filter.text);
    if (m_paged)
        m_paged->Forget();
    return true;
}

bool TelegramStore::SetTrigger(const TriggerSettings& trigger)
{
    if (trigger == m_trigger)
        return false;
    m_trigger = trigger;
    return true;
}

std::optional<int> TelegramStore::Find(const FindKey& key, int selectedRow,
                                       const std::function<bool(int visited)>& proceed) const
{
    return FindRow(
        key, selectedRow, GetItemCount(), [this](int index, ListEntry& row) { return VisibleRow(m_display.mode, index, row); },
        proceed);
}

} // namespace canrx

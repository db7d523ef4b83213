// The overwrite list's side of the telegram store: one group per identifier with its
// decoded rows, interval statistics and the marks of the characters that changed.

#include "TelegramStore.h"

#include <algorithm>

namespace canrx {

namespace {

// A data text and an ASCII text on the stack, for comparing telegrams without allocating.
struct MarkTexts {
    // Holds the text FormatDataText wrote; only its first dataLength characters are meaningful,
    // and an unfilled MarkTexts gives two empty views.
    char data[MaxDataTextLength];
    std::size_t dataLength = 0;
    char ascii[MaxAsciiTextLength];
    std::size_t asciiLength = 0;

    // Formats the row's data in the number format chosen by hex, and its ASCII text, keeping the
    // lengths the formatters return.
    void Fill(const ListEntry& row, bool hex)
    {
        dataLength = FormatDataText(data, row, hex);
        asciiLength = FormatAsciiText(ascii, row);
    }
    std::string_view Data() const { return {data, dataLength}; }
    std::string_view Ascii() const { return {ascii, asciiLength}; }
};

} // namespace

// Returns the slot of the group a telegram belongs to, or NoSlot when none fits, so the caller
// makes a new group. Groups sharing a key are chained from FirstWithKey through NextSameKey.
uint32_t TelegramStore::FindGroup(const ListEntry& entry) const
{
    uint32_t slot = m_overwrite.FirstWithKey(OverwriteList::KeyOf(entry));
    if (slot == NoSlot)
        return NoSlot;
    // Telegrams of a decoded message with a multiplexor share a group only when their
    // multiplexor values agree (a group whose telegram yields no value matches any).
    std::optional<uint32_t> multiplexor;
    // A multiplexor value is read only when decoding is shown and the decoder knows the message;
    // otherwise every group of the key matches.
    if (m_display.decoding.showDecoded && m_decoder->IsDecodedMessage(MessageKey(entry)))
        multiplexor = m_decoder->MultiplexorValue(entry);
    // With no multiplexor to compare and a single group under the key, that group is the answer
    // without computing any position.
    if (!multiplexor && m_overwrite.At(slot).NextSameKey() == NoSlot)
        return slot;
    // Groups are searched from the front of the list: the first match in list order wins.
    uint32_t best = NoSlot;
    std::size_t bestPosition = 0;
    const OverwriteSort sort = m_display.Sort();
    for (; slot != NoSlot; slot = m_overwrite.At(slot).NextSameKey()) {
        if (multiplexor) {
            // A group's first row is its key telegram, whose multiplexor value decides the match.
            const auto other = m_decoder->MultiplexorValue(m_overwrite.At(slot).front());
            if (other && *other != *multiplexor)
                continue;
        }
        // The last group in the chain, reached with no earlier match, is the only candidate, so
        // its position is not needed.
        if (m_overwrite.At(slot).NextSameKey() == NoSlot && best == NoSlot)
            return slot;
        // Among several matching groups the one nearest the front of the current sort wins, e.g.
        // matches at positions 7 and 3 give the one at 3.
        const std::size_t position = m_overwrite.Position(slot, sort);
        if (best == NoSlot || position < bestPosition) {
            best = slot;
            bestPosition = position;
        }
    }
    // NoSlot here when every group of the key carried a different multiplexor value.
    return best;
}

// Resizes rows to exactly decodedRows.size(), each a copy of keyRow with the decoded fields laid
// over it; an empty decodedRows empties rows.
void TelegramStore::FillDecodedRows(std::vector<ListEntry>& rows, const ListEntry& keyRow,
                                                const std::vector<ListEntry>& decodedRows)
{
    rows.resize(decodedRows.size());
    for (std::size_t i = 0; i < decodedRows.size(); ++i) {
        const ListEntry& d = decodedRows[i];
        ListEntry& row = rows[i];
        // Copying the key first gives each decoded row the group's number, count, time and data,
        // so it shows with the latest telegram.
        row = keyRow;
        row.flags = d.flags;
        row.subIndex = d.subIndex;
        row.decodeGroup = d.decodeGroup;
        row.textColour = d.textColour;
        row.name = d.name;
        row.decodedText = d.decodedText;
        row.textPending = d.textPending;
    }
}

// A group without decoded rows yields false.
bool TelegramStore::HasPendingText(const OverwriteGroup& group)
{
    return std::any_of(group.Decoded().begin(), group.Decoded().end(),
                       [](const ListEntry& row) { return row.textPending; });
}

// Folds a telegram into its group: an existing group's key row takes the new time, data and count
// and its decoded rows are rebuilt; with no group, a new one is appended at the next slot. Marks,
// interval statistics and the filtered copy follow the key.
void TelegramStore::UpdateOverwrite(const ListEntry& entry, const std::vector<ListEntry>& decodedRows)
{
    // Kinds without groups leave the overwrite list untouched.
    if (!OverwriteList::HasGroups(entry.kind))
        return;
    uint32_t slot = FindGroup(entry);
    if (slot != NoSlot) {
        OverwriteList::Group& group = m_overwrite.Edit(slot);
        const std::size_t oldSize = group.size();
        ListEntry& key = group.front();
        ChangeMarkState& marks = group.Marks();
        // The marks compare with the texts of the key's previous telegram, which is the
        // key row until it is overwritten here. In the same number format they follow
        // from the bytes alone; only a switched format needs the texts.
        const bool sameFormat = marks.hex == m_display.dataHex;
        MarkTexts before;
        // Only the first storedCount bytes, from the key's DLC, are used.
        std::array<uint8_t, 64> storedBytes;
        std::size_t storedCount = 0;
        // The previous bytes or texts must be taken here, before the key row is overwritten below.
        if (marks.present && MarksApply(entry)) {
            if (sameFormat) {
                storedCount = DlcToByteCount(key.dlc);
                std::copy_n(key.data.begin(), storedCount, storedBytes.begin());
            } else {
                before.Fill(key, marks.hex);
            }
        }
        ++key.count;
        // The gap is measured from the old key time, so this line must come before time is
        // replaced.
        key.deltaTime = TimeDifference(entry.time, key.time);
        key.time = entry.time;
        key.data = entry.data;
        key.frameType = entry.frameType;
        key.selfReceived = entry.selfReceived;
        key.dlc = entry.dlc;
        key.flags = entry.flags;
        key.subIndex = entry.subIndex;
        key.textColour = entry.textColour;
        // A group that had no decoded rows and gets none skips the rebuild; otherwise old rows are
        // replaced or cleared.
        if (!decodedRows.empty() || !group.Decoded().empty())
            FillDecodedRows(group.Decoded(), key, decodedRows);
        // oldSize was taken before FillDecodedRows changed the group's size.
        m_overwrite.Changed(slot, oldSize);
        // Each repeat adds one interval; a new group adds none, its deltaTime being NoTime.
        group.Statistics().Add(key.deltaTime);
        // false: a group absent from the filtered copy is not added here.
        UpdateFilteredGroup(slot, false);
        if (MarksApply(key)) {
            if (marks.present && sameFormat) {
                // The width per byte handed to MarkChangedBytes is 2 characters in hex and 3
                // otherwise.
                MarkChangedBytes(std::span(storedBytes).first(storedCount),
                                 std::span(key.data).first(DlcToByteCount(key.dlc)), m_display.dataHex ? 2 : 3, marks);
            } else if (marks.present) {
                // Format switched: the texts are compared character by character, and the marks
                // take the new format so the next telegram can compare bytes again.
                MarkTexts after;
                after.Fill(key, m_display.dataHex);
                MarkChangedCharacters(before.Data(), after.Data(), marks.dataMask);
                MarkChangedCharacters(before.Ascii(), after.Ascii(), marks.asciiMask);
                marks.hex = m_display.dataHex;
            } else {
                // No marks yet: they are created in the current format, so the next telegram has
                // something to compare with.
                marks = {0, 0, true, m_display.dataHex};
            }
        }
        return;
    }
    // New groups go at the end, number being slot plus one, e.g. with 5 groups the new one is slot
    // 5, number 6.
    slot = static_cast<uint32_t>(m_overwrite.GroupCount());
    std::vector<ListEntry> rows(1, entry);
    ListEntry& key = rows.front();
    key.number = slot + 1;
    key.count = 1;
    key.deltaTime = TimeStamp::NoTime();
    // Only messages get decoded rows, placed after the key row within the group.
    if (entry.kind == EntryKind::Message) {
        std::vector<ListEntry> decoded;
        FillDecodedRows(decoded, key, decodedRows);
        rows.insert(rows.end(), decoded.begin(), decoded.end());
    }
    m_overwrite.PutIndexed(slot, rows);
    // Marks start with the group so its second telegram can be compared.
    if (MarksApply(rows.front()))
        m_overwrite.Edit(slot).Marks() = {0, 0, true, m_display.dataHex};
    UpdateFilteredGroup(slot, true);
}

// Refreshes one group in the filtered copy while a display filter is in use; appendWhenAbsent lets
// a new group join it.
void TelegramStore::UpdateFilteredGroup(uint32_t slot, bool appendWhenAbsent)
{
    if (!IsDisplayFilterInUse())
        return;
    // A group that no longer passes keeps its old filtered rows until the next rebuild.
    if (!appendWhenAbsent && !m_filteredOverwrite.Has(slot))
        return;
    const std::vector<ListEntry> passing = FilterGroup(m_overwrite.At(slot));
    // No passing rows leaves the filtered copy as it was.
    if (!passing.empty())
        m_filteredOverwrite.Put(slot, passing);
}

bool TelegramStore::MarksApply(const ListEntry& keyRow) const
{
    // Marking is off for remote frames and any non-message kind.
    return m_markChanges && keyRow.kind == EntryKind::Message && keyRow.frameType != FrameType::Remote;
}

const OverwriteList& TelegramStore::ShownOverwrite() const
{
    return IsDisplayFilterInUse() ? m_filteredOverwrite : m_overwrite;
}

int TelegramStore::GetOverwriteRowCount() const
{
    return static_cast<int>(ShownOverwrite().RowCount());
}

// An index below zero, or one for which Row finds nothing, returns false and leaves row as it was.
bool TelegramStore::GetOverwriteRow(int index, ListEntry& row) const
{
    if (index < 0)
        return false;
    const ListEntry* found = ShownOverwrite().Row(static_cast<std::size_t>(index), m_display.Sort());
    if (!found)
        return false;
    row = *found;
    // SetDecoder decodes the overwrite list afresh: its texts are always the decoder's own.
    FormatPendingText(*m_decoder, row);
    return true;
}

std::size_t TelegramStore::RowsBefore(uint32_t number) const
{
    return ShownOverwrite().RowsBefore(number, m_display.Sort());
}

void TelegramStore::SortOverwrite()
{
    m_overwrite.Sort(m_display.Sort());
    m_filteredOverwrite.Sort(m_display.Sort());
}

std::optional<IntervalStatistics> TelegramStore::GetStatistics(uint32_t number) const
{
    // Group numbers are slot plus one; 0, an unknown number, or a group with no interval recorded
    // yet gives no statistics.
    if (number == 0 || !m_overwrite.Has(number - 1) || m_overwrite.At(number - 1).Statistics().Count() == 0)
        return std::nullopt;
    return m_overwrite.At(number - 1).Statistics();
}

std::optional<ChangeMarks> TelegramStore::GetChangeMarks(uint32_t number) const
{
    if (number == 0 || !m_overwrite.Has(number - 1) || !m_overwrite.At(number - 1).Marks().present)
        return std::nullopt;
    const ChangeMarkState& marks = m_overwrite.At(number - 1).Marks();
    const ListEntry& key = m_overwrite.At(number - 1).front();
    // The data text is formatted in the format the marks were made in, so the mask lines up with
    // its characters.
    return ChangeMarks{key.number, DataText(key, marks.hex), marks.dataMask, AsciiText(key), marks.asciiMask};
}

void TelegramStore::ResetChangeMarks()
{
    for (uint32_t slot = 0; slot < m_overwrite.GroupCount(); ++slot)
        m_overwrite.Edit(slot).Marks() = ChangeMarkState();
}

void TelegramStore::AppendLoadedRow(const ListEntry& row)
{
    // A full ring counts one more dropped row before the push.
    if (m_scroll.full())
        ++m_scrollDropped;
    m_scroll.push_back(StoredRow(row));
}

// Every row of a loaded group gets the group's number; an empty group is ignored, and no marks or
// filtered rows are set up here.
void TelegramStore::AppendLoadedGroup(std::vector<ListEntry> rows)
{
    if (rows.empty())
        return;
    const uint32_t slot = static_cast<uint32_t>(m_overwrite.GroupCount());
    for (ListEntry& row : rows)
        row.number = slot + 1;
    m_overwrite.PutIndexed(slot, rows);
}

void TelegramStore::RestoreStatistics(uint32_t number, const IntervalStatistics& statistics)
{
    // Group numbers are slot plus one; 0 or an unknown number restores nothing.
    if (number == 0 || !m_overwrite.Has(number - 1))
        return;
    m_overwrite.Edit(number - 1).Statistics() = statistics;
}

void TelegramStore::SetMarkChanges(bool on)
{
    if (on == m_markChanges)
        return;
    // Marks are cleared only on a real switch, so marks made in one setting never carry into the
    // other.
    m_markChanges = on;
    ResetChangeMarks();
}

} // namespace canrx

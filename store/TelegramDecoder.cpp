/*
 * Expands a raw telegram into its decoded rows and can undo this again. Rows get their signal text
 * either now or later through FormatPendingText, as `texts` asks. The raw entry is marked and
 * greyed, while the rows share the message's colour.
 */
#include "TelegramDecoder.h"

namespace canrx {

void DecodeTelegram(const TelegramDecoder& decoder, uint32_t grayTextColour, ListEntry& entry,
                    std::vector<ListEntry>& rows, SignalTexts texts)
{
    rows.clear();
    entry.flags |= EntryFlags::DecodingApplied;
    const bool found = decoder.ExpandRows(entry, rows);
    // An unknown message gets one row, a copy of the entry flagged Undefined.
    if (!found) {
        entry.flags |= EntryFlags::Undefined;
        rows.assign(1, entry);
    } else if (rows.empty()) {
        rows.assign(1, entry);
    } else {
        // subIndex numbers the rows 0, 1, 2 … within the telegram.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].subIndex = static_cast<uint16_t>(i);
            if (texts == SignalTexts::Now)
                rows[i].decodedText = decoder.RowText(rows[i]);
            else
                rows[i].textPending = true;
        }
    }
    // RawRow is set only after the rows were copied, so the rows carry DecodingApplied without it,
    // which IsDecodedCopy tests.
    entry.flags |= EntryFlags::RawRow;
    entry.textColour = grayTextColour;
    rows.front().name = decoder.MessageName(entry);
    // The colour is the message's: one look-up serves all rows of the telegram.
    const uint32_t colour = decoder.RowColour(rows.front());
    for (ListEntry& row : rows)
        row.textColour = colour;
}

void FormatPendingText(const TelegramDecoder& decoder, ListEntry& row)
{
    if (!row.textPending)
        return;
    row.decodedText = decoder.RowText(row);
    row.textPending = false;
}

void RestoreRawRow(ListEntry& entry, uint32_t windowTextColour)
{
    // Clears every mark DecodeTelegram set and returns the entry to the window's colour.
    entry.flags &= static_cast<uint16_t>(~(EntryFlags::DecodingApplied | EntryFlags::RawRow | EntryFlags::Undefined));
    entry.textColour = windowTextColour;
    entry.name.clear();
    entry.decodedText.clear();
    entry.textPending = false;
    entry.subIndex = 0;
    entry.decodeGroup = 0;
}

} // namespace canrx

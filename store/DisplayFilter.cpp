/*
 * Decides for the views whether the display filter has any work to do, and whether one stored row
 * passes it. IsDisplayFilterInUse is the cheap check that lets views skip filtering. PassesRowTest
 * runs once per row and takes the search text already lower-cased by LowerCase, so the text is not
 * lower-cased again for each row.
 */
#include "DisplayFilter.h"

#include <algorithm>
#include <cctype>

namespace canrx {

bool IsDisplayFilterInUse(const TelegramDecoder& decoder, const DecodingSwitches& decoding,
                          const DisplayFilterSettings& filter, const TelegramCondition* condition)
{
    // Decoding off wins over every other setting, including a set condition.
    if (!decoding.showDecoded)
        return false;
    if (condition)
        return true;
    if (decoding.showRaw != ShowRawMode::All || !decoding.showUndefined)
        return true;
    if (decoder.AnyMessageDisabled())
        return true;
    return !filter.text.empty() && (filter.searchName || filter.searchData);
}

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool PassesRowTest(const ListEntry& row, const TelegramDecoder& decoder, const DecodingSwitches& decoding,
                   const DisplayFilterSettings& filter, std::string_view lowerText, const CellFormat& format,
                   const TelegramCondition* condition)
{
    // The condition judges telegram rows only; rows of other kinds go on to the remaining tests.
    if (condition && row.kind == EntryKind::Message && !condition->Matches(row))
        return false;
    const ShowRawMode showRaw = decoding.showRaw;
    if (!row.Has(EntryFlags::DecodingApplied))
        return PlainRowPasses(row.kind, showRaw);
    if (row.Has(EntryFlags::RawRow))
        return showRaw == ShowRawMode::All || (showRaw == ShowRawMode::DecodedOnly && !row.Has(EntryFlags::Undefined));
    if (row.Has(EntryFlags::Undefined))
        return decoding.showUndefined;
    if (!decoder.IsDecodedMessage(MessageKey(row)))
        return false;
    if (lowerText.empty())
        return true;
    if (row.textPending) {
        ListEntry formatted = row;
        FormatPendingText(decoder, formatted);
        return PassesRowTest(formatted, decoder, decoding, filter, lowerText, format, condition);
    }
    bool match = false;
    if (filter.searchName)
        match = LowerCase(CellText(row, CellColumn::IdOrName, format)).find(lowerText) != std::string::npos;
    if (!match && filter.searchData)
        match = LowerCase(CellText(row, CellColumn::Data, format)).find(lowerText) != std::string::npos;
    // The invert flag flips only the text match; rows hidden by the earlier tests stay hidden.
    return match != filter.invert;
}

} // namespace canrx

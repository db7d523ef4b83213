#pragma once
// The display filter: which stored rows the views show while symbolic decoding is on.
// It hides raw, undefined or decoded rows by the decoding switches and keeps only
// decoded rows whose name or decoded data contain a search text. A condition on the
// telegrams' signals (store/TelegramCondition.h), when one is set, also hides every row
// of a telegram that does not meet it; events, overruns and error frames stay.

#include "store/ListEntry.h"
#include "store/CellText.h"
#include "store/TelegramCondition.h"
#include "store/TelegramDecoder.h"

#include <string>
#include <string_view>

namespace canrx {

struct DisplayFilterSettings {
    std::string text;         // empty: no text filter
    bool invert = false;
    bool searchName = true;   // search the message-name column
    bool searchData = true;   // search the decoded-data column

    friend bool operator==(const DisplayFilterSettings&, const DisplayFilterSettings&) = default;
};

// False while decoding is off: then views read the full lists.
bool IsDisplayFilterInUse(const TelegramDecoder& decoder, const DecodingSwitches& decoding,
                          const DisplayFilterSettings& filter, const TelegramCondition* condition = nullptr);

std::string LowerCase(std::string_view text);

// The row test of a row the decoder did not touch (flag DecodingApplied clear): events,
// overruns and error frames always pass, telegrams while all raw rows are shown.
inline bool PlainRowPasses(EntryKind kind, ShowRawMode showRaw)
{
    return kind != EntryKind::Message || showRaw == ShowRawMode::All;
}

// The row test, for use while the filter is in use. lowerText is the filter text
// lower-cased; format decides how the name and data cells read. A pending text is
// formatted by `decoder` when the test needs it.
bool PassesRowTest(const ListEntry& row, const TelegramDecoder& decoder, const DecodingSwitches& decoding,
                   const DisplayFilterSettings& filter, std::string_view lowerText, const CellFormat& format,
                   const TelegramCondition* condition = nullptr);

} // namespace canrx

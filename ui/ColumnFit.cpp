/*
 * Measures each column of a mode against its headings and against a fixed set of extreme sample
 * rows. The result is the pixel width each column needs in the given fonts, with padding added.
 */
#include "ColumnFit.h"

#include "store/ListEntry.h"
#include "ui/ListColumns.h"
#include "ui/TextContexts.h"

#include <algorithm>

namespace canrx {

namespace {

// Rows whose cells are the widest of their column.
std::vector<ListEntry> WidestRows()
{
    // One data row carrying the large values given to each numeric field here; the variants below
    // are copies of it.
    ListEntry telegram;
    telegram.number = 99999999;
    telegram.count = 99999999;
    telegram.time = {2000000000, 999, 999};
    telegram.deltaTime = {99999, 999, 999};
    telegram.extended = 1;
    telegram.identifier = 0x1FFFFFFF;
    telegram.dlc = 8;
    std::vector<ListEntry> rows;
    // Two data patterns, 0xFF bytes and the letter W, so that both the numeric and the character
    // forms of the data are measured with a wide value.
    for (const uint8_t byte : {uint8_t(0xFF), uint8_t('W')}) {
        std::fill(telegram.data.begin(), telegram.data.begin() + 8, byte);
        rows.push_back(telegram);
    }
    ListEntry remote = telegram;
    remote.frameType = FrameType::Remote;
    rows.push_back(remote);
    ListEntry error = telegram;
    error.kind = EntryKind::Error;
    // One error row for each of the 256 possible error codes, each with its code as identifier.
    // The longest error text is measured whichever code it belongs to.
    for (int code = 0; code < 256; ++code) {
        error.errorCode = uint8_t(code);
        error.identifier = uint32_t(code);
        rows.push_back(error);
    }
    return rows;
}

} // namespace

std::vector<int> NeededColumnWidths(const CellFormat& format, const QFontMetrics& list, const QFontMetrics& header,
                                    const ColumnFitPadding& padding)
{
    // Built on the first call only and reused by every later call.
    static const std::vector<ListEntry> rows = WidestRows();
    std::vector<int> widths;
    for (const ListColumn& column : ListColumns(format.mode)) {
        const ColumnKind& kind = column.kind;
        int width = 0;
        for (const char* heading : {kind.heading, kind.switchedHeading, kind.decodedHeading})
            if (heading)
                width = std::max(width, header.horizontalAdvance(ListText::tr(heading)) + padding.header);
        // The type labels are painted, in a width of their own.
        if (kind.cell != CellColumn::Type) {
            for (const ListEntry& row : rows) {
                const std::string text = CellText(row, kind.cell, format);
                // Latin-1 for the ASCII column, whose bytes need not form valid UTF-8.
                const QString shown = kind.cell == CellColumn::Ascii ? QString::fromLatin1(text) : QString::fromUtf8(text);
                width = std::max(width, list.horizontalAdvance(shown) + padding.cell);
            }
        }
        widths.push_back(width);
    }
    return widths;
}

} // namespace canrx

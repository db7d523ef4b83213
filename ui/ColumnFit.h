#pragma once
// How wide the columns of a telegram list must be to show their headings and their
// widest values uncut in a given font: the default widths follow from it, so that a
// larger font or another language never starts with cut-off texts. The widest values
// are those of real cells (a telegram number of eight digits, an extended identifier,
// eight data bytes, the longest error frame text), made by the same CellText the list uses.

#include "store/CellText.h"

#include <QFontMetrics>

#include <vector>

namespace canrx {

struct ColumnFitPadding {
    int header = 0;  // around a heading: margins and the sort arrow
    int cell = 0;    // around a cell's text
};

// One width per logical column of the mode, in pixels, for the cell format's switches.
std::vector<int> NeededColumnWidths(const CellFormat& format, const QFontMetrics& list, const QFontMetrics& header,
                                    const ColumnFitPadding& padding);

} // namespace canrx

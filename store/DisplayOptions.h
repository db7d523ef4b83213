#pragma once
// How the lists are shown: the view mode, the number and time formats, the overwrite
// list's sort, the display filter and the decoding switches. The window owns and saves
// them; the store is handed them and derives from them which rows its filtered lists
// hold, the order of the overwrite list and the texts its change marks compare.

#include "store/CellText.h"
#include "store/DisplayFilter.h"
#include "store/OverwriteList.h"

namespace canrx {

struct DisplayOptions {
    ViewMode mode = ViewMode::Scroll;
    bool identifierHex = true;
    bool dataHex = true;
    bool relativeTime = false;
    int sortColumn = 0;
    bool sortAscending = true;
    DisplayFilterSettings filter;
    DecodingSwitches decoding;

    // The overwrite list's order under these options.
    OverwriteSort Sort() const { return {sortColumn, sortAscending, relativeTime, decoding.showDecoded}; }

    friend bool operator==(const DisplayOptions&, const DisplayOptions&) = default;
};

// The cell format of a mode under these options; locale and time zone stay to be set.
inline CellFormat FormatOf(const DisplayOptions& options, ViewMode mode)
{
    CellFormat format;
    format.mode = mode;
    format.decoding = options.decoding.showDecoded;
    format.identifierHex = options.identifierHex;
    format.dataHex = options.dataHex;
    format.relativeTime = options.relativeTime;
    format.showRaw = options.decoding.showRaw;
    return format;
}

} // namespace canrx

#pragma once
// The columns of the telegram lists, described once: for each view mode and logical
// column the cell it shows, its headings and tips, the text of its show/hide command, its
// alignment, its default width and the settings key of its width. The model's header,
// the column menus and the column layout all read this table, so a column is renamed,
// resized or added in one place.

#include "store/CellText.h"

#include <cstddef>
#include <span>

namespace canrx {

// Logical columns in their fixed order per mode: the rows of the tables below.
enum class ScrollColumn : int { No, Time, Type, Id, Dlc, Data, Ascii, Count_ };
enum class OverwriteColumn : int { No, Time, Count, Type, Id, Dlc, Data, Ascii, Count_ };

inline constexpr std::size_t ScrollColumns = std::size_t(ScrollColumn::Count_);
inline constexpr std::size_t OverwriteColumns = std::size_t(OverwriteColumn::Count_);

// The texts below are the English sources; the catalogue translates them, like every
// other text of the lists, in this context.
inline constexpr char ListTextContext[] = "TelegramListView";

enum class ColumnAlignment { Left, Center, Right };

// The view switch that chooses between a column's two headings and tips.
enum class HeadingSwitch { None, RelativeTime, DecimalIdentifier, DecimalData };

// How one kind of column looks, in whichever mode's list it stands.
struct ColumnKind {
    CellColumn cell;
    int defaultWidth;  // pixels at 96 per inch
    ColumnAlignment alignment;
    ColumnAlignment decodedAlignment;  // while symbolic decoding is on
    bool shownWhileDecoding;
    const char* menuText;  // its show/hide command
    HeadingSwitch headingSwitch;
    const char* heading;
    const char* switchedHeading;  // while the switch is on
    const char* decodedHeading;   // while decoding, whatever the switch; null: as without
    const char* tip;
    const char* switchedTip;  // while the switch is on; null: the tip
};

// One logical column of a mode's list.
struct ListColumn {
    ColumnKind kind;
    const char* widthKey;  // persisted in the user's settings, so the spelling stays
};

// A mode's logical columns in their fixed order.
std::span<const ListColumn> ListColumns(ViewMode mode);
// One of them; a logical column the list lacks (-1) reads as the first.
const ListColumn& ListColumnAt(ViewMode mode, int logical);

} // namespace canrx

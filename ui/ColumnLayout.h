#pragma once
// The column layout both telegram list views share: for each display mode the list
// column of every logical column, its current and default width and the display order.
// Widths are read when the layout is created, orders by the views at their first
// update; both are written back when the layout is destroyed. The default widths and the
// settings keys of the widths are those of ListColumns.

#include "platform/SettingsStore.h"
#include "store/ListEntry.h"
#include "store/CellText.h"
#include "ui/ListColumns.h"

#include <cstdint>
#include <string>
#include <vector>

namespace canrx {

class ColumnLayout {
public:
    // pixelsPerInch: the horizontal resolution of the main window's screen; default
    // widths are given at 96.
    ColumnLayout(SettingsStore& settings, std::string section, int pixelsPerInch = 96);
    ~ColumnLayout();
    ColumnLayout(const ColumnLayout&) = delete;
    ColumnLayout& operator=(const ColumnLayout&) = delete;

    struct Mode {
        std::vector<int> index;         // list column of each logical column, -1 absent
        std::vector<int> width;         // current width, 0 = hidden
        std::vector<int> defaultWidth;  // scaled defaults
        std::vector<int> order;         // display order of the list columns
    };

    Mode& Of(ViewMode mode) { return mode == ViewMode::Scroll ? m_scroll : m_overwrite; }
    const Mode& Of(ViewMode mode) const { return mode == ViewMode::Scroll ? m_scroll : m_overwrite; }

    // Sets the list column indices of the column set a mode shows with or without
    // symbolic decoding (with decoding the DLC column is absent and Name takes the ID slot).
    void AssignColumns(ViewMode mode, bool decoding);
    int ColumnCount(ViewMode mode) const;  // list columns present
    // Logical column shown in a list column; -1 when none.
    int LogicalColumn(ViewMode mode, int listColumn) const;

    // Reads the stored display orders; an order of another length keeps the default.
    void LoadOrders();
    // Raises a mode's default widths (one per logical column) to what the list needs in its
    // font, never below the table's; a column still at its old default takes the new one.
    void FitDefaults(ViewMode mode, const std::vector<int>& needed);
    // Display order back in insertion order, widths back to their defaults.
    void ResetColumns(ViewMode mode);
    // Show/hide command: a hidden column gets its default width, a shown one width 0.
    void ToggleColumn(ViewMode mode, int logicalColumn);

private:
    void LoadWidths();
    void Save() const;

    SettingsStore& m_settings;
    std::string m_section;
    int m_pixelsPerInch;
    Mode m_scroll;
    Mode m_overwrite;
};

} // namespace canrx

/*
 * Keeps, for each view mode, four vectors over the logical columns: list index, current width,
 * default width and display order. The constructor scales the defaults to the screen and then
 * loads the stored widths. LoadOrders is a separate call, and the destructor writes widths and
 * orders back under the section.
 */
#include "ColumnLayout.h"

#include "store/LittleEndian.h"

#include <algorithm>
#include <numeric>

namespace canrx {

namespace {

// Settings keys under which each mode's display order is kept as a binary blob.
constexpr const char* ScrollOrderKey = "DUVUvarizoZeColumnOrderCANScroll";
constexpr const char* OverwriteOrderKey = "DUVUvarizoZeColumnOrderCANOverwrite";

std::vector<int> Identity(std::size_t count)
{
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

std::vector<uint8_t> OrderBytes(const std::vector<int>& order)
{
    // Four little-endian bytes per entry, so three columns give 12 bytes.
    std::vector<uint8_t> bytes(order.size() * 4);
    for (std::size_t i = 0; i < order.size(); ++i)
        WriteI32(bytes, i * 4, order[i]);
    return bytes;
}

} // namespace

ColumnLayout::ColumnLayout(SettingsStore& settings, std::string section, int pixelsPerInch)
    : m_settings(settings), m_section(std::move(section)), m_pixelsPerInch(pixelsPerInch > 0 ? pixelsPerInch : 96)
{
    // m_pixelsPerInch is 96 when a non-positive value was given. Scaling uses integer division: a
    // default of 100 at 120 ppi gives 100 * 120 / 96 = 125.
    const int ppi = m_pixelsPerInch;
    for (const ViewMode mode : {ViewMode::Scroll, ViewMode::Overwrite}) {
        Mode& m = Of(mode);
        for (const ListColumn& column : ListColumns(mode))
            m.defaultWidth.push_back(column.kind.defaultWidth * ppi / 96);
        m.width = m.defaultWidth;
        m.index = Identity(m.width.size());
        m.order = Identity(m.width.size());
    }
    // Runs after the defaults are set, because each default is the fallback for a width key
    // missing from the store.
    LoadWidths();
}

ColumnLayout::~ColumnLayout()
{
    Save();
}

void ColumnLayout::FitDefaults(ViewMode mode, const std::vector<int>& needed)
{
    Mode& m = Of(mode);
    const auto columns = ListColumns(mode);
    for (std::size_t i = 0; i < columns.size() && i < needed.size(); ++i) {
        // Never below the scaled table default. With a default of 60 at 96 ppi, needed 74 gives
        // 74, while needed 50 keeps 60.
        const int fitted = std::max(columns[i].kind.defaultWidth * m_pixelsPerInch / 96, needed[i]);
        // Only a width the user has left unchanged follows the new default. This comparison must
        // come before the default is overwritten.
        if (m.width[i] == m.defaultWidth[i])
            m.width[i] = fitted;
        m.defaultWidth[i] = fitted;
    }
}

void ColumnLayout::LoadWidths()
{
    for (const ViewMode mode : {ViewMode::Scroll, ViewMode::Overwrite}) {
        Mode& m = Of(mode);
        const auto columns = ListColumns(mode);
        for (std::size_t i = 0; i < columns.size(); ++i)
            m.width[i] = m_settings.GetInt(m_section, columns[i].widthKey, m.defaultWidth[i]);
    }
}

void ColumnLayout::LoadOrders()
{
    auto load = [this](Mode& mode, const char* key) {
        const auto bytes = m_settings.GetBinary(m_section, key);
        // The blob must hold exactly four bytes per column, e.g. 24 for six columns. A missing
        // blob or any other size leaves the order as it is.
        if (!bytes || bytes->size() != mode.order.size() * 4)
            return;
        for (std::size_t i = 0; i < mode.order.size(); ++i)
            mode.order[i] = ReadI32(*bytes, i * 4);
    };
    load(m_scroll, ScrollOrderKey);
    load(m_overwrite, OverwriteOrderKey);
}

void ColumnLayout::Save() const
{
    for (const ViewMode mode : {ViewMode::Scroll, ViewMode::Overwrite}) {
        const Mode& m = Of(mode);
        const auto columns = ListColumns(mode);
        for (std::size_t i = 0; i < columns.size(); ++i)
            m_settings.SetInt(m_section, columns[i].widthKey, m.width[i]);
    }
    m_settings.SetBinary(m_section, ScrollOrderKey, OrderBytes(m_scroll.order));
    m_settings.SetBinary(m_section, OverwriteOrderKey, OrderBytes(m_overwrite.order));
}

void ColumnLayout::AssignColumns(ViewMode mode, bool decoding)
{
    Mode& m = Of(mode);
    const auto columns = ListColumns(mode);
    int next = 0;
    for (std::size_t logical = 0; logical < m.index.size(); ++logical)
        m.index[logical] = (decoding && !columns[logical].kind.shownWhileDecoding) ? -1 : next++;
}

int ColumnLayout::ColumnCount(ViewMode mode) const
{
    int count = 0;
    for (int index : Of(mode).index)
        count += index >= 0 ? 1 : 0;
    return count;
}

int ColumnLayout::LogicalColumn(ViewMode mode, int listColumn) const
{
    const Mode& m = Of(mode);
    for (std::size_t logical = 0; logical < m.index.size(); ++logical)
        if (m.index[logical] == listColumn && listColumn >= 0)
            return static_cast<int>(logical);
    return -1;
}

void ColumnLayout::ResetColumns(ViewMode mode)
{
    Mode& m = Of(mode);
    // The header applies as many entries as it has columns, so insertion order for the
    // full set is insertion order for a set without the DLC column too.
    m.order = Identity(m.index.size());
    // Absent columns keep their width.
    for (std::size_t logical = 0; logical < m.index.size(); ++logical)
        if (m.index[logical] >= 0)
            m.width[logical] = m.defaultWidth[logical];
}

void ColumnLayout::ToggleColumn(ViewMode mode, int logicalColumn)
{
    Mode& m = Of(mode);
    if (logicalColumn < 0 || logicalColumn >= static_cast<int>(m.width.size()))
        return;
    int& width = m.width[static_cast<std::size_t>(logicalColumn)];
    // Any nonzero width counts as shown, so toggling sets it to 0. Toggling again restores the
    // default, not the earlier width.
    width = width == 0 ? m.defaultWidth[static_cast<std::size_t>(logicalColumn)] : 0;
}

} // namespace canrx

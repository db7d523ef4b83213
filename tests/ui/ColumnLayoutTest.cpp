/*
 * Tests ColumnLayout, which holds the widths, order and visible index of the list columns for each
 * view mode, backed by a settings store under one section. Widths are read when a layout is built,
 * but orders only on LoadOrders. A layout writes its state back by the time it is destroyed, which
 * the restart tests rely on by closing a scope before reading the store.
 */
#include "ui/ColumnLayout.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

// Every test uses this one section name, but each has its own in-memory store, so nothing carries
// over between tests.
const std::string section = "Options (Bench_v1)";

TEST(ColumnLayout, DefaultsScaleWithScreenResolution)
{
    MemorySettingsStore settings;
    ColumnLayout at144(settings, section, 144);
    // 360 is 1.5 times the 240 that the layout built without a resolution gives the Time column
    // below.
    EXPECT_EQ(at144.Of(ViewMode::Scroll).width[int(ScrollColumn::Time)], 360);
    EXPECT_EQ(at144.Of(ViewMode::Overwrite).defaultWidth[int(OverwriteColumn::Count)], 120);
    ColumnLayout at96(settings, section);
    EXPECT_EQ(at96.Of(ViewMode::Scroll).width, (std::vector<int>{60, 240, 110, 85, 40, 220, 120}));
    EXPECT_EQ(at96.Of(ViewMode::Overwrite).order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(ColumnLayout, DecodingDropsTheDlcColumn)
{
    MemorySettingsStore settings;
    ColumnLayout layout(settings, section);
    layout.AssignColumns(ViewMode::Scroll, true);
    // With decoding on, the DLC column maps to -1 and the later columns shift down by one. Six
    // columns remain, and visible column 4 is the logical Data column.
    EXPECT_EQ(layout.Of(ViewMode::Scroll).index, (std::vector<int>{0, 1, 2, 3, -1, 4, 5}));
    EXPECT_EQ(layout.ColumnCount(ViewMode::Scroll), 6);
    EXPECT_EQ(layout.LogicalColumn(ViewMode::Scroll, 4), int(ScrollColumn::Data));
    layout.AssignColumns(ViewMode::Overwrite, true);
    EXPECT_EQ(layout.Of(ViewMode::Overwrite).index, (std::vector<int>{0, 1, 2, 3, 4, -1, 5, 6}));
    // Turning decoding off again brings all eight Overwrite columns back.
    layout.AssignColumns(ViewMode::Overwrite, false);
    EXPECT_EQ(layout.ColumnCount(ViewMode::Overwrite), 8);
}

TEST(ColumnLayout, HiddenColumnsAndOrdersSurviveARestart)
{
    MemorySettingsStore settings;
    {
        ColumnLayout layout(settings, section);
        layout.ToggleColumn(ViewMode::Scroll, int(ScrollColumn::Ascii));
        layout.Of(ViewMode::Overwrite).order = {7, 6, 5, 4, 3, 2, 1, 0};
        layout.Of(ViewMode::Scroll).width[int(ScrollColumn::Data)] = 333;
    }
    // Eight order entries are stored as 32 bytes, four per column.
    EXPECT_EQ(settings.GetBinary(section, "DUVUvarizoZeColumnOrderCANOverwrite")->size(), 32u);
    ColumnLayout layout(settings, section);
    // The constructor does not read orders, so LoadOrders must run before they are checked.
    layout.LoadOrders();
    // A hidden column is kept as width 0.
    EXPECT_EQ(layout.Of(ViewMode::Scroll).width[int(ScrollColumn::Ascii)], 0);
    EXPECT_EQ(layout.Of(ViewMode::Scroll).width[int(ScrollColumn::Data)], 333);
    EXPECT_EQ(layout.Of(ViewMode::Overwrite).order, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));

    layout.ToggleColumn(ViewMode::Scroll, int(ScrollColumn::Ascii));
    EXPECT_EQ(layout.Of(ViewMode::Scroll).width[int(ScrollColumn::Ascii)], 120) << "shown again at its default";
    layout.ResetColumns(ViewMode::Overwrite);
    EXPECT_EQ(layout.Of(ViewMode::Overwrite).order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    layout.ResetColumns(ViewMode::Scroll);
    EXPECT_EQ(layout.Of(ViewMode::Scroll).width[int(ScrollColumn::Data)], 220);
}

TEST(ColumnLayout, WidthsAreKeptUnderTheKeysUsersSettingsAlreadyHold)
{
    const std::vector<std::string> scrollKeys = {
        "DUVUvarizoZeColumnWidthCANScrollNr",   "DUVUvarizoZeColumnWidthCANScrollTime",
        "DUVUvarizoZeColumnWidthCANScrollMsgType", "DUVUvarizoZeColumnWidthCANScrollID",
        "DUVUvarizoZeColumnWidthCANScrollDLC",  "DUVUvarizoZeColumnWidthCANScrollData",
        "DUVUvarizoZeColumnWidthCANScrollAscii"};
    const std::vector<std::string> overwriteKeys = {
        "DUVUvarizoZeColumnWidthCANOverwriteNr",    "DUVUvarizoZeColumnWidthCANOverwriteTime",
        "DUVUvarizoZeColumnWidthCANOverwriteCount", "DUVUvarizoZeColumnWidthCANOverwriteMsgType",
        "DUVUvarizoZeColumnWidthCANOverwriteID",    "DUVUvarizoZeColumnWidthCANOverwriteDLC",
        "DUVUvarizoZeColumnWidthCANOverwriteData",  "DUVUvarizoZeColumnWidthCANOverwriteAscii"};
    MemorySettingsStore settings;
    // Values already stored under these key names must be taken as they are and written back to
    // the same keys.
    for (std::size_t i = 0; i < scrollKeys.size(); ++i)
        settings.SetInt(section, scrollKeys[i], 100 + int(i));
    for (std::size_t i = 0; i < overwriteKeys.size(); ++i)
        settings.SetInt(section, overwriteKeys[i], 200 + int(i));
    {
        ColumnLayout layout(settings, section);
        EXPECT_EQ(layout.Of(ViewMode::Scroll).width, (std::vector<int>{100, 101, 102, 103, 104, 105, 106}));
        EXPECT_EQ(layout.Of(ViewMode::Overwrite).width, (std::vector<int>{200, 201, 202, 203, 204, 205, 206, 207}));
        layout.Of(ViewMode::Overwrite).width[int(OverwriteColumn::Count)] = 333;
    }
    EXPECT_EQ(settings.GetInt(section, "DUVUvarizoZeColumnWidthCANOverwriteCount", 0), 333);
}

TEST(ColumnLayout, StoredOrderOfTheWrongLengthKeepsTheDefault)
{
    MemorySettingsStore settings;
    // 24 bytes is six entries, one short of the seven Scroll columns, so the stored order is
    // ignored.
    settings.SetBinary(section, "DUVUvarizoZeColumnOrderCANScroll", std::vector<uint8_t>(24, 1));
    ColumnLayout layout(settings, section);
    layout.LoadOrders();
    EXPECT_EQ(layout.Of(ViewMode::Scroll).order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

} // namespace
} // namespace canrx

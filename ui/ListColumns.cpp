/*
 * Describes each column kind once as a constexpr ColumnKind and builds the two mode tables from
 * those kinds. Each table row pairs a kind with the settings key of its width. The overwrite table
 * differs from the scroll table only by the Count column, inserted third. static_asserts check at
 * compile time that each table's length and rows match the ScrollColumn and OverwriteColumn enums.
 * ListColumns picks a table by mode, and ListColumnAt also guards the index.
 */
#include "ListColumns.h"

#include "platform/Translatable.h"

#include <iterator>

namespace canrx {

namespace {

using enum ColumnAlignment;

// Members left out of a designated initializer are value-initialised. headingSwitch becomes None,
// its first enumerator, and the switched and decoded texts become null, so heading and tip apply
// in every state.
constexpr ColumnKind Number{.cell = CellColumn::Number,
                            .defaultWidth = 60,
                            .alignment = Left,
                            .decodedAlignment = Left,
                            .shownWhileDecoding = true,
                            .menuText = CANRX_TRANSLATABLE("TelegramListView", "No"),
                            .heading = CANRX_TRANSLATABLE("TelegramListView", "No"),
                            .tip = CANRX_TRANSLATABLE("TelegramListView", "Consecutively numbering of messages")};

// The relative-time switch swaps both heading and tip. decodedHeading stays null, so decoding
// keeps whichever of the two is current.
constexpr ColumnKind Time{.cell = CellColumn::Time,
                          .defaultWidth = 240,
                          .alignment = Left,
                          .decodedAlignment = Left,
                          .shownWhileDecoding = true,
                          .menuText = CANRX_TRANSLATABLE("TelegramListView", "Time Stamp"),
                          .headingSwitch = HeadingSwitch::RelativeTime,
                          .heading = CANRX_TRANSLATABLE("TelegramListView", "Time stamp (absolute)"),
                          .switchedHeading = CANRX_TRANSLATABLE("TelegramListView", "Time stamp (relative)"),
                          .tip = CANRX_TRANSLATABLE("TelegramListView", "Time stamp of the message\n"
                                 "Format: <date> <hour>:<minute>:<second>,<millisecond>,<microsecond>"),
                          .switchedTip = CANRX_TRANSLATABLE("TelegramListView", "Time stamp of the message relative to the previous\n"
                                         "Format: <second>,<millisecond>,<microsecond>")};

// Used only by the overwrite table; the scroll list has no count.
constexpr ColumnKind Count{.cell = CellColumn::Count,
                           .defaultWidth = 80,
                           .alignment = Right,
                           .decodedAlignment = Right,
                           .shownWhileDecoding = true,
                           .menuText = CANRX_TRANSLATABLE("TelegramListView", "Count"),
                           .heading = CANRX_TRANSLATABLE("TelegramListView", "Count"),
                           .tip = CANRX_TRANSLATABLE("TelegramListView", "Number of messages to the associated message identifier")};

// The model adds the lines of the frame kinds the station can show.
constexpr ColumnKind Type{.cell = CellColumn::Type,
                          .defaultWidth = 110,
                          .alignment = Center,
                          .decodedAlignment = Center,
                          .shownWhileDecoding = true,
                          .menuText = CANRX_TRANSLATABLE("TelegramListView", "Type"),
                          .heading = CANRX_TRANSLATABLE("TelegramListView", "Type"),
                          .tip = CANRX_TRANSLATABLE("TelegramListView", "Ext: Extended Frame Format\nRTR: Remote Frame")};

// With decoding on, the identifier column shows the message name.
constexpr ColumnKind Identifier{.cell = CellColumn::IdOrName,
                                .defaultWidth = 85,
                                .alignment = Right,
                                .decodedAlignment = Center,
                                .shownWhileDecoding = true,
                                .menuText = CANRX_TRANSLATABLE("TelegramListView", "CAN-ID"),
                                .headingSwitch = HeadingSwitch::DecimalIdentifier,
                                .heading = CANRX_TRANSLATABLE("TelegramListView", "CAN ID (hex)"),
                                .switchedHeading = CANRX_TRANSLATABLE("TelegramListView", "CAN ID (dec)"),
                                .decodedHeading = CANRX_TRANSLATABLE("TelegramListView", "Name"),
                                .tip = CANRX_TRANSLATABLE("TelegramListView", "Message identifier")};

// Decoded rows have no length of their own, so decoding drops the column.
constexpr ColumnKind Dlc{.cell = CellColumn::Dlc,
                         .defaultWidth = 40,
                         .alignment = Center,
                         .decodedAlignment = Center,
                         .shownWhileDecoding = false,
                         .menuText = CANRX_TRANSLATABLE("TelegramListView", "DLC"),
                         .heading = CANRX_TRANSLATABLE("TelegramListView", "DLC"),
                         .tip = CANRX_TRANSLATABLE("TelegramListView", "Number of bytes of data")};

// While decoding, decodedHeading wins over the switch. With decimal data and decoding both on, the
// heading reads "Data (decoded)", but the tip still follows the switch; switchedTip is null here,
// so it stays the plain tip.
constexpr ColumnKind Data{.cell = CellColumn::Data,
                          .defaultWidth = 220,
                          .alignment = Left,
                          .decodedAlignment = Left,
                          .shownWhileDecoding = true,
                          .menuText = CANRX_TRANSLATABLE("TelegramListView", "Data"),
                          .headingSwitch = HeadingSwitch::DecimalData,
                          .heading = CANRX_TRANSLATABLE("TelegramListView", "Data (hex)"),
                          .switchedHeading = CANRX_TRANSLATABLE("TelegramListView", "Data (dec)"),
                          .decodedHeading = CANRX_TRANSLATABLE("TelegramListView", "Data (decoded)"),
                          .tip = CANRX_TRANSLATABLE("TelegramListView", "Data bytes of the message")};

// No switch and no decoded heading: one heading in every state.
constexpr ColumnKind Ascii{.cell = CellColumn::Ascii,
                           .defaultWidth = 120,
                           .alignment = Left,
                           .decodedAlignment = Left,
                           .shownWhileDecoding = true,
                           .menuText = CANRX_TRANSLATABLE("TelegramListView", "Data (ASCII)"),
                           .heading = CANRX_TRANSLATABLE("TelegramListView", "Data (ASCII)"),
                           .tip = CANRX_TRANSLATABLE("TelegramListView", "Data bytes of the message in ASCII view")};

// Row i must be the column ScrollColumn value i; the static_assert below holds that. The keys are
// read back from existing settings, so renaming one loses stored widths.
constexpr ListColumn ScrollTable[] = {
    {Number, "DUVUvarizoZeColumnWidthCANScrollNr"},
    {Time, "DUVUvarizoZeColumnWidthCANScrollTime"},
    {Type, "DUVUvarizoZeColumnWidthCANScrollMsgType"},
    {Identifier, "DUVUvarizoZeColumnWidthCANScrollID"},
    {Dlc, "DUVUvarizoZeColumnWidthCANScrollDLC"},
    {Data, "DUVUvarizoZeColumnWidthCANScrollData"},
    {Ascii, "DUVUvarizoZeColumnWidthCANScrollAscii"},
};

// Count at index 2 shifts Type through Ascii one row later than in the scroll table. The keys
// differ from the scroll ones, so each mode keeps its own widths.
constexpr ListColumn OverwriteTable[] = {
    {Number, "DUVUvarizoZeColumnWidthCANOverwriteNr"},
    {Time, "DUVUvarizoZeColumnWidthCANOverwriteTime"},
    {Count, "DUVUvarizoZeColumnWidthCANOverwriteCount"},
    {Type, "DUVUvarizoZeColumnWidthCANOverwriteMsgType"},
    {Identifier, "DUVUvarizoZeColumnWidthCANOverwriteID"},
    {Dlc, "DUVUvarizoZeColumnWidthCANOverwriteDLC"},
    {Data, "DUVUvarizoZeColumnWidthCANOverwriteData"},
    {Ascii, "DUVUvarizoZeColumnWidthCANOverwriteAscii"},
};

// Code indexes the tables by the column enums; the two must not drift apart.
constexpr bool Holds(const ListColumn& column, CellColumn cell)
{
    // Compares only the cell. A row of another kind that shows the same cell would pass.
    return column.kind.cell == cell;
}
// Swapping the Type and Identifier rows, for example, makes Holds(ScrollTable[2],
// CellColumn::Type) false and stops the build. The size check catches a row added without its
// enumerator, or the reverse.
static_assert(std::size(ScrollTable) == ScrollColumns && Holds(ScrollTable[int(ScrollColumn::No)], CellColumn::Number)
              && Holds(ScrollTable[int(ScrollColumn::Time)], CellColumn::Time)
              && Holds(ScrollTable[int(ScrollColumn::Type)], CellColumn::Type)
              && Holds(ScrollTable[int(ScrollColumn::Id)], CellColumn::IdOrName)
              && Holds(ScrollTable[int(ScrollColumn::Dlc)], CellColumn::Dlc)
              && Holds(ScrollTable[int(ScrollColumn::Data)], CellColumn::Data)
              && Holds(ScrollTable[int(ScrollColumn::Ascii)], CellColumn::Ascii));
// The same check for the overwrite table's eight rows.
static_assert(std::size(OverwriteTable) == OverwriteColumns
              && Holds(OverwriteTable[int(OverwriteColumn::No)], CellColumn::Number)
              && Holds(OverwriteTable[int(OverwriteColumn::Time)], CellColumn::Time)
              && Holds(OverwriteTable[int(OverwriteColumn::Count)], CellColumn::Count)
              && Holds(OverwriteTable[int(OverwriteColumn::Type)], CellColumn::Type)
              && Holds(OverwriteTable[int(OverwriteColumn::Id)], CellColumn::IdOrName)
              && Holds(OverwriteTable[int(OverwriteColumn::Dlc)], CellColumn::Dlc)
              && Holds(OverwriteTable[int(OverwriteColumn::Data)], CellColumn::Data)
              && Holds(OverwriteTable[int(OverwriteColumn::Ascii)], CellColumn::Ascii));

} // namespace

std::span<const ListColumn> ListColumns(ViewMode mode)
{
    // Any mode other than Scroll gets the overwrite table.
    if (mode == ViewMode::Scroll)
        return ScrollTable;
    return OverwriteTable;
}

const ListColumn& ListColumnAt(ViewMode mode, int logical)
{
    const std::span<const ListColumn> columns = ListColumns(mode);
    // Out-of-range indexes read as the first row, Number, not only -1. In scroll mode logical 7,
    // one past Ascii, also gives Number.
    return logical >= 0 && logical < int(columns.size()) ? columns[std::size_t(logical)] : columns.front();
}

} // namespace canrx

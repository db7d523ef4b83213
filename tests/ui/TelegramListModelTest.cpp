// The list model on its own: a store filled by hand, no window, no link, and
// QAbstractItemModelTester checking every change the model announces.

#include "link/StationRecord.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/ui/ModelTesterFindings.h"
#include "ui/ColumnLayout.h"
#include "ui/TelegramListModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Add;
using test::EventRecord;
using test::Ms;
using test::Telegram;

// The switches the window's commands flip. They decide the columns and their headings;
// the window follows every change with a column rebuild, and so does Show().
struct ViewSwitches {
    // Left as they are, the switches give the Scroll view with absolute times, hexadecimal
    // identifiers and data, and decoding off. These are the columns that Show({}) sets up and that
    // the "ScrollDefaults" case expects.
    ViewMode mode = ViewMode::Scroll;
    bool decoding = false;
    bool relativeTime = false;
    bool identifierHex = true;
    bool dataHex = true;
};

// Cells are joined with " | ", so an empty cell, such as the painted Type cell, leaves two spaces
// between its bars, as in "1 |  | 123".
std::string Joined(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// For the alignment role the flags become one word, and horizontal centring is tested before
// right, so a value holding both reads "center". No flag of either, or no value at all (toInt
// gives 0), reads "left"; every other role is read as plain text.
QString Shown(const QVariant& value, int role)
{
    if (role != Qt::TextAlignmentRole)
        return value.toString();
    const int flags = value.toInt();
    return QString::fromLatin1(flags & Qt::AlignHCenter ? "center" : flags & Qt::AlignRight ? "right" : "left");
}

// First and last row of each announced insertion or removal, as "first-last, ...".
std::string Ranges(const QSignalSpy& spy)
{
    // rowsInserted and rowsRemoved carry (parent, first, last), so arguments 1 and 2 are the first
    // and last row; a spy that caught nothing gives an empty string.
    QStringList ranges;
    for (const QList<QVariant>& arguments : spy)
        ranges << QStringLiteral("%1-%2").arg(arguments[1].toInt()).arg(arguments[2].toInt());
    return ranges.join(QStringLiteral(", ")).toStdString();
}

// Members are built in declaration order, so findings exists before the tester and is destroyed
// after it. The tester reports its failures as warnings instead of stopping the test, and TearDown
// fails any test whose findings text is not empty.
class TelegramListModelTest : public testing::Test {
protected:
    // The tester watches before the store is set, so it checks that reset too. The store
    // has a symbol database, so decoding and the display filter can be switched on.
    TelegramListModelTest() : store(fixture.MakeStore(true))
    {
        model.SetStore(store.get());
        // Show with no switches gives every test the default Scroll columns before it adds any
        // record.
        Show({});
    }

    // Whatever the tester noted while the test ran must have left no text, or the test fails.
    void TearDown() override { EXPECT_EQ(findings.Text(), ""); }

    // Only the mode and the three format switches are overwritten, so a sort column or filter set
    // earlier through ChangeDisplay stays; the overwrite selection test relies on this. The store
    // rebuilds its filtered lists from the new options before the model rebuilds its columns.
    void Show(const ViewSwitches& view)
    {
        fixture.symbols->Decoding(view.decoding);
        test::ChangeDisplay(*store, [&](DisplayOptions& d) {
            d.mode = view.mode;
            d.relativeTime = view.relativeTime;
            d.identifierHex = view.identifierHex;
            d.dataHex = view.dataHex;
        });
        store->RebuildFilteredLists();
        model.RebuildColumns();
    }

    // Records go into the store only; the model's row count catches up at the next
    // RefreshRowCount, or at Show, as the overwrite and header tests show.
    void AddTelegrams(const std::vector<RxTelegram>& records)
    {
        for (const RxTelegram& record : records)
            Add(*store, record);
    }

    // A row's cells or the header in list order, as `role` reads them.
    std::string Row(int row, int role = Qt::DisplayRole) const
    {
        // Columns are read in list order, which the switches decide, not in CellColumn order.
        QStringList texts;
        for (int column = 0; column < model.columnCount(); ++column)
            texts << Shown(model.index(row, column).data(role), role);
        return Joined(texts);
    }
    std::string Header(int role = Qt::DisplayRole) const
    {
        QStringList texts;
        for (int column = 0; column < model.columnCount(); ++column)
            texts << Shown(model.headerData(column, Qt::Horizontal, role), role);
        return Joined(texts);
    }

    // Maps a cell kind to its position in the current layout, or -1 when the layout has no such
    // column, as with DLC while decoding.
    int ListColumnOf(CellColumn cell) const
    {
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.CellColumnOf(column) == cell)
                return column;
        return -1;
    }
    // One column down all rows.
    std::string Column(CellColumn cell, int role = Qt::DisplayRole) const
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << Shown(model.index(row, ListColumnOf(cell)).data(role), role);
        return Joined(texts);
    }

    test::StoreFixture fixture;
    std::unique_ptr<TelegramStore> store;
    MemorySettingsStore settings;
    ColumnLayout layout{settings, "Options (test)"};
    TelegramListModel model{layout};
    uitest::ModelTesterFindings findings;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
};

// The first row prints 00:01:40, and Ms(1500) and Ms(2000) land 1.5 s and 2 s later. Byte 0x11 is
// not printable and shows as "." in the ASCII cell, while 0x22 and 0x41 print as the quote and
// "A".
TEST_F(TelegramListModelTest, ScrollRowsShowEveryCellOfTheirTelegram)
{
    AddTelegrams({Telegram(0x123, {0x11, 0x22, 0x41}), Telegram(0x18DAF110, {0x02}, Ms(1500), RxInfo::Extended),
                  EventRecord(EntryKind::Pause, Ms(2000))});
    EXPECT_TRUE(model.RefreshRowCount());
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 7);
    EXPECT_EQ(Row(0), "1 | 01.01.1970  00:01:40,000,000 |  | 123 | 3 | 11 22 41 | .\"A") << "Type is painted, not written";
    EXPECT_EQ(Row(1), "2 | 01.01.1970  00:01:41,500,000 |  | 18DAF110 | 1 | 02 | .");
    // Only the extended telegram has a type label bit set; the event row reads 0, like the plain
    // telegram.
    EXPECT_EQ(Column(CellColumn::Type, TelegramListModel::TypeLabelsRole), "0 | 1 | 0");
    EXPECT_EQ(model.index(2, 0).data(TelegramListModel::EventTextRole).toString(),
              "Receive stopped\t(01.01.1970  00:01:42)");
}

TEST_F(TelegramListModelTest, OverwriteRowsAreOneGroupPerIdentifierWithItsChangesMarked)
{
    AddTelegrams({Telegram(0x123, {0x11, 0x22, 0x41}), Telegram(0x18DAF110, {0x02}, Ms(1500), RxInfo::Extended),
                  Telegram(0x123, {0x11, 0x23, 0x41}, Ms(2500))});
    Show({.mode = ViewMode::Overwrite});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 8);
    // Row 0 is the 0x123 group: it shows its latest telegram's time (Ms(2500), printed
    // 00:01:42,500), a count of 2 and the newer data 11 23 41.
    EXPECT_EQ(Row(0), "1 | 01.01.1970  00:01:42,500,000 | 2 |  | 123 | 3 | 11 23 41 | .#A");
    EXPECT_EQ(Row(1), "2 | 01.01.1970  00:01:41,500,000 | 1 |  | 18DAF110 | 1 | 02 | .");
    // Bits count the non-blank characters: the "3" of "23" and the "#".
    EXPECT_EQ(Column(CellColumn::Data, TelegramListModel::ChangeMaskRole), "8 | 0");
    // "#" is the second non-blank character of ".#A", so it is bit 1 and gives 2. On the data
    // side, "3" is the fourth non-blank character of "112341", so it is bit 3 and gives 8. The
    // 0x18DAF110 group has one telegram, so nothing in it is marked.
    EXPECT_EQ(Column(CellColumn::Ascii, TelegramListModel::ChangeMaskRole), "2 | 0");
}

// Each case pairs the switches with the expected headings and alignments, both joined as Header
// returns them; PrintTo makes gtest print the case's name instead of its bytes.
struct HeaderCase {
    const char* name;
    ViewSwitches view;
    const char* headings;
    const char* alignments;
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class Headers : public TelegramListModelTest, public testing::WithParamInterface<HeaderCase> {};

TEST_P(Headers, NameAndAlignEveryColumnAsTheSwitchesSay)
{
    const HeaderCase& c = GetParam();
    // One telegram is added so that row 0 exists for the cell alignment check.
    AddTelegrams({Telegram(0x123, {0x11})});
    Show(c.view);
    EXPECT_EQ(Header(), c.headings);
    EXPECT_EQ(Header(Qt::TextAlignmentRole), c.alignments);
    ASSERT_GT(model.rowCount(), 0);
    EXPECT_EQ(Row(0, Qt::TextAlignmentRole), c.alignments) << "cells align as their heading";
}

// The generator turns each case's name into the test name, so the names must stay unique and be
// valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, Headers,
    testing::Values(
        HeaderCase{"ScrollDefaults", {},
                   "No | Time stamp (absolute) | Type | CAN ID (hex) | DLC | Data (hex) | Data (ASCII)",
                   "left | left | center | right | center | left | left"},
        HeaderCase{"ScrollDecimalRelative", {.relativeTime = true, .identifierHex = false, .dataHex = false},
                   "No | Time stamp (relative) | Type | CAN ID (dec) | DLC | Data (dec) | Data (ASCII)",
                   "left | left | center | right | center | left | left"},
        // Decoding drops the DLC column and outranks the number switches.
        HeaderCase{"ScrollDecoding", {.decoding = true, .identifierHex = false, .dataHex = false},
                   "No | Time stamp (absolute) | Type | Name | Data (decoded) | Data (ASCII)",
                   "left | left | center | center | left | left"},
        HeaderCase{"OverwriteDefaults", {.mode = ViewMode::Overwrite},
                   "No | Time stamp (absolute) | Count | Type | CAN ID (hex) | DLC | Data (hex) | Data (ASCII)",
                   "left | left | right | center | right | center | left | left"},
        HeaderCase{"OverwriteDecodingRelative", {.mode = ViewMode::Overwrite, .decoding = true, .relativeTime = true},
                   "No | Time stamp (relative) | Count | Type | Name | Data (decoded) | Data (ASCII)",
                   "left | left | right | center | center | left | left"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(TelegramListModelTest, HeaderTipsFollowTheStationAndTheTimeSwitch)
{
    const int type = ListColumnOf(CellColumn::Type);
    const int time = ListColumnOf(CellColumn::Time);
    auto tip = [&](int column) { return model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(); };
    // Before any station is set, the tip lists Ext, RTR and the self-sent SR line.
    EXPECT_EQ(tip(type), "Ext: Extended Frame Format\nRTR: Remote Frame\r\nSR: Self sent message") << "no station yet";
    StationRecord station;
    station.interfaceKind = 1;  // cannot receive its own telegrams
    station.canFd = 1;
    model.SetStation(&station);
    // With that station, the SR line is gone and the FD and BRS lines follow a blank line.
    EXPECT_EQ(tip(type), "Ext: Extended Frame Format\nRTR: Remote Frame\r\n\r\nFD: CAN FD Frame\nBRS: Baudrate Switch");
    EXPECT_EQ(tip(time), "Time stamp of the message\nFormat: <date> <hour>:<minute>:<second>,<millisecond>,<microsecond>");
    // The time tip follows the relative switch, which only Show changes here.
    Show({.relativeTime = true});
    EXPECT_EQ(tip(time), "Time stamp of the message relative to the previous\nFormat: <second>,<millisecond>,<microsecond>");
}

TEST_F(TelegramListModelTest, AppendedRowsAreAnnouncedAsOneInsertionPerRefresh)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&model, &QAbstractItemModel::layoutChanged);
    AddTelegrams({Telegram(0x100, {1}), Telegram(0x101, {2}), Telegram(0x102, {3})});
    // Each refresh that finds new rows announces them as one block: rows 0-2 from the first
    // refresh and 3-4 from the second. Appending alone causes no layout change.
    EXPECT_TRUE(model.RefreshRowCount());
    AddTelegrams({Telegram(0x103, {4}), Telegram(0x104, {5})});
    EXPECT_TRUE(model.RefreshRowCount());
    EXPECT_FALSE(model.RefreshRowCount()) << "nothing new";
    EXPECT_EQ(Ranges(inserted), "0-2, 3-4");
    EXPECT_EQ(moved.size(), 0);
    EXPECT_EQ(Column(CellColumn::IdOrName), "100 | 101 | 102 | 103 | 104");
}

// A row held (a view's current row or selection) follows its telegram in one layout change;
// with nothing held the rows only change their texts, and no view lays itself out anew.
TEST_F(TelegramListModelTest, RowsTheTelegramLimitDropsMoveEveryRowUpInOneLayoutChange)
{
    // With a limit of 3, two telegrams fill rows 0-1, and row 1 (telegram 2) is held. Adding three
    // more leaves telegrams 3-5. The count grows by one (row 2 inserted), the rest shift in a
    // single VerticalSortHint layout change, and the held index dies with telegram 2.
    store->SetTelegramLimit(3);
    AddTelegrams({Telegram(0x100, {1}), Telegram(0x101, {2})});
    model.RefreshRowCount();
    QPersistentModelIndex held;
    // A row held is followed from the refresh after it was taken on, as a view's is.
    const auto hold = [&](int row) {
        held = model.index(row, 0);
        model.RefreshRowCount();
    };
    hold(1);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::layoutChanged);
    AddTelegrams({Telegram(0x102, {3}), Telegram(0x103, {4}), Telegram(0x104, {5})});
    EXPECT_TRUE(model.RefreshRowCount());
    EXPECT_EQ(Column(CellColumn::Number), "3 | 4 | 5");
    EXPECT_EQ(Ranges(inserted), "2-2") << "only the third slot is new";
    EXPECT_EQ(removed.size(), 0);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][1].value<QAbstractItemModel::LayoutChangeHint>(), QAbstractItemModel::VerticalSortHint);

    EXPECT_FALSE(held.isValid()) << "its telegram is gone";

    // Telegram 5 is held at row 2. Adding telegram 6 keeps the count at 3, so RefreshRowCount
    // returns false, yet the held row still moves up in a second layout change.
    hold(2);
    AddTelegrams({Telegram(0x105, {6})});
    EXPECT_FALSE(model.RefreshRowCount()) << "full: the count stays";
    EXPECT_EQ(moved.size(), 2);
    EXPECT_EQ(Column(CellColumn::Number), "4 | 5 | 6");
    EXPECT_EQ(held.row(), 1) << "telegram 5 moved up";

    // With nothing held, the next drop changes only texts, so the layout change count stays at 2.
    held = QPersistentModelIndex();
    AddTelegrams({Telegram(0x106, {7})});
    model.RefreshRowCount();
    EXPECT_EQ(moved.size(), 2);
    EXPECT_EQ(Column(CellColumn::Number), "5 | 6 | 7");
}

TEST_F(TelegramListModelTest, DisplayFilterNarrowsTheRows)
{
    // Symbols for both identifiers let decoding give each telegram a decoded row after its raw
    // row, four rows in all.
    fixture.symbols->Message(0x100, "VehicleSpeed", {"v"});
    fixture.symbols->Message(0x200, "Brake", {"p"});
    Show({.decoding = true});
    AddTelegrams({Telegram(0x100, {50}), Telegram(0x200, {1})});
    model.RefreshRowCount();
    ASSERT_EQ(Column(CellColumn::IdOrName), " | VehicleSpeed |  | Brake") << "a raw and a decoded row per telegram";
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    test::ChangeDisplay(*store, [&](DisplayOptions& d) { d.filter = {"speed", false, true, true}; });
    store->RebuildFilteredLists();
    model.RefreshRowCount();
    // Only the Brake decoded row, row 3, is removed; both raw rows stay.
    EXPECT_EQ(Ranges(removed), "3-3");
    EXPECT_EQ(Column(CellColumn::IdOrName), " | VehicleSpeed | ") << "of the decoded rows only the matching one";
    // Raw rows show the identifier and hex data, where 50 is 0x32; the decoded row shows the
    // signal as v = 50.
    EXPECT_EQ(Column(CellColumn::Data), "ID:100  32 | v = 50 | ID:200  01");
}

// The selected row stays on its telegram while the rows around it move, as a view's
// selection model sees it: by the persistent indexes the refresh carries along.
class SelectionFollowsItsTelegram : public TelegramListModelTest {
protected:
    void Select(int row)
    {
        // The whole row is selected and made current, and RememberPersistentRows is then called so
        // the model knows of the new persistent row before the next refresh.
        selection.setCurrentIndex(model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        model.RememberPersistentRows();
    }
    // The Number and identifier cells of the selected row; "none" without one.
    std::string Selected() const
    {
        // Any count other than one is reported as "none" or "several", so a lost or split
        // selection fails the comparison.
        const QModelIndexList rows = selection.selectedRows();
        if (rows.size() != 1)
            return rows.isEmpty() ? "none" : "several";
        const int row = rows.front().row();
        return (model.index(row, ListColumnOf(CellColumn::Number)).data().toString() + QLatin1Char(' ')
                + model.index(row, ListColumnOf(CellColumn::IdOrName)).data().toString())
            .toStdString();
    }

    // The selection model watches the fixture's model directly, with no view in between.
    QItemSelectionModel selection{&model};
};

TEST_F(SelectionFollowsItsTelegram, InOverwriteModeWhileNewKeysSortInAboveIt)
{
    // Show below rewrites only the mode and format switches, so this sort column survives it.
    test::ChangeDisplay(*store, [](DisplayOptions& d) { d.sortColumn = 4; });  // by identifier
    Show({.mode = ViewMode::Overwrite});
    AddTelegrams({Telegram(0x300, {1}), Telegram(0x400, {2})});
    model.RefreshRowCount();
    Select(1);
    ASSERT_EQ(Selected(), "2 400");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // 0x100 and 0x200 are new keys that sort above 0x300 and 0x400, and 0x400 only updates its own
    // group. The selected group therefore moves from row 1 to row 3, while its Number stays 2.
    AddTelegrams({Telegram(0x100, {3}), Telegram(0x200, {4}), Telegram(0x400, {5})});
    model.RefreshRowCount();
    EXPECT_EQ(Selected(), "2 400") << "rows 0 and 1 went in above it";
    EXPECT_EQ(selection.currentIndex().row(), 3);
    model.RefreshRowCount();
    EXPECT_EQ(Selected(), "2 400") << "a quiet tick changes nothing";

    // Descending order puts 0x400 first: SortOverwrite reorders the store and RefreshTexts moves
    // the persistent rows, with no model reset.
    test::ChangeDisplay(*store, [](DisplayOptions& d) { d.sortAscending = false; });
    store->SortOverwrite();
    model.RefreshTexts();
    EXPECT_EQ(Selected(), "2 400") << "another sort";
    EXPECT_EQ(selection.currentIndex().row(), 0);
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(SelectionFollowsItsTelegram, InScrollModeWhileTheLimitDropsRowsAndUntilItsTelegramGoes)
{
    store->SetTelegramLimit(3);
    // The rows start as telegram 1, the pause, then telegrams 2 and 3. The event has a row but no
    // number, so row 2 reads "2 101".
    AddTelegrams({Telegram(0x100, {1}), EventRecord(EntryKind::Pause, Ms(1000)), Telegram(0x101, {2}),
                  Telegram(0x102, {3})});
    model.RefreshRowCount();
    Select(2);
    ASSERT_EQ(Selected(), "2 101");
    AddTelegrams({Telegram(0x103, {4})});  // drops telegram 1
    model.RefreshRowCount();
    EXPECT_EQ(Selected(), "2 101");
    EXPECT_EQ(selection.currentIndex().row(), 1) << "below the pause event, which stays";

    Select(0);  // the event
    AddTelegrams({Telegram(0x104, {5})});  // drops the event
    model.RefreshRowCount();
    EXPECT_EQ(Selected(), "none") << "the event left the list";
    Select(2);
    ASSERT_EQ(Selected(), "4 103");
    // Four more telegrams push telegram 4 past the limit of 3.
    AddTelegrams({Telegram(0x105, {6}), Telegram(0x106, {7}), Telegram(0x107, {8}), Telegram(0x108, {9})});
    model.RefreshRowCount();
    EXPECT_EQ(Selected(), "none") << "its telegram left the list";
}

} // namespace
} // namespace canrx

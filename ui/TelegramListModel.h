#pragma once
// The table model behind a telegram list view: a window onto the document's store that
// holds no rows. The row count is taken from the store once per refresh tick; appended
// rows are announced as one insertion, rows the telegram limit dropped from the front as
// one layout change, so the view never walks the million stored rows. Cell texts, colours
// and the painting hints of the delegate are made on request for visible cells only.
// The selected and current rows follow their telegram through every refresh: a row that
// moved (new keys sorted in, rows dropped from the front, another sort) is announced as
// a layout change that carries the persistent indexes along, never as a reset.
// Needs QtGui but no widget, so it is tested without a window.

#include "store/ListEntry.h"
#include "store/CellText.h"
#include "store/TelegramStore.h"
#include "ui/ListColumns.h"

#include <QAbstractTableModel>
#include <QColor>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace canrx {

class TelegramStore;
class ColumnLayout;
struct StationRecord;

class TelegramListModel final : public QAbstractTableModel {
public:
    enum Role {
        EventKindRole = Qt::UserRole + 1,  // int: the event kind of an event row, 0 otherwise
        EventTextRole,                     // QString: "<event>\t(<date and time>)"
        TypeLabelsRole,                    // int: TypeLabel bits for the Type cell
        ChangeMaskRole,                    // uint: change-mark bits of a Data or ASCII cell
        MarkColourRole,                    // QColor: colour of marked characters
        LogicalColumnRole,                 // int: the logical column of a list column
    };
    enum TypeLabel { LabelExt = 1, LabelRtr = 2, LabelFd = 4, LabelBrs = 8, LabelSr = 16 };

    static constexpr QRgb TriggerBackground = qRgb(255, 255, 128);
    static constexpr QRgb OverrunText = qRgb(0, 0, 255);
    static constexpr QRgb ErrorText = qRgb(255, 0, 0);

    explicit TelegramListModel(ColumnLayout& layout, QObject* parent = nullptr);

    // A new document brings a new store; null while none exists.
    void SetStore(TelegramStore* store);
    TelegramStore* Store() const { return m_store; }
    // The station decides the Type header's tooltip (self-sent and CAN FD lines).
    void SetStation(const StationRecord* station) { m_station = station; }

    // Columns of the store's mode and decoding switch, with their headings (update hint 1).
    void RebuildColumns();
    // Takes the store's row count (update hint 0). Returns true when rows were appended.
    bool RefreshRowCount();
    // The texts changed in place (switches, sorting): repaint without touching the count.
    void RefreshTexts();
    // Notes which telegram each persistent row (selection, current row) shows now, so the
    // next refresh can carry it there. The view calls it when its selection changes.
    void RememberPersistentRows();

    ViewMode Mode() const { return m_mode; }
    bool Decoding() const { return m_decoding; }
    // Logical column of a list column, -1 when none; and the reverse.
    int LogicalColumn(int listColumn) const;
    int ListColumn(int logicalColumn) const;
    CellColumn CellColumnOf(int listColumn) const;
    // The row as the current mode shows it; false outside the store's range. In scroll
    // mode a row stays on the telegram it showed at the last refresh while the telegram
    // limit drops rows in between (false once its telegram is gone), so what the user
    // points at is what the commands take.
    bool RowEntry(int row, ListEntry& entry) const;
    // Scroll mode: the store's index of a row, and the row of a store index, under the
    // rows of the last refresh; -1 when the row is gone or not shown yet.
    int StoreRow(int row) const;
    int RowOfStoreRow(int storeRow) const;
    // True when the rows are the store's rows now (nothing arrived or went since the last
    // refresh).
    bool InStep() const;
    // True when the store's scroll list was replaced since the last refresh (cleared,
    // decoded afresh, filtered anew), rather than rows added or dropped by the limit.
    bool ScrollListReplaced() const;

    // Where a row stands, in terms that survive rows moving. Scroll mode: the telegram
    // number of the row, or of the nearest telegram above an event, and the line among
    // that telegram's rows; overwrite mode: the group's number and the line within it.
    struct RowKey {
        uint32_t number = 0;
        uint16_t subIndex = 0;
        bool raw = false;
        int offset = 0;
    };
    std::optional<RowKey> KeyOf(int row) const;
    // The row the key stands on now; -1 when its telegram is gone.
    int RowOf(const RowKey& key) const { return RowOf(key, m_rows); }
    // Text of one cell, as the view shows it.
    QString CellString(int row, int listColumn) const;

    // What the delegate paints a cell from, in one call: the roles above without a
    // QVariant each (a list at the bus limit paints every visible cell on every refresh).
    struct CellLook {
        QString text;        // empty for event rows and the Type column
        QColor foreground;
        QColor background;   // invalid: the list's own
        Qt::Alignment alignment;
        int eventKind = 0;
        int typeLabels = 0;
        uint32_t changeMask = 0;
        // The Data cell of a key row in the overwrite list: the telegram's key for the
        // change highlighting and how its bytes are laid out in the text (0 bytes: none).
        uint32_t highlightKey = 0;
        uint8_t dataBytes = 0;
        uint8_t byteChars = 2;  // characters of a byte, one blank between bytes
    };
    bool Look(const QModelIndex& index, CellLook& look) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int RowOf(const RowKey& key, int count) const;
    void FollowPersistentRows(int count, bool shifted);
    const ColumnKind& Kind(int logical) const;
    bool SwitchedOn(HeadingSwitch which) const;
    int Alignment(int logical) const;
    TelegramStore::ScrollFront Front() const;
    const ListEntry* CachedRow(int row) const;
    QString HeaderText(int logical) const;
    QString HeaderTip(int logical) const;
    int TypeLabels(const ListEntry& entry, const CellFormat& format) const;
    QColor Foreground(const ListEntry& entry) const;
    QColor Background(const ListEntry& entry) const;
    int EventKind(const ListEntry& entry) const;
    uint32_t ChangeMask(const ListEntry& entry, CellColumn cell) const;
    QString EventText(const ListEntry& entry) const;

    ColumnLayout& m_layout;
    TelegramStore* m_store = nullptr;
    const StationRecord* m_station = nullptr;
    ViewMode m_mode = ViewMode::Scroll;
    bool m_decoding = false;
    int m_rows = 0;
    int m_columns = 0;
    TelegramStore::ScrollFront m_front;  // of the shown scroll list at the last refresh
    std::vector<std::pair<int, RowKey>> m_persistentKeys;  // row -> key, as last remembered
    // One row is asked for once per column while painting; keep the last one.
    mutable int m_cachedRow = -1;
    mutable ListEntry m_cachedEntry;
};

} // namespace canrx

#pragma once
// TelegramListView: one telegram list, a virtual table over the document's store in
// scroll or overwrite mode. It owns no rows: TelegramListModel asks the store for the
// count and the visible cells. The view carries the column commands, the header's sort
// in overwrite mode, "Most recent" following and switching off when the user scrolls
// away, the statistics tooltip, and copying or dragging a row.

#include "store/SpanStatistics.h"
#include "ui/TelegramListModel.h"

#include <QTableView>

#include <cstdint>
#include <functional>
#include <optional>


class QMenu;

namespace canrx {

class ColumnLayout;
class TelegramDelegate;
class ViewSettings;

class TelegramListView final : public QTableView {
public:
    // Update hints the frame sends.
    static constexpr int HintRowCount = 0;
    static constexpr int HintRebuildColumns = 1;

    // Both lists of a window share the layout and the view settings.
    TelegramListView(ColumnLayout& layout, ViewSettings& settings, QWidget* parent = nullptr);

    TelegramListModel& Model() { return *m_model; }
    TelegramDelegate& Delegate() const { return *m_delegate; }
    void SetStore(TelegramStore* store);
    void SetStation(const StationRecord* station) { m_model->SetStation(station); }

    void OnUpdate(int hint);
    void SetListFont(const QFont& font);

    // Column commands on logical columns of the current mode.
    bool IsColumnShown(int logicalColumn) const;
    void ToggleColumn(int logicalColumn);
    void AutoColumnWidth();
    void ResetColumns();
    // One checkable show/hide command per logical column, as the columns menus list them.
    void AddColumnCommands(QMenu& menu);
    // Builds the "&Columns" submenu and the two width commands into a menu.
    void FillColumnMenu(QMenu& menu);

    // Commands the list's context menu offers on its rows; their shortcuts work in the list.
    void SetContextActions(QList<QAction*> actions);

    // Brings a row into view. In scroll mode a row away from the end switches "Most
    // recent" off, which would scroll it away again at the next refresh.
    void ShowRow(int row, ScrollHint hint = EnsureVisible);
    // Makes a row the one selected and current row, focused and in view.
    void SelectAndShow(int row);
    // Brings the first row of the telegram numbered `number` into view; false when the
    // scroll list shows no such telegram.
    bool ShowTelegram(uint32_t number);

    // The telegram number of the selected row; nothing without one, or on an event.
    std::optional<uint32_t> SelectedNumber() const;
    // The numbers of the first and the last telegram within the selected rows; nothing
    // without a selected telegram.
    std::optional<NumberRange> SelectedNumbers() const;

    // Copies the selected rows with every column shown, the Type labels too; false when no
    // row is selected, its telegram is gone, or the clipboard refused it.
    bool CopySelectedRow();

    // With "Most recent" off the list holds the telegram at its top in place. When the
    // telegram limit dropped that telegram, the list moves to the oldest row kept and
    // calls this with the telegram now at the top (0 for none).
    void SetTopDroppedHandler(std::function<void(uint32_t newTop)> handler) { m_topDropped = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void ApplyColumnLayout();
    // Default widths that show the headings and the widest values in the list's font.
    void FitDefaultWidths();
    void ApplyOrder();
    void RefreshRowCount();
    void CheckAutoFollow();
    void FitColumn(int listColumn);
    void OnSectionResized(int listColumn, int oldWidth, int newWidth);
    void OnSectionMoved();
    void OnSectionClicked(int listColumn);
    void OnSectionDoubleClicked(int listColumn);
    void ShowHeaderMenu(const QPoint& at);
    bool ShowStatisticsTip(const QPoint& at, const QPoint& globalAt);

    ColumnLayout& m_layout;
    ViewSettings& m_settings;
    TelegramListModel* m_model;
    TelegramDelegate* m_delegate;
    QList<QAction*> m_contextActions;
    bool m_applying = false;
    std::function<void(uint32_t)> m_topDropped;
};

} // namespace canrx

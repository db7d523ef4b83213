/*
 * Shows a telegram store in a table over TelegramListModel and keeps each view mode's column
 * widths, order and visibility in the shared ColumnLayout. Layout flows one way in
 * ApplyColumnLayout: layout to header, with m_applying set so the header's own signals are not
 * written back. It flows the other way in the section handlers: a user's resize or move goes into
 * the layout. Each store update goes through OnUpdate into RefreshRowCount, which lets the model
 * announce its rows and then either follows the newest row or holds the top telegram in place. Row
 * commands (select, show, copy, drag, the number range) read rows through RowEntry, so they take
 * the telegram a row showed at the last refresh.
 */
#include "TelegramListView.h"

#include "store/TelegramStore.h"
#include "ui/ClipboardBlock.h"
#include "ui/ColumnFit.h"
#include "ui/ColumnLayout.h"
#include "ui/ListColumns.h"
#include "ui/SteadyScrollBar.h"
#include "ui/TelegramDelegate.h"
#include "ui/TextContexts.h"
#include "ui/ViewSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <climits>
#include <algorithm>
#include <numeric>

namespace canrx {

namespace {

// Column menu texts are translated in the ListText context, the same one the fixed command texts
// use.
QString T(const char* text)
{
    return ListText::tr(text);
}

} // namespace

// The selection model exists only after setModel, so the two selection connections further down
// must come after it.
TelegramListView::TelegramListView(ColumnLayout& layout, ViewSettings& settings, QWidget* parent)
    : QTableView(parent), m_layout(layout), m_settings(settings), m_model(new TelegramListModel(layout, this)),
      m_delegate(new TelegramDelegate(*this, *m_model))
{
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal, this));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(SelectRows);
    // The view selects single whole rows, but SelectedNumbers still reads the selection as ranges.
    setSelectionMode(SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(ScrollPerPixel);
    // Scrolling by item makes the vertical bar's value the index of the top row; RefreshRowCount
    // and CheckAutoFollow read it as a row.
    setVerticalScrollMode(ScrollPerItem);
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    setTextElideMode(Qt::ElideRight);
    // A hidden vertical header of fixed-size sections: row positions are arithmetic, so a
    // million rows cost nothing to lay out.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(4);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionResized, this, &TelegramListView::OnSectionResized);
    connect(header, &QHeaderView::sectionMoved, this, [this] { OnSectionMoved(); });
    connect(header, &QHeaderView::sectionClicked, this, &TelegramListView::OnSectionClicked);
    connect(header, &QHeaderView::sectionDoubleClicked, this, &TelegramListView::OnSectionDoubleClicked);
    connect(header, &QHeaderView::customContextMenuRequested, this, &TelegramListView::ShowHeaderMenu);
    // actionTriggered fires before the bar's value changes, so the follow check waits one
    // event-loop turn to see the new value.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { QTimer::singleShot(0, this, [this] { CheckAutoFollow(); }); });
    // A double click on a divider fits the column to its heading and visible cells.
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int listColumn) { FitColumn(listColumn); });
    // A model reset (RebuildColumns) rebuilds the header sections, so the default widths are
    // refitted and the stored layout is laid onto the new sections.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        FitDefaultWidths();
        ApplyColumnLayout();
    });
    // The next refresh carries a newly selected row to where its telegram has gone.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, m_model,
            [this] { m_model->RememberPersistentRows(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, m_model,
            [this] { m_model->RememberPersistentRows(); });
    SetListFont(font());
}

// The sort runs at once so a new store's overwrite list is already in the display's order when it
// is first shown.
void TelegramListView::SetStore(TelegramStore* store)
{
    m_model->SetStore(store);
    if (store) {
        store->SortOverwrite();
        store->ResetChangeMarks();
    }
    viewport()->update();
}

void TelegramListView::SetListFont(const QFont& font)
{
    setFont(font);
    // Rows are the font height plus 5 pixels, at least 19: a font 13 high gives 18, raised to 19;
    // one 16 high gives 21.
    const int height = QFontMetrics(font).height() + 5;
    verticalHeader()->setDefaultSectionSize(std::max(height, 19));
    FitDefaultWidths();
    // Before any store exists the model has no columns, so there is no layout to apply.
    if (m_model->columnCount() > 0)
        ApplyColumnLayout();
}

void TelegramListView::FitDefaultWidths()
{
    const ViewMode mode = m_model->Mode();
    CellFormat format;
    format.mode = mode;
    if (m_model->Store())
        format = m_model->Store()->CurrentCellFormat(mode);
    const QStyle* look = style();
    ColumnFitPadding padding;
    padding.header = 2 * look->pixelMetric(QStyle::PM_HeaderMargin) + look->pixelMetric(QStyle::PM_HeaderMarkSize) + 8;
    padding.cell = 2 * (look->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 8;
    m_layout.FitDefaults(mode, NeededColumnWidths(format, QFontMetrics(font()), horizontalHeader()->fontMetrics(), padding));
}

void TelegramListView::OnUpdate(int hint)
{
    if (hint == HintRebuildColumns)
        m_model->RebuildColumns();  // the reset re-applies the layout
    RefreshRowCount();
}

void TelegramListView::ApplyColumnLayout()
{
    // The flag stops OnSectionResized and OnSectionMoved from recording the header's changes while
    // the layout itself is being put back.
    m_applying = true;
    const ViewMode mode = m_model->Mode();
    const ColumnLayout::Mode& columns = m_layout.Of(mode);
    QHeaderView* header = horizontalHeader();
    // index maps a logical column to its list column, or -1 when the mode has no such column; a
    // width of 0 means hidden.
    for (std::size_t logical = 0; logical < columns.index.size(); ++logical) {
        const int list = columns.index[logical];
        if (list < 0)
            continue;
        const int width = columns.width[logical];
        header->setSectionHidden(list, width == 0);
        if (width > 0)
            header->resizeSection(list, width);
    }
    ApplyOrder();
    const bool overwrite = mode == ViewMode::Overwrite;
    // Only the overwrite list sorts, so only it shows the arrow, placed from the store's display
    // options.
    header->setSortIndicatorShown(overwrite);
    if (overwrite && m_model->Store()) {
        const DisplayOptions& display = m_model->Store()->Display();
        header->setSortIndicator(display.sortColumn, display.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    m_applying = false;
}

void TelegramListView::ApplyOrder()
{
    QHeaderView* header = horizontalHeader();
    const int count = header->count();
    const std::vector<int>& order = m_layout.Of(m_model->Mode()).order;
    // The header takes as many entries as it has columns; anything but a permutation of
    // its columns leaves insertion order.
    std::vector<int> wanted(order.begin(), order.begin() + std::min<std::size_t>(order.size(), std::size_t(count)));
    std::vector<int> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(static_cast<std::size_t>(count));
    std::iota(identity.begin(), identity.end(), 0);
    if (sorted != identity)
        wanted = identity;
    // Slots left of visual already hold their wanted columns and wanted is a permutation, so from
    // is never left of visual and earlier moves stay put.
    for (int visual = 0; visual < count; ++visual) {
        const int from = header->visualIndex(wanted[std::size_t(visual)]);
        if (from != visual)
            header->moveSection(from, visual);
    }
}

void TelegramListView::RefreshRowCount()
{
    TelegramStore* store = m_model->Store();
    const bool scroll = m_model->Mode() == ViewMode::Scroll;
    // The telegram at the top, taken before the rows move: it holds the list in place.
    // A hidden list (the other page) is refreshed only when it is shown: its rows are old.
    const bool anchored = store && scroll && !m_settings.MostRecent() && m_model->rowCount() > 0
                       && !m_model->ScrollListReplaced() && isVisible();
    std::optional<TelegramListModel::RowKey> top;
    if (anchored)
        top = m_model->KeyOf(verticalScrollBar()->value());
    // What the top row showed before the refresh, compared afterwards to decide whether an open
    // tooltip now belongs to another row.
    ListEntry shownBefore;
    const bool shown = m_model->RowEntry(verticalScrollBar()->value(), shownBefore);
    const bool appended = m_model->RefreshRowCount();
    if (!store)
        return;
    // The rows the model announced are laid out now, not on the next turn of the event
    // loop: the refresh then paints the list once, not once before that layout and again
    // after it.
    executeDelayedItemsLayout();
    // Following the newest row: scroll down when rows came, or when the list is not at the bottom
    // any more (say after rows were dropped).
    if (scroll && m_settings.MostRecent()) {
        if (appended || verticalScrollBar()->value() != verticalScrollBar()->maximum())
            scrollToBottom();
    } else if (anchored) {
        // No key (an empty top row) counts like a dropped telegram.
        const int row = top ? m_model->RowOf(*top) : -1;
        if (row >= 0) {
            if (verticalScrollBar()->value() != row)
                verticalScrollBar()->setValue(row);
        } else {
            // The telegram limit took the top telegram (or it went before this refresh).
            verticalScrollBar()->setValue(0);
            ListEntry first;
            // The callback gets the number of the new first row, or 0 when row 0 is gone or empty.
            if (m_topDropped)
                m_topDropped(m_model->RowEntry(0, first) ? first.number : 0);
        }
    }
    // A row's tooltip goes when another row slid under the pointer.
    ListEntry shownAfter;
    const bool still = m_model->RowEntry(verticalScrollBar()->value(), shownAfter);
    if (QToolTip::isVisible() && viewport()->underMouse()
        && (shown != still || shownBefore.number != shownAfter.number || shownBefore.subIndex != shownAfter.subIndex))
        QToolTip::hideText();
    viewport()->update();
}

// Scrolling away from the bottom of the scroll list turns following off; reaching the bottom never
// turns it back on here.
void TelegramListView::CheckAutoFollow()
{
    TelegramStore* store = m_model->Store();
    if (!store || m_model->Mode() != ViewMode::Scroll)
        return;
    const QScrollBar* bar = verticalScrollBar();
    if (bar->value() >= bar->maximum())
        return;
    m_settings.SetMostRecent(false);
}

bool TelegramListView::IsColumnShown(int logicalColumn) const
{
    const ColumnLayout::Mode& columns = m_layout.Of(m_model->Mode());
    if (logicalColumn < 0 || logicalColumn >= int(columns.width.size()))
        return false;
    // Shown means the mode has the column and its stored width is above zero.
    return columns.index[std::size_t(logicalColumn)] >= 0 && columns.width[std::size_t(logicalColumn)] > 0;
}

void TelegramListView::ToggleColumn(int logicalColumn)
{
    m_layout.ToggleColumn(m_model->Mode(), logicalColumn);
    ApplyColumnLayout();
    viewport()->update();
}

void TelegramListView::FitColumn(int listColumn)
{
    if (listColumn < 0 || listColumn >= horizontalHeader()->count())
        return;
    const int before = columnWidth(listColumn);
    // The fit is the larger of the visible cells' hint and the header's hint; 10 pixels are added
    // to what is stored, so a fit of 70 stores 80.
    const int fitted = std::max({0, sizeHintForColumn(listColumn), horizontalHeader()->sectionSizeHint(listColumn)});
    if (fitted != before) {
        const int logical = m_model->LogicalColumn(listColumn);
        m_layout.Of(m_model->Mode()).width[std::size_t(logical)] = fitted + 10;
        ApplyColumnLayout();
    }
}

void TelegramListView::AutoColumnWidth()
{
    ColumnLayout::Mode& columns = m_layout.Of(m_model->Mode());
    for (int list = 0; list < m_model->columnCount(); ++list) {
        const int logical = m_model->LogicalColumn(list);
        const CellColumn cell = m_model->CellColumnOf(list);
        // The Number and Type columns and hidden columns keep their widths.
        if (logical < 0 || cell == CellColumn::Number || cell == CellColumn::Type || columns.width[std::size_t(logical)] <= 0)
            continue;
        // Reset to the default and applied first, so the header hint FitColumn reads is taken at
        // the default width.
        columns.width[std::size_t(logical)] = columns.defaultWidth[std::size_t(logical)];
        ApplyColumnLayout();
        FitColumn(list);
    }
    viewport()->update();
}

void TelegramListView::ResetColumns()
{
    m_layout.ResetColumns(m_model->Mode());
    ApplyColumnLayout();
    viewport()->update();
}

void TelegramListView::AddColumnCommands(QMenu& menu)
{
    const auto columns = ListColumns(m_model->Mode());
    for (int logical = 0; logical < int(columns.size()); ++logical) {
        // Actions follow ListColumns' order, so an action's index is the logical column that
        // ToggleColumn takes.
        QAction* action = menu.addAction(T(columns[std::size_t(logical)].kind.menuText));
        action->setCheckable(true);
        action->setChecked(IsColumnShown(logical));
        connect(action, &QAction::triggered, this, [this, logical] { ToggleColumn(logical); });
    }
}

void TelegramListView::FillColumnMenu(QMenu& menu)
{
    AddColumnCommands(*menu.addMenu(ListText::tr("&Columns")));
    connect(menu.addAction(ListText::tr("Automatic Column Width")), &QAction::triggered, this, [this] { AutoColumnWidth(); });
    connect(menu.addAction(ListText::tr("Reset Columns")), &QAction::triggered, this, [this] { ResetColumns(); });
}

void TelegramListView::ShowHeaderMenu(const QPoint& at)
{
    // A click on bare header space past the last section opens no menu.
    if (horizontalHeader()->logicalIndexAt(at) < 0)
        return;
    QMenu menu(this);
    FillColumnMenu(menu);
    menu.exec(horizontalHeader()->mapToGlobal(at));
}

void TelegramListView::OnSectionResized(int listColumn, int, int newWidth)
{
    // Zero widths, reported when a section is hidden, are not written, so the layout keeps the
    // width the column had.
    if (m_applying || newWidth <= 0)
        return;
    const int logical = m_model->LogicalColumn(listColumn);
    if (logical >= 0)
        m_layout.Of(m_model->Mode()).width[std::size_t(logical)] = newWidth;
}

void TelegramListView::OnSectionMoved()
{
    if (m_applying)
        return;
    QHeaderView* header = horizontalHeader();
    std::vector<int>& order = m_layout.Of(m_model->Mode()).order;
    const int count = header->count();
    std::vector<int> read;
    for (int visual = 0; visual < count; ++visual)
        read.push_back(header->logicalIndex(visual));
    // Entries beyond the header's count (the absent DLC column) keep their place at the end.
    for (int value : order)
        if (value >= count)
            read.push_back(value);
    // Example: order {0,1,2,3,4,5} with 5 header columns becomes, say, {1,0,2,3,4} plus {5}; any
    // other size leaves the order as it was.
    if (read.size() == order.size())
        order = read;
    // Refreshing re-anchors the top row and repaints the list in its new column order.
    RefreshRowCount();
}

void TelegramListView::OnSectionClicked(int listColumn)
{
    TelegramStore* store = m_model->Store();
    if (!store || m_model->Mode() != ViewMode::Overwrite)
        return;
    // Only these list columns sort; for the others the click already moved the header's arrow, so
    // the layout is applied again to restore it from the display options.
    if (listColumn != 0 && listColumn != 1 && listColumn != 2 && listColumn != 4) {
        ApplyColumnLayout();  // the header moved its arrow; put it back
        return;
    }
    DisplayOptions& display = m_settings.Display();
    // The same column again flips the direction; a new column starts ascending: ascending on
    // column 2, a click on 2 gives descending, a click on 4 gives ascending on 4.
    display.sortAscending = display.sortColumn == listColumn ? !display.sortAscending : true;
    display.sortColumn = listColumn;
    // Order matters: the store sorts with the new options, the arrow follows them, the texts
    // repaint in place, and the row refresh carries the selection to its telegram's new row.
    store->SetDisplay(display);
    store->SortOverwrite();
    ApplyColumnLayout();
    m_model->RefreshTexts();
    RefreshRowCount();
}

void TelegramListView::OnSectionDoubleClicked(int listColumn)
{
    const int logical = m_model->LogicalColumn(listColumn);
    if (logical < 0)
        return;
    ColumnLayout::Mode& columns = m_layout.Of(m_model->Mode());
    // Reset to the default first, so the fit is measured from there; the Type column keeps the
    // default.
    columns.width[std::size_t(logical)] = columns.defaultWidth[std::size_t(logical)];
    ApplyColumnLayout();
    if (m_model->CellColumnOf(listColumn) != CellColumn::Type)
        FitColumn(listColumn);
}

void TelegramListView::ShowRow(int row, ScrollHint hint)
{
    // The column at the viewport's left edge, or 0 when none, keeps horizontal scrolling
    // unchanged; a row out of range gives an invalid index and nothing happens.
    const QModelIndex index = m_model->index(row, std::max(0, columnAt(0)));
    if (!index.isValid())
        return;
    scrollTo(index, hint);
    // Scrolling to a row may leave the bottom, which turns following off.
    CheckAutoFollow();
}

void TelegramListView::SelectAndShow(int row)
{
    const QModelIndex index = model()->index(row, std::max(0, columnAt(0)));
    setFocus();
    clearSelection();
    // Setting the current index with Rows selects the whole row, and the selection signals make
    // the model remember it for later refreshes.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ShowRow(row);
}

bool TelegramListView::ShowTelegram(uint32_t number)
{
    TelegramStore* store = m_model->Store();
    if (!store || m_model->Mode() != ViewMode::Scroll)
        return false;
    // The store's row can be mapped to a list row only while the model's rows are the store's
    // rows.
    if (!m_model->InStep())
        RefreshRowCount();
    ListEntry entry;
    const std::optional<std::size_t> storeRow = store->FirstShownScrollRowFrom(number);
    const int row = storeRow ? m_model->RowOfStoreRow(int(*storeRow)) : -1;
    // The row must show exactly this telegram; when the store finds another row, or the row is not
    // shown yet, false is returned.
    if (row < 0 || !m_model->RowEntry(row, entry) || entry.number != number)
        return false;
    ShowRow(row, PositionAtCenter);
    return true;
}

std::optional<uint32_t> TelegramListView::SelectedNumber() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    ListEntry entry;
    // Number 0 marks an event row, which has no telegram to return.
    if (rows.isEmpty() || !m_model->RowEntry(rows.front().row(), entry) || entry.number == 0)
        return std::nullopt;
    return entry.number;
}

std::optional<NumberRange> TelegramListView::SelectedNumbers() const
{
    if (!selectionModel() || selectionModel()->selection().isEmpty())
        return std::nullopt;
    // From the ranges, not row by row: a selection may span millions of rows.
    int top = INT_MAX, bottom = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
    }
    // Events carry no number: the nearest telegrams inward stand for the ends.
    ListEntry entry;
    std::optional<NumberRange> numbers;
    // Rows 10 to 14 with events at 10 and 14 and telegrams 500 at 11 and 502 at 13 give 500 to
    // 502; with no telegram in range both loops end with nothing.
    for (int row = top; row <= bottom && !numbers; ++row)
        if (m_model->RowEntry(row, entry) && entry.number != 0)
            numbers = NumberRange{entry.number, entry.number};
    for (int row = bottom; numbers && row >= top; --row)
        if (m_model->RowEntry(row, entry) && entry.number != 0) {
            numbers->last = entry.number;
            break;
        }
    return numbers;
}

bool TelegramListView::CopySelectedRow()
{
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // selectedRows() does not promise row order; sorting makes the text lines and the first entry
    // follow the list from top to bottom.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::optional<ListEntry> first;
    QStringList lines;
    const QHeaderView* header = horizontalHeader();
    for (const QModelIndex& selected : std::as_const(rows)) {
        const int row = selected.row();
        ListEntry entry;
        if (!m_model->RowEntry(row, entry))
            continue;
        if (!first)
            first = entry;
        QStringList cells;
        // Cells go in the header's visual order and skip hidden columns, matching what the user
        // sees.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int list = header->logicalIndex(visual);
            if (header->isSectionHidden(list))
                continue;
            // The Type cell has no display text, so its label bits are written out as text.
            if (m_model->CellColumnOf(list) == CellColumn::Type)
                cells << TelegramDelegate::TypeLabelsText(
                    m_model->data(m_model->index(row, list), TelegramListModel::TypeLabelsRole).toInt());
            else
                cells << m_model->CellString(row, list);
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    if (!first)
        return false;
    // The clipboard block holds the first copied row only; the other rows go into the plain text
    // alone.
    const std::vector<uint8_t> block = EncodeClipboardBlock(*first);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(ClipboardFormatName),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    mime->setText(lines.join(QLatin1Char('\n')));
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setMimeData(mime);
    // Copying counts as done only when the clipboard took the block's format.
    return clipboard->mimeData() && clipboard->mimeData()->hasFormat(QString::fromLatin1(ClipboardFormatName));
}

void TelegramListView::startDrag(Qt::DropActions)
{
    // Nothing is dragged when the copy failed or no selected row has an entry.
    if (!CopySelectedRow())
        return;
    // Receivers take the row from the clipboard; the drag itself carries nothing.
    auto* drag = new QDrag(this);
    drag->setMimeData(new QMimeData);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void TelegramListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelectedRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    // Key navigation may scroll after this handler returns, so the follow check waits one
    // event-loop turn.
    QTimer::singleShot(0, this, [this] { CheckAutoFollow(); });
}

void TelegramListView::wheelEvent(QWheelEvent* event)
{
    QTableView::wheelEvent(event);
    // The base class has scrolled by now, so the check runs at once.
    CheckAutoFollow();
}

void TelegramListView::SetContextActions(QList<QAction*> actions)
{
    // The previous actions are removed from the widget first, so their shortcuts are not kept
    // alongside the new set.
    for (QAction* action : std::as_const(m_contextActions))
        removeAction(action);
    m_contextActions = std::move(actions);
    addActions(m_contextActions);
}

void TelegramListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The press before it selected the row under the pointer; the menu acts on it.
    if (m_contextActions.isEmpty())
        return;
    QMenu menu(this);
    menu.addActions(m_contextActions);
    menu.exec(event->globalPos());
}

bool TelegramListView::ShowStatisticsTip(const QPoint& at, const QPoint& globalAt)
{
    TelegramStore* store = m_model->Store();
    const QModelIndex index = indexAt(at);
    // The statistics tip needs a store, the overwrite list with relative time, and a Time cell.
    if (!store || !index.isValid() || m_model->Mode() != ViewMode::Overwrite || !store->Display().relativeTime
        || m_model->CellColumnOf(index.column()) != CellColumn::Time)
        return false;
    ListEntry row;
    if (!m_model->RowEntry(index.row(), row))
        return false;
    const auto statistics = store->GetStatistics(row.number);
    if (!statistics)
        return false;
    const LocaleFormat& locale = *store->CurrentCellFormat(ViewMode::Overwrite).locale;
    // Each time is formatted with the overwrite list's locale and HTML-escaped, since the tip is
    // rich text.
    auto text = [&](const TimeStamp& stamp) { return QString::fromUtf8(RelativeTimeText(stamp, locale)).toHtmlEscaped(); };
    const QString body = QStringLiteral("<b>%1</b><pre>%2</pre>")
                             .arg(ListText::tr("Statistic"),
                                  ListText::tr("Maximum: %1\nAverage: %2\nMinimum: %3\nStd-Dev: %4")
                                      .arg(text(statistics->Maximum()), text(statistics->Average()),
                                           text(statistics->Minimum()), text(statistics->StandardDeviation())));
    // Passing the cell's rectangle hides the tip when the pointer leaves that cell.
    QToolTip::showText(globalAt, body, viewport(), visualRect(index));
    return true;
}

bool TelegramListView::viewportEvent(QEvent* event)
{
    // Other tooltips, and cells without statistics, go to the base class.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (ShowStatisticsTip(help->pos(), help->globalPos()))
            return true;
    }
    return QTableView::viewportEvent(event);
}

} // namespace canrx

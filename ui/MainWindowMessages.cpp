#include "MainWindow.h"

// The Messages view: its dock, whether it is open, and a message's telegrams selected in
// the scroll list.

#include "link/MainAppLink.h"
#include "platform/SettingsStore.h"
#include "store/TelegramStore.h"
#include "ui/MessagesPanel.h"
#include "ui/MessagesViewKeys.h"
#include "ui/ShownDocument.h"
#include "ui/TelegramListView.h"
#include "ui/TextContexts.h"

#include <QDockWidget>
#include <QItemSelection>
#include <QItemSelectionModel>

namespace canrx {

void MainWindow::CreateMessagesPanel()
{
    m_messagesDock = new QDockWidget(MainWindowText::tr("Messages"), this);
    m_messagesDock->setObjectName(QStringLiteral("MessagesDock"));
    m_messagesPanel = new MessagesPanel(m_context.settings, m_context.section, m_messagesDock);
    m_messagesPanel->onSelectFrames = [this](const std::vector<uint32_t>& numbers) { SelectTelegrams(numbers); };
    m_messagesPanel->followNewest = [this] { return m_view.MostRecent(); };
    m_messagesPanel->SetWindowChannel([this] { return m_context.model.Station().channelIndex + 1; });
    m_messagesDock->setWidget(m_messagesPanel);
    addDockWidget(Qt::BottomDockWidgetArea, m_messagesDock);
    m_messagesDock->hide();
    // Closed by its own button or opened again by the command: the command's check and
    // the stored state follow, and an opened view catches up with the recording at once.
    connect(m_messagesDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_messagesPanel->Refresh(true);
        UpdateCommandStates();
    });
}

void MainWindow::RestoreMessagesView()
{
    // The key, not the saved bar state, decides: the view costs time at the bus limit.
    ShowMessagesView(m_context.settings.GetInt(m_context.section, MessagesViewKey::Shown, 0) != 0);
}

void MainWindow::ShowMessagesView(bool shown)
{
    m_messagesDock->setVisible(shown);
    if (shown) {
        m_messagesDock->raise();
        resizeDocks({m_messagesDock}, {260 * m_context.pixelsPerInch / 96}, Qt::Vertical);
    }
    m_context.settings.SetInt(m_context.section, MessagesViewKey::Shown, shown ? 1 : 0);
    UpdateCommandStates();
}

bool MainWindow::SelectTelegrams(const std::vector<uint32_t>& numbers)
{
    if (!m_document || m_view.Display().mode != ViewMode::Scroll || numbers.empty())
        return false;
    TelegramListView& view = CurrentView();
    TelegramListModel& list = view.Model();
    const TelegramStore& store = m_document->Store();
    // A decoded telegram has several rows; all of them are its rows.
    QItemSelection selection;
    int firstRow = -1;
    ListEntry entry;
    for (const uint32_t number : numbers) {
        const std::optional<std::size_t> storeRow = store.FirstShownScrollRowFrom(number);
        if (!storeRow)
            continue;
        int row = list.RowOfStoreRow(int(*storeRow));
        const int first = row;
        while (row >= 0 && list.RowEntry(row, entry) && entry.number == number)
            ++row;
        if (first < 0 || row == first)
            continue;
        selection.select(list.index(first, 0), list.index(row - 1, list.columnCount() - 1));
        if (firstRow < 0 || first < firstRow)
            firstRow = first;
    }
    if (firstRow < 0)
        return false;
    view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.selectionModel()->setCurrentIndex(list.index(firstRow, 0), QItemSelectionModel::NoUpdate);
    view.ShowRow(firstRow, QAbstractItemView::PositionAtCenter);
    return true;
}

} // namespace canrx

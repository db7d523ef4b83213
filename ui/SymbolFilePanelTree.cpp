// The tree of the panel: messages and signals, their ticks, the selection and the context menu.
#include "SymbolFilePanel.h"

#include "symbols/SymbolDatabase.h"
#include "ui/ShownDocument.h"
#include "ui/SignalDetailsList.h"
#include "ui/SymbolTreeModel.h"
#include "ui/TextContexts.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

#include <algorithm>

namespace canrx {

void SymbolFilePanel::CreateTree()
{
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("SymbolTree"));
    m_model = new SymbolTreeModel(this);
    // A tick in the tree reaches OnSwitched with the row's file and message key.
    m_model->onSwitched = [this](int file, uint32_t key, bool enabled) { OnSwitched(file, key, enabled); };
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    // Double-click runs Edit, so it does not also expand or collapse the row.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Several rows can be selected, so Plot and Watch act on many signals at once.
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_plotAction = new QAction(SymbolPanelText::tr("Plot"), this);
    m_plotAction->setObjectName(QStringLiteral("PanelPlot"));
    m_plotAction->setToolTip(SymbolPanelText::tr("Plots the selected signals over time."));
    // With onPlot unset, Plot does nothing; the same holds for Watch and onWatch.
    connect(m_plotAction, &QAction::triggered, this, [this] {
        if (onPlot)
            onPlot(SelectedSignals());
    });
    m_watchAction = new QAction(SymbolPanelText::tr("Watch"), this);
    m_watchAction->setObjectName(QStringLiteral("PanelWatch"));
    m_watchAction->setToolTip(SymbolPanelText::tr("Adds the selected signals to the signal watch panel."));
    connect(m_watchAction, &QAction::triggered, this, [this] {
        if (onWatch)
            onWatch(SelectedSignals());
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnCurrentChanged(); });
    connect(m_tree, &QTreeView::doubleClicked, this, [this] { Execute(PanelCommand::Edit); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = m_tree->indexAt(position);
        // A click into the selection keeps it, for Plot on several signals.
        if (index.isValid() && !m_tree->selectionModel()->isSelected(index))
            m_tree->setCurrentIndex(index);
        // exec blocks until the menu closes; the temporary unique_ptr then destroys the menu.
        MakeContextMenu(index.isValid())->exec(m_tree->viewport()->mapToGlobal(position));
    });
}

std::unique_ptr<QMenu> SymbolFilePanel::MakeContextMenu(bool onItem)
{
    auto menu = std::make_unique<QMenu>(this);
    // On a row Edit leads and Plot and Watch follow; off a row only the file commands show, New
    // first.
    if (onItem) {
        menu->addAction(Action(PanelCommand::Edit));
        menu->addAction(m_plotAction);
        menu->addAction(m_watchAction);
        menu->addSeparator();
        for (PanelCommand command : {PanelCommand::New, PanelCommand::Add, PanelCommand::Delete})
            menu->addAction(Action(command));
    } else {
        for (PanelCommand command : {PanelCommand::New, PanelCommand::Edit, PanelCommand::Add, PanelCommand::Delete})
            menu->addAction(Action(command));
    }
    menu->addSeparator();
    menu->addAction(Action(PanelCommand::OpenFolder));
    return menu;
}

std::vector<PlottedSignal> SymbolFilePanel::SelectedSignals() const
{
    std::vector<PlottedSignal> chosen;
    if (!m_document)
        return chosen;
    // Sorting puts the rows into model order, so signals come out in tree order rather than in
    // click order.
    QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex& index : rows) {
        const int file = m_model->FileAt(index);
        // Rows of a file without a database are skipped; DatabaseOf also answers null for file -1.
        const SymbolDatabase* database = DatabaseOf(file);
        if (!database)
            continue;
        const std::string& fileName = m_chosen[std::size_t(file)].fileName;
        const uint32_t key = m_model->MessageKeyAt(index);
        // A signal row gives its one signal; a message row gives each of its placements that
        // PlottedSignalOf can turn into a signal.
        if (const SymbolSignalRef* ref = m_model->PlacementAt(index)) {
            if (auto signal = PlottedSignalOf(*database, key, *ref, fileName))
                chosen.push_back(std::move(*signal));
        } else if (const SymbolMessage* message = database->FindMessage(key)) {
            for (const SymbolSignalRef& placement : message->signalRefs)
                if (auto signal = PlottedSignalOf(*database, key, placement, fileName))
                    chosen.push_back(std::move(*signal));
        }
    }
    return chosen;
}

void SymbolFilePanel::RefreshTree()
{
    // The rebuilt tree has new rows, so the remembered keys are cleared first.
    m_selectedMessage = m_selectedSignal = SymbolTreeModel::None;
    m_model->BeginDatabaseChange();
    m_model->EndDatabaseChange(m_document ? TreeFiles() : std::vector<SymbolTreeModel::File>());
}

void SymbolFilePanel::OnCurrentChanged()
{
    const QModelIndex current = m_tree->currentIndex();
    // A row of another file makes that file the one Edit opens.
    if (const int file = m_model->FileAt(current); file >= 0 && std::size_t(file) != m_current)
        SetCurrentFile(std::size_t(file));
    // A message row has no placement, so its signal id is None.
    m_selectedMessage = m_model->MessageKeyAt(current);
    m_selectedSignal = m_model->SignalIdAt(current);
    m_signalDetails->ShowMessage(DatabaseOf(m_model->FileAt(current)), m_selectedMessage);
}

void SymbolFilePanel::OnSwitched(int file, uint32_t key, bool enabled)
{
    // DatabaseOf answers null for file -1 or a file not yet read.
    SymbolDatabase* database = m_document ? DatabaseOf(file) : nullptr;
    if (!database)
        return;
    // The store decodes through the same database: the flag applies from the next telegram.
    SymbolDatabase& symbols = *database;
    // The message is copied, its flag changed, and the copy written back with SetMessage.
    std::optional<SymbolMessage> message = symbols.GetMessage(key);
    if (!message)
        return;
    message->enabled = enabled ? 1 : 0;
    symbols.SetMessage(key, std::move(*message));
    if (onDatabaseChanged)
        onDatabaseChanged();
}

} // namespace canrx

/*
 * Builds and wires the receive window. The constructor creates the two telegram list pages, the
 * symbol and messages docks, the menus, the tool bar, the finding tools, the status panes and the
 * recording reader, then restores the saved window state and starts the refresh timer. SetDocument
 * hands one shown document to every part that reads it (link model, feed, file commands, panels,
 * plot, both views) and finally asks for a redecode. The page shown follows the decoding switch:
 * page 0 is plain, page 1 is decoded, and the symbol dock is visible only with the decoded page.
 * The destructor saves state, then deletes the docks and the pages before the column layout they
 * share.
 */
#include "MainWindow.h"

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "document/Document.h"
#include "document/ReceiveJournal.h"
#include "ui/ChangeHighlighting.h"
#include "ui/SignalWatchPanel.h"
#include "ui/JournalKeeper.h"
#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"
#include "ui/ColumnLayout.h"
#include "ui/FindingSettingsKeys.h"
#include "ui/HelpMenu.h"
#include "ui/MainMenus.h"
#include "ui/MainToolBar.h"
#include "ui/MessagesPanel.h"
#include "ui/ProgramSettingsDialog.h"
#include "ui/RecentFiles.h"
#include "ui/RecordingReader.h"
#include "ui/RedecodeRunner.h"
#include "ui/ShownDocument.h"
#include "ui/SignalPlot.h"
#include "ui/SpanStatisticsDialog.h"
#include "ui/StatusPanes.h"
#include "app/SymbolEditor.h"
#include "ui/CollapsibleSection.h"
#include "ui/SymbolFilePanel.h"
#include "ui/TelegramListView.h"
#include "ui/TextContexts.h"
#include "ui/WindowState.h"
#include "ui/WindowTitle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDockWidget>
#include <QDropEvent>
#include <QFontDialog>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QStatusBar>

namespace canrx {

MainWindow::MainWindow(WindowContext context, QWidget* parent)
    : QMainWindow(parent),
      m_context(std::move(context)),
      m_view(m_context.settings, m_context.section),
      m_state(m_context.settings, m_context.section),
      m_commands(this, [this](Command command) { Execute(command); }),
      m_feed(m_context.model),
      m_files(*this, m_context.settings, m_context.section, m_context.boxes, m_feed,
              [this](DocumentChange change) { OnDocumentChanged(change); }),
      m_close(
          m_context.model,
          [this] {
              RejectOpenDialogs();
              // A DBC file edited beside the window asks about its own unsaved edits first.
              if (DbcEditWindow* editing = m_symbolPanel ? m_symbolPanel->DbcEditing() : nullptr; editing && !editing->close())
                  return false;
              // The user's answer decides the close. Once it is allowed, the document's modified
              // flag is cleared, so it no longer counts as modified while the window closes.
              const bool allowed = m_files.SaveModified();
              if (allowed && m_document)
                  m_document->SetModifiedFlag(false);
              return allowed;
          },
          [this] { close(); }),
      m_find(*this, m_context.settings, m_context.boxes),
      m_goTo(*this, m_context.boxes),
      m_signalExport(*this, m_context.boxes)
{
    setObjectName(QStringLiteral("MainWindow"));
    // Enables the dragEnterEvent and dropEvent overrides.
    setAcceptDrops(true);
    // A view turns "Most recent" off when the user scrolls away from the end.
    m_view.OnMostRecentChanged([this] { UpdateCommandStates(); });
    // The exported logs name the channel this window receives on.
    m_files.SetChannelSource([this] { return uint16_t(m_context.model.Station().channelIndex + 1); });
    m_files.SetStatusNote([this](const QString& text) { ShowStatusNote(text); });
    // The layout must exist before CreatePages, because each view is built on *m_layout.
    m_layout = std::make_unique<ColumnLayout>(m_context.settings, m_context.section, m_context.pixelsPerInch);
    CreatePages();
    CreateSymbolPanel();
    CreateMessagesPanel();
    // The runner's callback refreshes the row counts of both views and resamples the plot, if one
    // exists, once a decoding pass has run.
    m_redecode = std::make_unique<RedecodeRunner>(*this, [this] {
        UpdateAllViews(TelegramListView::HintRowCount);
        if (m_plot)
            m_plot->Resample();
    });
    // Menus come after the pages, because FillColumnsMenu calls CurrentView, which dereferences
    // m_views.
    CreateMenus();
    CreateToolBar();
    CreateFindingTools();
    // The saved plot list is only kept here. It is plotted later, by RestorePlot, once the symbol
    // files are in the database.
    m_plotPending = m_context.settings.GetString(m_context.section, FindingSettingsKey::PlottedSignals, "");
    m_panes = std::make_unique<StatusPanes>(*statusBar());
    m_recordingReader = std::make_unique<RecordingReader>(
        *statusBar(), [this] { m_feed.MarkNewData(); },
        [this](const std::vector<std::string>& warnings) { OnRecordingRead(warnings); },
        [this](const std::string& file) { OnRecordingCut(file); });
    // The find and go-to commands get the reader only now, since it has just been created.
    m_find.SetRecordingReader(m_recordingReader.get());
    m_goTo.SetRecordingReader(m_recordingReader.get());
    CreateSignalExport();
    // An empty journal folder means the window keeps no journal, and m_journal stays null. The
    // keeper needs m_panes, so it must follow their creation.
    if (!m_context.journalFolder.empty())
        m_journal = std::make_unique<JournalKeeper>(m_context.journalFolder, m_feed, *m_panes, m_context.boxes);
    SetListFont(m_state.ListFont());
    // The default size scales with the screen density. At 144 pixels per inch it becomes
    // 1000*144/96 = 1500 by 640*144/96 = 960. Multiplying before dividing keeps integer precision.
    resize(1000 * m_context.pixelsPerInch / 96, 640 * m_context.pixelsPerInch / 96);
    // Taken before Restore replaces it with the saved geometry, so it holds the default size at
    // this density.
    m_initialGeometry = geometry();
    m_state.Restore(*this);
    // The panel's own width key wins over the width inside the saved bar state.
    resizeDocks({m_symbolDock}, {m_symbolPanel->StoredWidth(m_context.pixelsPerInch)}, Qt::Horizontal);
    RestoreMessagesView();

    // The tool bar shows NotAvailable until a controller status is set.
    m_toolBar->SetControllerState(ControllerState::NotAvailable);
    // The refresh timer repeats every RefreshPeriodMs; PreciseTimer keeps its ticks close to that
    // period.
    m_refreshTimer.setInterval(RefreshPeriodMs);
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { OnRefreshTimer(); });
    m_refreshTimer.start();
    // Single-shot, so each start of the rebuild timer fires OnRebuildTimer once after its delay.
    m_rebuildTimer.setSingleShot(true);
    connect(&m_rebuildTimer, &QTimer::timeout, this, [this] { OnRebuildTimer(); });
    ShowIdleText();
    UpdateInterfacePane();
    UpdateCommandStates();
}

MainWindow::~MainWindow()
{
    // The title listener captures this window, so the document must stop calling it before the
    // window goes.
    if (m_document)
        m_document->SetTitleListener({});
    // State, font and plot are saved while the docks, the plot and the views still exist.
    m_state.Save(*this);
    m_state.SaveListFont(m_listFont);
    SavePlot();
    // Closing hides the docks, which would ask this half-destroyed window for its commands.
    m_messagesDock->disconnect(this);
    // The pointers are nulled so the members no longer name the deleted dock and panel.
    delete m_messagesDock;
    m_messagesDock = nullptr;
    m_messagesPanel = nullptr;
    // The panel writes its file name back and waits for a read still running.
    delete m_symbolDock;
    m_symbolDock = nullptr;
    m_symbolPanel = nullptr;
    // The views go before the layout they share; the layout then writes widths and orders.
    delete m_pages;
    m_pages = nullptr;
    m_layout.reset();
}

void MainWindow::CreateMenus()
{
    // BuildMenuBar returns the submenus that are refilled each time they open; they are kept for
    // the aboutToShow connections.
    const FilledMenus filled = BuildMenuBar(*menuBar(), m_commands, m_context.debugMode);
    m_columnsMenu = filled.columns;
    m_recentFilesMenu = filled.recentFiles;
    m_highlightMenu = filled.highlighting;
    connect(m_recentFilesMenu, &QMenu::aboutToShow, this, [this] { FillRecentFilesMenu(m_recentFilesMenu); });
    connect(m_columnsMenu, &QMenu::aboutToShow, this, [this] { FillColumnsMenu(m_columnsMenu); });
    // Filled once now as well, so the menu holds the current view's column commands before it is
    // first opened.
    FillColumnsMenu(m_columnsMenu);
    // Shortcuts work whether or not a menu shows the command.
    addActions(m_commands.Actions());
}

void MainWindow::FillColumnsMenu(QMenu* menu)
{
    // Refilled each time it opens, so its commands act on the view shown then.
    menu->clear();
    CurrentView().AddColumnCommands(*menu);
}

void MainWindow::FillRecentFilesMenu(QMenu* menu)
{
    menu->clear();
    // Entries are numbered from 1 with a mnemonic. The first file reads "&1 path", so 1 picks it
    // from the open menu.
    int number = 0;
    for (const std::string& path : RecentFiles(m_context.settings, m_context.section).Files()) {
        const QString file = QString::fromStdString(path);
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(file));
        // The path is captured by value, so each action opens its own file even after the menu is
        // cleared and refilled.
        connect(action, &QAction::triggered, this, [this, file] { m_files.OpenAfterAsking(file); });
    }
}

QMenu& MainWindow::RecentFilesMenu()
{
    // Refilled before it is handed out, so a caller sees the current list without the menu having
    // been opened.
    FillRecentFilesMenu(m_recentFilesMenu);
    return *m_recentFilesMenu;
}

void MainWindow::CreateToolBar()
{
    m_toolBar = new MainToolBar(this);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    BuildToolBar(*m_toolBar, m_commands);
}

void MainWindow::CreatePages()
{
    m_pages = new QStackedWidget(this);
    // Index 0 is the plain list and index 1 the decoded list, matching the choice in CurrentView.
    // Both views share m_layout and m_view.
    for (int page = 0; page < 2; ++page) {
        m_views[page] = new TelegramListView(*m_layout, m_view, m_pages);
        m_views[page]->setObjectName(page == 0 ? QStringLiteral("ListPlain") : QStringLiteral("ListDecoded"));
        m_views[page]->SetStation(&m_context.model.Station());
        m_views[page]->SetContextActions({m_commands.Action(Command::Copy), m_commands.Action(Command::Plot),
                                          m_commands.Action(Command::WatchSignals),
                                          m_commands.Action(Command::AddBitsToSymbolFile)});
        // A newTop of 0 means there is no telegram number to name, so the shorter message is
        // shown.
        m_views[page]->SetTopDroppedHandler([this](uint32_t newTop) {
            m_panes->ShowMessage(
                newTop ? MainWindowText::tr("The telegram limit dropped the telegram at the top of the list; it now starts at No. %1")
                             .arg(newTop)
                       : MainWindowText::tr("The telegram limit dropped the telegram at the top of the list"));
        });
        m_pages->addWidget(m_views[page]);
    }
    // Column orders are loaded once both views exist on the shared layout.
    m_layout->LoadOrders();
    setCentralWidget(m_pages);
}

void MainWindow::CreateSymbolPanel()
{
    m_symbolDock = new QDockWidget(MainWindowText::tr("Symbolic Decoding"), this);
    m_symbolDock->setObjectName(QStringLiteral("SymbolicDecodingDock"));
    // Without the closable feature the user cannot close the dock. Its visibility is set only by
    // UpdatePageVisibility and by hide below.
    m_symbolDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_symbolPanel = new SymbolFilePanel(m_context.settings, m_context.section, m_context.boxes,
                                        m_context.symbolFolder, m_symbolDock);
    m_symbolPanel->SetNumberFormat(m_view.Display().identifierHex, m_view.Display().dataHex);
    m_symbolPanel->SetFilter(m_view.Display().filter);
    m_symbolPanel->onDatabaseChanged = [this] {
        // After a database change, the decoded rows, messages panel, rebuild, plot, highlighting
        // and watch panel all follow the new symbols. The saved plot list is then tried again.
        RequestRedecode();
        if (m_messagesPanel)
            m_messagesPanel->SetSymbols(m_document ? FirstDatabase(m_document->SymbolFiles()) : nullptr);
        RestartRebuildTimer();
        if (m_plot)
            m_plot->Resample();
        if (m_highlighting)
            m_highlighting->OnSymbolsChanged();
        if (m_watch)
            m_watch->OnDatabaseChanged();
        RestorePlot();
        // A condition reads its signals through the database it was bound to: bind it anew,
        // or drop it when the new database lacks a signal (the fault shows under the entry).
        if (m_document && m_document->Store().DisplayCondition()) {
            // Clearing the condition and applying the entry again compiles it against the new
            // database. If a signal is missing, the condition is not taken.
            m_document->Store().SetDisplayCondition(nullptr);
            ApplyDisplayCondition();
        }
        RebindTriggerSignalCondition();
    };
    m_symbolPanel->onPlot = [this](const std::vector<PlottedSignal>& chosen) { PlotSignals(chosen); };
    // A filter edit reaches the store at once, but the row rebuild waits FilterRebuildDelayMs, and
    // each further edit restarts the wait.
    m_symbolPanel->onFilterChanged = [this](const DisplayFilterSettings& filter) {
        m_view.Display().filter = filter;
        ApplyDisplay();
        RestartRebuildTimer(FilterRebuildDelayMs);
    };
    m_symbolDock->setWidget(m_symbolPanel);
    addDockWidget(Qt::RightDockWidgetArea, m_symbolDock);
    // The dock stays hidden until a document is shown with decoding on.
    m_symbolDock->hide();
}

void MainWindow::SetSymbolEditor(std::unique_ptr<SymbolEditor> editor)
{
    m_symbolEditor = std::move(editor);
    m_symbolPanel->SetEditor(m_symbolEditor.get());
}

void MainWindow::SetSymbolFolder(const std::filesystem::path& folder)
{
    // The panel is only switched on a real change of folder, but the setting is written every
    // time.
    if (folder != m_context.symbolFolder) {
        m_context.symbolFolder = folder;
        m_symbolPanel->SetFolder(folder);
    }
    m_context.settings.SetString(m_context.section, KeySymbolFilesDir, folder.string());
}

void MainWindow::OnProgramSettings()
{
    ProgramSettingsDialog dialog(
        m_context.symbolFolder.string(),
        {[] { return ProgramDataFolder() / ""; }, [this](const std::string& folder) { SetSymbolFolder(folder); }},
        this);
    dialog.exec();
}

void MainWindow::SetListFont(const QFont& font)
{
    m_listFont = font;
    for (auto* view : m_views)
        view->SetListFont(font);
}

void MainWindow::SetDocument(ShownDocument* document)
{
    // The old document stops reporting title changes here. The new one, even the same one, gets a
    // fresh listener just below.
    if (m_document && m_document != document)
        m_document->SetTitleListener({});
    m_document = document;
    if (document)
        document->SetTitleListener([this] { UpdateTitle(); });
    UpdateTitle();
    m_context.model.SetDocument(document);
    m_feed.SetDocument(document);
    // Highlight marks belong to the previous document's telegrams, so they are dropped.
    if (m_highlighting)
        m_highlighting->Highlighter().Clear();
    if (m_watch)
        m_watch->SetDocument(document);
    m_files.SetDocument(document);
    m_signalExport.SetDocument(document);
    m_symbolPanel->SetDocument(document);
    m_messagesPanel->SetStore(document ? &document->Store() : nullptr);
    m_messagesPanel->SetSymbols(document ? FirstDatabase(document->SymbolFiles()) : nullptr);
    if (m_plot)
        m_plot->SetDocument(document);
    // The store gets the current display options before the views are given it.
    ApplyDisplay();
    // A frozen display would hide the new document's rows, so it is unfrozen.
    if (m_frozen)
        OnFreezeDisplay(false);  // another recording: show it
    for (auto* view : m_views)
        view->SetStore(document ? &document->Store() : nullptr);
    UpdatePageVisibility();
    RestartRebuildTimer();
    UpdateCommandStates();
    // The redecode runs last, after every part holds the new document and store.
    RequestRedecode();
}

void MainWindow::RequestRedecode()
{
    // A symbol file still being read asks again once it is in the database. With decoding
    // off the pass gives the telegrams back their plain rows, so that a recording saved
    // decoded never shows decoded rows under the plain list's headers.
    if (m_document && m_document->IndexedRecording() && !m_symbolPanel->Loading()) {
        // A recording read from its files decodes its pages as they are read; only the
        // count of decoded rows changes, and the pages noted what it depends on, unless a
        // multiplexed message's rows depend on its data: then the files are read again.
        if (!m_recordingDecoded && !m_view.Display().decoding.showDecoded) {
            // Neither the read nor the current display is decoded, so only the row counts need
            // refreshing.
            UpdateAllViews(TelegramListView::HintRowCount);
        } else if (m_document->Store().RecountPagedRows()) {
            m_recordingDecoded = m_view.Display().decoding.showDecoded;
            UpdateAllViews(TelegramListView::HintRebuildColumns);
            if (m_document->Store().IsDisplayFilterInUse())
                RestartRebuildTimer(0);
        } else {
            // The count depends on data the pages did not note, so the files are read again from
            // their start.
            ReadRecordingAgain();
        }
        return;
    }
    // With no document, or while a symbol file is still loading, any pending pass is cancelled. A
    // later database change asks again.
    if (m_document && !m_symbolPanel->Loading())
        m_redecode->Start(m_document->Store());
    else
        m_redecode->Cancel();
}

void MainWindow::ApplyDisplay()
{
    if (m_document)
        m_document->Store().SetDisplay(m_view.Display());
}

TelegramListView& MainWindow::CurrentView() const
{
    // Without a document the plain page is always used, even when the decoding switch is on.
    const bool decoding = m_document && m_view.Display().decoding.showDecoded;
    return *m_views[decoding ? 1 : 0];
}

void MainWindow::UpdatePageVisibility()
{
    m_pages->setCurrentWidget(&CurrentView());
    // The symbol dock follows the same condition as the decoded page.
    m_symbolDock->setVisible(m_document && m_view.Display().decoding.showDecoded);
}

void MainWindow::UpdateAllViews(int hint)
{
    // Both views are updated, the hidden one too, so switching pages shows current rows.
    for (auto* view : m_views)
        view->OnUpdate(hint);
}

void MainWindow::ClearSelections()
{
    for (auto* view : m_views)
        view->clearSelection();
}

} // namespace canrx

#include "MainWindow.h"

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "document/Document.h"
#include "document/ReceiveJournal.h"
#include "ui/JournalKeeper.h"
#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "ui/ColumnLayout.h"
#include "ui/HelpMenu.h"
#include "ui/MainMenus.h"
#include "ui/MainToolBar.h"
#include "ui/ProgramSettingsDialog.h"
#include "ui/RecentFiles.h"
#include "ui/RedecodeRunner.h"
#include "ui/ShownDocument.h"
#include "ui/SignalPlot.h"
#include "ui/SpanStatisticsDialog.h"
#include "ui/StatusPanes.h"
#include "ui/SymbolEditor.h"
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
              const bool allowed = !m_document || m_document->SaveModified();
              if (allowed && m_document)
                  m_document->SetModifiedFlag(false);
              return allowed;
          },
          [this] { close(); }),
      m_find(*this, m_context.settings, m_context.boxes)
{
    setObjectName(QStringLiteral("MainWindow"));
    setAcceptDrops(true);
    // A view turns "Most recent" off when the user scrolls away from the end.
    m_view.OnMostRecentChanged([this] { UpdateCommandStates(); });
    m_layout = std::make_unique<ColumnLayout>(m_context.settings, m_context.section, m_context.pixelsPerInch);
    CreatePages();
    CreateSymbolPanel();
    m_redecode = std::make_unique<RedecodeRunner>(*this, [this] {
        UpdateAllViews(TelegramListView::HintRowCount);
        if (m_plot)
            m_plot->Resample();
    });
    CreateMenus();
    CreateToolBar();
    m_panes = std::make_unique<StatusPanes>(*statusBar());
    if (!m_context.journalFolder.empty())
        m_journal = std::make_unique<JournalKeeper>(m_context.journalFolder, m_feed, *m_panes, m_context.boxes);
    SetListFont(m_state.ListFont());
    resize(1000 * m_context.pixelsPerInch / 96, 640 * m_context.pixelsPerInch / 96);
    m_initialGeometry = geometry();
    m_state.Restore(*this);
    // The panel's own width key wins over the width inside the saved bar state.
    resizeDocks({m_symbolDock}, {m_symbolPanel->StoredWidth(m_context.pixelsPerInch)}, Qt::Horizontal);

    m_toolBar->SetControllerState(ControllerState::NotAvailable);
    m_refreshTimer.setInterval(RefreshPeriodMs);
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { OnRefreshTimer(); });
    m_refreshTimer.start();
    m_rebuildTimer.setSingleShot(true);
    connect(&m_rebuildTimer, &QTimer::timeout, this, [this] { OnRebuildTimer(); });
    ShowIdleText();
    UpdateInterfacePane();
    UpdateCommandStates();
}

MainWindow::~MainWindow()
{
    if (m_document)
        m_document->SetTitleListener({});
    m_state.Save(*this);
    m_state.SaveListFont(m_listFont);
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
    const FilledMenus filled = BuildMenuBar(*menuBar(), m_commands, m_context.debugMode);
    m_columnsMenu = filled.columns;
    m_recentFilesMenu = filled.recentFiles;
    connect(m_recentFilesMenu, &QMenu::aboutToShow, this, [this] { FillRecentFilesMenu(m_recentFilesMenu); });
    connect(m_columnsMenu, &QMenu::aboutToShow, this, [this] { FillColumnsMenu(m_columnsMenu); });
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
    int number = 0;
    for (const std::string& path : RecentFiles(m_context.settings, m_context.section).Files()) {
        const QString file = QString::fromStdString(path);
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(file));
        connect(action, &QAction::triggered, this, [this, file] { m_files.OpenAfterAsking(file); });
    }
}

QMenu& MainWindow::RecentFilesMenu()
{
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
    for (int page = 0; page < 2; ++page) {
        m_views[page] = new TelegramListView(*m_layout, m_view, m_pages);
        m_views[page]->setObjectName(page == 0 ? QStringLiteral("ListPlain") : QStringLiteral("ListDecoded"));
        m_views[page]->SetStation(&m_context.model.Station());
        m_views[page]->SetContextActions({m_commands.Action(Command::Copy), m_commands.Action(Command::Plot)});
        m_pages->addWidget(m_views[page]);
    }
    m_layout->LoadOrders();
    setCentralWidget(m_pages);
}

void MainWindow::CreateSymbolPanel()
{
    m_symbolDock = new QDockWidget(MainWindowText::tr("Symbolic Decoding"), this);
    m_symbolDock->setObjectName(QStringLiteral("SymbolicDecodingDock"));
    m_symbolDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_symbolPanel = new SymbolFilePanel(m_context.settings, m_context.section, m_context.boxes,
                                        m_context.symbolFolder, m_symbolDock);
    m_symbolPanel->SetNumberFormat(m_view.Display().identifierHex, m_view.Display().dataHex);
    m_symbolPanel->SetFilter(m_view.Display().filter);
    m_symbolPanel->onDatabaseChanged = [this] {
        RequestRedecode();
        RestartRebuildTimer();
        if (m_plot)
            m_plot->Resample();
    };
    m_symbolPanel->onPlot = [this](const std::vector<PlottedSignal>& chosen) { PlotSignals(chosen); };
    m_symbolPanel->onFilterChanged = [this](const DisplayFilterSettings& filter) {
        m_view.Display().filter = filter;
        ApplyDisplay();
        RestartRebuildTimer(FilterRebuildDelayMs);
    };
    m_symbolDock->setWidget(m_symbolPanel);
    addDockWidget(Qt::RightDockWidgetArea, m_symbolDock);
    m_symbolDock->hide();
}

void MainWindow::SetSymbolEditor(std::unique_ptr<SymbolEditor> editor)
{
    m_symbolEditor = std::move(editor);
    m_symbolPanel->SetEditor(m_symbolEditor.get());
}

void MainWindow::SetSymbolFolder(const std::filesystem::path& folder)
{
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
    if (m_document && m_document != document)
        m_document->SetTitleListener({});
    m_document = document;
    if (document)
        document->SetTitleListener([this] { UpdateTitle(); });
    UpdateTitle();
    m_context.model.SetDocument(document);
    m_feed.SetDocument(document);
    m_files.SetDocument(document);
    m_symbolPanel->SetDocument(document);
    if (m_plot)
        m_plot->SetDocument(document);
    ApplyDisplay();
    for (auto* view : m_views)
        view->SetStore(document ? &document->Store() : nullptr);
    UpdatePageVisibility();
    RestartRebuildTimer();
    UpdateCommandStates();
    RequestRedecode();
}

void MainWindow::RequestRedecode()
{
    // A symbol file still being read asks again once it is in the database. With decoding
    // off the pass gives the telegrams back their plain rows, so that a recording saved
    // decoded never shows decoded rows under the plain list's headers.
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
    const bool decoding = m_document && m_view.Display().decoding.showDecoded;
    return *m_views[decoding ? 1 : 0];
}

void MainWindow::UpdatePageVisibility()
{
    m_pages->setCurrentWidget(&CurrentView());
    m_symbolDock->setVisible(m_document && m_view.Display().decoding.showDecoded);
}

void MainWindow::UpdateAllViews(int hint)
{
    for (auto* view : m_views)
        view->OnUpdate(hint);
}

void MainWindow::ClearSelections()
{
    for (auto* view : m_views)
        view->clearSelection();
}

// ---- the link -----------------------------------------------------------------------

void MainWindow::DrainReceiveQueue()
{
    const ReceiveFeed::Drained drained = m_feed.Drain();
    if (drained.triggerMarked)
        m_panes->ShowTriggerMark();
    if (drained.countdown)
        m_panes->ShowCountdown(*drained.countdown);
    if (drained.triggerFired)
        OnTriggerFired();
}

void MainWindow::OnTriggerFired()
{
    // The trigger row is a row of the scroll list: show that list and the row in it.
    const bool switched = m_view.Display().mode == ViewMode::Overwrite;
    if (switched)
        OnMode(ViewMode::Scroll);
    if (const int32_t number = m_document ? m_document->Store().TriggerNumber() : -1; number >= 0) {
        CurrentView().ShowTelegram(uint32_t(number));
        m_panes->ShowTriggerFired(switched ? MainWindowText::tr("Trigger fired at No. %1; switched to Scroll mode").arg(number)
                                           : MainWindowText::tr("Trigger fired at No. %1").arg(number));
    }
    BringToFront();
}

void MainWindow::ResetTriggerMarking()
{
    m_panes->ResetTrigger();
    ShowIdleText();
}

void MainWindow::OnPackagesDropped(uint64_t count)
{
    m_feed.CountDroppedPackages(count);
}

JournalWriter* MainWindow::Journal() const
{
    return m_journal ? &m_journal->Writer() : nullptr;
}

void MainWindow::OnRefreshTimer()
{
    if (m_journal)
        m_journal->Tick();
    m_panes->ShowBusLoad(m_feed.BusLoadPercent(), m_document ? m_document->Store().ChannelBitRates().nominal
                                                              : BitRates::DefaultNominal);
    if (m_document)
        m_panes->ShowLosses(m_document->Store().Losses());
    if (m_feed.TakeNewData()) {
        CurrentView().OnUpdate(TelegramListView::HintRowCount);
        if (m_plot && m_plotDock->isVisible())
            m_plot->Refresh();
        UpdateCommandStates();
        if (m_spanStatistics && m_spanStatistics->isVisible())
            if (const std::optional<NumberRange> numbers = ShownNumberRange(m_document->Store()))
                m_spanStatistics->SetNumberRange(numbers->first, numbers->last);
    }
}

void MainWindow::RestartRebuildTimer(int delayMs)
{
    m_rebuildTimer.start(delayMs);  // start() restarts: never two rebuilds stacked
}

void MainWindow::OnRebuildTimer()
{
    m_rebuildTimer.stop();
    if (m_document) {
        m_document->Store().RebuildFilteredLists();
        ++m_rebuildCount;
    }
    UpdateAllViews(TelegramListView::HintRowCount);
}

void MainWindow::OnControllerStatusChanged(bool settingsSent)
{
    if (settingsSent) {
        ClearSelections();
        if (m_document)
            m_document->Store().ResetChangeMarks();
        CurrentView().viewport()->update();
        ResetTriggerMarking();
    }
    const bool paused = m_context.model.Status().receivingStopped != 0;
    QAction* pause = Action(Command::PauseReceiving);
    pause->setText(paused ? MainWindowText::tr("Continue Receiving") : MainWindowText::tr("Stop Receiving"));
    pause->setToolTip(pause->text());
    ShowIdleText();
    UpdateControllerButton();
    UpdateCommandStates();
}

void MainWindow::OnLinkUp()
{
    ShowIdleText();
    UpdateControllerButton();
    UpdateCommandStates();
}

void MainWindow::OnLinkFailed(const std::string& message)
{
    m_context.boxes.Show(message, MessageIcon::Stop, MessageButtons::Ok);
    m_close.CloseNow();
    close();
}

void MainWindow::OnLinkLost(const std::string& message)
{
    m_context.boxes.Show(message, MessageIcon::Stop, MessageButtons::Ok);
    m_offline = true;
    ShowIdleText();
    UpdateControllerButton();
    UpdateCommandStates();
    // The recording is what the user came for: saved or given up, the window goes;
    // cancelled, it stays open to be looked at, exported and saved later.
    if (m_document && m_document->IsModified() && !m_document->SaveModified())
        return;
    m_close.CloseNow();
    close();
}

void MainWindow::OnStationChanged()
{
    UpdateInterfacePane();
    UpdateAllViews(TelegramListView::HintRebuildColumns);
}

void MainWindow::changeEvent(QEvent* event)
{
    // The main application learns which channel's window the user works in.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_context.model.IsUp())
        m_context.model.SendFocused();
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_close.OnCloseEvent()) {
        RejectOpenDialogs();
        m_state.Save(*this);
        // Closed as the user agreed (saved, or not wanted): the crash copy has done its job.
        if (m_journal)
            m_journal->Writer().Discard();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::InstallTheme(uint32_t code)
{
    if (m_themes.Apply(code)) {
        m_commands.RefreshIcons(QApplication::palette());
        m_panes->ApplyPalette(QApplication::palette());
        statusBar()->update();
    }
}

void MainWindow::RequestImport(InputFileKind kind, const std::string& path)
{
    // After the open that asked for it has returned, as a posted request would.
    QMetaObject::invokeMethod(
        this, [this, kind, path] { m_files.Import(kind, path, ImportStart::FromOpen); }, Qt::QueuedConnection);
}

DocumentEnvironment MainWindow::MakeDocumentEnvironment(StoreEnvironment store)
{
    return DocumentEnvironment{
        std::move(store), m_context.model,
        [this](InputFileKind kind, const std::filesystem::path& path) { RequestImport(kind, path.string()); }, nullptr,
        [this] { return TitleStationName(m_context.model.Station()); }};
}

void MainWindow::ViewWithoutMainApplication()
{
    m_offline = true;
    m_withoutMainApplication = true;
    ShowIdleText();
    UpdateControllerButton();
    UpdateCommandStates();
}

// ---- status ------------------------------------------------------------------------

void MainWindow::ShowIdleText()
{
    if (m_offline) {
        m_panes->ShowMessage(m_withoutMainApplication ? MainWindowText::tr("No main application: files only")
                                                      : MainWindowText::tr("No connection to the main application"));
        return;
    }
    const bool countdown = m_document && m_document->Store().RemainingAfterTrigger() != -1;
    m_panes->ShowIdle(m_context.model.Status(), countdown);
}

QString MainWindow::MessagePaneText() const
{
    return m_panes->MessageText();
}

QString MainWindow::InterfacePaneText() const
{
    return m_panes->InterfaceText();
}

void MainWindow::UpdateControllerButton()
{
    m_toolBar->SetControllerState(StateOf(m_context.model.Status()));
}

void MainWindow::UpdateInterfacePane()
{
    const StationRecord& station = m_context.model.Station();
    m_panes->ShowStation(station);
    UpdateTitle();
}

void MainWindow::UpdateTitle()
{
    const std::string station = TitleStationName(m_context.model.Station());
    const QString application = QApplication::applicationDisplayName();
    setWindowTitle(WindowTitle(m_document ? m_document->Title() : station, station, application));
    setWindowModified(m_document && m_document->IsModified());
    m_context.boxes.SetCaption(MessageCaption(station, application).toStdString());
}

void MainWindow::UpdateCommandStates()
{
    CommandContext context;
    context.status = m_context.model.Status();
    context.hasDocument = m_document != nullptr;
    const DisplayOptions& display = m_view.Display();
    context.mode = display.mode;
    context.relativeTime = display.relativeTime;
    context.mostRecent = m_view.MostRecent();
    context.identifierHex = display.identifierHex;
    context.dataHex = display.dataHex;
    context.decoding = display.decoding.showDecoded;
    context.showRaw = display.decoding.showRaw;
    context.showUndefined = display.decoding.showUndefined;
    if (m_document) {
        context.hasRows = m_document->Store().GetItemCount() > 0;
        context.filterEnabled = m_document->ReceiveFilter().enabled != 0;
        context.triggerEnabled = m_document->Trigger().enabled != 0;
    }
    context.localInterface = DocumentSettingsPage::InterfaceIsLocal(m_context.model);
    m_commands.Refresh(context);
}

// ---- commands ----------------------------------------------------------------------

void MainWindow::Execute(Command command)
{
    MainAppLink& link = m_context.model;
    const ControllerStatus& status = link.Status();
    DisplayOptions& display = m_view.Display();
    switch (command) {
    case Command::FileNew: m_files.New(); break;
    case Command::FileOpen: m_files.Open(); break;
    case Command::FileSave: m_files.Save(false); break;
    case Command::FileSaveAs: m_files.Save(true); break;
    case Command::Exit: close(); break;
    case Command::ExportCsv: m_files.ExportCsv(); break;
    case Command::ImportXml: m_files.ImportCommand(InputFileKind::XmlReceiveList); break;
    case Command::ImportTrace: m_files.ImportCommand(InputFileKind::Trace); break;
    case Command::ExportCandump: m_files.ExportCandump(); break;
    case Command::ImportCandump: m_files.ImportCommand(InputFileKind::Candump); break;
    case Command::StartController:
        if (!status.started)
            link.SendStartController();
        break;
    case Command::StopController:
        if (status.started)
            link.SendStopController();
        break;
    case Command::PauseReceiving: OnPauseReceiving(); break;
    case Command::ClearView: OnClearView(); break;
    case Command::SymbolicDecoding: OnSymbolicDecoding(); break;
    case Command::ModeScroll: OnMode(ViewMode::Scroll); break;
    case Command::ModeOverwrite: OnMode(ViewMode::Overwrite); break;
    case Command::TimeRelative:
        display.relativeTime = !display.relativeTime;
        ApplyDisplay();
        if (m_document)
            m_document->Store().SortOverwrite();
        UpdateAllViews(TelegramListView::HintRebuildColumns);
        break;
    case Command::MostRecent:
        m_view.SetMostRecent(!m_view.MostRecent());
        UpdateAllViews(TelegramListView::HintRowCount);
        break;
    case Command::IdentifierHex:
        display.identifierHex = !display.identifierHex;
        ApplyDisplay();
        UpdateAllViews(TelegramListView::HintRebuildColumns);
        break;
    case Command::DataHex:
        display.dataHex = !display.dataHex;
        ApplyDisplay();
        UpdateAllViews(TelegramListView::HintRebuildColumns);
        break;
    case Command::ShowTelegrams:
        OnShowTelegrams(display.decoding.showRaw == ShowRawMode::None ? ShowRawMode::All : ShowRawMode::None);
        break;
    case Command::ShowNone: OnShowTelegrams(ShowRawMode::None); break;
    case Command::ShowAll: OnShowTelegrams(ShowRawMode::All); break;
    case Command::ShowDecoded: OnShowTelegrams(ShowRawMode::DecodedOnly); break;
    case Command::ShowUndefined:
        display.decoding.showUndefined = !display.decoding.showUndefined;
        ApplyDisplay();
        RestartRebuildTimer();
        break;
    case Command::Font: OnFont(); break;
    case Command::ResetColumns: CurrentView().ResetColumns(); break;
    case Command::AutoColumnWidth: CurrentView().AutoColumnWidth(); break;
    case Command::ResetWindowLayout: OnResetWindowLayout(); break;
    case Command::AddMessages: m_feed.QueueSampleTelegrams(); break;
    case Command::Plot: OnPlot(); break;
    case Command::KeyboardShortcuts: ShowKeyboardShortcuts(this, m_commands.ActionsInOrder()); break;
    case Command::About: ShowAbout(this); break;
    case Command::Properties: OnDocumentSettings(DocumentSettingsDialog::Page::Display); break;
    case Command::Filter: OnDocumentSettings(DocumentSettingsDialog::Page::Filter); break;
    case Command::Trigger: OnDocumentSettings(DocumentSettingsDialog::Page::Trigger); break;
    case Command::Copy: CurrentView().CopySelectedRow(); break;
    case Command::Find: m_find.Find(CurrentView()); break;
    case Command::FindNext: m_find.FindAgain(CurrentView(), 0); break;
    case Command::FindPrevious: m_find.FindAgain(CurrentView(), 1); break;
    case Command::Settings: OnProgramSettings(); break;
    case Command::SpanStatistics: OnSpanStatistics(); break;
    }
    m_symbolPanel->SetNumberFormat(display.identifierHex, display.dataHex);
    UpdateCommandStates();
}

void MainWindow::OnDocumentChanged(DocumentChange change)
{
    if (m_journal && change != DocumentChange::Added)
        m_journal->Writer().Restart();
    if (change == DocumentChange::Replaced)
        SetDocument(m_document);
    else if (change != DocumentChange::Saved)
        UpdateAllViews(TelegramListView::HintRebuildColumns);
    // Imported rows carry numbers of their own: the plot reads the store afresh.
    if (m_plot && (change == DocumentChange::Restarted || change == DocumentChange::Added))
        m_plot->Resample();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (FileCommands::FirstLocalFile(*event->mimeData()))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // One document at a time: the first local file counts, as the shell's open did.
    if (const auto path = FileCommands::FirstLocalFile(*event->mimeData())) {
        event->acceptProposedAction();
        m_files.OpenAfterAsking(*path);
    }
}

void MainWindow::OnPauseReceiving()
{
    const ControllerStatus& status = m_context.model.Status();
    if (!status.started)
        return;
    if (status.receivingStopped) {
        ClearSelections();
        ResetTriggerMarking();
        m_close.Forget();
    }
    m_context.model.PauseReceiving();
}

void MainWindow::OnSpanStatistics()
{
    if (!m_document || m_view.Display().mode != ViewMode::Scroll)
        return;
    const std::optional<NumberRange> numbers = ShownNumberRange(m_document->Store());
    if (!numbers)
        return;
    // From the selected telegram to the end, or else the whole list; the two numbers narrow it.
    const uint32_t first = CurrentView().SelectedNumber().value_or(numbers->first);
    if (!m_spanStatistics) {
        auto source = [this](uint32_t from, uint32_t to) {
            SpanStatisticsDialog::Input input;
            if (m_document) {
                input.span = CopySpanRows(m_document->Store(), from, to);
                input.rates = m_document->Store().ChannelBitRates();
            }
            return input;
        };
        m_spanStatistics = new SpanStatisticsDialog(source, m_context.boxes, this);
    }
    m_spanStatistics->SetNumberRange(numbers->first, numbers->last);
    m_spanStatistics->Compute(first, numbers->last);
    m_spanStatistics->show();
    m_spanStatistics->raise();
}

void MainWindow::OnClearView()
{
    if (!m_document)
        return;
    TelegramStore& store = m_document->Store();
    store.Clear();
    store.ResetChangeMarks();
    if (m_journal)
        m_journal->Writer().Restart();
    m_layout->topEntryKey.number = 0xFFFFFFFFu;
    UpdateAllViews(TelegramListView::HintRowCount);
    if (m_plot)
        m_plot->Refresh();
    m_document->SetModifiedFlag(true);
}

void MainWindow::OnSymbolicDecoding()
{
    if (!m_document)
        return;
    DecodingSwitches& decoding = m_view.Display().decoding;
    decoding.showDecoded = !decoding.showDecoded;
    ApplyDisplay();
    m_document->Store().ResetChangeMarks();
    m_document->Store().RebuildFilteredLists();
    UpdatePageVisibility();
    if (decoding.showDecoded)
        m_symbolPanel->MessagesSection().SetExpanded(true);
    UpdateAllViews(TelegramListView::HintRebuildColumns);
    m_document->Store().SortOverwrite();
    RequestRedecode();
}

void MainWindow::OnMode(ViewMode mode)
{
    if (!m_document || m_view.Display().mode == mode)
        return;
    m_view.Display().mode = mode;
    ApplyDisplay();
    UpdateAllViews(TelegramListView::HintRebuildColumns);
    UpdateCommandStates();
}

void MainWindow::OnShowTelegrams(ShowRawMode mode)
{
    if (!m_document || m_view.Display().decoding.showRaw == mode)
        return;
    m_view.Display().decoding.showRaw = mode;
    ApplyDisplay();
    RestartRebuildTimer();
}

void MainWindow::OnPlot()
{
    if (!m_document)
        return;
    // The list's selected row, or else what the symbol-file panel has selected.
    std::vector<PlottedSignal> chosen;
    ListEntry row;
    const QModelIndexList selected = CurrentView().selectionModel()->selectedRows();
    if (!selected.isEmpty() && CurrentView().Model().RowEntry(selected.front().row(), row))
        chosen = PlottedSignalsOfRow(m_document->Symbols(), row);
    if (chosen.empty())
        chosen = m_symbolPanel->SelectedSignals();
    PlotSignals(chosen);
}

void MainWindow::PlotSignals(const std::vector<PlottedSignal>& chosen)
{
    if (!m_plot) {
        m_plotDock = new QDockWidget(MainWindowText::tr("Signal Plot"), this);
        m_plotDock->setObjectName(QStringLiteral("SignalPlotDock"));
        m_plot = new SignalPlot(m_context.boxes, m_plotDock);
        m_plotDock->setWidget(m_plot);
        addDockWidget(Qt::BottomDockWidgetArea, m_plotDock);
        resizeDocks({m_plotDock}, {260 * m_context.pixelsPerInch / 96}, Qt::Vertical);
        m_plot->SetDocument(m_document);
        // Hidden, the plot skips the refresh ticks; shown again, it catches up at once.
        connect(m_plotDock, &QDockWidget::visibilityChanged, m_plot, [this](bool visible) {
            if (visible)
                m_plot->Refresh();
        });
    }
    m_plot->AddSignals(chosen);
    m_plotDock->show();
    m_plotDock->raise();
}

void MainWindow::OnFont()
{
    bool ok = false;
    // Only fonts that scale to every size, as the list's font setting can hold any size.
    const QFont font = QFontDialog::getFont(&ok, m_listFont, this, QString(), QFontDialog::ScalableFonts);
    if (ok)
        SetListFont(font);
}

DocumentSettingsHost MainWindow::DocumentSettings()
{
    return DocumentSettingsHost{*m_document,
                                m_context.model,
                                m_view.Display(),
                                m_context.pixelsPerInch,
                                [this] { ApplyDisplay(); },
                                [this](int hint) { UpdateAllViews(hint); },
                                [this] { UpdateCommandStates(); },
                                [this] { ResetTriggerMarking(); },
                                &m_context.boxes};
}

void MainWindow::OnDocumentSettings(DocumentSettingsDialog::Page page)
{
    if (!m_document)
        return;
    // The filter and trigger commands show their check marks as the sheet opens.
    UpdateCommandStates();
    QPointer<DocumentSettingsDialog> dialog = new DocumentSettingsDialog(DocumentSettings(), page, this);
    dialog->exec();
    delete dialog;
}

void MainWindow::RejectOpenDialogs()
{
    for (QDialog* dialog : findChildren<QDialog*>())
        if (dialog->isVisible())
            dialog->reject();
}

void MainWindow::OnResetWindowLayout()
{
    if (isMaximized() || isMinimized())
        showNormal();
    setGeometry(m_initialGeometry);
}

} // namespace canrx

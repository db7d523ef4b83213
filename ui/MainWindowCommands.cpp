/*
 * Routes the window's menu, tool bar and key commands to file, view, controller and analysis
 * actions, and opens the dialogs and dock panels they need. Execute is the single dispatcher: each
 * command edits the display options, the document's store or the controller link, and then the
 * symbol panel's number format and the command states are refreshed. OnDocumentChanged keeps the
 * journal, messages panel, plot and watch panel in step with changes to the store. The plot dock
 * is built on first use and then kept. Its signal list is saved to the settings section, and a
 * saved list waits in m_plotPending until the symbol files have messages.
 */
#include "MainWindow.h"

// The commands of the menus, the tool bar and the keys, and the dialogs they open.

#include "analysis/WatchList.h"
#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "document/Document.h"
#include "document/LogFormat.h"
#include "document/ReceiveJournal.h"
#include "platform/StringTable.h"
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
#include "ui/WalkProgress.h"
#include "ui/RecordingReader.h"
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

// ---- commands ----------------------------------------------------------------------

void MainWindow::Execute(Command command)
{
    // Fetched once before the switch. display is a reference, so the toggles below edit the view's
    // own options in place.
    MainAppLink& link = m_context.model;
    const ControllerStatus& status = link.Status();
    DisplayOptions& display = m_view.Display();
    // Every case, including one that returns early inside its handler, ends at the two calls after
    // the switch. So the number format and the command states follow each command.
    switch (command) {
    case Command::FileNew: m_files.New(); break;
    case Command::FileOpen: m_files.Open(); break;
    case Command::FileSave: m_files.Save(false); break;
    case Command::FileSaveAs: m_files.Save(true); break;
    case Command::Exit: close(); break;
    case Command::ExportCsv: m_files.ExportCsv(); break;
    case Command::ImportXml: m_files.ImportCommand(IDS_XML_FILTER); break;
    case Command::ImportTrace: m_files.ImportCommand(IDS_TRACE_FILTER); break;
    case Command::ExportCandump: ExportLog(".log"); break;
    case Command::ExportAsc: ExportLog(".asc"); break;
    case Command::ExportBlf: ExportLog(".blf"); break;
    case Command::MessagesView: ShowMessagesView(!m_messagesDock->isVisible()); break;
    case Command::ExportMf4: ExportLog(".mf4"); break;
    case Command::ExportPcap: ExportLog(".pcap"); break;
    case Command::ExportPcapng: ExportLog(".pcapng"); break;
    case Command::ExportSignals: m_signalExport.Run(); break;
    case Command::ImportCandump: m_files.ImportCommand(IDS_CANDUMP_FILTER); break;
    // Start and stop are sent only when the status says they would change something, so repeating
    // a command sends no second request.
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
    // After the time form flips, the overwrite list is sorted again, and then all views rebuild
    // their columns.
    case Command::TimeRelative:
        display.relativeTime = !display.relativeTime;
        ApplyDisplay();
        if (m_document)
            m_document->Store().SortOverwrite();
        UpdateAllViews(TelegramListView::HintRebuildColumns);
        break;
    // Turning most-recent on brings back the idle status text only while the display is not
    // frozen; a frozen display keeps its count in the status bar.
    case Command::MostRecent:
        m_view.SetMostRecent(!m_view.MostRecent());
        UpdateAllViews(TelegramListView::HintRowCount);
        if (m_view.MostRecent() && !m_frozen)
            ShowIdleText();  // a note that the held top was dropped no longer holds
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
        // Only None counts as off: from None the command goes to All, and from All or DecodedOnly
        // it goes to None.
        OnShowTelegrams(display.decoding.showRaw == ShowRawMode::None ? ShowRawMode::All : ShowRawMode::None);
        break;
    case Command::ShowNone: OnShowTelegrams(ShowRawMode::None); break;
    case Command::ShowAll: OnShowTelegrams(ShowRawMode::All); break;
    case Command::ShowDecoded: OnShowTelegrams(ShowRawMode::DecodedOnly); break;
    // Like the raw-row modes in OnShowTelegrams, the undefined-row switch reaches the views
    // through the rebuild timer rather than an immediate update.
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
    case Command::FreezeDisplay: OnFreezeDisplay(!m_frozen); break;
    case Command::WatchSignals: WatchChosenSignals(); break;
    case Command::BehaviourSearch: OnBehaviourSearch(); break;
    case Command::NewSymbolFileFromRecording: OnNewSymbolFileFromRecording(); break;
    case Command::AddBitsToSymbolFile: AddRowBitsToSymbolFile(); break;
    case Command::GoTo: m_goTo.Run(CurrentView()); break;
    case Command::RefreshRecording: RefreshRecording(); break;
    case Command::HighlightChanges:
        m_highlighting->SetOn(!m_highlighting->On());
        UpdateCommandStates();
        break;
    }
    // Runs after every command, so the panel picks up any hex toggle made above.
    m_symbolPanel->SetNumberFormat(display.identifierHex, display.dataHex);
    UpdateCommandStates();
}

// Every change except Added restarts the journal's writer, Saved included.
void MainWindow::OnDocumentChanged(DocumentChange change)
{
    if (m_journal && change != DocumentChange::Added)
        m_journal->Writer().Restart();
    if (change == DocumentChange::Restarted)
        m_messagesPanel->Restart();
    // A replaced document is set up again in full through SetDocument. A Saved change leaves the
    // views as they are, and every other change rebuilds the columns.
    if (change == DocumentChange::Replaced)
        SetDocument(m_document);
    else if (change != DocumentChange::Saved)
        UpdateAllViews(TelegramListView::HintRebuildColumns);
    // Imported rows carry numbers of their own: the plot reads the store afresh.
    if (m_plot && (change == DocumentChange::Restarted || change == DocumentChange::Added))
        m_plot->Resample();
    // Only a restart or added rows tell the watch panel that its data changed.
    if (change == DocumentChange::Restarted || change == DocumentChange::Added)
        m_watch->OnDatabaseChanged();
}

// A drag is accepted only when its data carries a local file, so other drops never reach
// dropEvent.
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

// Does nothing while the controller is not started. If receiving is already stopped, the
// selections, the trigger marking and m_close are cleared first, and then PauseReceiving is
// called.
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

// Works only with a document in scroll mode. It returns quietly when ShownNumberRange finds no
// numbers, as on an empty list.
void MainWindow::OnSpanStatistics()
{
    if (!m_document || m_view.Display().mode != ViewMode::Scroll)
        return;
    const std::optional<NumberRange> numbers = ShownNumberRange(m_document->Store());
    if (!numbers)
        return;
    // From the selected telegram to the end, or else the whole list; the two numbers narrow it.
    const uint32_t first = CurrentView().SelectedNumber().value_or(numbers->first);
    // The dialog is made once and reused. Its source lambda reads m_document each time it runs, so
    // a later document is seen, and with no document it gets an empty Input.
    if (!m_spanStatistics) {
        auto source = [this](uint32_t from, uint32_t to) {
            SpanStatisticsDialog::Input input;
            if (!m_document)
                return input;
            const TelegramStore& store = m_document->Store();
            input.rates = store.ChannelBitRates();
            // An in-memory store hands over a copy of the span's rows; a paged store is walked
            // instead.
            if (!store.IsPaged()) {
                input.span = CopySpanRows(store, from, to);
                return input;
            }
            // A span of a recording read from its files may be any length: summed as it
            // is read, never copied.
            WalkProgress walk(*this, SpanText::tr("Computing the statistics of the span..."), m_recordingReader.get());
            input.walked = true;
            input.statistics =
                WalkSpanStatistics(store, from, to, input.rates, [&walk](double done) { return walk.Proceed(done); });
            return input;
        };
        m_spanStatistics = new SpanStatisticsDialog(source, m_context.boxes, this);
    }
    // The bounds are set before Compute. For example, with shown numbers 100..500 and row 250
    // selected, the call is Compute(250, 500); with no selection it is Compute(100, 500).
    m_spanStatistics->SetNumberRange(numbers->first, numbers->last);
    m_spanStatistics->Compute(first, numbers->last);
    m_spanStatistics->show();
    m_spanStatistics->raise();
}

// Takes the first format whose extension matches exactly, has a writer and is not a document
// format. If none matches, nothing happens.
void MainWindow::ExportLog(const char* extension)
{
    for (const LogFormat& format : LogFormats())
        if (format.extension == extension && format.openWriter && !format.isDocument)
            return m_files.ExportLog(format);
}

// The counter is recorded on both freezing and unfreezing, and ShowFrozenCount measures from it.
void MainWindow::OnFreezeDisplay(bool frozen)
{
    m_frozen = frozen;
    m_frozenAtCounter = m_document ? m_document->Store().TelegramCounter() : 0;
    if (frozen) {
        ShowFrozenCount();
    } else {
        UpdateAllViews(TelegramListView::HintRowCount);
        ShowIdleText();
    }
    UpdateCommandStates();
}

void MainWindow::ShowFrozenCount()
{
    const uint32_t counter = m_document ? m_document->Store().TelegramCounter() : 0;
    // A cleared list counts from 0 again.
    const uint32_t since = counter >= m_frozenAtCounter ? counter - m_frozenAtCounter : counter;
    // The singular text is used only when exactly one telegram came in.
    m_panes->ShowMessage(since == 1 ? MainWindowText::tr("Display frozen: 1 telegram received since freezing")
                                    : MainWindowText::tr("Display frozen: %1 telegrams received since freezing").arg(since));
}

// Clears every place that keeps earlier rows: the store, change marks, messages, highlighter,
// watch panel, journal and plot. It then marks the document modified, so a clear counts as an
// unsaved change.
void MainWindow::OnClearView()
{
    if (!m_document)
        return;
    TelegramStore& store = m_document->Store();
    store.Clear();
    store.ResetChangeMarks();
    m_messagesPanel->Restart();
    m_highlighting->Highlighter().Clear();
    m_watch->Refresh();
    if (m_journal)
        m_journal->Writer().Restart();
    UpdateAllViews(TelegramListView::HintRowCount);
    if (m_plot)
        m_plot->Refresh();
    m_document->SetModifiedFlag(true);
}

// Flips decoded display, then resets change marks, rebuilds the filtered lists under the new
// switch, updates the page visibility and asks for a redecode. When decoding turns on, the
// messages section is opened.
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

// No-op without a document or when the mode is already the requested one, so the views are not
// rebuilt needlessly.
void MainWindow::OnMode(ViewMode mode)
{
    if (!m_document || m_view.Display().mode == mode)
        return;
    m_view.Display().mode = mode;
    ApplyDisplay();
    UpdateAllViews(TelegramListView::HintRebuildColumns);
    UpdateCommandStates();
}

// Same guard as OnMode. The new mode reaches the views through the rebuild timer.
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
    PlotSignals(ChosenSignals());
}

// Uses the first selected row of the current view and, if that gives no signals, the symbol
// panel's selection. The result may be empty. The caller must hold a document, because m_document
// is dereferenced when a row is selected.
std::vector<PlottedSignal> MainWindow::ChosenSignals() const
{
    // The list's selected row, or else what the symbol-file panel has selected.
    std::vector<PlottedSignal> chosen;
    ListEntry row;
    const QModelIndexList selected = CurrentView().selectionModel()->selectedRows();
    if (!selected.isEmpty() && CurrentView().Model().RowEntry(selected.front().row(), row))
        chosen = PlottedSignalsOfRow(m_document->SymbolFiles(), row);
    if (chosen.empty())
        chosen = m_symbolPanel->SelectedSignals();
    return chosen;
}

void MainWindow::PlotSignals(const std::vector<PlottedSignal>& chosen)
{
    // The dock and plot are built on the first call only, and later calls add to the same plot.
    if (!m_plot) {
        m_plotDock = new QDockWidget(MainWindowText::tr("Signal Plot"), this);
        m_plotDock->setObjectName(QStringLiteral("SignalPlotDock"));
        m_plot = new SignalPlot(m_context.boxes, m_context.settings, m_context.section, m_plotDock);
        m_plotDock->setWidget(m_plot);
        addDockWidget(Qt::BottomDockWidgetArea, m_plotDock);
        // The height is 260 pixels at 96 per inch, scaled: at 144 per inch it becomes 390.
        resizeDocks({m_plotDock}, {260 * m_context.pixelsPerInch / 96}, Qt::Vertical);
        // The plot takes its room beside the watch panel, not out of the panel's names.
        if (m_watchDock->isVisible() && dockWidgetArea(m_watchDock) == Qt::BottomDockWidgetArea)
            resizeDocks({m_watchDock}, {std::min(m_watch->WantedWidth(), width() / 2)}, Qt::Horizontal);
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

void MainWindow::RestorePlot()
{
    // Before the symbol files are read none of the signals can be found: they wait.
    if (m_plotPending.empty() || !m_document || !m_document->SymbolFiles().HasMessages())
        return;
    // std::exchange empties m_plotPending even when nothing is restored, so a list that finds no
    // signals is not tried again.
    const std::vector<PlottedSignal> restored =
        RestoreSignals(std::exchange(m_plotPending, {}), m_document->SymbolFiles(), nullptr);
    if (!restored.empty())
        PlotSignals(restored);
}

void MainWindow::SavePlot()
{
    // A closed plot comes back closed; series read from other files are not the window's.
    std::vector<PlottedSignal> plotted;
    if (m_plot && !m_plotDock->isHidden())
        for (std::size_t i = 0; i < m_plot->Sampler().Count(); ++i)
            if (m_plot->Sampler().FromStore(i))
                plotted.push_back(m_plot->Sampler().Signal(i));
    // With no recording series plotted, the pending text is written back, so a list not yet
    // restored is kept for the next start.
    m_context.settings.SetString(m_context.section, FindingSettingsKey::PlottedSignals,
                                 plotted.empty() ? m_plotPending : SavedSignalsText(plotted));
}

void MainWindow::OnFont()
{
    bool ok = false;
    // Only fonts that scale to every size, as the list's font setting can hold any size.
    const QFont font = QFontDialog::getFont(&ok, m_listFont, this, QString(), QFontDialog::ScalableFonts);
    // A cancelled dialog leaves ok false and the font unchanged.
    if (ok)
        SetListFont(font);
}

DocumentSettingsHost MainWindow::DocumentSettings()
{
    // Dereferences m_document, so callers must hold a document. The trigger condition is read from
    // m_triggerSignalCondition and set through SetTriggerSignalCondition, which refuses text that
    // does not compile.
    return DocumentSettingsHost{*m_document,
                                m_context.model,
                                m_view.Display(),
                                m_context.pixelsPerInch,
                                [this] { ApplyDisplay(); },
                                [this](int hint) { UpdateAllViews(hint); },
                                [this] { UpdateCommandStates(); },
                                [this] { ResetTriggerMarking(); },
                                &m_context.boxes,
                                [this] { return m_triggerSignalCondition; },
                                [this](const QString& text) { return SetTriggerSignalCondition(text); }};
}

void MainWindow::OnDocumentSettings(DocumentSettingsDialog::Page page)
{
    if (!m_document)
        return;
    // The filter and trigger commands show their check marks as the sheet opens.
    UpdateCommandStates();
    // The QPointer becomes null if the dialog is destroyed while exec runs, and deleting null does
    // nothing.
    QPointer<DocumentSettingsDialog> dialog = new DocumentSettingsDialog(DocumentSettings(), page, this);
    dialog->exec();
    delete dialog;
}

void MainWindow::RejectOpenDialogs()
{
    // Rejecting each visible dialog child ends any running exec loop with a rejected result.
    for (QDialog* dialog : findChildren<QDialog*>())
        if (dialog->isVisible())
            dialog->reject();
}

void MainWindow::OnResetWindowLayout()
{
    // A maximized or minimized window is made normal first, so the stored geometry applies to the
    // state that is shown.
    if (isMaximized() || isMinimized())
        showNormal();
    setGeometry(m_initialGeometry);
}

} // namespace canrx

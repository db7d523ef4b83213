#include "MainWindow.h"

// The window's side of the link to the main application: draining received records,
// the refresh and rebuild timers, controller states, link faults, closing and themes.

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "document/Document.h"
#include "document/ReceiveJournal.h"
#include "document/RecordingIndex.h"
#include "ui/ChangeHighlighting.h"
#include "ui/SignalWatchPanel.h"
#include "ui/JournalKeeper.h"
#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "ui/ColumnLayout.h"
#include "ui/HelpMenu.h"
#include "ui/MainMenus.h"
#include "ui/MainToolBar.h"
#include "ui/MessagesPanel.h"
#include "ui/ProgramSettingsDialog.h"
#include "ui/RecentFiles.h"
#include "ui/ImportWarningsNote.h"
#include "ui/RecordingReader.h"
#include "ui/WalkProgress.h"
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
    if (drained.behaviourDue)
        EndReceptionByTrigger();
}

void MainWindow::EndReceptionByTrigger()
{
    // The window ran the trigger (its condition names signals): it asks the main
    // application for what the trigger would have done there.
    const ControllerStatus& status = m_context.model.Status();
    if (!status.started) {
        m_feed.ReceptionEnded();
        return;
    }
    if (m_document && m_document->Trigger().behaviour == uint32_t(TriggerBehaviour::StopController))
        m_context.model.SendStopController();
    else if (!status.receivingStopped)
        m_context.model.PauseReceiving();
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
    if (m_frozen)
        ShowFrozenCount();
    // Every tick, not only when telegrams came: the view refreshes at its own pace and
    // catches up on a tick after the last telegram.
    if (m_messagesDock->isVisible())
        m_messagesPanel->Refresh();
    // Every tick: figures held back by the panel's own pace show once it allows.
    if (m_watchDock->isVisible())
        m_watch->Refresh();
    if (m_feed.TakeNewData()) {
        // Frozen, the list keeps the rows of its last refresh (commands still refresh it).
        if (!m_frozen)
            CurrentView().OnUpdate(TelegramListView::HintRowCount);
        if (m_plot && m_plotDock->isVisible())
            m_plot->Refresh();

        UpdateCommandStates();
        if (m_spanStatistics && m_spanStatistics->isVisible())
            if (const std::optional<NumberRange> numbers = ShownNumberRange(m_document->Store()))
                m_spanStatistics->SetNumberRange(numbers->first, numbers->last);
    } else if (!m_frozen && m_highlighting->Highlighter().Fading() && m_view.Display().mode == ViewMode::Overwrite) {
        // The bus went quiet: the last changes still fade out.
        CurrentView().viewport()->update();
    }
}

void MainWindow::RestartRebuildTimer(int delayMs)
{
    m_rebuildTimer.start(delayMs);  // start() restarts: never two rebuilds stacked
}

void MainWindow::OnRebuildTimer()
{
    m_rebuildTimer.stop();
    if (m_document && m_document->Store().IsPaged()) {
        // Over a recording read from its files the filter reads them again: with progress.
        WalkProgress walk(*this, MainWindowText::tr("Filtering the recording..."), m_recordingReader.get());
        m_document->Store().RebuildFilteredLists([&walk](double done) { return walk.Proceed(done); });
        ++m_rebuildCount;
    } else if (m_document) {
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
    if (paused || !m_context.model.Status().started)
        m_feed.ReceptionEnded();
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
    if (m_document && m_document->IsModified() && !m_files.SaveModified())
        return;
    m_close.CloseNow();
    close();
}

void MainWindow::OnStationChanged()
{
    const uint16_t channel = m_context.model.Station().channelIndex + 1;
    m_symbolPanel->SetWindowChannel(channel <= 15 ? uint8_t(channel) : AllChannels);
    m_messagesPanel->Model().WindowChannelChanged();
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

void MainWindow::RequestImport(const std::string& path)
{
    // After the open that asked for it has returned, as a posted request would.
    QMetaObject::invokeMethod(
        this, [this, path] { m_files.Import(path, ImportStart::FromOpen); }, Qt::QueuedConnection);
}

DocumentEnvironment MainWindow::MakeDocumentEnvironment(StoreEnvironment store)
{
    return DocumentEnvironment{
        std::move(store), m_context.model,
        [this](const std::filesystem::path& path) { RequestImport(path.string()); }, nullptr,
        [this] { return TitleStationName(m_context.model.Station()); }};
}

void MainWindow::ViewWithoutMainApplication()
{
    m_offline = true;
    m_withoutMainApplication = true;
    m_files.SetRecordingOpener(
        [this](const std::string& path, ImportStart start) { return OpenAsRecording(path, start); });
    m_files.SetRecordingReader(m_recordingReader.get());
    ShowIdleText();
    UpdateControllerButton();
    UpdateCommandStates();
}

bool MainWindow::OpenAsRecording(const std::string& path, ImportStart start)
{
    if (!m_document || !Document::CanOpenAsRecording(path))
        return false;
    std::vector<std::string> paths;
    if (start == ImportStart::IntoCurrent) {
        // A further log joins a recording read from its files; one that adds to telegrams
        // the document holds itself is imported.
        const RecordingIndex* open = m_document->IndexedRecording();
        if (!open)
            return false;
        for (const std::filesystem::path& file : open->Paths())
            paths.push_back(file.string());
        start = ImportStart::FromOpen;
    }
    paths.push_back(path);
    m_recordingReader->Stop();
    const Result opened = m_document->OpenRecording(paths, start);
    if (!opened) {
        m_context.boxes.Show(opened.Message(), MessageIcon::Warning, MessageButtons::Ok);
        return true;
    }
    m_recordingDecoded = m_view.Display().decoding.showDecoded;
    OnDocumentChanged(DocumentChange::Restarted);
    m_recordingReader->Start(*m_document);
    return true;
}

void MainWindow::ReadRecordingAgain()
{
    const RecordingIndex* open = m_document ? m_document->IndexedRecording() : nullptr;
    if (!open)
        return;
    std::vector<std::string> paths;
    for (const std::filesystem::path& file : open->Paths())
        paths.push_back(file.string());
    m_recordingReader->Stop();
    if (const Result opened = m_document->OpenRecording(paths, ImportStart::FromOpen); !opened) {
        m_context.boxes.Show(opened.Message(), MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    m_recordingDecoded = m_view.Display().decoding.showDecoded;
    UpdateAllViews(TelegramListView::HintRebuildColumns);
    m_recordingReader->Start(*m_document);
}

void MainWindow::RefreshRecording()
{
    if (!m_document || !m_document->IndexedRecording())
        return;
    if (!m_recordingReader->FollowNow())
        ShowStatusNote(MainWindowText::tr("The recording's files did not change since they were read."));
}

void MainWindow::OnRecordingCut(const std::string& file)
{
    if (!m_document)
        return;
    m_document->NewDocument();
    OnDocumentChanged(DocumentChange::Replaced);
    m_context.boxes.Show(
        MainWindowText::tr("%1 was cut short or replaced while it was shown; the view of it was closed.")
            .arg(QString::fromStdString(file))
            .toStdString(),
        MessageIcon::Warning, MessageButtons::Ok);
}

void MainWindow::OnRecordingRead(const std::vector<std::string>& warnings)
{
    m_feed.MarkNewData();
    UpdateCommandStates();
    if (!warnings.empty() && m_document)
        ShowImportWarnings(*this, QString::fromStdString(m_document->Title()), warnings, {});
}

} // namespace canrx

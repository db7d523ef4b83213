/*
 * Fills the status panes, the window title and the commands' enabled states from the link model,
 * the document and the display options. ShowIdleText gives the text the message pane falls back
 * to, and ShowStatusNote returns to it once a note has been shown for StatusNoteMs, unless other
 * text has replaced the note by then. UpdateCommandStates gathers the state into one
 * CommandContext and hands it to m_commands.Refresh. It checks the document, the messages dock and
 * the highlighting for null before reading from them.
 */
#include "MainWindow.h"

// What the status bar, the title and the commands' enabled states show.

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "document/Document.h"
#include "document/ReceiveJournal.h"
#include "ui/ChangeHighlighting.h"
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
#include <QTimer>

namespace canrx {

// ---- status ------------------------------------------------------------------------

void MainWindow::ShowIdleText()
{
    // Offline, the connection status is not shown. The text only tells whether the window runs
    // without the main application at all or has lost its link to it.
    if (m_offline) {
        m_panes->ShowMessage(m_withoutMainApplication ? MainWindowText::tr("No main application: files only")
                                                      : MainWindowText::tr("No connection to the main application"));
        return;
    }
    // Any value other than -1 counts as a running countdown after the trigger. Without a document
    // there is none.
    const bool countdown = m_document && m_document->Store().RemainingAfterTrigger() != -1;
    m_panes->ShowIdle(m_context.model.Status(), countdown);
}

QString MainWindow::MessagePaneText() const
{
    return m_panes->MessageText();
}

void MainWindow::ShowStatusNote(const QString& text)
{
    // In the message pane, not as the status bar's message: that one is drawn over the
    // panes of a window not shown yet (a log opened at start), and they showed through.
    m_panes->ShowMessage(text);
    // The timer shows the idle text again only if the pane still holds this note, so a newer note
    // or message is not wiped out early. Qt drops the timer if the window is destroyed first.
    QTimer::singleShot(StatusNoteMs, this, [this, text] {
        if (m_panes->MessageText() == text)
            ShowIdleText();
    });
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
    // The station name is used both as the title when no document exists and in the caption of the
    // message boxes.
    const std::string station = TitleStationName(m_context.model.Station());
    const QString application = QApplication::applicationDisplayName();
    setWindowTitle(WindowTitle(m_document ? m_document->Title() : station, station, application));
    // The window is marked modified only when there is a document and it reports changes.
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
    context.frozen = m_frozen;
    context.identifierHex = display.identifierHex;
    context.dataHex = display.dataHex;
    context.decoding = display.decoding.showDecoded;
    context.showRaw = display.decoding.showRaw;
    context.showUndefined = display.decoding.showUndefined;
    context.messagesShown = m_messagesDock && m_messagesDock->isVisible();
    context.highlightChanges = m_highlighting && m_highlighting->On();
    // Without a document, the row, filter, trigger and recording flags keep CommandContext's
    // defaults.
    if (m_document) {
        context.hasRows = m_document->Store().GetItemCount() > 0;
        context.filterEnabled = m_document->ReceiveFilter().enabled != 0;
        context.triggerEnabled = m_document->Trigger().enabled != 0;
        context.recordingOpen = m_document->IndexedRecording() != nullptr;
    }
    context.localInterface = DocumentSettingsPage::InterfaceIsLocal(m_context.model);
    m_commands.Refresh(context);
}

} // namespace canrx

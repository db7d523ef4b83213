#pragma once
// MainWindow: the receive window. It hosts the menus, the tool bar, the status bar and
// the two telegram lists (one for plain, one for decoded display), answers the link
// (LinkWindow), repaints on its 100 ms refresh timer and rebuilds the store's visible
// rows on its one-shot rebuild timer. The commands come from CommandTable, received
// records reach the store through ReceiveFeed, the file commands live in FileCommands
// and closing is negotiated by CloseNegotiation.

#include "document/Document.h"
#include "link/LinkPeers.h"
#include "store/CellText.h"
#include "ui/CloseNegotiation.h"
#include "ui/Command.h"
#include "ui/CommandTable.h"
#include "ui/DocumentSettingsDialog.h"
#include "ui/FileCommands.h"
#include "ui/FindCommands.h"
#include "ui/GoToCommand.h"
#include "ui/ReceiveFeed.h"
#include "ui/SignalExportCommand.h"
#include "ui/Themes.h"
#include "ui/ViewSettings.h"
#include "ui/WindowState.h"

#include <QFont>
#include <QMainWindow>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QDockWidget;
class QMenu;
class QStackedWidget;

namespace canrx {

class ChangeHighlighting;
class AddToSymbolFileDialog;
class BehaviourSearchDialog;
struct BitRange;
class ExpressionEdit;
class JournalKeeper;
class SignalWatchPanel;
class JournalWriter;
class SymbolEditor;
class SymbolFilePanel;
class MessagesPanel;
class SignalPlot;
struct PlottedSignal;
class MainToolBar;
class RedecodeRunner;
class RecordingReader;
class StatusPanes;
class SpanStatisticsDialog;
class TelegramListView;
class MainAppLink;
class ColumnLayout;
class ShownDocument;
class MessageBoxes;
class SettingsStore;

// What the window is given by the application object.
struct WindowContext {
    SettingsStore& settings;
    std::string section;
    MainAppLink& model;
    MessageBoxes& boxes;
    bool debugMode = false;
    int pixelsPerInch = 96;
    // Where the receive journal goes; empty keeps none.
    std::filesystem::path journalFolder;
    // The folder of the symbol files ("TessalyFilesDir").
    std::filesystem::path symbolFolder;
};

class MainWindow final : public QMainWindow, public LinkWindow {
public:
    static constexpr int RefreshPeriodMs = 100;
    static constexpr int RebuildDelayMs = 100;
    // Typing in the symbol panel's filter rebuilds once the user pauses.
    static constexpr int FilterRebuildDelayMs = 500;
    static constexpr int CloseDelayMs = CloseNegotiation::CloseDelayMs;

    explicit MainWindow(WindowContext context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The current document; the window shows its store. Null detaches.
    void SetDocument(ShownDocument* document);
    ShownDocument* Document() const { return m_document; }

    // LinkWindow.
    void OnLinkUp() override;
    void OnLinkFailed(const std::string& message) override;
    void OnLinkLost(const std::string& message) override;
    void OnTelegramsPending() override { DrainReceiveQueue(); }
    void OnControllerStatusChanged(bool settingsSent) override;
    void OnStationChanged() override;
    bool MayClose() override { return m_close.MayClose(); }
    void OnCloseRequested() override { close(); }
    void BringToFront() override;
    uint32_t CurrentThemeCode() const override { return m_themes.Current(); }
    void InstallTheme(uint32_t code) override;
    void RefreshCommandState() override { UpdateCommandStates(); }
    void ResetTriggerMarking() override;
    void OnPackagesDropped(uint64_t count) override;

    // Imports a file as the import commands do (a new document), or as given.
    void Import(const std::string& path, ImportStart start = ImportStart::FromCommand)
    {
        m_files.Import(path, start);
    }
    // Imports a file after File > Open named it (the document asked for it).
    void RequestImport(const std::string& path);
    // What a document of this window is given: the link, and imports that land here.
    DocumentEnvironment MakeDocumentEnvironment(StoreEnvironment store);

    // Commands, as the menus and the tool bar trigger them.
    QAction* Action(Command command) const { return m_commands.Action(command); }
    void Execute(Command command);
    // What the document settings dialog edits; only while a document is shown.
    DocumentSettingsHost DocumentSettings();
    const FindKey& LastFindKey() const { return m_find.LastKey(); }

    TelegramListView& View(int page) const { return *m_views[page]; }
    TelegramListView& CurrentView() const;
    ColumnLayout& Layout() const { return *m_layout; }
    ViewSettings& View() { return m_view; }
    // File > Recent Files, filled as when it opens.
    QMenu& RecentFilesMenu();
    MainToolBar& ToolBar() const { return *m_toolBar; }
    QString MessagePaneText() const;
    // Shows a line in the message pane for StatusNoteMs, then the pane's usual text.
    void ShowStatusNote(const QString& text);
    static constexpr int StatusNoteMs = 15'000;
    bool DisplayFrozen() const { return m_frozen; }
    QString InterfacePaneText() const;
    bool CloseAgreed() const { return m_close.Agreed(); }
    // No main application: started without one (a viewer of files), or the link to it
    // broke and the user kept the window open.
    bool Offline() const { return m_offline; }
    // Started without a main application: the window shows files and never connects.
    void ViewWithoutMainApplication();
    // Reads a recording of any size on; runs while a viewer's log is being read.
    RecordingReader& RecordingFiles() const { return *m_recordingReader; }
    // A viewer opens a log that can be read in pieces as a recording of any size; false
    // when the file is for an import.
    bool OpenAsRecording(const std::string& path, ImportStart start);
    // The recording's files read anew from their start (after decoding changed).
    void ReadRecordingAgain();
    void OnRecordingRead(const std::vector<std::string>& warnings);
    // Refresh: reads the recording on over what its files gained, now rather than at the
    // next look of the follow timer.
    void RefreshRecording();
    // A file of the recording shrank or was replaced while it was shown: named, and the
    // window shows an empty recording instead of rows it can no longer read.
    void OnRecordingCut(const std::string& file);
    // The receive journal; null when the window keeps none.
    JournalWriter* Journal() const;
    // How often the store rebuilt its visible rows on the rebuild timer.
    int RebuildCount() const { return m_rebuildCount; }
    const QFont& ListFont() const { return m_listFont; }
    void SetListFont(const QFont& font);

    // The side panel of symbolic decoding, shown while decoding is on.
    SymbolFilePanel& SymbolPanel() const { return *m_symbolPanel; }
    // Decodes the recording afresh when the symbol file, a message's switch or the
    // decoding switch changes, or another recording opens.
    RedecodeRunner& Redecoding() const { return *m_redecode; }
    // The signal plot; null until something was plotted.
    SignalPlot* Plot() const { return m_plot; }
    // The Messages view, docked below the lists; hidden until the user opens it.
    MessagesPanel& Messages() const { return *m_messagesPanel; }
    QDockWidget& MessagesDock() const { return *m_messagesDock; }
    void ShowMessagesView(bool shown);
    // Selects the rows of these telegrams in the scroll list and brings the first into
    // view; false when the scroll list is not shown or holds none of them.
    bool SelectTelegrams(const std::vector<uint32_t>& numbers);
    // Adds signals to the plot and shows it.
    void PlotSignals(const std::vector<PlottedSignal>& chosen);
    // The signals the plot showed when the window last closed, plotted again once the
    // symbol files are read; and kept for the next start.
    void RestorePlot();
    void SavePlot();
    // The symbol editor the panel's Edit starts; null: none installed.
    void SetSymbolEditor(std::unique_ptr<SymbolEditor> editor);
    // Switches to another symbol folder and stores it as "TessalyFilesDir".
    void SetSymbolFolder(const std::filesystem::path& folder);

    // Refresh timer tick, public for the benchmark: repaint if new telegrams arrived.
    void OnRefreshTimer();
    // Drains the link's receive queue into the store.
    void DrainReceiveQueue();
    // The statistics of the selected stretch of the scroll list; null until first asked.
    SpanStatisticsDialog* SpanStatistics() const { return m_spanStatistics; }

    // Changed bytes lighting up in the overwrite list.
    ChangeHighlighting& Highlighting() const { return *m_highlighting; }
    // The signal watch panel and its dock.
    SignalWatchPanel& Watch() const { return *m_watch; }
    QDockWidget& WatchDock() const { return *m_watchDock; }
    // Adds the signals of the selected row (or the symbol-file panel's selection) to the
    // watch panel and shows it.
    void WatchChosenSignals();
    // The display filter's condition on signals, under the symbol-file panel's filter.
    ExpressionEdit& DisplayCondition() const { return *m_displayCondition; }
    // Takes the entry's condition for the display filter; false when it does not compile.
    bool ApplyDisplayCondition();
    // The search for a signal by its behaviour; null until first opened.
    BehaviourSearchDialog* BehaviourSearch() const { return m_behaviourSearch; }
    void OnBehaviourSearch();
    // Adding a found signal to a DBC file of the symbol folder; null while not open.
    AddToSymbolFileDialog* AddToSymbolFile() const { return m_addToSymbolFile; }
    // `observed`: the smallest and largest value seen, for the signal's range.
    void OnAddToSymbolFile(const BitRange& range, std::optional<std::pair<double, double>> observed = std::nullopt);
    // A DBC file with one message per identifier of the recording, ready to take signals;
    // the command asks for its name in the symbol folder, then it decodes.
    Result NewSymbolFileFromRecording(const std::filesystem::path& file);
    void OnNewSymbolFileFromRecording();
    // Add to Symbol File on the selected overwrite row, its bits chosen on the grid of its
    // bytes: first those that changed since the marks were reset, from the lowest to the
    // highest, with the values they took; false when no telegram row is selected.
    bool AddRowBitsToSymbolFile();

    // Whether the trace import's progress window is open.
    bool LoadProgressOpen() const { return m_feed.ImportProgressOpen(); }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreatePages();
    void CreateSymbolPanel();
    void CreateMessagesPanel();
    void RestoreMessagesView();
    // The tools that help find a signal: change highlighting, the watch panel.
    void CreateFindingTools();
    // File > Export > Signals, fed by the watch panel, the plot and the scroll list.
    void CreateSignalExport();
    // The current view's current row, if it shows a telegram, and its message key.
    std::optional<ListEntry> SelectedMessageRow() const;
    std::optional<uint32_t> SelectedMessageKey() const;
    // Replaces the open Add to Symbol File dialog by the one made, on the search's
    // dialog while it is open.
    void ShowAddToSymbolFile(const std::function<AddToSymbolFileDialog*(QWidget* parent)>& make);
    void FillColumnsMenu(QMenu* menu);
    void FillRecentFilesMenu(QMenu* menu);

    void OnDocumentChanged(DocumentChange change);
    // Hands the view settings' display options to the document's store.
    void ApplyDisplay();
    void OnRebuildTimer();
    void RestartRebuildTimer(int delayMs = RebuildDelayMs);
    void RequestRedecode();

    void UpdateCommandStates();
    void ShowIdleText();
    void UpdateControllerButton();
    void UpdateInterfacePane();
    void UpdateTitle();
    void UpdatePageVisibility();
    void UpdateAllViews(int hint);
    void ClearSelections();
    void OnTriggerFired();
    void EndReceptionByTrigger();
    // The trigger's condition on signals (empty: none); false when it does not compile.
    bool SetTriggerSignalCondition(const QString& text);
    // Binds the condition to the symbol files anew after they changed.
    void RebindTriggerSignalCondition();

    // Commands that are more than one call.
    void OnClearView();
    void OnSymbolicDecoding();
    void OnMode(ViewMode mode);
    void OnPauseReceiving();
    void OnShowTelegrams(ShowRawMode mode);
    void OnFont();
    void OnPlot();
    // What Plot and Watch take: the selected row's signals, else the symbol-file panel's.
    std::vector<PlottedSignal> ChosenSignals() const;
    void OnResetWindowLayout();
    void OnProgramSettings();
    void OnDocumentSettings(DocumentSettingsDialog::Page page);
    void OnSpanStatistics();
    // The export of the format the table writes under this extension (".asc").
    void ExportLog(const char* extension);
    // Stops or resumes showing what arrives in the list; the store keeps receiving.
    void OnFreezeDisplay(bool frozen);
    void ShowFrozenCount();
    // A close must not wait for the user: open dialogs end as with Cancel.
    void RejectOpenDialogs();


    WindowContext m_context;
    ShownDocument* m_document = nullptr;
    ViewSettings m_view;
    WindowState m_state;
    CommandTable m_commands;
    ReceiveFeed m_feed;
    FileCommands m_files;
    CloseNegotiation m_close;
    FindCommands m_find;
    GoToCommand m_goTo;
    SignalExportCommand m_signalExport;
    std::unique_ptr<ColumnLayout> m_layout;
    QStackedWidget* m_pages = nullptr;
    QDockWidget* m_symbolDock = nullptr;
    SymbolFilePanel* m_symbolPanel = nullptr;
    QDockWidget* m_messagesDock = nullptr;
    MessagesPanel* m_messagesPanel = nullptr;
    SpanStatisticsDialog* m_spanStatistics = nullptr;
    QDockWidget* m_plotDock = nullptr;
    SignalPlot* m_plot = nullptr;
    std::string m_plotPending;  // saved signals not plotted yet
    std::unique_ptr<SymbolEditor> m_symbolEditor;
    std::unique_ptr<RedecodeRunner> m_redecode;
    std::unique_ptr<RecordingReader> m_recordingReader;
    // Whether the recording being shown counted decoded rows when it was read.
    bool m_recordingDecoded = false;
    TelegramListView* m_views[2] = {nullptr, nullptr};
    MainToolBar* m_toolBar = nullptr;
    std::unique_ptr<StatusPanes> m_panes;
    std::unique_ptr<JournalKeeper> m_journal;
    QMenu* m_columnsMenu = nullptr;
    QMenu* m_recentFilesMenu = nullptr;
    QMenu* m_highlightMenu = nullptr;
    std::unique_ptr<ChangeHighlighting> m_highlighting;
    QDockWidget* m_watchDock = nullptr;
    SignalWatchPanel* m_watch = nullptr;
    BehaviourSearchDialog* m_behaviourSearch = nullptr;
    AddToSymbolFileDialog* m_addToSymbolFile = nullptr;
    ExpressionEdit* m_displayCondition = nullptr;
    QString m_triggerSignalCondition;
    QTimer m_refreshTimer;
    QTimer m_rebuildTimer;
    QFont m_listFont;
    ThemeSwitcher m_themes;
    QRect m_initialGeometry;
    int m_rebuildCount = 0;
    bool m_frozen = false;
    uint32_t m_frozenAtCounter = 0;  // the store's telegram counter when the display froze
    bool m_offline = false;
    bool m_withoutMainApplication = false;
};

} // namespace canrx

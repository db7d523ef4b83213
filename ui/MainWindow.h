#pragma once
// MainWindow: the receive window. It hosts the menus, the tool bar, the status bar and
// the two telegram lists (one for plain, one for decoded display), turns the client
// model's notifications into store updates, drains the receive queue, repaints on its
// 100 ms refresh timer, rebuilds the store's visible rows on its one-shot rebuild timer,
// carries out the commands and negotiates closing with the main application.

#include "link/LinkPeers.h"
#include "store/CellText.h"
#include "ui/Themes.h"

#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QProgressDialog>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;

namespace canrx {

class MainToolBar;
class TelegramListView;
class MainAppLink;
class ColumnLayout;
class FrameDocument;
class MessageBoxes;
class RxTelegram;
class SettingsStore;

// Command ids of the menus and the tool bar.
enum Command : int {
    ID_FILE_NEW = 32870,
    ID_FILE_OPEN = 32871,
    ID_FILE_SAVE = 32872,
    ID_FILE_SAVE_AS = 32873,
    ID_APP_EXIT = 32874,
    ID_CLEAR_VIEW = 32877,
    ID_CONTROLLER_STATE = 32878,
    ID_TIME_RELATIVE = 32886,
    ID_PROPERTIES = 32902,
    ID_EXPORT_CSV = 32935,
    ID_FIND = 32937,
    ID_FIND_NEXT = 32938,
    ID_ID_HEX = 32944,
    ID_DATA_HEX = 32945,
    ID_FIND_PREVIOUS = 32946,
    ID_START_CONTROLLER = 32952,
    ID_STOP_CONTROLLER = 32953,
    ID_PAUSE_RECEIVING = 32954,
    ID_RESET_WINDOW_LAYOUT = 32955,
    ID_FILTER = 32963,
    ID_TRIGGER = 32965,
    ID_FONT = 32992,
    ID_RESET_COLUMNS = 33012,
    ID_AUTO_COLUMN_WIDTH = 33017,
    ID_MODE_SCROLL = 33125,
    ID_MODE_OVERWRITE = 33127,
    ID_MOST_RECENT = 33131,
    ID_SYMBOLIC_DECODING = 33136,
    ID_IMPORT_XML = 33155,
    ID_SETTINGS = 33180,
    ID_IMPORT_TRACE = 33181,
    ID_SHOW_TELEGRAMS = 33182,
    ID_SHOW_NONE = 33183,
    ID_SHOW_ALL = 33184,
    ID_SHOW_DECODED = 33185,
    ID_SHOW_UNDEFINED = 33186,
    ID_ADD_MESSAGES = 33187,
};

// What the frame is given by the application object.
struct FrameContext {
    SettingsStore& settings;
    std::string section;
    MainAppLink& model;
    MessageBoxes& boxes;
    bool debugMode = false;
    int pixelsPerInch = 96;
};

class MainWindow final : public QMainWindow, public LinkMainFrame {
public:
    static constexpr int RefreshPeriodMs = 100;
    static constexpr int RebuildDelayMs = 100;
    static constexpr int CloseDelayMs = 200;

    explicit MainWindow(FrameContext context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The current document; the frame shows its store. Null detaches.
    void SetDocument(FrameDocument* document);
    FrameDocument* Document() const { return m_document; }

    // LinkMainFrame.
    QObject* NotificationTarget() override { return this; }
    void BringToFront() override;
    uint32_t CurrentThemeCode() const override { return m_themes.Current(); }
    void InstallTheme(uint32_t code) override;
    void RefreshCommandState() override { UpdateCommandStates(); }
    void ResetTriggerMarking() override;

    // Commands by id, as the menus and the tool bar trigger them.
    QAction* Action(int id) const { return m_actions.value(id); }
    void Execute(int id);

    TelegramListView& View(int page) const { return *m_views[page]; }
    TelegramListView& CurrentView() const;
    ColumnLayout& Layout() const { return *m_layout; }
    MainToolBar& ToolBar() const { return *m_toolBar; }
    QString MessagePaneText() const;
    QString InterfacePaneText() const;
    bool CloseAgreed() const { return m_closeAllowed.value_or(false); }
    // How often the store rebuilt its visible rows on the rebuild timer.
    int RebuildCount() const { return m_rebuildCount; }
    const QFont& ListFont() const { return m_listFont; }
    void SetListFont(const QFont& font);

    // Default geometry the window had before the stored placement was applied.
    QRect InitialGeometry() const { return m_initialGeometry; }

    // Refresh timer tick, public for the benchmark: repaint if new telegrams arrived.
    void OnRefreshTimer();
    // Drains the client model's receive queue into the store.
    void DrainReceiveQueue();
    // Whether the trace import's progress window is open.
    bool LoadProgressOpen() const { return m_loadProgress != nullptr; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Opens a document, or imports a receive list or trace, as File > Open does.
    void OpenPath(const QString& path);
    // The first entry of the recent-file list, which start-up may reopen.
    void RememberRecentFile(const std::string& path);
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreatePages();
    QAction* AddAction(int id, const QString& text, const QKeySequence& key = {}, bool checkable = false);
    void FillColumnsMenu(QMenu* menu);

    void OnCanStatusChanged(bool settingsSent);
    void OnTcpStatusChanged();
    void OnHardwareInfoChanged();
    intptr_t OnCanCloseFrame();
    void OnDestroyWindow(bool atOnce);
    void OnTabSelectionChanged(uintptr_t w, intptr_t l);
    void OnImport(bool xml, char* pathBuffer, bool fromCommand);
    void OnRebuildTimer();
    void RestartRebuildTimer(int delayMs = RebuildDelayMs);

    void UpdateCommandStates();
    void ShowIdleText();
    void UpdateControllerButton();
    void UpdateInterfacePane();
    void UpdatePageVisibility();
    void UpdateAllViews(int hint);
    void ClearSelections();
    void ProcessRecord(const RxTelegram& record, bool& triggerFired);
    void OnTriggerFired();

    // Commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave(bool saveAs);
    void OnExportCsv();
    void OnImportCommand(bool xml);
    void OnClearView();
    void OnSymbolicDecoding();
    void OnMode(ViewMode mode);
    void OnPauseReceiving();
    void OnShowTelegrams(int mode);
    void OnFont();
    void OnAddMessages();
    void ShowResult(bool ok, const std::string& message);

    void LoadFont();
    void SaveFrameState();

    FrameContext m_context;
    FrameDocument* m_document = nullptr;
    std::unique_ptr<ColumnLayout> m_layout;
    QStackedWidget* m_pages = nullptr;
    TelegramListView* m_views[2] = {nullptr, nullptr};
    MainToolBar* m_toolBar = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_triggerIcon = nullptr;
    QLabel* m_interfacePane = nullptr;
    QMenu* m_columnsMenu = nullptr;
    QMenu* m_debugMenu = nullptr;
    QHash<int, QAction*> m_actions;
    QActionGroup* m_modeGroup = nullptr;
    QActionGroup* m_showGroup = nullptr;
    QTimer m_refreshTimer;
    QTimer m_rebuildTimer;
    QFont m_listFont;
    ThemeSwitcher m_themes;
    QRect m_initialGeometry;
    std::deque<RxTelegram> m_drain;
    // Open while the records of a trace import are added; stepped every 100 records.
    std::unique_ptr<QProgressDialog> m_loadProgress;
    bool m_newData = false;
    QString m_statusText;  // the trigger countdown's text
    std::optional<bool> m_closeAllowed;
    bool m_closeNow = false;
    bool m_closePending = false;
    int m_rebuildCount = 0;
};

} // namespace canrx

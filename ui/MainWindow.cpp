#include "MainWindow.h"

#include "app/Notifications.h"
#include "app/Profile.h"
#include "app/StringTable.h"
#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "ui/Application.h"
#include "ui/MainToolBar.h"
#include "ui/ColumnLayout.h"
#include "ui/FrameDocument.h"
#include "ui/TelegramListView.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include <climits>
#include <cstring>

namespace canrx {

namespace {

constexpr const char* KeyFont = "DUVUvarizoZeFont";
constexpr const char* KeyBarState = "DUVUvarizoZeBarState";
constexpr const char* KeyPlacement = "DUVUvarizoZeWindowPlacement";

QString T(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

std::vector<uint8_t> ToBytes(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.end()};
}

QByteArray FromBytes(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// "Courier New" at 13 pixels, fixed pitch: the list font when none is stored.
QFont DefaultListFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

MainWindow::MainWindow(FrameContext context, QWidget* parent) : QMainWindow(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("MainWindow"));
    setAcceptDrops(true);
    m_layout = std::make_unique<ColumnLayout>(m_context.settings, m_context.section, m_context.pixelsPerInch);
    CreateActions();
    CreatePages();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    LoadFont();

    resize(1000 * m_context.pixelsPerInch / 96, 640 * m_context.pixelsPerInch / 96);
    m_initialGeometry = geometry();
    if (const auto state = m_context.settings.GetBinary(m_context.section, KeyBarState))
        restoreState(FromBytes(*state));
    if (const auto placement = m_context.settings.GetBinary(m_context.section, KeyPlacement))
        restoreGeometry(FromBytes(*placement));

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
    SaveFrameState();
    m_context.settings.SetBinary(m_context.section, KeyFont, ToBytes(m_listFont.toString().toUtf8()));
    // The views go before the layout they share; the layout then writes widths and orders.
    delete m_pages;
    m_pages = nullptr;
    m_layout.reset();
}

void MainWindow::SaveFrameState()
{
    m_context.settings.SetBinary(m_context.section, KeyBarState, ToBytes(saveState()));
    m_context.settings.SetBinary(m_context.section, KeyPlacement, ToBytes(saveGeometry()));
}

QAction* MainWindow::AddAction(int id, const QString& text, const QKeySequence& key, bool checkable)
{
    auto* action = new QAction(text, this);
    action->setShortcut(key);
    action->setCheckable(checkable);
    action->setData(id);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_actions.insert(id, action);
    return action;
}

void MainWindow::CreateActions()
{
    QStyle* style = QApplication::style();
    AddAction(ID_FILE_NEW, T("&New"), QKeySequence(Qt::CTRL | Qt::Key_N))->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    AddAction(ID_FILE_OPEN, T("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O))
        ->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    AddAction(ID_FILE_SAVE, T("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S))
        ->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    AddAction(ID_FILE_SAVE_AS, T("Save &As..."));
    AddAction(ID_APP_EXIT, T("E&xit"));
    AddAction(ID_EXPORT_CSV, T("&CSV-File..."));
    AddAction(ID_IMPORT_XML, T("Vantik &Receive List..."));
    AddAction(ID_IMPORT_TRACE, T("Vantik &Trace..."));
    AddAction(ID_PROPERTIES, T("&Properties..."));
    AddAction(ID_FILTER, T("&Filter..."), QKeySequence(Qt::Key_F9), true);
    AddAction(ID_TRIGGER, T("&Trigger..."), QKeySequence(Qt::Key_F10), true);
    AddAction(ID_START_CONTROLLER, T("&Start CAN Controller"), QKeySequence(Qt::Key_F5), true)
        ->setIcon(style->standardIcon(QStyle::SP_MediaPlay));
    AddAction(ID_STOP_CONTROLLER, T("S&top CAN Controller"), QKeySequence(Qt::Key_F6), true)
        ->setIcon(style->standardIcon(QStyle::SP_MediaStop));
    AddAction(ID_PAUSE_RECEIVING, T("Stop Receiving"), QKeySequence(Qt::Key_F7), true)
        ->setIcon(style->standardIcon(QStyle::SP_MediaPause));
    AddAction(ID_CLEAR_VIEW, T("&Clear View"), QKeySequence(Qt::Key_F8))
        ->setIcon(style->standardIcon(QStyle::SP_DialogResetButton));
    AddAction(ID_SYMBOLIC_DECODING, T("Symbolic &Decoding"), {}, true)
        ->setIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));
    AddAction(ID_MODE_SCROLL, T("&Scroll"), QKeySequence(Qt::Key_F11), true)
        ->setIcon(style->standardIcon(QStyle::SP_FileDialogListView));
    AddAction(ID_MODE_OVERWRITE, T("&Overwrite"), QKeySequence(Qt::Key_F12), true)
        ->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_modeGroup = new QActionGroup(this);
    m_modeGroup->addAction(Action(ID_MODE_SCROLL));
    m_modeGroup->addAction(Action(ID_MODE_OVERWRITE));
    AddAction(ID_TIME_RELATIVE, T("Time Stamp &Relative"), {}, true)->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
    AddAction(ID_MOST_RECENT, T("&Most recent"), {}, true)->setIcon(style->standardIcon(QStyle::SP_ArrowDown));
    AddAction(ID_ID_HEX, T("CAN &ID hex"), {}, true);
    AddAction(ID_DATA_HEX, T("Data &hex"), {}, true);
    AddAction(ID_SHOW_TELEGRAMS, T("Show CAN &Telegrams"), {}, true);
    AddAction(ID_SHOW_NONE, T("&No CAN Telegrams"), {}, true);
    AddAction(ID_SHOW_ALL, T("&All CAN Telegrams"), {}, true);
    AddAction(ID_SHOW_DECODED, T("&Decoded CAN Telegrams"), {}, true);
    m_showGroup = new QActionGroup(this);
    for (int id : {ID_SHOW_NONE, ID_SHOW_ALL, ID_SHOW_DECODED})
        m_showGroup->addAction(Action(id));
    AddAction(ID_SHOW_UNDEFINED, T("Show &Undefined Data"), {}, true);
    AddAction(ID_FONT, T("&Font..."));
    AddAction(ID_FIND, T("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F))->setIcon(style->standardIcon(QStyle::SP_FileDialogStart));
    AddAction(ID_FIND_NEXT, T("Find &Next"), QKeySequence(Qt::Key_F3));
    AddAction(ID_FIND_PREVIOUS, T("Find &Previous"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    AddAction(ID_SETTINGS, T("Se&ttings..."));
    AddAction(ID_RESET_COLUMNS, T("Reset Columns"));
    AddAction(ID_AUTO_COLUMN_WIDTH, T("Automatic Column Width"));
    AddAction(ID_RESET_WINDOW_LAYOUT, T("Reset Window Layout"));
    AddAction(ID_ADD_MESSAGES, T("Add Messages"));
    // Dialogs that come with a later version of the window.
    for (int id : {ID_PROPERTIES, ID_FILTER, ID_TRIGGER, ID_FIND, ID_FIND_NEXT, ID_FIND_PREVIOUS, ID_SETTINGS})
        Action(id)->setEnabled(false);
}

void MainWindow::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(T("&File"));
    file->addAction(Action(ID_FILE_NEW));
    file->addAction(Action(ID_FILE_OPEN));
    file->addAction(Action(ID_FILE_SAVE));
    file->addAction(Action(ID_FILE_SAVE_AS));
    file->addSeparator();
    file->addMenu(T("&Export"))->addAction(Action(ID_EXPORT_CSV));
    QMenu* import = file->addMenu(T("&Import"));
    import->addAction(Action(ID_IMPORT_XML));
    import->addAction(Action(ID_IMPORT_TRACE));
    file->addSeparator();
    file->addAction(Action(ID_PROPERTIES));
    file->addSeparator();
    file->addAction(Action(ID_APP_EXIT));

    QMenu* edit = menuBar()->addMenu(T("&Edit"));
    edit->addAction(Action(ID_FIND));
    edit->addAction(Action(ID_FIND_NEXT));
    edit->addAction(Action(ID_FIND_PREVIOUS));
    edit->addSeparator();
    edit->addAction(Action(ID_CLEAR_VIEW));

    QMenu* view = menuBar()->addMenu(T("&View"));
    view->addAction(Action(ID_MODE_SCROLL));
    view->addAction(Action(ID_MODE_OVERWRITE));
    view->addSeparator();
    view->addAction(Action(ID_SYMBOLIC_DECODING));
    view->addAction(Action(ID_SHOW_TELEGRAMS));
    QMenu* show = view->addMenu(T("CAN Telegrams"));
    show->addAction(Action(ID_SHOW_NONE));
    show->addAction(Action(ID_SHOW_ALL));
    show->addAction(Action(ID_SHOW_DECODED));
    Action(ID_SHOW_TELEGRAMS)->setMenu(nullptr);
    view->addAction(Action(ID_SHOW_UNDEFINED));
    view->addSeparator();
    view->addAction(Action(ID_TIME_RELATIVE));
    view->addAction(Action(ID_MOST_RECENT));
    view->addAction(Action(ID_ID_HEX));
    view->addAction(Action(ID_DATA_HEX));
    view->addSeparator();
    m_columnsMenu = view->addMenu(T("&Columns"));
    connect(m_columnsMenu, &QMenu::aboutToShow, this, [this] { FillColumnsMenu(m_columnsMenu); });
    FillColumnsMenu(m_columnsMenu);
    view->addAction(Action(ID_AUTO_COLUMN_WIDTH));
    view->addAction(Action(ID_RESET_COLUMNS));
    view->addSeparator();
    view->addAction(Action(ID_FONT));
    view->addAction(Action(ID_RESET_WINDOW_LAYOUT));
    view->addSeparator();
    view->addAction(Action(ID_SETTINGS));

    QMenu* can = menuBar()->addMenu(T("&CAN"));
    can->addAction(Action(ID_START_CONTROLLER));
    can->addAction(Action(ID_STOP_CONTROLLER));
    can->addAction(Action(ID_PAUSE_RECEIVING));
    can->addSeparator();
    can->addAction(Action(ID_FILTER));
    can->addAction(Action(ID_TRIGGER));

    if (m_context.debugMode) {
        m_debugMenu = menuBar()->addMenu(T("&Debug"));
        m_debugMenu->addAction(Action(ID_ADD_MESSAGES));
    }
    // Shortcuts work whether or not a menu shows the command.
    addActions(m_actions.values());
}

void MainWindow::FillColumnsMenu(QMenu* menu)
{
    // Refilled each time it opens, so its commands act on the view shown then.
    menu->clear();
    CurrentView().AddColumnCommands(*menu);
}

void MainWindow::CreateToolBar()
{
    m_toolBar = new MainToolBar(this);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    auto add = [this](std::initializer_list<int> ids) {
        for (int id : ids)
            m_toolBar->addAction(Action(id));
    };
    add({ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE});
    m_toolBar->addSeparator();
    m_toolBar->AddStateButton();
    add({ID_START_CONTROLLER, ID_STOP_CONTROLLER, ID_PAUSE_RECEIVING});
    m_toolBar->addSeparator();
    add({ID_CLEAR_VIEW, ID_FILTER, ID_TRIGGER});
    m_toolBar->addSeparator();
    add({ID_SYMBOLIC_DECODING});
    m_toolBar->addSeparator();
    add({ID_MODE_SCROLL, ID_MODE_OVERWRITE});
    m_toolBar->addSeparator();
    add({ID_TIME_RELATIVE, ID_MOST_RECENT});
    m_toolBar->addSeparator();
    add({ID_FIND});
}

void MainWindow::CreateStatusBar()
{
    m_triggerIcon = new QLabel(this);
    m_triggerIcon->setPixmap(LampIcon(QColor(255, 200, 0)).pixmap(16, 16));
    m_triggerIcon->hide();
    m_messagePane = new QLabel(this);
    m_messagePane->setObjectName(QStringLiteral("MessagePane"));
    m_interfacePane = new QLabel(this);
    m_interfacePane->setObjectName(QStringLiteral("InterfacePane"));
    statusBar()->addWidget(m_triggerIcon);
    statusBar()->addWidget(m_messagePane, 1);
    statusBar()->addPermanentWidget(m_interfacePane);
}

void MainWindow::CreatePages()
{
    m_pages = new QStackedWidget(this);
    for (int page = 0; page < 2; ++page) {
        m_views[page] = new TelegramListView(*m_layout, m_pages);
        m_views[page]->setObjectName(page == 0 ? QStringLiteral("ListPlain") : QStringLiteral("ListDecoded"));
        m_views[page]->SetStation(&m_context.model.Station());
        m_views[page]->SetLiveCheck([this] {
            const ControllerStatus& status = m_context.model.Status();
            return status.started != 0 && status.receivingStopped == 0;
        });
        m_pages->addWidget(m_views[page]);
    }
    m_layout->LoadOrders();
    setCentralWidget(m_pages);
}

void MainWindow::LoadFont()
{
    QFont font = DefaultListFont();
    if (const auto stored = m_context.settings.GetBinary(m_context.section, KeyFont)) {
        QFont read;
        if (read.fromString(QString::fromUtf8(FromBytes(*stored))))
            font = read;
    }
    SetListFont(font);
}

void MainWindow::SetListFont(const QFont& font)
{
    m_listFont = font;
    for (auto* view : m_views)
        view->SetListFont(font);
}

void MainWindow::SetDocument(FrameDocument* document)
{
    m_document = document;
    m_context.model.SetDocument(document);
    for (auto* view : m_views)
        view->SetStore(document ? &document->Store() : nullptr);
    UpdatePageVisibility();
    RestartRebuildTimer();
    UpdateCommandStates();
}

TelegramListView& MainWindow::CurrentView() const
{
    const bool decoding = m_document && m_document->Symbols().ShowDecodedData();
    return *m_views[decoding ? 1 : 0];
}

void MainWindow::UpdatePageVisibility()
{
    m_pages->setCurrentWidget(&CurrentView());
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

// ---- notifications -----------------------------------------------------------------

bool MainWindow::event(QEvent* event)
{
    NotificationEvent* notification = AsNotification(event);
    if (!notification)
        return QMainWindow::event(event);
    const NotificationIds& ids = Notifications();
    const unsigned id = notification->Id();
    if (IsNotification(id, ids.canMessageReceived))
        DrainReceiveQueue();
    else if (IsNotification(id, ids.canStatusChanged))
        OnCanStatusChanged(notification->W() != 0);
    else if (IsNotification(id, ids.tcpStatusChanged))
        OnTcpStatusChanged();
    else if (IsNotification(id, ids.canHwInfoChanged))
        OnHardwareInfoChanged();
    else if (IsNotification(id, ids.canCloseFrame))
        notification->SetResult(OnCanCloseFrame());
    else if (IsNotification(id, ids.destroyWindow))
        OnDestroyWindow(notification->W() != 0);
    else if (IsNotification(id, ids.themeBeforeChanging))
        notification->SetResult(0);
    else if (IsNotification(id, ids.themeAfterChanging))
        statusBar()->update();
    else if (IsNotification(id, ids.tabSelectionChanged))
        OnTabSelectionChanged(notification->W(), notification->L());
    else if (IsNotification(id, ids.importXmlFile))
        OnImport(true, reinterpret_cast<char*>(notification->W()), notification->L() != 0);
    else if (IsNotification(id, ids.importTraceFile))
        OnImport(false, reinterpret_cast<char*>(notification->W()), notification->L() != 0);
    return true;
}

void MainWindow::DrainReceiveQueue()
{
    // One lock for everything waiting; the records are handled after it is released.
    m_context.model.TakeAllPending(m_drain);
    if (m_drain.empty())
        return;
    if (m_closeAllowed.value_or(false) || !m_document) {
        m_drain.clear();
        return;
    }
    bool fired = false;
    std::size_t processed = 0;
    while (!m_drain.empty()) {
        const RxTelegram record = m_drain.front();
        m_drain.pop_front();
        bool recordFired = false;
        ProcessRecord(record, recordFired);
        fired = fired || recordFired;
        if (++processed % 100 == 0 && m_loadProgress)
            m_loadProgress->setValue(m_loadProgress->value() + 100);
    }
    if (m_loadProgress && m_context.model.PendingCount() == 0)
        m_loadProgress.reset();
    m_newData = true;
    if (fired)
        OnTriggerFired();
}

void MainWindow::ProcessRecord(const RxTelegram& record, bool& triggerFired)
{
    TelegramStore& store = m_document->Store();
    if (store.AddTelegram(record, triggerFired))
        m_document->SetModifiedFlag(true);
    const TriggerSettings& trigger = store.Trigger();
    if (!trigger.enabled)
        return;
    if (record.Info() & RxInfo::Trigger)
        m_triggerIcon->show();
    if (store.RemainingAfterTrigger() != -1) {
        m_statusText = T("Remaining telegrams: %1/%2")
                           .arg(int(trigger.after) - store.RemainingAfterTrigger() - 1)
                           .arg(int(trigger.after));
        m_messagePane->setText(m_statusText);
    }
}

void MainWindow::OnTriggerFired()
{
    if (m_document && m_document->Store().GetViewMode() == ViewMode::Overwrite)
        OnMode(ViewMode::Scroll);
    BringToFront();
}

void MainWindow::ResetTriggerMarking()
{
    m_statusText.clear();
    m_triggerIcon->hide();
    ShowIdleText();
}

void MainWindow::OnRefreshTimer()
{
    if (m_newData) {
        m_newData = false;
        CurrentView().OnUpdate(TelegramListView::HintRowCount);
        UpdateCommandStates();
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

void MainWindow::OnCanStatusChanged(bool settingsSent)
{
    if (settingsSent) {
        ClearSelections();
        if (m_document)
            m_document->Store().ResetChangeMarks();
        CurrentView().viewport()->update();
        ResetTriggerMarking();
    }
    const bool paused = m_context.model.Status().receivingStopped != 0;
    Action(ID_PAUSE_RECEIVING)->setText(paused ? T("Continue Receiving") : T("Stop Receiving"));
    Action(ID_PAUSE_RECEIVING)->setToolTip(Action(ID_PAUSE_RECEIVING)->text());
    ShowIdleText();
    UpdateControllerButton();
    UpdateCommandStates();
}

void MainWindow::OnTcpStatusChanged()
{
    ShowIdleText();
    UpdateControllerButton();
    UpdateCommandStates();
}

void MainWindow::OnHardwareInfoChanged()
{
    UpdateInterfacePane();
    UpdateAllViews(TelegramListView::HintRebuildColumns);
}

intptr_t MainWindow::OnCanCloseFrame()
{
    const bool allowed = !m_document || m_document->SaveModified();
    m_closeAllowed = allowed;
    if (allowed && m_document)
        m_document->SetModifiedFlag(false);
    return allowed ? 1 : 0;
}

void MainWindow::OnDestroyWindow(bool atOnce)
{
    if (atOnce) {
        m_closeNow = true;
        close();
        return;
    }
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeNow) {
        SaveFrameState();
        event->accept();
        return;
    }
    event->ignore();
    if (m_closePending || !m_context.model.TryTakeCloseSemaphore())
        return;
    const bool allowed = SendNotification(this, Notifications().canCloseFrame) != 0;
    if (allowed) {
        m_context.model.SendClientState(false);
        m_closePending = true;
        // The main application gets a moment to take the closing in before the link goes.
        QTimer::singleShot(CloseDelayMs, this, [this] {
            m_closeNow = true;
            close();
        });
    }
    m_context.model.ReleaseCloseSemaphore();
}

void MainWindow::OnTabSelectionChanged(uintptr_t w, intptr_t l)
{
    if (l == 0 || w > 1 || !m_document || !m_document->Store().Suspended())
        return;
    m_document->Store().SetSuspended(false);
    activateWindow();
    UpdateCommandStates();
    UpdateAllViews(TelegramListView::HintRowCount);
}

void MainWindow::OnImport(bool xml, char* pathBuffer, bool fromCommand)
{
    if (!pathBuffer)
        return;
    const std::string path(pathBuffer, strnlen(pathBuffer, CThreadBufferPool::BufferSize));
    m_context.model.BufferPool().Release(pathBuffer);
    if (!m_document)
        return;
    const DocumentResult result =
        xml ? m_document->ImportXml(path, fromCommand) : m_document->ImportTrace(path, fromCommand);
    ShowResult(result.ok, result.message);
    if (!xml && result.ok) {
        // The records wait in the receive queue; the drain adds them and steps this.
        const int queued = int(std::min<std::size_t>(m_context.model.PendingCount(), INT_MAX));
        m_loadProgress = std::make_unique<QProgressDialog>(LoadString(IDS_LOADING_FILE), QString(), 0, queued, this);
        m_loadProgress->setMinimumDuration(0);
        m_loadProgress->setValue(0);
        m_loadProgress->show();
    }
    UpdateAllViews(TelegramListView::HintRebuildColumns);
}

// ---- status ------------------------------------------------------------------------

void MainWindow::ShowIdleText()
{
    const ControllerStatus& status = m_context.model.Status();
    QString text;
    if (!status.available)
        text = T("No CAN controller available");
    else if (!status.started)
        text = T("CAN controller inactive");
    else if (m_document && m_document->Store().RemainingAfterTrigger() != -1 && !m_statusText.isEmpty())
        text = m_statusText;
    else if (!status.receivingStopped)
        text = T("Ready");
    else
        text = T("Receive stopped");
    m_messagePane->setText(text);
}

QString MainWindow::MessagePaneText() const
{
    return m_messagePane->text();
}

QString MainWindow::InterfacePaneText() const
{
    return m_interfacePane->text();
}

void MainWindow::UpdateControllerButton()
{
    m_toolBar->SetControllerState(StateOf(m_context.model.Status()));
}

void MainWindow::UpdateInterfacePane()
{
    const StationRecord& station = m_context.model.Station();
    const QString text = station.interfaceKind != 0
                             ? QStringLiteral(" ") + QString::fromStdString(StationDisplayName(station))
                             : QString();
    m_interfacePane->setText(text);
    m_interfacePane->setToolTip(QString::fromUtf8(InterfaceKindName(station.interfaceKind).data(),
                                                  qsizetype(InterfaceKindName(station.interfaceKind).size())));
    m_interfacePane->setMinimumWidth(std::max(100, m_interfacePane->fontMetrics().horizontalAdvance(text) + 5));
    setWindowTitle(QStringLiteral("%1 - %2").arg(QString::fromStdString(StationDisplayName(station)),
                                                 QApplication::applicationDisplayName()));
}

void MainWindow::UpdateCommandStates()
{
    const ControllerStatus& status = m_context.model.Status();
    const bool available = status.available != 0;
    const bool started = status.started != 0;
    const bool paused = status.receivingStopped != 0;
    Action(ID_START_CONTROLLER)->setEnabled(available);
    Action(ID_START_CONTROLLER)->setChecked(started);
    Action(ID_STOP_CONTROLLER)->setEnabled(available);
    Action(ID_STOP_CONTROLLER)->setChecked(!started);
    Action(ID_PAUSE_RECEIVING)->setEnabled(started);
    Action(ID_PAUSE_RECEIVING)->setChecked(started && paused);
    const bool files = m_document != nullptr;
    const bool rows = m_document && m_document->Store().GetItemCount() > 0;
    Action(ID_EXPORT_CSV)->setEnabled(files && (!started || paused) && rows);
    Action(ID_FILTER)->setChecked(m_document && m_document->ReceiveFilter().enabled);
    Action(ID_TRIGGER)->setChecked(m_document && m_document->Trigger().enabled);
    if (!m_document)
        return;
    TelegramStore& store = m_document->Store();
    const SymbolDatabase& symbols = m_document->Symbols();
    const bool decoding = symbols.ShowDecodedData();
    Action(ID_MODE_SCROLL)->setChecked(store.GetViewMode() == ViewMode::Scroll);
    Action(ID_MODE_OVERWRITE)->setChecked(store.GetViewMode() == ViewMode::Overwrite);
    Action(ID_TIME_RELATIVE)->setChecked(store.RelativeTime());
    Action(ID_MOST_RECENT)->setChecked(store.ScrollToEnd());
    Action(ID_ID_HEX)->setChecked(store.IdentifierHex());
    Action(ID_DATA_HEX)->setChecked(store.DataHex());
    Action(ID_SYMBOLIC_DECODING)->setChecked(decoding);
    const ShowRawMode raw = symbols.ShowRawData();
    Action(ID_SHOW_TELEGRAMS)->setChecked(raw != ShowRawMode::None);
    Action(ID_SHOW_NONE)->setChecked(raw == ShowRawMode::None);
    Action(ID_SHOW_ALL)->setChecked(raw == ShowRawMode::All);
    Action(ID_SHOW_DECODED)->setChecked(raw == ShowRawMode::DecodedOnly);
    Action(ID_SHOW_UNDEFINED)->setChecked(symbols.ShowUndefinedData());
    // The show commands mean something only while decoding is on.
    for (int id : {ID_SHOW_TELEGRAMS, ID_SHOW_UNDEFINED, ID_SHOW_NONE, ID_SHOW_ALL, ID_SHOW_DECODED})
        Action(id)->setVisible(decoding);
}

// ---- LinkMainFrame ------------------------------------------------------------------

void MainWindow::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::InstallTheme(uint32_t code)
{
    if (m_themes.Apply(code))
        PostNotification(this, Notifications().themeAfterChanging);
}

// ---- commands ----------------------------------------------------------------------

void MainWindow::Execute(int id)
{
    MainAppLink& model = m_context.model;
    const ControllerStatus& status = model.Status();
    TelegramStore* store = m_document ? &m_document->Store() : nullptr;
    switch (id) {
    case ID_FILE_NEW: OnFileNew(); break;
    case ID_FILE_OPEN: OnFileOpen(); break;
    case ID_FILE_SAVE: OnFileSave(false); break;
    case ID_FILE_SAVE_AS: OnFileSave(true); break;
    case ID_APP_EXIT: close(); break;
    case ID_EXPORT_CSV: OnExportCsv(); break;
    case ID_IMPORT_XML: OnImportCommand(true); break;
    case ID_IMPORT_TRACE: OnImportCommand(false); break;
    case ID_START_CONTROLLER:
        if (!status.started)
            model.SendStartController();
        break;
    case ID_STOP_CONTROLLER:
        if (status.started)
            model.SendStopController();
        break;
    case ID_PAUSE_RECEIVING: OnPauseReceiving(); break;
    case ID_CLEAR_VIEW: OnClearView(); break;
    case ID_SYMBOLIC_DECODING: OnSymbolicDecoding(); break;
    case ID_MODE_SCROLL: OnMode(ViewMode::Scroll); break;
    case ID_MODE_OVERWRITE: OnMode(ViewMode::Overwrite); break;
    case ID_TIME_RELATIVE:
        if (store) {
            store->SetRelativeTime(!store->RelativeTime());
            store->SortOverwrite();
            UpdateAllViews(TelegramListView::HintRebuildColumns);
        }
        break;
    case ID_MOST_RECENT:
        if (store) {
            store->SetScrollToEnd(!store->ScrollToEnd());
            UpdateAllViews(TelegramListView::HintRowCount);
        }
        break;
    case ID_ID_HEX:
        if (store) {
            store->SetIdentifierHex(!store->IdentifierHex());
            UpdateAllViews(TelegramListView::HintRebuildColumns);
        }
        break;
    case ID_DATA_HEX:
        if (store) {
            store->SetDataHex(!store->DataHex());
            UpdateAllViews(TelegramListView::HintRebuildColumns);
        }
        break;
    case ID_SHOW_TELEGRAMS:
        if (m_document)
            OnShowTelegrams(m_document->Symbols().ShowRawData() == ShowRawMode::None ? 1 : 0);
        break;
    case ID_SHOW_NONE: OnShowTelegrams(0); break;
    case ID_SHOW_ALL: OnShowTelegrams(1); break;
    case ID_SHOW_DECODED: OnShowTelegrams(2); break;
    case ID_SHOW_UNDEFINED:
        if (m_document) {
            m_document->Symbols().SetShowUndefinedData(!m_document->Symbols().ShowUndefinedData());
            RestartRebuildTimer();
        }
        break;
    case ID_FONT: OnFont(); break;
    case ID_RESET_COLUMNS: CurrentView().ResetColumns(); break;
    case ID_AUTO_COLUMN_WIDTH: CurrentView().AutoColumnWidth(); break;
    case ID_RESET_WINDOW_LAYOUT:
        if (isMaximized() || isMinimized())
            showNormal();
        setGeometry(m_initialGeometry);
        break;
    case ID_ADD_MESSAGES: OnAddMessages(); break;
    default: break;
    }
    UpdateCommandStates();
}

void MainWindow::ShowResult(bool ok, const std::string& message)
{
    if (!ok && !message.empty())
        m_context.boxes.Show(message, MessageIcon::Stop, MessageButtons::Ok);
}

void MainWindow::OnFileNew()
{
    if (!m_document || !m_document->SaveModified())
        return;
    const DocumentResult result = m_document->NewDocument();
    ShowResult(result.ok, result.message);
    SetDocument(m_document);
}

void MainWindow::OnFileOpen()
{
    if (!m_document || !m_document->SaveModified())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, {}, {}, LoadString(IDS_CMR_FILTER) + QStringLiteral(";;") + LoadString(IDS_XML_FILTER) + QStringLiteral(";;")
                          + LoadString(IDS_TRACE_FILTER));
    if (!path.isEmpty())
        OpenPath(path);
}

void MainWindow::OpenPath(const QString& path)
{
    const DocumentResult result = m_document->OpenDocument(path.toStdString());
    ShowResult(result.ok, result.message);
    if (result.ok && !m_document->PathName().empty())
        RememberRecentFile(m_document->PathName());
    SetDocument(m_document);
}

void MainWindow::RememberRecentFile(const std::string& path)
{
    m_context.settings.SetString(m_context.section, Application::KeyRecentFile, path);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // One document at a time: the first local file counts, as the shell's open did.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        event->acceptProposedAction();
        if (m_document && m_document->SaveModified())
            OpenPath(url.toLocalFile());
        return;
    }
}

void MainWindow::OnFileSave(bool saveAs)
{
    if (!m_document)
        return;
    QString path = QString::fromStdString(m_document->PathName());
    if (saveAs || path.isEmpty())
        path = QFileDialog::getSaveFileName(this, {}, path, LoadString(IDS_CMR_FILTER));
    if (path.isEmpty())
        return;
    const DocumentResult result = m_document->SaveDocument(path.toStdString());
    ShowResult(result.ok, result.message);
    if (result.ok)
        RememberRecentFile(path.toStdString());
}

void MainWindow::OnExportCsv()
{
    if (!m_document)
        return;
    const QString path = QFileDialog::getSaveFileName(this, {}, {}, LoadString(IDS_CSV_FILTER));
    if (path.isEmpty())
        return;
    const DocumentResult result = m_document->ExportCsv(path.toStdString());
    ShowResult(result.ok, result.message);
}

void MainWindow::OnImportCommand(bool xml)
{
    if (!m_document || !m_document->SaveModified())
        return;
    const QString path = QFileDialog::getOpenFileName(this, {}, {}, LoadString(xml ? IDS_XML_FILTER : IDS_TRACE_FILTER));
    if (path.isEmpty())
        return;
    const QByteArray bytes = path.toLocal8Bit();
    // A cut path would import another file, or none: refuse it instead.
    if (bytes.size() >= qsizetype(CThreadBufferPool::BufferSize)) {
        ShowResult(false, "The path is too long to be imported: " + bytes.toStdString());
        return;
    }
    char* buffer = m_context.model.BufferPool().Allocate();
    if (!buffer)
        return;
    std::memcpy(buffer, bytes.constData(), std::size_t(bytes.size()));
    SendNotification(this, xml ? Notifications().importXmlFile : Notifications().importTraceFile,
                     reinterpret_cast<uintptr_t>(buffer), 1);
}

void MainWindow::OnPauseReceiving()
{
    const ControllerStatus& status = m_context.model.Status();
    if (!status.started)
        return;
    if (status.receivingStopped) {
        ClearSelections();
        ResetTriggerMarking();
        m_closeAllowed.reset();
    }
    m_context.model.PauseReceiving();
}

void MainWindow::OnClearView()
{
    if (!m_document)
        return;
    TelegramStore& store = m_document->Store();
    store.Clear();
    store.ResetChangeMarks();
    m_layout->topEntryKey.number = 0xFFFFFFFFu;
    UpdateAllViews(TelegramListView::HintRowCount);
    m_document->SetModifiedFlag(true);
}

void MainWindow::OnSymbolicDecoding()
{
    if (!m_document)
        return;
    SymbolDatabase& symbols = m_document->Symbols();
    symbols.SetShowDecodedData(!symbols.ShowDecodedData());
    m_document->Store().ResetChangeMarks();
    m_document->Store().RebuildFilteredLists();
    UpdatePageVisibility();
    UpdateAllViews(TelegramListView::HintRebuildColumns);
    m_document->Store().SortOverwrite();
}

void MainWindow::OnMode(ViewMode mode)
{
    if (!m_document || m_document->Store().GetViewMode() == mode)
        return;
    m_document->Store().SetViewMode(mode);
    UpdateAllViews(TelegramListView::HintRebuildColumns);
    UpdateCommandStates();
}

void MainWindow::OnShowTelegrams(int mode)
{
    if (!m_document)
        return;
    SymbolDatabase& symbols = m_document->Symbols();
    if (int(symbols.ShowRawData()) == mode)
        return;
    symbols.SetShowRawData(static_cast<ShowRawMode>(mode));
    RestartRebuildTimer();
}

void MainWindow::OnFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, m_listFont, this);
    if (ok)
        SetListFont(font);
}

void MainWindow::OnAddMessages()
{
    // Two telegrams stamped now, as if the main application had sent them.
    const auto now = QDateTime::currentDateTimeUtc();
    const qint64 ms = now.toMSecsSinceEpoch();
    const TimeStamp stamp{uint32_t(ms / 1000), uint16_t(ms % 1000), 0};
    std::vector<RxTelegram> records(2);
    records[0].SetTime(stamp);
    records[0].SetInfo(8);
    records[0].SetIdentifier(0x123);
    for (std::size_t i = 0; i < 8; ++i)
        records[0].Data()[i] = uint8_t(0x11 * (i + 1));
    records[1].SetTime(stamp);
    records[1].SetInfo(uint16_t(4 | RxInfo::Extended));
    records[1].SetIdentifier(0x18DAF110);
    records[1].Data()[0] = 0x02;
    records[1].Data()[1] = 0x3E;
    m_context.model.AppendPending(records);
    PostNotification(this, Notifications().canMessageReceived);
}

} // namespace canrx

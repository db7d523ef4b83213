// The window's tools that help find a signal: changed bytes lighting up in the overwrite
// list, and the signal watch panel.

#include "MainWindow.h"

#include "analysis/ChangedBits.h"
#include "link/MainAppLink.h"
#include "store/TelegramDecoder.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabaseSet.h"
#include "platform/MessageBoxes.h"
#include "ui/AddToSymbolFileDialog.h"
#include "ui/BehaviourSearchDialog.h"
#include "ui/ChangeHighlighting.h"
#include "ui/ExpressionEdit.h"
#include "ui/SignalPlot.h"
#include "ui/SignalWatchPanel.h"
#include "ui/StatusPanes.h"
#include "ui/TextContexts.h"
#include "ui/ShownDocument.h"
#include "ui/SymbolFilePanel.h"
#include "ui/TelegramDelegate.h"
#include "ui/TelegramListView.h"

#include <QComboBox>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QFileDialog>
#include <QMenu>

#include <cmath>
#include <map>
#include <tuple>

namespace canrx {

// Must run after m_views and m_symbolPanel exist, because both are used here. The hooks read
// m_document at each call, so they follow a replaced document. One Highlighter is shared by the
// feed and every view's delegate.
void MainWindow::CreateFindingTools()
{
    ChangeHighlighting::Hooks hooks;
    hooks.selectedKey = [this] { return SelectedMessageKey(); };
    hooks.symbols = [this]() -> const SymbolDatabaseSet* { return m_document ? &m_document->SymbolFiles() : nullptr; };
    hooks.repaint = [this] {
        for (TelegramListView* view : m_views)
            view->viewport()->update();
    };
    m_highlighting = std::make_unique<ChangeHighlighting>(m_context.settings, m_context.section, std::move(hooks));
    m_feed.SetHighlighter(&m_highlighting->Highlighter());
    m_find.SetSymbols([this]() -> const SymbolDatabaseSet* { return m_document ? &m_document->SymbolFiles() : nullptr; });
    for (TelegramListView* view : m_views)
        view->Delegate().SetHighlighter(&m_highlighting->Highlighter());
    // The menu is filled once now and again before each showing, so its entries follow the current
    // settings.
    if (m_highlightMenu) {
        m_highlightMenu->setObjectName(QStringLiteral("ChangeHighlightingMenu"));
        connect(m_highlightMenu, &QMenu::aboutToShow, this, [this] { m_highlighting->FillMenu(*m_highlightMenu); });
        m_highlighting->FillMenu(*m_highlightMenu);
    }

    m_watchDock = new QDockWidget(MainWindowText::tr("Signal Watch"), this);
    m_watchDock->setObjectName(QStringLiteral("SignalWatchDock"));
    m_watch = new SignalWatchPanel(m_context.settings, m_context.section, m_watchDock);
    m_watchDock->setWidget(m_watch);
    addDockWidget(Qt::BottomDockWidgetArea, m_watchDock);
    // The edit gets the symbol files through a lambda, so it checks against whatever document is
    // current. Return runs ApplyDisplayCondition.
    m_displayCondition = new ExpressionEdit([this]() -> const SymbolDatabaseSet* { return m_document ? &m_document->SymbolFiles() : nullptr; },
                                            m_symbolPanel);
    m_displayCondition->setObjectName(QStringLiteral("DisplayCondition"));
    m_displayCondition->Line().setToolTip(
        MainWindowText::tr("Shows only telegrams that meet this condition on their signals (Return applies it)."));
    m_displayCondition->onEntered = [this] { ApplyDisplayCondition(); };
    m_symbolPanel->AddUnderFilter(m_displayCondition);

    // A saved list shows at once; the window's saved layout, restored later, has the last word.
    m_watchDock->setVisible(m_watch->AnyWatched());
    m_watch->onPlot = [this](const std::vector<PlottedSignal>& chosen) { PlotSignals(chosen); };
    m_watch->onAddToSymbolFile = [this](const BitRange& range, std::optional<std::pair<double, double>> observed) {
        OnAddToSymbolFile(range, observed);
    };
    m_symbolPanel->onWatch = [this](const std::vector<PlottedSignal>& chosen) {
        m_watch->AddSignals(chosen);
        m_watchDock->show();
        m_watchDock->raise();
    };
    // Hidden, the panel skips the refresh ticks; shown again, it catches up at once.
    connect(m_watchDock, &QDockWidget::visibilityChanged, m_watch, [this](bool visible) {
        if (visible)
            m_watch->Refresh();
    });
}

// Empty text removes the condition with a null pointer. Text that fails Check returns false and
// leaves the old condition. The rebuild waits FilterRebuildDelayMs on the timer.
bool MainWindow::ApplyDisplayCondition()
{
    if (!m_document)
        return false;
    TelegramStore& store = m_document->Store();
    std::shared_ptr<const TelegramCondition> condition;
    if (!m_displayCondition->Empty()) {
        if (!m_displayCondition->Check()) {
            // What was shown stays shown until the condition is right.
            return false;
        }
        auto compiled = BoundCondition::Compile(m_displayCondition->Text().toStdString(), m_document->SymbolFiles());
        // Check accepted this text, and the compile result is taken as a BoundCondition on that
        // basis.
        condition = std::make_shared<BoundCondition>(std::move(std::get<BoundCondition>(compiled)));
    }
    store.SetDisplayCondition(std::move(condition));
    RestartRebuildTimer(FilterRebuildDelayMs);
    return true;
}

namespace {

// A trigger condition that no longer fits the symbol files: the trigger then never fires,
// rather than firing on the identifier alone.
class NeverMet final : public TelegramCondition {
public:
    bool Matches(const ListEntry&) const override { return false; }
};

} // namespace

// Empty text removes the condition and turns the signal trigger off. Other text needs a document
// and a clean compile; otherwise it returns false and nothing changes. The stored text is what
// RebindTriggerSignalCondition compiles later.
bool MainWindow::SetTriggerSignalCondition(const QString& text)
{
    std::shared_ptr<const TelegramCondition> condition;
    if (!text.isEmpty()) {
        if (!m_document)
            return false;
        auto compiled = BoundCondition::Compile(text.toStdString(), m_document->SymbolFiles());
        if (std::holds_alternative<ExpressionError>(compiled))
            return false;
        condition = std::make_shared<BoundCondition>(std::move(std::get<BoundCondition>(compiled)));
    }
    m_triggerSignalCondition = text;
    m_feed.Trigger().SetCondition(std::move(condition));
    m_context.model.SetSignalTrigger(!text.isEmpty());
    return true;
}

// Compiles the stored text again against the current symbol files. On error it installs NeverMet
// and keeps the text, so a later rebind can succeed.
void MainWindow::RebindTriggerSignalCondition()
{
    if (m_triggerSignalCondition.isEmpty() || !m_document)
        return;
    auto compiled = BoundCondition::Compile(m_triggerSignalCondition.toStdString(), m_document->SymbolFiles());
    if (auto* error = std::get_if<ExpressionError>(&compiled)) {
        m_feed.Trigger().SetCondition(std::make_shared<NeverMet>());
        m_panes->ShowMessage(MainWindowText::tr("The trigger's signal condition does not fit the symbol files (%1): the "
                                                "trigger does not fire until it is corrected.")
                                 .arg(QString::fromStdString(ExpressionErrorText(*error))));
        return;
    }
    m_feed.Trigger().SetCondition(std::make_shared<BoundCondition>(std::move(std::get<BoundCondition>(compiled))));
}

void MainWindow::OnBehaviourSearch()
{
    if (!m_document)
        return;
    // Opened again, it reads the recording as it is now.
    delete m_behaviourSearch;
    BehaviourSearchDialog::Hooks hooks;
    // Returns the earliest and latest time in seconds among the selected message rows. For
    // example, rows at 1.5, 0.2 and 3.0 give (0.2, 3.0). The result is nullopt when no message row
    // is selected.
    hooks.selectedSpan = [this]() -> std::optional<std::pair<double, double>> {
        TelegramListView& view = CurrentView();
        std::optional<std::pair<double, double>> span;
        ListEntry row;
        for (const QModelIndex& index : view.selectionModel()->selectedRows()) {
            if (!view.Model().RowEntry(index.row(), row) || row.kind != EntryKind::Message)
                continue;
            // Microseconds to seconds: 2 500 000 becomes 2.5.
            const double time = double(row.time.TotalMicros()) / 1e6;
            span = span ? std::pair{std::min(span->first, time), std::max(span->second, time)} : std::pair{time, time};
        }
        return span;
    };
    hooks.plot = [this](const std::vector<PlottedSignal>& chosen) { PlotSignals(chosen); };
    hooks.reader = m_recordingReader.get();
    hooks.watch = [this](const std::vector<PlottedSignal>& chosen) {
        m_watch->AddSignals(chosen);
        m_watchDock->show();
        m_watchDock->raise();
    };
    hooks.addToSymbolFile = [this](const BitRange& range) { OnAddToSymbolFile(range); };
    m_behaviourSearch = new BehaviourSearchDialog(m_document->Store(), std::move(hooks), this);
    m_behaviourSearch->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_behaviourSearch, &QObject::destroyed, this, [this] { m_behaviourSearch = nullptr; });
    m_behaviourSearch->show();
}

void MainWindow::OnAddToSymbolFile(const BitRange& range, std::optional<std::pair<double, double>> observed)
{
    ShowAddToSymbolFile([&](QWidget* parent) {
        return new AddToSymbolFileDialog(m_symbolPanel->Folder(), m_symbolPanel->SelectedFile(), range.messageKey,
                                         ObservedFoundSignal(range, observed), parent);
    });
}

// Keeps one add dialog at a time. It is parented to the behaviour search dialog when that is open,
// so the new dialog stays above it.
void MainWindow::ShowAddToSymbolFile(const std::function<AddToSymbolFileDialog*(QWidget* parent)>& make)
{
    delete m_addToSymbolFile;
    m_addToSymbolFile = make(m_behaviourSearch ? static_cast<QWidget*>(m_behaviourSearch) : this);
    // The file decodes at once: read again where it decodes already, else added to the files that do.
    m_addToSymbolFile->onSaved = [this](const std::string& fileName) { m_symbolPanel->DecodeWithWrittenFile(fileName); };
    m_addToSymbolFile->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_addToSymbolFile, &QObject::destroyed, this, [this] { m_addToSymbolFile = nullptr; });
    m_addToSymbolFile->show();
}

// Gathers one entry per message key, in order of first sight. It skips remote frames and
// non-message rows and returns Cancelled without a document.
Result MainWindow::NewSymbolFileFromRecording(const std::filesystem::path& file)
{
    if (!m_document)
        return Result::Cancelled();
    std::vector<SeenMessage> seen;
    std::map<uint32_t, std::size_t> placeOf;
    m_document->Store().ForEachOverwriteGroup([&](const OverwriteGroup& group) {
        const ListEntry& row = group.front();
        if (row.kind != EntryKind::Message || row.frameType == FrameType::Remote)
            return;
        const uint32_t key = MakeMessageKey(row.identifier, row.extended != 0);
        const auto [place, added] = placeOf.emplace(key, seen.size());
        if (added)
            seen.push_back({key, 0, 0});
        SeenMessage& message = seen[place->second];
        // Keeps the largest byte count any group of this key shows.
        message.dataBytes = std::max<unsigned>(message.dataBytes, DlcToByteCount(row.dlc));
        // The mean is in microseconds: 100 400 becomes 100 ms. The first group whose mean rounds
        // above zero sets the cycle; a 400 µs mean rounds to 0 and leaves room for a later group.
        if (const IntervalStatistics& intervals = group.Statistics(); intervals.Count() > 0 && message.cycleMs == 0)
            message.cycleMs = uint32_t(std::lround(intervals.Mean() / 1000.0));
    });
    if (Result written = WriteRecordingSkeleton(file, seen); !written)
        return written;
    // The new file is decoded at once only when it is written into the symbol panel's folder.
    if (file.parent_path() == m_symbolPanel->Folder())
        m_symbolPanel->DecodeWithWrittenFile(file.filename().string());
    return Result::Success();
}

void MainWindow::OnNewSymbolFileFromRecording()
{
    const std::filesystem::path folder = m_symbolPanel->Folder();
    const QString path = QFileDialog::getSaveFileName(
        this, MainWindowText::tr("New Symbol File from Recording"),
        QString::fromStdString((folder / "Recording.dbc").string()), MainWindowText::tr("DBC files (*.dbc)"));
    if (path.isEmpty())
        return;
    // A failed result with an empty message shows no box.
    if (Result written = NewSymbolFileFromRecording(path.toStdString()); !written && !written.Message().empty())
        m_context.boxes.Show(written.Message(), MessageIcon::Stop, MessageButtons::Ok);
}

bool MainWindow::AddRowBitsToSymbolFile()
{
    // Uses the current row rather than the selection. It returns false without a document or a
    // current message row.
    const std::optional<ListEntry> row = SelectedMessageRow();
    if (!m_document || !row)
        return false;
    const uint32_t key = MessageKey(*row);
    RowBits bits;
    bits.dataBytes = DlcToByteCount(row->dlc);
    // Changed bits are filled in only when the tracker holds this key; otherwise they stay as
    // default.
    if (const IdentifierChanges* changes = m_highlighting->Highlighter().Tracker().Find(key)) {
        bits.changed = changes->changedSinceReset;
        bits.initial = ChangedBitRange(key, *changes);
    }
    // Asked again for every span chosen; the document may be gone by then.
    bits.observed = [this](const BitRange& range) -> std::optional<std::pair<double, double>> {
        const auto values = m_document ? ObservedValues(range, m_document->Store()) : std::nullopt;
        if (!values)
            return std::nullopt;
        return std::pair(double(values->first), double(values->second));
    };
    ShowAddToSymbolFile([&](QWidget* parent) {
        return new AddToSymbolFileDialog(m_symbolPanel->Folder(), m_symbolPanel->SelectedFile(), key, std::move(bits),
                                         parent);
    });
    return true;
}

void MainWindow::WatchChosenSignals()
{
    if (!m_document)
        return;
    m_watch->AddSignals(ChosenSignals());
    m_watchDock->show();
    m_watchDock->raise();
}

// Returns nullopt when the view has no selection model, no valid current index, or a current row
// that is not a message.
std::optional<ListEntry> MainWindow::SelectedMessageRow() const
{
    TelegramListView& view = CurrentView();
    const QModelIndex current = view.selectionModel() ? view.selectionModel()->currentIndex() : QModelIndex();
    ListEntry entry;
    if (!current.isValid() || !view.Model().RowEntry(current.row(), entry) || entry.kind != EntryKind::Message)
        return std::nullopt;
    return entry;
}

std::optional<uint32_t> MainWindow::SelectedMessageKey() const
{
    const std::optional<ListEntry> row = SelectedMessageRow();
    return row ? std::optional(MessageKey(*row)) : std::nullopt;
}

// Each source is a lambda read at export time, so it sees the panels as they are then.
void MainWindow::CreateSignalExport()
{
    SignalExportCommand::Sources sources;
    sources.watched = [this] {
        std::vector<PlottedSignal> watched;
        for (std::size_t i = 0; i < m_watch->List().Count(); ++i)
            watched.push_back(m_watch->List().Signal(i));
        return watched;
    };
    sources.plotted = [this] {
        std::vector<PlottedSignal> plotted;
        for (std::size_t i = 0; m_plot && i < m_plot->SignalCount(); ++i)
            if (m_plot->Sampler().FromStore(i))  // a file's series is not the recording's
                plotted.push_back(m_plot->Sampler().Signal(i));
        return plotted;
    };
    // A number selection counts only in scroll mode.
    sources.selection = [this]() -> std::optional<NumberRange> {
        if (m_view.Display().mode != ViewMode::Scroll)
            return std::nullopt;
        return CurrentView().SelectedNumbers();
    };
    sources.plotSpan = [this]() -> std::optional<SignalExportCommand::PlotSpan> {
        // A plot span exists only with a plot, at least one signal and a known origin.
        if (!m_plot || m_plot->SignalCount() == 0 || !m_plot->Sampler().OriginSeconds())
            return std::nullopt;
        return SignalExportCommand::PlotSpan{m_plot->From(), m_plot->To(), *m_plot->Sampler().OriginSeconds()};
    };
    m_signalExport.SetSources(std::move(sources));
    m_signalExport.SetRecordingReader(m_recordingReader.get());
    m_signalExport.SetStatusNote([this](const QString& text) { ShowStatusNote(text); });
}

} // namespace canrx

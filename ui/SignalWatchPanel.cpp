/*
 * Backs the signal watch panel with a table model that reads a WatchList's rows and figures, and a
 * widget that edits that list and feeds it from the shown document's telegram store. The saved
 * list is read from the settings at construction and held as pending text until SetDocument or
 * OnDatabaseChanged can look its names up in the symbol files. Save writes the list's own text
 * plus whatever is still pending, after adds and removals and on destruction. Refresh pulls new
 * telegrams into the list, in time slices for a paged store, and redraws the figures at most every
 * ShowPeriodMs; row changes go through the model's Reset instead.
 */
#include "SignalWatchPanel.h"

#include "platform/SettingsStore.h"
#include "store/CellText.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"
#include "ui/FindingSettingsKeys.h"
#include "ui/RecordingReader.h"
#include "ui/ShownDocument.h"
#include "ui/SignalFigures.h"
#include "ui/TextContexts.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace canrx {

namespace {

// Gives tr() the SignalWatchPanel translation context, so the model's strings and the panel's
// strings share one context.
struct WatchText {
    Q_DECLARE_TR_FUNCTIONS(SignalWatchPanel)
};

} // namespace

void WatchTableModel::Reset()
{
    // Nothing happens between begin and end because the caller has already changed the list; views
    // drop their cached rows and ask rowCount anew.
    beginResetModel();
    endResetModel();
}

void WatchTableModel::FiguresChanged()
{
    // Only Value through the last column are reported, since the names do not change with the
    // figures; with no rows, index(0, ...) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, Value), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
}

int WatchTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_list.Count());
}

int WatchTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString WatchTableModel::Figure(std::size_t row, double value) const
{
    // Finds the signal's source using the channel it was last seen on, so minimum, maximum and
    // mean are written like its decoded values; without databases SignalFigureText gets no source.
    const PlottedSignal& signal = m_list.Signal(row);
    std::optional<SignalSource> source;
    if (m_databases)
        source = FindSignalSource(*m_databases, signal, m_list.Statistics(row).lastChannel);
    return SignalFigureText(value, source);
}

QVariant WatchTableModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes of another model or outside the rows and columns.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == Signal ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    // The tooltip shows the same text as the cell; every other role except alignment is empty.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const std::size_t row = std::size_t(index.row());
    const PlottedSignal& signal = m_list.Signal(row);
    const WatchStatistics& figures = m_list.Statistics(row);
    // Minimum, maximum and mean are of the values that were numbers (a float signal may send NaN).
    const bool any = figures.numbers > 0;
    switch (index.column()) {
    case Signal: return QString::fromStdString(signal.name);
    case Value: {
        // CurrentText needs the databases, and before any value has arrived there is nothing to
        // write.
        if (!m_databases || !figures.current)
            return QString();
        // The list runs the unit into the value ("21.87km/h"); a panel of figures reads
        // better with a blank between.
        QString text = QString::fromStdString(m_list.CurrentText(row, *m_databases));
        const QString unit = QString::fromStdString(signal.unit);
        // For "21.87km/h" with unit "km/h" the character before the unit is '7', so a blank goes
        // in at 5, giving "21.87 km/h"; the size check keeps that index from going negative when
        // the text is only the unit.
        if (!unit.isEmpty() && text.endsWith(unit) && text.size() > unit.size() && !text[text.size() - unit.size() - 1].isSpace())
            text.insert(text.size() - unit.size(), QLatin1Char(' '));
        return text;
    }
    // With no numeric value yet the minimum, maximum and mean would be meaningless, so they stay
    // blank.
    case Minimum: return any ? Figure(row, figures.minimum) : QString();
    case Maximum: return any ? Figure(row, figures.maximum) : QString();
    case Mean: return any ? Figure(row, figures.Mean()) : QString();
    case Changes: return QString::number(figures.changes);
    case LastChange: {
        if (!figures.lastChangeTime)
            return QString();
        if (m_timeText)
            return m_timeText(*figures.lastChangeTime);
        // Without a time writer the seconds are taken as epoch time and shown in local time to the
        // millisecond; 12.3456 s rounds to 12346 ms.
        const auto ms = qint64(std::llround(*figures.lastChangeTime * 1000.0));
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    case Telegrams: return QString::number(figures.telegrams);
    default: return {};
    }
}

QVariant WatchTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Signal: return WatchText::tr("Signal");
    case Value: return WatchText::tr("Value");
    case Minimum: return WatchText::tr("Minimum");
    case Maximum: return WatchText::tr("Maximum");
    case Mean: return WatchText::tr("Mean");
    case Changes: return WatchText::tr("Changes");
    case LastChange: return WatchText::tr("Last Change");
    case Telegrams: return WatchText::tr("Telegrams");
    default: return {};
    }
}

// Builds the table, entry row and note labels, then takes the saved list from the settings;
// nothing is looked up until a document is set.
SignalWatchPanel::SignalWatchPanel(SettingsStore& settings, std::string section, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_section(std::move(section))
{
    setObjectName(QStringLiteral("SignalWatchPanel"));
    m_model = new WatchTableModel(m_list, this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    // Wide enough for a date and time as the list writes them; measuring every cell
    // anew on each refresh would cost more than the figures themselves.
    m_table->setColumnWidth(WatchTableModel::LastChange,
                            m_table->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000  00:00:00,000,000")) + 16);
    // The names are what a reader looks for first: never cut while the panel has room.
    connect(m_model, &QAbstractItemModel::modelReset, m_table,
            [this] { m_table->resizeColumnToContents(WatchTableModel::Signal); });
    // The action is owned by the table and appears in its context menu through the
    // ActionsContextMenu policy below.
    auto* addToFile = new QAction(WatchText::tr("Add to Symbol &File..."), m_table);
    connect(addToFile, &QAction::triggered, this, [this] { AddCurrentToSymbolFile(); });
    m_table->addAction(addToFile);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Plots only the double-clicked row's signal, and only when a plot handler is set.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && onPlot)
            onPlot({m_list.Signal(std::size_t(index.row()))});
    });
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(WatchText::tr("Signal or Message.Signal"));
    // Enter and the Add button do the same; the text is cleared only on success, so a mistyped
    // name stays for editing.
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        if (AddTyped(m_name->text()))
            m_name->clear();
    });
    auto* add = new QPushButton(WatchText::tr("&Add"), this);
    connect(add, &QPushButton::clicked, this, [this] {
        if (AddTyped(m_name->text()))
            m_name->clear();
    });
    auto* remove = new QPushButton(WatchText::tr("&Remove"), this);
    connect(remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    auto* reset = new QPushButton(WatchText::tr("R&eset"), this);
    reset->setToolTip(WatchText::tr("Start the figures afresh"));
    connect(reset, &QPushButton::clicked, this, [this] { ResetFigures(); });
    // Hidden until ShowMessage gets a non-empty text.
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->hide();
    // Shows how far a paged recording has been read; Refresh hides it otherwise.
    m_reading = new QLabel(this);
    m_reading->setObjectName(QStringLiteral("readingNote"));
    m_reading->hide();

    auto* entry = new QHBoxLayout;
    entry->addWidget(m_name, 1);
    entry->addWidget(add);
    entry->addWidget(remove);
    entry->addWidget(reset);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(entry);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_message);
    layout->addWidget(m_reading);

    // Kept as text until a document with symbol files lets RestoreSaved turn it into rows.
    m_pending = m_settings.GetString(m_section, FindingSettingsKey::WatchedSignals, "");
}

int SignalWatchPanel::WantedWidth() const
{
    const QMargins margins = layout()->contentsMargins();
    // The Minimum section's position is the combined width of the Signal and Value columns; the
    // frame is counted on both sides.
    return m_table->horizontalHeader()->sectionPosition(WatchTableModel::Minimum) + 2 * m_table->frameWidth()
        + m_table->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
}

SignalWatchPanel::~SignalWatchPanel()
{
    // Saving here keeps both the list and any still-pending names across restarts.
    Save();
}

void SignalWatchPanel::Save()
{
    // Signals not yet found in the symbol files stay saved as they were.
    std::string saved = m_list.SavedText();
    // Guarantees a newline before the next entry: a pending "A.B" is saved as "A.B\n".
    if (!m_pending.empty() && !m_pending.ends_with('\n'))
        saved += m_pending + '\n';
    else
        saved += m_pending;
    m_settings.SetString(m_section, FindingSettingsKey::WatchedSignals, saved);
}

void SignalWatchPanel::ShowMessage(const QString& text)
{
    m_message->setText(text);
    // An empty text hides the label, so it takes no room.
    m_message->setVisible(!text.isEmpty());
}

QString SignalWatchPanel::Message() const
{
    // isVisible is also false while the panel itself is not shown, so the message then reads as
    // empty.
    return m_message->isVisible() ? m_message->text() : QString();
}

void SignalWatchPanel::SetDocument(ShownDocument* document)
{
    m_document = document;
    // The writer reads m_document on each call, so after detaching with null it writes empty text.
    m_model->SetTimeText([this](double seconds) {
        if (!m_document)
            return QString();
        // The time of day as the list's time column shows it.
        const double whole = std::floor(seconds);
        // Splits the seconds for a TimeStamp: 5.0123456 gives 5 s and 12346 µs, stored as 12 ms
        // and 346 µs; the cap keeps a round-up to 1000000 µs in range.
        const auto micros = std::min<uint32_t>(999999, uint32_t(std::llround((seconds - whole) * 1e6)));
        const TimeStamp stamp{uint32_t(whole), uint16_t(micros / 1000), uint16_t(micros % 1000)};
        const CellFormat format = m_document->Store().CurrentCellFormat(ViewMode::Scroll);
        return QString::fromStdString(AbsoluteTimeText(stamp, *format.locale, *format.timeZone));
    });
    OnDatabaseChanged();
}

void SignalWatchPanel::OnDatabaseChanged()
{
    // The model gets the databases first, saved names are resolved, figures restart and are
    // refilled, and only then does the view reload its rows.
    m_model->SetDatabases(m_document ? &m_document->SymbolFiles() : nullptr);
    RestoreSaved();
    m_list.Restart();
    Refresh();
    m_model->Reset();
}

void SignalWatchPanel::RestoreSaved()
{
    // Without a document nothing can be looked up, so pending text is kept for a later call.
    if (m_pending.empty() || !m_document)
        return;
    std::vector<std::string> missing;
    m_list.Restore(m_pending, m_document->SymbolFiles(), &missing);
    // Cleared here and refilled below only while no messages are known; once they are, missing
    // names are reported and no longer saved.
    m_pending.clear();
    // Before the symbol files are read only candidate bit ranges are found; the rest wait for them.
    if (!m_document->SymbolFiles().HasMessages()) {
        for (const std::string& line : missing)
            m_pending += line + '\n';
        return;
    }
    if (!missing.empty()) {
        QStringList names;
        for (const std::string& name : missing)
            names << QString::fromStdString(name);
        ShowMessage(WatchText::tr("Not in the symbol files: %1").arg(names.join(QStringLiteral(", "))));
    }
}

void SignalWatchPanel::Refresh()
{
    // With nothing watched there is nothing to read, and the reading note keeps its last state.
    if (!m_document || m_list.Count() == 0)
        return;
    const TelegramStore& store = m_document->Store();
    // A recording read from its files may be of any size: a slice of it per refresh tick.
    QElapsedTimer slice;
    slice.start();
    std::function<bool()> goOn;
    // A paged store is read for at most SliceMs per call; the rest comes on later ticks.
    if (store.IsPaged())
        goOn = [&slice] { return slice.elapsed() < RecordingReader::SliceMs; };
    if (m_list.Update(store, m_document->SymbolFiles(), goOn))
        m_unshown = true;
    m_reading->setText(store.IsPaged() ? RecordingReader::CatchingUpText(m_list.RowsRead(), store.ScrollSize()) : QString());
    m_reading->setVisible(!m_reading->text().isEmpty());
    // The first redraw happens at once because the timer is not yet valid; after that, changes
    // within ShowPeriodMs stay marked unshown and are drawn by a later Refresh.
    if (m_unshown && (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= ShowPeriodMs)) {
        m_model->FiguresChanged();
        m_sinceShown.start();
        m_unshown = false;
    }
}

void SignalWatchPanel::AddSignals(const std::vector<PlottedSignal>& chosen)
{
    bool added = false;
    for (const PlottedSignal& signal : chosen)
        added = m_list.Add(signal) || added;
    // If every signal was already watched, nothing is restarted or saved.
    if (!added)
        return;
    ShowMessage({});
    // Restarts every row's figures, not only the new ones, so all rows cover the same telegrams.
    m_list.Restart();
    Refresh();
    m_model->Reset();
    Save();
}

bool SignalWatchPanel::AddTyped(const QString& name)
{
    const std::string typed = name.trimmed().toStdString();
    // Blank input fails without a message.
    if (typed.empty())
        return false;
    const std::optional<PlottedSignal> signal =
        m_document ? FindSignalByName(m_document->SymbolFiles(), typed) : std::nullopt;
    if (!signal) {
        ShowMessage(WatchText::tr("No signal \"%1\" in the symbol files").arg(QString::fromStdString(typed)));
        return false;
    }
    AddSignals({*signal});
    return true;
}

bool SignalWatchPanel::AddCurrentToSymbolFile()
{
    const QModelIndex current = m_table->currentIndex();
    // The current index can outlast a removal, so its row is checked against the list.
    if (!current.isValid() || std::size_t(current.row()) >= m_list.Count())
        return false;
    const auto row = std::size_t(current.row());
    // Only candidate bit ranges have one; a signal taken from a symbol file gives none, and the
    // call returns false.
    const std::optional<BitRange> range = CandidateOfName(m_list.Signal(row).name);
    if (!range || !onAddToSymbolFile)
        return false;
    const WatchStatistics& figures = m_list.Statistics(row);
    // The value range is passed only when numeric values were seen.
    onAddToSymbolFile(*range, figures.numbers ? std::optional(std::pair(figures.minimum, figures.maximum)) : std::nullopt);
    return true;
}

void SignalWatchPanel::RemoveSelected()
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Removing from the highest row down keeps the remaining row numbers valid: for rows 1 and 3,
    // removing 1 first would shift the old row 3 to 2.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows)
        m_list.Remove(std::size_t(row));
    m_model->Reset();
    Save();
}

void SignalWatchPanel::ResetFigures()
{
    // Clears the figures but keeps the rows; the redraw is immediate and the throttle timer
    // restarts from now.
    m_list.Reset();
    m_model->FiguresChanged();
    m_sinceShown.start();
}

std::optional<PlottedSignal> FindSignalByName(const SymbolDatabaseSet& databases, std::string_view name)
{
    std::string_view messageName;
    std::string_view signalName = name;
    // Splits at the first dot: "Engine.Speed" looks for "Speed" in "Engine" only, "A.B.C" for
    // "B.C" in "A", and a name without a dot searches every message.
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        messageName = name.substr(0, dot);
        signalName = name.substr(dot + 1);
    }
    // Layers are searched in order and the first match wins; layers without a database are
    // skipped.
    for (const SymbolDatabaseLayer& layer : databases.Layers()) {
        if (!layer.database)
            continue;
        const SymbolDatabase& database = *layer.database;
        for (const SymbolMessage& message : database.Messages()) {
            if (!messageName.empty() && message.name != messageName)
                continue;
            for (const SymbolSignalRef& ref : message.signalRefs) {
                const SymbolSignal* signal = database.FindSignal(ref.signalId);
                if (signal && signal->name == signalName)
                    return PlottedSignalOf(database, message.key, ref, layer.fileName);
            }
        }
    }
    return std::nullopt;
}

} // namespace canrx

/*
 * A Qt item model that shows one or more symbol databases as a tree of files, messages and
 * signals, with files hidden when ShowsFiles is false, so messages of file 0 sit at the top.
 * BeginDatabaseChange and EndDatabaseChange bracket a model reset: the reset drops the old rows,
 * and End builds for each file a list of message keys sorted by KeyOrder. Messages are handed to
 * the view in slices through canFetchMore and fetchMore. Each row's internal id packs its kind,
 * file and parent message row, which NodeOf and IdOf translate, and a tick on a message row is
 * passed on through onSwitched.
 */
#include "SymbolTreeModel.h"

#include "symbols/SymbolDatabase.h"
#include "ui/SymbolToolTips.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

namespace canrx {

namespace {

// Top-level rows carry 0 as internal id; the others their kind, file and message row.
constexpr int KindShift = 56;
// Non-top-level ids hold the kind from bit 56, the file in bits 32 to 47, and for a signal row its
// message's row in the low 32 bits, e.g. a signal under message row 5 of file 1 is (kind << 56) |
// (1 << 32) | 5.
constexpr int FileShift = 32;
constexpr quintptr TopLevelId = 0;
static_assert(sizeof(quintptr) >= 8, "the rows' ids need 64 bits");

// Orders by identifier, then a standard key before an extended one: 0x100, then 0x100 extended,
// then 0x101.
bool KeyOrder(uint32_t a, uint32_t b)
{
    const uint32_t idA = a & IdentifierMask, idB = b & IdentifierMask;
    return idA != idB ? idA < idB : (a & ExtendedKeyFlag) < (b & ExtendedKeyFlag);
}

} // namespace

SymbolTreeModel::SymbolTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    QStyle* style = QApplication::style();
    m_fileIcon = style->standardIcon(QStyle::SP_FileIcon);
    m_messageIcon = style->standardIcon(QStyle::SP_FileDialogDetailedView);
    m_signalIcons[SignalKind::Plain] = style->standardIcon(QStyle::SP_FileIcon);
    m_signalIcons[SignalKind::Multiplexor] = style->standardIcon(QStyle::SP_DirOpenIcon);
    m_signalIcons[SignalKind::Multiplexed] = style->standardIcon(QStyle::SP_ArrowRight);
}

void SymbolTreeModel::BeginDatabaseChange()
{
    // The rows are dropped inside the reset, so no view reads a database through them while it
    // changes.
    beginResetModel();
    m_files.clear();
}

// A single unlabeled file, for callers that show one database.
void SymbolTreeModel::EndDatabaseChange(const SymbolDatabase* database)
{
    std::vector<File> files;
    if (database)
        files.push_back({QString(), database});
    EndDatabaseChange(std::move(files));
}

void SymbolTreeModel::EndDatabaseChange(std::vector<File> files)
{
    for (File& file : files) {
        FileRows rows{std::move(file), {}, 0};
        if (const SymbolDatabase* database = rows.file.database) {
            rows.keys.reserve(database->Messages().size());
            for (const SymbolMessage& message : database->Messages())
                rows.keys.push_back(message.key);
            std::sort(rows.keys.begin(), rows.keys.end(), KeyOrder);
        }
        // Only the first slice is shown at once; fetchMore adds the rest.
        rows.fetched = std::min<int>(SliceRows, int(rows.keys.size()));
        m_files.push_back(std::move(rows));
    }
    endResetModel();
}

int SymbolTreeModel::MessageCount() const
{
    // Counts every message of every file, fetched or not.
    int count = 0;
    for (const FileRows& rows : m_files)
        count += int(rows.keys.size());
    return count;
}

SymbolTreeModel::Node SymbolTreeModel::NodeOf(const QModelIndex& index) const
{
    const quintptr id = index.internalId();
    // A top-level row is a file, or, with files hidden, a message of file 0.
    if (id == TopLevelId)
        return ShowsFiles() ? Node{RowKind::File, index.row(), -1} : Node{RowKind::Message, 0, index.row()};
    const int file = int((id >> FileShift) & 0xFFFF);
    // A message row's own row number is the index's row; only a signal row carries a row number in
    // its id.
    if (RowKind(id >> KindShift) == RowKind::Message)
        return {RowKind::Message, file, index.row()};
    return {RowKind::Signal, file, int(id & 0xFFFFFFFFu)};
}

quintptr SymbolTreeModel::IdOf(const Node& node) const
{
    // Top-level rows all share id 0; their row number tells them apart.
    if (node.kind == RowKind::File || (node.kind == RowKind::Message && !ShowsFiles()))
        return TopLevelId;
    return (quintptr(node.kind) << KindShift) | (quintptr(node.file) << FileShift)
           | quintptr(node.kind == RowKind::Signal ? uint32_t(node.messageRow) : 0u);
}

void SymbolTreeModel::SetNumberFormat(bool identifierHex, bool dataHex)
{
    if (identifierHex == m_identifierHex && dataHex == m_dataHex)
        return;
    m_identifierHex = identifierHex;
    m_dataHex = dataHex;
    // Texts only: a layout change keeps the expanded rows and the selection.
    Q_EMIT layoutAboutToBeChanged();
    Q_EMIT layoutChanged();
}

QString SymbolTreeModel::MessageText(const SymbolMessage& message, bool identifierHex)
{
    const uint32_t identifier = message.key & IdentifierMask;
    // Identifier 419 reads "0x1A3" in hex and "419" in decimal; an extended key gets a trailing
    // "x" and a name follows in parentheses.
    QString text = identifierHex ? QStringLiteral("0x") + QString::number(identifier, 16).toUpper()
                                 : QString::number(identifier);
    if (message.key & ExtendedKeyFlag)
        text += QLatin1Char('x');
    if (!message.name.empty())
        text += QStringLiteral(" (%1)").arg(QString::fromStdString(message.name));
    return text;
}

QString SymbolTreeModel::SignalText(const SymbolSignalRef& ref, const SymbolSignal& signal, bool dataHex)
{
    const QString name = QString::fromStdString(signal.name);
    if (ref.kind != SignalKind::Multiplexed)
        return name;
    // The multiplexor value leads the name; in decimal it is read as a signed 32-bit number.
    const QString value = dataHex ? QStringLiteral("0x") + QString::number(ref.multiplexValue, 16).toUpper()
                                  : QString::number(int32_t(ref.multiplexValue));
    return value + QStringLiteral(" - ") + name;
}

const SymbolMessage* SymbolTreeModel::MessageAt(int file, int row) const
{
    if (file < 0 || file >= int(m_files.size()))
        return nullptr;
    const FileRows& rows = m_files[std::size_t(file)];
    // Answers null for a file or row out of range or a file without a database.
    if (!rows.file.database || row < 0 || row >= int(rows.keys.size()))
        return nullptr;
    return rows.file.database->FindMessage(rows.keys[std::size_t(row)]);
}

std::vector<const SymbolSignalRef*> SymbolTreeModel::ShownRefs(const SymbolDatabase& database,
                                                               const SymbolMessage& message) const
{
    // Placements whose signal is missing are left out; rowCount, PlacementAt and data all count
    // through this, so their row numbers agree.
    std::vector<const SymbolSignalRef*> refs;
    for (const SymbolSignalRef& ref : message.signalRefs)
        if (database.FindSignal(ref.signalId))
            refs.push_back(&ref);
    return refs;
}

int SymbolTreeModel::MessagesUnder(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return ShowsFiles() || m_files.empty() ? -1 : 0;
    const Node node = NodeOf(parent);
    // Under a file row (column 0) are that file's messages; under anything else, none.
    return parent.column() == 0 && node.kind == RowKind::File ? node.file : -1;
}

QModelIndex SymbolTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, TopLevelId);
    const Node above = NodeOf(parent);
    if (above.kind == RowKind::File)
        return createIndex(row, column, IdOf({RowKind::Message, above.file, row}));
    // A signal row's id keeps the row of its parent message, so parent() can rebuild that index.
    return createIndex(row, column, IdOf({RowKind::Signal, above.file, parent.row()}));
}

QModelIndex SymbolTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node node = NodeOf(child);
    switch (node.kind) {
    case RowKind::File: return {};
    // With files hidden a message is top-level; otherwise its parent is its file's row.
    case RowKind::Message: return ShowsFiles() ? createIndex(node.file, 0, TopLevelId) : QModelIndex();
    case RowKind::Signal:
        return createIndex(node.messageRow, 0, IdOf({RowKind::Message, node.file, node.messageRow}));
    }
    return {};
}

int SymbolTreeModel::rowCount(const QModelIndex& parent) const
{
    if (const int file = MessagesUnder(parent); file >= 0)
        return m_files[std::size_t(file)].fetched;
    if (!parent.isValid())
        return ShowsFiles() ? int(m_files.size()) : 0;
    if (parent.column() != 0)
        return 0;
    const Node node = NodeOf(parent);
    if (node.kind != RowKind::Message)
        return 0;
    const SymbolMessage* message = MessageAt(node.file, node.messageRow);
    // A message has as many rows as it has shown placements.
    return message ? int(ShownRefs(*m_files[std::size_t(node.file)].file.database, *message).size()) : 0;
}

int SymbolTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool SymbolTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

bool SymbolTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const int file = MessagesUnder(parent);
    // True while some of the file's sorted keys are not shown yet.
    return file >= 0 && m_files[std::size_t(file)].fetched < int(m_files[std::size_t(file)].keys.size());
}

void SymbolTreeModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    FileRows& rows = m_files[std::size_t(MessagesUnder(parent))];
    // Grows by at most one slice, until fetched reaches the number of keys.
    const int more = std::min<int>(SliceRows, int(rows.keys.size()) - rows.fetched);
    beginInsertRows(parent, rows.fetched, rows.fetched + more - 1);
    rows.fetched += more;
    endInsertRows();
}

int SymbolTreeModel::FileAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    // For a top-level message with files hidden this is 0.
    return NodeOf(index).file;
}

uint32_t SymbolTreeModel::MessageKeyAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return None;
    const Node node = NodeOf(index);
    // File rows and out-of-range files have no message key.
    if (node.kind == RowKind::File || node.file >= int(m_files.size()))
        return None;
    const std::vector<uint32_t>& keys = m_files[std::size_t(node.file)].keys;
    // For a signal row, messageRow holds the parent's row, so this is its message's key.
    return node.messageRow < int(keys.size()) ? keys[std::size_t(node.messageRow)] : None;
}

uint32_t SymbolTreeModel::SignalIdAt(const QModelIndex& index) const
{
    const SymbolSignalRef* ref = PlacementAt(index);
    return ref ? ref->signalId : None;
}

const SymbolSignalRef* SymbolTreeModel::PlacementAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const Node node = NodeOf(index);
    if (node.kind != RowKind::Signal)
        return nullptr;
    const SymbolMessage* message = MessageAt(node.file, node.messageRow);
    if (!message)
        return nullptr;
    const auto refs = ShownRefs(*m_files[std::size_t(node.file)].file.database, *message);
    // The index's row picks among the shown placements only.
    return index.row() < int(refs.size()) ? refs[std::size_t(index.row())] : nullptr;
}

QVariant SymbolTreeModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Node node = NodeOf(index);
    if (node.kind == RowKind::File) {
        switch (role) {
        case Qt::DisplayRole:
        // A file row shows its label, as text and as tooltip.
        case Qt::ToolTipRole: return m_files[std::size_t(node.file)].file.label;
        case Qt::DecorationRole: return m_fileIcon;
        default: return {};
        }
    }
    const SymbolMessage* message = MessageAt(node.file, node.messageRow);
    if (!message)
        return {};
    if (node.kind == RowKind::Message) {
        switch (role) {
        case Qt::DisplayRole: return MessageText(*message, m_identifierHex);
        case Qt::DecorationRole: return m_messageIcon;
        case Qt::CheckStateRole: return message->enabled ? Qt::Checked : Qt::Unchecked;
        case Qt::ToolTipRole: return MessageToolTip(*message);
        default: return {};
        }
    }
    const SymbolDatabase& database = *m_files[std::size_t(node.file)].file.database;
    const auto refs = ShownRefs(database, *message);
    if (index.row() >= int(refs.size()))
        return {};
    const SymbolSignalRef& ref = *refs[std::size_t(index.row())];
    const SymbolSignal& signal = *database.FindSignal(ref.signalId);
    switch (role) {
    case Qt::DisplayRole: return SignalText(ref, signal, m_dataHex);
    case Qt::DecorationRole:
        // Only the three known signal kinds have an icon; other kinds show none.
        return ref.kind >= SignalKind::Plain && ref.kind <= SignalKind::Multiplexed ? m_signalIcons[ref.kind] : QIcon();
    case Qt::ToolTipRole: return SignalToolTip(*message, ref, signal);
    default: return {};
    }
}

bool SymbolTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const Node node = NodeOf(index);
    if (node.kind != RowKind::Message || !MessageAt(node.file, node.messageRow))
        return false;
    // Only Checked switches the message on; any other value switches it off.
    const bool enabled = value.toInt() == Qt::Checked;
    if (onSwitched)
        onSwitched(node.file, m_files[std::size_t(node.file)].keys[std::size_t(node.messageRow)], enabled);
    // The database behind the row was changed through onSwitched, so the view rereads the tick.
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags SymbolTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only message rows carry a tick box.
    if (NodeOf(index).kind == RowKind::Message)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

} // namespace canrx

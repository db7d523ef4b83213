#include "SymbolTreeModel.h"

#include "symbols/SymbolDatabase.h"
#include "ui/SymbolToolTips.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

namespace canrx {

namespace {

// Message rows carry 0 as internal id, signal rows their parent's row + 1.
constexpr quintptr MessageRowId = 0;

} // namespace

SymbolTreeModel::SymbolTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    QStyle* style = QApplication::style();
    m_messageIcon = style->standardIcon(QStyle::SP_FileDialogDetailedView);
    m_signalIcons[SignalKind::Plain] = style->standardIcon(QStyle::SP_FileIcon);
    m_signalIcons[SignalKind::Multiplexor] = style->standardIcon(QStyle::SP_DirOpenIcon);
    m_signalIcons[SignalKind::Multiplexed] = style->standardIcon(QStyle::SP_ArrowRight);
}

void SymbolTreeModel::BeginDatabaseChange()
{
    beginResetModel();
    m_database = nullptr;
    m_keys.clear();
    m_fetched = 0;
}

void SymbolTreeModel::EndDatabaseChange(const SymbolDatabase* database)
{
    m_database = database;
    if (database) {
        m_keys.reserve(database->Messages().size());
        for (const SymbolMessage& message : database->Messages())
            m_keys.push_back(message.key);
        std::sort(m_keys.begin(), m_keys.end(), [](uint32_t a, uint32_t b) {
            const uint32_t idA = a & IdentifierMask, idB = b & IdentifierMask;
            return idA != idB ? idA < idB : (a & ExtendedKeyFlag) < (b & ExtendedKeyFlag);
        });
    }
    m_fetched = std::min<int>(SliceRows, int(m_keys.size()));
    endResetModel();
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
    const QString value = dataHex ? QStringLiteral("0x") + QString::number(ref.multiplexValue, 16).toUpper()
                                  : QString::number(int32_t(ref.multiplexValue));
    return value + QStringLiteral(" - ") + name;
}

const SymbolMessage* SymbolTreeModel::MessageAt(int row) const
{
    if (!m_database || row < 0 || row >= int(m_keys.size()))
        return nullptr;
    return m_database->FindMessage(m_keys[std::size_t(row)]);
}

std::vector<const SymbolSignalRef*> SymbolTreeModel::ShownRefs(const SymbolMessage& message) const
{
    std::vector<const SymbolSignalRef*> refs;
    for (const SymbolSignalRef& ref : message.signalRefs)
        if (m_database->FindSignal(ref.signalId))
            refs.push_back(&ref);
    return refs;
}

QModelIndex SymbolTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : MessageRowId);
}

QModelIndex SymbolTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == MessageRowId)
        return {};
    return createIndex(int(child.internalId() - 1), 0, MessageRowId);
}

int SymbolTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_fetched;
    if (parent.column() != 0 || parent.internalId() != MessageRowId)
        return 0;
    const SymbolMessage* message = MessageAt(parent.row());
    return message ? int(ShownRefs(*message).size()) : 0;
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
    return !parent.isValid() && m_fetched < int(m_keys.size());
}

void SymbolTreeModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int more = std::min<int>(SliceRows, int(m_keys.size()) - m_fetched);
    beginInsertRows({}, m_fetched, m_fetched + more - 1);
    m_fetched += more;
    endInsertRows();
}

uint32_t SymbolTreeModel::MessageKeyAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return None;
    const int row = index.internalId() == MessageRowId ? index.row() : int(index.internalId() - 1);
    return row < int(m_keys.size()) ? m_keys[std::size_t(row)] : None;
}

uint32_t SymbolTreeModel::SignalIdAt(const QModelIndex& index) const
{
    const SymbolSignalRef* ref = PlacementAt(index);
    return ref ? ref->signalId : None;
}

const SymbolSignalRef* SymbolTreeModel::PlacementAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() == MessageRowId)
        return nullptr;
    const SymbolMessage* message = MessageAt(int(index.internalId() - 1));
    if (!message)
        return nullptr;
    const auto refs = ShownRefs(*message);
    return index.row() < int(refs.size()) ? refs[std::size_t(index.row())] : nullptr;
}

QVariant SymbolTreeModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (index.internalId() == MessageRowId) {
        const SymbolMessage* message = MessageAt(index.row());
        if (!message)
            return {};
        switch (role) {
        case Qt::DisplayRole: return MessageText(*message, m_identifierHex);
        case Qt::DecorationRole: return m_messageIcon;
        case Qt::CheckStateRole: return message->enabled ? Qt::Checked : Qt::Unchecked;
        case Qt::ToolTipRole: return MessageToolTip(*message);
        default: return {};
        }
    }
    const SymbolMessage* message = MessageAt(int(index.internalId() - 1));
    if (!message)
        return {};
    const auto refs = ShownRefs(*message);
    if (index.row() >= int(refs.size()))
        return {};
    const SymbolSignalRef& ref = *refs[std::size_t(index.row())];
    const SymbolSignal& signal = *m_database->FindSignal(ref.signalId);
    switch (role) {
    case Qt::DisplayRole: return SignalText(ref, signal, m_dataHex);
    case Qt::DecorationRole:
        return ref.kind >= SignalKind::Plain && ref.kind <= SignalKind::Multiplexed ? m_signalIcons[ref.kind] : QIcon();
    case Qt::ToolTipRole: return SignalToolTip(*message, ref, signal);
    default: return {};
    }
}

bool SymbolTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid)
        || index.internalId() != MessageRowId || !MessageAt(index.row()))
        return false;
    const bool enabled = value.toInt() == Qt::Checked;
    if (onSwitched)
        onSwitched(m_keys[std::size_t(index.row())], enabled);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags SymbolTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.internalId() == MessageRowId)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

} // namespace canrx

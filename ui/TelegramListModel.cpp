/*
 * Presents a TelegramStore as a flat Qt table, in scroll or overwrite mode. In scroll mode the
 * store drops rows from its front at the telegram limit, so view rows and store rows are
 * translated through the front (generation and dropped count) recorded at the last refresh.
 * Overwrite rows map one to one. RefreshRowCount and RefreshTexts announce inserts, removals and
 * data changes. Between those announcements FollowPersistentRows carries Qt's persistent indexes
 * (selection, current row) to where their telegram now stands, using the RowKeys that
 * RememberPersistentRows stored after the previous refresh. data() and Look() read one cached
 * entry per row and derive text, colours, Type labels and change marks from it.
 */
#include "TelegramListModel.h"

#include "link/StationRecord.h"
#include "store/TelegramDecoder.h"
#include "store/TelegramStore.h"
#include "ui/ColumnLayout.h"
#include "ui/ListColumns.h"
#include "ui/TextContexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

namespace canrx {

namespace {

QString T(const char* text)
{
    return ListText::tr(text);
}

// The stored colour holds red in its lowest byte, then green, then blue: 0x0000FF gives (255, 0,
// 0).
QColor FromColorRef(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

TelegramListModel::TelegramListModel(ColumnLayout& layout, QObject* parent) : QAbstractTableModel(parent), m_layout(layout)
{
}

void TelegramListModel::SetStore(TelegramStore* store)
{
    // The reset lets the views drop every index into the old store before the counts are cleared.
    // RebuildColumns then reads the new store's mode and row count.
    beginResetModel();
    m_store = store;
    m_rows = 0;
    m_cachedRow = -1;
    m_front = {};
    m_persistentKeys.clear();
    endResetModel();
    RebuildColumns();
}

void TelegramListModel::RebuildColumns()
{
    // Column sets differ between modes; a rebuild is rare (a command), so a reset is the
    // honest announcement.
    beginResetModel();
    if (m_store) {
        // Without a store the last mode and decoding setting are kept for the column layout.
        m_mode = m_store->Display().mode;
        m_decoding = m_store->Display().decoding.showDecoded;
    }
    m_layout.AssignColumns(m_mode, m_decoding);
    m_columns = m_layout.ColumnCount(m_mode);
    m_rows = m_store ? m_store->GetItemCount() : 0;
    // The baseline that StoreRow and RowOfStoreRow measure the dropped rows from.
    m_front = Front();
    m_cachedRow = -1;
    // A reset invalidates every persistent index, so their remembered keys go too.
    m_persistentKeys.clear();
    endResetModel();
}

TelegramStore::ScrollFront TelegramListModel::Front() const
{
    return m_store ? m_store->ShownScrollFront() : TelegramStore::ScrollFront{};
}

// With 100 rows dropped at the last refresh and 103 now, view row 5 reads store row 2, and view
// rows 0 to 2 give -1, as their telegrams are gone.
int TelegramListModel::StoreRow(int row) const
{
    if (!m_store || row < 0)
        return -1;
    if (m_mode != ViewMode::Scroll)
        return row;
    const TelegramStore::ScrollFront now = m_store->ShownScrollFront();
    if (now.generation != m_front.generation)
        return row;  // the list was replaced: the next refresh announces it
    const int64_t index = int64_t(row) - int64_t(now.dropped - m_front.dropped);
    return index >= 0 ? int(index) : -1;
}

// The inverse of StoreRow: with 3 more rows dropped, store row 2 is view row 5. A result past the
// announced row count gives -1.
int TelegramListModel::RowOfStoreRow(int storeRow) const
{
    if (!m_store || storeRow < 0)
        return -1;
    if (m_mode != ViewMode::Scroll)
        return storeRow < m_rows ? storeRow : -1;
    const TelegramStore::ScrollFront now = m_store->ShownScrollFront();
    const int64_t row = now.generation != m_front.generation ? storeRow
                                                              : int64_t(storeRow) + int64_t(now.dropped - m_front.dropped);
    return row < m_rows ? int(row) : -1;
}

bool TelegramListModel::ScrollListReplaced() const
{
    return m_store && m_mode == ViewMode::Scroll && Front().generation != m_front.generation;
}

// True when the row count and, in scroll mode, the front are the ones last announced; always true
// without a store.
bool TelegramListModel::InStep() const
{
    return !m_store || (m_store->GetItemCount() == m_rows && (m_mode != ViewMode::Scroll || Front() == m_front));
}

bool TelegramListModel::RefreshRowCount()
{
    // Rows may change, so the cached entry must be read again.
    m_cachedRow = -1;
    const int count = m_store ? m_store->GetItemCount() : 0;
    const TelegramStore::ScrollFront front = Front();
    const int before = m_rows;
    // Appended rows come first and removed rows last, so that in between the persistent
    // rows can be carried to any row of the new count.
    const bool appended = count > m_rows;
    // Rows are inserted before persistent indexes move, so that every row below the new count is a
    // valid target.
    if (appended) {
        beginInsertRows(QModelIndex(), m_rows, count - 1);
        m_rows = count;
        endInsertRows();
    }
    // The telegram limit dropped rows from the front: every row moved up at once.
    const bool shifted = before > 0 && m_mode == ViewMode::Scroll && !(front == m_front);
    // The new front must be in place before the rows are followed, because RowEntry reads store
    // rows through StoreRow, which measures from m_front.
    m_front = front;
    FollowPersistentRows(count, shifted);
    // Rows are removed only after the indexes have left them, so Qt does not drop indexes whose
    // telegram is still shown.
    if (count < m_rows) {
        beginRemoveRows(QModelIndex(), count, m_rows - 1);
        m_rows = count;
        endRemoveRows();
    }
    // Overwrite rows change in place: a data change, which keeps selection and scrolling.
    if (m_mode == ViewMode::Overwrite && m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    // The keys are taken again for the next refresh, from the rows the indexes now hold.
    RememberPersistentRows();
    return appended;
}

void TelegramListModel::RefreshTexts()
{
    m_cachedRow = -1;
    FollowPersistentRows(m_rows, false);  // a new sort moves the overwrite rows
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    // Headings can change text, for example when a number format switch changes.
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    RememberPersistentRows();
}

// In overwrite mode the key is the telegram number and the row's distance from that number's first
// row, as RowsBefore gives it.
std::optional<TelegramListModel::RowKey> TelegramListModel::KeyOf(int row) const
{
    ListEntry entry;
    if (!RowEntry(row, entry))
        return std::nullopt;
    if (m_mode == ViewMode::Overwrite) {
        const int first = int(m_store->RowsBefore(entry.number));
        return RowKey{entry.number, 0, false, row - first};
    }
    // Events carry no number: they stand by the nearest telegram above them, or below them
    // at the top of the list. Runs of events are short, so a short look finds it.
    constexpr int LookAround = 64;
    // The upward scan runs first. The key's offset is row - other, so it is negative when the
    // telegram was found below: an event on row 10 under a telegram on row 8 gets offset 2.
    for (const int step : {-1, 1}) {
        for (int other = row; other >= 0 && other < m_rows && std::abs(other - row) < LookAround; other += step) {
            // The row itself is not read again; its entry comes from the read above. An unreadable
            // row ends the scan in that direction.
            if (other != row && !RowEntry(other, entry))
                break;
            if (entry.number != 0)
                return RowKey{entry.number, entry.subIndex, entry.Has(EntryFlags::RawRow), row - other};
        }
        // The upward scan overwrote the entry; reading the row again lets the downward scan begin
        // with the row itself.
        RowEntry(row, entry);
    }
    return std::nullopt;
}

// `count` is passed rather than m_rows because RefreshRowCount calls this between inserting and
// removing rows, when the new count is the bound.
int TelegramListModel::RowOf(const RowKey& key, int count) const
{
    ListEntry entry;
    int row = -1;
    if (m_mode == ViewMode::Overwrite) {
        const int first = int(m_store->RowsBefore(key.number));
        // The telegram's rows no longer begin where RowsBefore says: the telegram is gone from the
        // list.
        if (!RowEntry(first, entry) || entry.number != key.number)
            return -1;
        // An offset that lands on another telegram's row leaves the row at -1, and the index is
        // dropped.
        if (RowEntry(first + key.offset, entry) && entry.number == key.number)
            row = first + key.offset;
    } else {
        const std::optional<std::size_t> first = m_store->FirstShownScrollRowFrom(key.number);
        if (!first)
            return -1;
        // The walk covers only the consecutive rows of that telegram number and stops at the first
        // row with the same sub-index and raw flag.
        for (int at = int(*first); at < count && RowEntry(at, entry) && entry.number == key.number; ++at) {
            if (entry.subIndex == key.subIndex && entry.Has(EntryFlags::RawRow) == key.raw) {
                row = at + key.offset;
                break;
            }
        }
    }
    // An offset can carry an event row past either end of the list; such a row counts as gone.
    return row >= 0 && row < count ? row : -1;
}

void TelegramListModel::FollowPersistentRows(int count, bool shifted)
{
    if (!m_store)
        return;
    std::vector<std::pair<int, int>> moves;  // remembered row -> where its telegram is now, -1: gone
    bool moved = shifted;
    for (const auto& [row, key] : m_persistentKeys) {
        moves.emplace_back(row, RowOf(key, count));
        moved = moved || moves.back().second != row;
    }
    // Nothing holds a row (no selection, no current row): the views only repaint. A layout
    // change on each refresh at the telegram limit would lay out the list and its headers
    // anew ten times a second.
    if (!moved || persistentIndexList().isEmpty())
        return;
    // The remembered row that moves onto `target`, or -1 when none does.
    auto from = [&moves](int target) {
        const auto found = std::find_if(moves.begin(), moves.end(), [target](const auto& m) { return m.second == target; });
        return found == moves.end() ? -1 : found->first;
    };
    // Where a remembered row goes, or nothing when that row was not remembered.
    auto to = [&moves](int row) {
        const auto found = std::find_if(moves.begin(), moves.end(), [row](const auto& m) { return m.first == row; });
        return found == moves.end() ? std::optional<int>() : std::optional<int>(found->second);
    };
    // Two persistent indexes must never come to share a row: Qt drops both from its books
    // when one of them goes. So an index nobody remembered, on a row a remembered one
    // moves to, takes the row that the chain of moves leaves empty.
    auto target = [&](int row) {
        if (const std::optional<int> moving = to(row))
            return *moving;
        // Example: remembered rows 3 and 2 move to 4 and 3, and an index nobody remembered sits on
        // row 4. from(4) is 3, from(3) is 2, from(2) is -1, so the index takes row 2, which
        // nothing moves onto.
        int vacated = from(row);
        if (vacated < 0)
            return row;
        for (int before = from(vacated); before >= 0; before = from(vacated))
            vacated = before;
        return vacated;
    };
    // The item views turn their selections into persistent indexes as the change is
    // announced, so the list is read after the announcement.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList targets;
    targets.reserve(persistent.size());
    for (const QModelIndex& index : persistent) {
        const int row = target(index.row());
        // A target of -1 means the telegram is gone; an invalid index removes the persistent
        // index.
        targets.append(row >= 0 ? this->index(row, index.column()) : QModelIndex());
    }
    changePersistentIndexList(persistent, targets);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TelegramListModel::RememberPersistentRows()
{
    m_persistentKeys.clear();
    if (!m_store)
        return;
    // Each column of a row has its own persistent index; one key per row is enough.
    for (const QModelIndex& index : persistentIndexList()) {
        const int row = index.row();
        if (std::any_of(m_persistentKeys.begin(), m_persistentKeys.end(), [row](const auto& kept) { return kept.first == row; }))
            continue;
        // A row without a key is not remembered; target() leaves such an index in place unless a
        // remembered row moves onto it.
        if (const std::optional<RowKey> key = KeyOf(row))
            m_persistentKeys.emplace_back(row, *key);
    }
}

int TelegramListModel::LogicalColumn(int listColumn) const
{
    return m_layout.LogicalColumn(m_mode, listColumn);
}

int TelegramListModel::ListColumn(int logicalColumn) const
{
    const auto& index = m_layout.Of(m_mode).index;
    // Inverse of LogicalColumn; -1 for a logical column the current layout does not show.
    return logicalColumn >= 0 && logicalColumn < int(index.size()) ? index[std::size_t(logicalColumn)] : -1;
}

CellColumn TelegramListModel::CellColumnOf(int listColumn) const
{
    return Kind(LogicalColumn(listColumn)).cell;
}

bool TelegramListModel::RowEntry(int row, ListEntry& entry) const
{
    // A suspended store shows no rows' contents; every cell is empty.
    if (!m_store || m_store->Suspended() || row < 0)
        return false;
    if (m_mode == ViewMode::Overwrite)
        return m_store->GetOverwriteRow(row, entry);
    const int index = StoreRow(row);
    return index >= 0 && m_store->GetEntry(index, entry);
}

// A one-entry cache: painting asks for many roles and columns of the same row in turn. The row is
// reset to -1 before reading, so a failed read never leaves a half-filled entry marked as cached.
// Refreshes invalidate it.
const ListEntry* TelegramListModel::CachedRow(int row) const
{
    if (row != m_cachedRow) {
        m_cachedRow = -1;
        if (!RowEntry(row, m_cachedEntry))
            return nullptr;
        m_cachedRow = row;
    }
    return &m_cachedEntry;
}

QString TelegramListModel::CellString(int row, int listColumn) const
{
    const ListEntry* entry = CachedRow(row);
    if (!entry)
        return {};
    const CellColumn column = CellColumnOf(listColumn);
    // The store's current cell format for this mode decides number bases and time texts.
    const std::string text = CellText(*entry, column, m_store->CurrentCellFormat(m_mode));
    // Data bytes shown as characters are Latin-1; names and decoded texts are UTF-8.
    if (column == CellColumn::Ascii)
        return QString::fromLatin1(text);
    return QString::fromUtf8(text);
}

int TelegramListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TelegramListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

Qt::ItemFlags TelegramListModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

int TelegramListModel::TypeLabels(const ListEntry& entry, const CellFormat& format) const
{
    // Only messages whose Number cell has text get labels; every other row gets 0.
    if (entry.kind != EntryKind::Message || CellText(entry, CellColumn::Number, format).empty())
        return 0;
    int labels = 0;
    if (entry.extended)
        labels |= LabelExt;
    if (entry.frameType == FrameType::Remote)
        labels |= LabelRtr;
    // Both FD frame types set FD; only the bit-rate switch type also sets BRS. An extended frame
    // with bit-rate switch gives Ext | FD | BRS.
    if (entry.frameType == FrameType::CanFd || entry.frameType == FrameType::CanFdBitRateSwitch)
        labels |= LabelFd;
    if (entry.frameType == FrameType::CanFdBitRateSwitch)
        labels |= LabelBrs;
    if (entry.selfReceived)
        labels |= LabelSr;
    return labels;
}

QString TelegramListModel::EventText(const ListEntry& entry) const
{
    const char* text = "";
    bool fraction = false;
    switch (entry.kind) {
    case EntryKind::Start: text = QT_TRANSLATE_NOOP("TelegramListView", "CAN controller started"); break;
    case EntryKind::Stop: text = QT_TRANSLATE_NOOP("TelegramListView", "CAN controller stopped"); break;
    case EntryKind::Pause: text = QT_TRANSLATE_NOOP("TelegramListView", "Receive stopped"); break;
    case EntryKind::Continue: text = QT_TRANSLATE_NOOP("TelegramListView", "Receive continued"); break;
    case EntryKind::BusOff: text = QT_TRANSLATE_NOOP("TelegramListView", "CAN controller - Bus off"); fraction = true; break;
    default: return {};
    }
    // Events are shown only in scroll mode, so the scroll format applies.
    const CellFormat format = m_store->CurrentCellFormat(ViewMode::Scroll);
    std::string when = AbsoluteTimeText(entry.time, *format.locale, *format.timeZone);
    // The stamp ends in ",mmm,uuu"; events other than bus-off show whole seconds.
    if (!fraction && when.size() > 8 && when != "-")
        when.resize(when.size() - 8);
    return T(text) + QStringLiteral("\t(") + QString::fromUtf8(when) + QLatin1Char(')');
}

QVariant TelegramListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int logical = LogicalColumn(index.column());
    if (role == LogicalColumnRole)
        return logical;
    if (role == Qt::TextAlignmentRole)
        return Alignment(logical);
    // Roles that need no entry are answered above; all others except these get nothing, before the
    // entry is fetched.
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::BackgroundRole && role != EventKindRole
        && role != EventTextRole && role != TypeLabelsRole && role != ChangeMaskRole && role != MarkColourRole
        && role != Qt::ToolTipRole)
        return {};
    const ListEntry* entry = CachedRow(index.row());
    if (!entry)
        return {};
    const CellColumn cell = Kind(logical).cell;
    switch (role) {
    case Qt::DisplayRole:
        // The delegate paints the Type cell from TypeLabelsRole, so it has no display text.
        if (cell == CellColumn::Type)
            return {};
        return CellString(index.row(), index.column());
    case Qt::ToolTipRole: {
        // Rows of a log imported with all its channels say which one they came on.
        QString tip = cell == CellColumn::Type ? QString() : CellString(index.row(), index.column());
        // Channel 0 adds nothing to the tip.
        if (entry->channel != 0)
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n"))
                 + QCoreApplication::translate("TelegramListView", "Channel %1").arg(entry->channel);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::ForegroundRole: return Foreground(*entry);
    case Qt::BackgroundRole: {
        const QColor background = Background(*entry);
        return background.isValid() ? QVariant(background) : QVariant();
    }
    case EventKindRole: return EventKind(*entry);
    case EventTextRole:
        // Event text is given only in scroll mode, the only mode where events show as bands.
        return m_mode == ViewMode::Scroll && IsEvent(entry->kind) ? EventText(*entry) : QString();
    case TypeLabelsRole:
        return cell == CellColumn::Type ? TypeLabels(*entry, m_store->CurrentCellFormat(m_mode)) : 0;
    case MarkColourRole:
        return FromColorRef(m_store->MarkColour());
    case ChangeMaskRole: return ChangeMask(*entry, cell);
    default:
        return {};
    }
}

// Fills in everything the delegate needs for one cell in a single call, instead of one data() call
// per role. It returns false for an invalid index or a row that cannot be read.
bool TelegramListModel::Look(const QModelIndex& index, CellLook& look) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const ListEntry* entry = CachedRow(index.row());
    if (!entry)
        return false;
    const int logical = LogicalColumn(index.column());
    const CellColumn cell = Kind(logical).cell;
    look.eventKind = EventKind(*entry);
    look.alignment = Qt::Alignment(Alignment(logical));
    look.foreground = Foreground(*entry);
    look.background = Background(*entry);
    look.changeMask = ChangeMask(*entry, cell);
    look.dataBytes = 0;
    // Byte highlighting applies only to overwrite Data cells of plain messages: neither decoded
    // nor remote frames. Every other cell keeps dataBytes at 0.
    if (m_mode == ViewMode::Overwrite && cell == CellColumn::Data && entry->kind == EntryKind::Message
        && !entry->Has(EntryFlags::DecodingApplied) && entry->frameType != FrameType::Remote) {
        look.highlightKey = MessageKey(*entry);
        look.dataBytes = DlcToByteCount(entry->dlc);
        // Characters per byte: 2 in hex ("FF"), 3 in decimal ("255").
        look.byteChars = m_store->Display().dataHex ? 2 : 3;
    }
    look.typeLabels = cell == CellColumn::Type ? TypeLabels(*entry, m_store->CurrentCellFormat(m_mode)) : 0;
    // Event rows and Type cells carry no text; they are painted from eventKind and typeLabels.
    look.text = look.eventKind != 0 || cell == CellColumn::Type ? QString() : CellString(index.row(), index.column());
    return true;
}

QColor TelegramListModel::Foreground(const ListEntry& entry) const
{
    // Overrun and error rows take fixed colours instead of the entry's own.
    if (entry.kind == EntryKind::Overrun)
        return QColor(OverrunText);
    if (entry.kind == EntryKind::Error)
        return QColor(ErrorText);
    return FromColorRef(entry.textColour);
}

QColor TelegramListModel::Background(const ListEntry& entry) const
{
    // Only in scroll mode, and only when a trigger number is set (not negative) and the row is
    // that telegram. A decoded telegram is lit only on its raw row. Otherwise the colour is
    // invalid, and data() turns that into an empty value.
    if (m_mode == ViewMode::Scroll && m_store->TriggerNumber() >= 0 && entry.number == uint32_t(m_store->TriggerNumber())
        && (!entry.Has(EntryFlags::DecodingApplied) || entry.Has(EntryFlags::RawRow)))
        return QColor(TriggerBackground);
    return {};
}

int TelegramListModel::EventKind(const ListEntry& entry) const
{
    // 0 means "not an event": for every telegram and for every row in overwrite mode.
    return m_mode == ViewMode::Scroll && IsEvent(entry.kind) ? int(entry.kind) : 0;
}

uint32_t TelegramListModel::ChangeMask(const ListEntry& entry, CellColumn cell) const
{
    // Marks exist only in overwrite mode, with marking on, for undecoded messages, and only in the
    // Data and ASCII cells.
    if (m_mode != ViewMode::Overwrite || !m_store->MarkChanges() || entry.Has(EntryFlags::DecodingApplied)
        || entry.kind != EntryKind::Message || (cell != CellColumn::Data && cell != CellColumn::Ascii))
        return 0u;
    const auto marks = m_store->GetChangeMarks(entry.number);
    if (!marks)
        return 0u;
    return cell == CellColumn::Data ? marks->dataMask : marks->asciiMask;
}

const ColumnKind& TelegramListModel::Kind(int logical) const
{
    return ListColumnAt(m_mode, logical).kind;
}

bool TelegramListModel::SwitchedOn(HeadingSwitch which) const
{
    if (!m_store)
        return false;
    switch (which) {
    case HeadingSwitch::None: return false;
    case HeadingSwitch::RelativeTime: return m_store->Display().relativeTime;
    // The decimal switches are on when the store shows that value in decimal, that is when its hex
    // flag is off.
    case HeadingSwitch::DecimalIdentifier: return !m_store->Display().identifierHex;
    case HeadingSwitch::DecimalData: return !m_store->Display().dataHex;
    }
    return false;
}

int TelegramListModel::Alignment(int logical) const
{
    const ColumnKind& kind = Kind(logical);
    // While decoding is shown, a column takes its decoded alignment.
    switch (m_decoding ? kind.decodedAlignment : kind.alignment) {
    case ColumnAlignment::Center: return int(Qt::AlignCenter);
    case ColumnAlignment::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
    case ColumnAlignment::Left: break;
    }
    return int(Qt::AlignLeft | Qt::AlignVCenter);
}

QString TelegramListModel::HeaderText(int logical) const
{
    const ColumnKind& kind = Kind(logical);
    // A decoded heading, when the column has one, wins over the switched heading.
    if (m_decoding && kind.decodedHeading)
        return T(kind.decodedHeading);
    return T(SwitchedOn(kind.headingSwitch) ? kind.switchedHeading : kind.heading);
}

QString TelegramListModel::HeaderTip(int logical) const
{
    const ColumnKind& kind = Kind(logical);
    QString tip = T(SwitchedOn(kind.headingSwitch) && kind.switchedTip ? kind.switchedTip : kind.tip);
    if (kind.cell == CellColumn::Type) {
        const uint32_t interfaceKind = m_station ? m_station->interfaceKind : 0;
        // The SR line is added for interface kinds 0, 2, 3 and 5; without a station the kind
        // counts as 0.
        if (interfaceKind == 0 || interfaceKind == 2 || interfaceKind == 3 || interfaceKind == 5)
            tip += QStringLiteral("\r\n") + ListText::tr("SR: Self sent message");
        if (m_station && m_station->canFd)
            tip += QStringLiteral("\r\n\r\n") + ListText::tr("FD: CAN FD Frame\nBRS: Baudrate Switch");
    }
    return tip;
}

QVariant TelegramListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns get the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int logical = LogicalColumn(section);
    switch (role) {
    case Qt::DisplayRole: return HeaderText(logical);
    case Qt::ToolTipRole: return HeaderTip(logical);
    case Qt::TextAlignmentRole: return Alignment(logical);
    default: return {};
    }
}

} // namespace canrx

/*
 * Presents the messages of a MessageLog as table rows, keeping only their sequence numbers in
 * m_rows and building cell texts from the log when a cell is asked for. Refresh drives the
 * updates. It removes rows whose sequence fell below the log's Begin through RemoveDropped. It
 * then scans the newly read sequences once, collecting new address pairs and the messages that
 * pass the filter. Those messages are sorted with Before and handed to InsertInOrder. SetFilter
 * rebuilds the rows from everything read so far with the same Passes and Before, and m_readUntil
 * and m_keptFrom hold the log's End and Begin from the last Refresh.
 */
#include "MessageListModel.h"

#include "protocols/DiagnosticPairs.h"
#include "store/CanIdentifier.h"
#include "protocols/TransportErrors.h"
#include "ui/MessageLog.h"
#include "ui/TelegramListModel.h"
#include "ui/TextContexts.h"

#include <algorithm>

namespace canrx {

namespace {

// A flood of J1939 sources could name thousands of pairs; the filter offers the first ones.
constexpr std::size_t MaxPairsOffered = 512;

// Writes at most `most` bytes as two uppercase hex digits each, separated by spaces, and ends with
// a space and an ellipsis when bytes were left out; e.g. {0x1A, 0x02, 0xFF} with most 2 gives "1A
// 02 …".
QString HexBytes(const std::vector<uint8_t>& bytes, std::size_t most)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::size_t shown = std::min(bytes.size(), most);
    QString text;
    // Three characters per byte cover the digits and separators, plus two for the trailing
    // ellipsis.
    text.reserve(int(shown * 3 + 2));
    for (std::size_t i = 0; i < shown; ++i) {
        if (i)
            text += QLatin1Char(' ');
        // The high nibble, then the low nibble, indexes the digit table: 0x1A gives '1' then 'A'.
        text += QLatin1Char(digits[bytes[i] >> 4]);
        text += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    if (shown < bytes.size())
        text += QStringLiteral(" \u2026");
    return text;
}

} // namespace

MessageListModel::MessageListModel(const MessageLog& log, QObject* parent) : QAbstractTableModel(parent), m_log(log)
{
}

// Orders the two names by string comparison, so both directions give one key: source 7E8 with
// target 7E0 and source 7E0 with target 7E8 both give "7E0 <-> 7E8". When only one name is empty
// the key still forms, with the empty name first.
std::string MessageListModel::PairKey(const TransportMessage& message)
{
    if (message.source.empty() && message.target.empty())
        return {};
    const bool ordered = message.source <= message.target;
    return (ordered ? message.source : message.target) + " <-> " + (ordered ? message.target : message.source);
}

std::vector<std::string> MessageListModel::PairKeys(const TransportMessage& message)
{
    std::vector<std::string> keys;
    // An empty own key adds nothing, so a message that names no address can still get the
    // functional pair below.
    if (std::string key = PairKey(message); !key.empty())
        keys.push_back(std::move(key));
    // An answer on 7E8-7EF may answer the functional request as well as a physical one.
    if (!message.extended && message.sourceAddress >= FirstObdAnswer && message.sourceAddress <= LastObdAnswer
        && message.protocol != TransportProtocol::J1939) {
        // Only an 11-bit source in the OBD answer range of a message not decoded as J1939 gets
        // this second key.
        const std::string request = IdentifierText(ObdFunctionalRequest, false);
        const std::string answers = IdentifierText(FirstObdAnswer, false) + "-" + IdentifierText(LastObdAnswer, false);
        keys.push_back(request + " <-> " + answers);
    }
    return keys;
}

// The cheap protocol test comes first; the pair test builds every key of the message and passes
// when any one equals the filter's pair, so an OBD answer passes under its own pair and under the
// functional one.
bool MessageListModel::Passes(const TransportMessage& message) const
{
    if (m_filter.protocol && message.protocol != *m_filter.protocol)
        return false;
    if (m_filter.pair.empty())
        return true;
    const std::vector<std::string> keys = PairKeys(message);
    return std::find(keys.begin(), keys.end(), m_filter.pair) != keys.end();
}

// Orders by the first frame's telegram number and breaks ties by sequence, i.e. by when the
// message ended; a message without frames gets UINT32_MAX and sorts after all with frames. E.g.
// sequence 10 with first frame 500 and sequence 11 with first frame 480: 11 goes first.
bool MessageListModel::Before(uint64_t a, uint64_t b) const
{
    const auto firstFrame = [this](uint64_t sequence) {
        const TransportMessage& message = m_log.At(sequence);
        return message.frames.empty() ? UINT32_MAX : message.frames.front();
    };
    const uint32_t first = firstFrame(a);
    const uint32_t second = firstFrame(b);
    return first != second ? first < second : a < b;
}

void MessageListModel::RemoveDropped(uint64_t begin)
{
    // The log drops the messages that ended first; they began early too, so they are
    // near the top, but not always all of them at the very top.
    for (int row = int(m_rows.size()) - 1; row >= 0;) {
        // Walks from the bottom up and removes each run of consecutive rows below `begin` with one
        // removal, so later indices still to be checked stay valid. E.g. rows {3, 1, 5, 2} with
        // begin 4: row 3 ({2}) goes first, then rows 0-1 ({3, 1}), leaving {5}.
        if (m_rows[std::size_t(row)] >= begin) {
            --row;
            continue;
        }
        const int last = row;
        while (row >= 0 && m_rows[std::size_t(row)] < begin)
            --row;
        // The inner loop stepped one row past the run, so row + 1 is its first row.
        beginRemoveRows(QModelIndex(), row + 1, last);
        m_rows.erase(m_rows.begin() + (row + 1), m_rows.begin() + (last + 1));
        endRemoveRows();
    }
}

void MessageListModel::InsertInOrder(const std::vector<uint64_t>& sequences)
{
    // upper_bound needs m_rows in Before order; a sequence equal to a row goes after it.
    const auto place = [this](uint64_t sequence) {
        return std::upper_bound(m_rows.begin(), m_rows.end(), sequence,
                                [this](uint64_t a, uint64_t b) { return Before(a, b); });
    };
    // As `sequences` is in Before order too, once one lands past the last row every later one does
    // as well, so the loop stops at the first such and the rest are appended.
    std::size_t next = 0;
    // Those that began before rows already shown go in one by one: few, as a rule.
    for (; next < sequences.size(); ++next) {
        const auto at = place(sequences[next]);
        if (at == m_rows.end())
            break;
        const int row = int(at - m_rows.begin());
        // Each early arrival is announced as one row at its own place, so the view keeps its
        // selection and scroll position.
        beginInsertRows(QModelIndex(), row, row);
        m_rows.insert(at, sequences[next]);
        endInsertRows();
    }
    // The rest follow the last row, in one insertion.
    if (next < sequences.size()) {
        const int first = int(m_rows.size());
        // One block at the end: e.g. 10 rows and 3 remaining sequences announce rows 10 to 12.
        beginInsertRows(QModelIndex(), first, first + int(sequences.size() - next) - 1);
        m_rows.insert(m_rows.end(), sequences.begin() + std::ptrdiff_t(next), sequences.end());
        endInsertRows();
    }
}

std::vector<std::string> MessageListModel::Refresh()
{
    // The log dropped its oldest messages (or all of them, when it started afresh).
    const uint64_t begin = m_log.Begin();
    // Begin moves only when the log dropped messages or was reset; otherwise the row walk of
    // RemoveDropped is skipped.
    if (begin != m_keptFrom) {
        RemoveDropped(begin);
        m_keptFrom = begin;
    }
    std::vector<std::string> newPairs;
    std::vector<uint64_t> added;
    // Starting at max(m_readUntil, begin) skips messages already read and those dropped before
    // they were ever read, which At could not reach.
    for (uint64_t sequence = std::max(m_readUntil, begin); sequence < m_log.End(); ++sequence) {
        const TransportMessage& message = m_log.At(sequence);
        // Pairs are collected only while the set is below MaxPairsOffered; a key already in the
        // set is not returned again, so the caller gets each pair once.
        if (m_pairs.size() < MaxPairsOffered)
            for (std::string& key : PairKeys(message))
                if (m_pairs.insert(key).second)
                    newPairs.push_back(std::move(key));
        if (Passes(message))
            added.push_back(sequence);
    }
    m_readUntil = m_log.End();
    // The log yields messages in the order they ended; stable_sort puts them in first-frame order,
    // as InsertInOrder requires.
    std::stable_sort(added.begin(), added.end(), [this](uint64_t a, uint64_t b) { return Before(a, b); });
    InsertInOrder(added);
    return newPairs;
}

void MessageListModel::WindowChannelChanged()
{
    // Only the Channel column is announced, since for messages without their own channel its text
    // comes from m_windowChannel when drawn.
    if (!m_rows.empty())
        emit dataChanged(index(0, ChannelColumn), index(rowCount() - 1, ChannelColumn), {Qt::DisplayRole});
}

void MessageListModel::SetFilter(const Filter& filter)
{
    // An unchanged filter keeps the rows and the selection as they are.
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (!m_rows.empty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    std::vector<uint64_t> kept;
    // Only messages up to m_readUntil are refiltered; any the log gained since are left to the
    // next Refresh, which starts there.
    for (uint64_t sequence = m_log.Begin(); sequence < m_readUntil; ++sequence)
        if (Passes(m_log.At(sequence)))
            kept.push_back(sequence);
    std::stable_sort(kept.begin(), kept.end(), [this](uint64_t a, uint64_t b) { return Before(a, b); });
    if (!kept.empty()) {
        beginInsertRows(QModelIndex(), 0, int(kept.size()) - 1);
        m_rows.assign(kept.begin(), kept.end());
        endInsertRows();
    }
}

const TransportMessage* MessageListModel::MessageAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    const uint64_t sequence = m_rows[std::size_t(row)];
    // A row can outlive its message between the log dropping it and the next Refresh, so the
    // sequence is checked against the log's range before At, which requires it.
    return sequence >= m_log.Begin() && sequence < m_log.End() ? &m_log.At(sequence) : nullptr;
}

QString MessageListModel::CellText(const TransportMessage& message, int column) const
{
    switch (column) {
    case TimeColumn:
        // Without m_timeText the time reads as seconds and six digits of microseconds: seconds 12,
        // milliseconds 3, microseconds 45 give "12.003045".
        return m_timeText ? m_timeText(message.time)
                          : QStringLiteral("%1.%2").arg(message.time.seconds).arg(
                                message.time.milliseconds * 1000 + message.time.microseconds, 6, 10, QLatin1Char('0'));
    case ChannelColumn: {
        // The message's own channel wins; 0 falls back to the window channel, and 0 either way
        // leaves the cell empty.
        const int channel = message.channel ? message.channel : m_windowChannel ? m_windowChannel() : 0;
        return channel ? QString::number(channel) : QString();
    }
    case ProtocolColumn: return QString::fromUtf8(ProtocolName(message.protocol));
    case AddressColumn:
        if (message.source.empty() && message.target.empty())
            return {};
        return QString::fromStdString(message.source) + QStringLiteral(" -> ") + QString::fromStdString(message.target);
    case NameColumn: return QString::fromStdString(message.name);
    case LengthColumn: return QString::number(message.length);
    case PayloadColumn: return HexBytes(message.payload, ShownPayloadBytes);
    case DecodedColumn: {
        // The error first, then what the message left out to stay within its limits.
        std::string text = message.errorText;
        // E.g. an error text, a cut message and a decoded text read "error; cut note; decoded"; an
        // empty part is left out with its separator.
        if (message.IsCut())
            text += (text.empty() ? "" : "; ") + CutText(message);
        if (text.empty())
            return QString::fromStdString(message.decoded);
        return message.decoded.empty() ? QString::fromStdString(text)
                                       : QString::fromStdString(text) + QStringLiteral("; ") + QString::fromStdString(message.decoded);
    }
    default: return {};
    }
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    // Beyond the validity test, data rejects indexes with a parent, as the table has no children.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TransportMessage* message = MessageAt(index.row());
    if (!message)
        return {};
    switch (role) {
    case Qt::DisplayRole: return CellText(*message, index.column());
    case Qt::ToolTipRole:
        // Only the Name and Decoded columns give a tooltip, with the same text as the cell.
        if (index.column() == DecodedColumn || index.column() == NameColumn)
            return CellText(*message, index.column());
        return {};
    case Qt::ForegroundRole:
        return message->IsError() ? QVariant(QColor(TelegramListModel::ErrorText)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == LengthColumn || index.column() == ChannelColumn
                   ? int(Qt::AlignRight | Qt::AlignVCenter)
                   : int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Tested before the fallback below, which hands every role but DisplayRole to the base class.
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == TimeColumn)
        return MessagesText::tr("When the message's first frame came; the rows are in this order");
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn: return MessagesText::tr("Time");
    case ChannelColumn: return MessagesText::tr("Channel");
    case ProtocolColumn: return MessagesText::tr("Protocol");
    case AddressColumn: return MessagesText::tr("Source -> Target");
    case NameColumn: return MessagesText::tr("Name");
    case LengthColumn: return MessagesText::tr("Length");
    case PayloadColumn: return MessagesText::tr("Payload");
    case DecodedColumn: return MessagesText::tr("Decoded");
    default: return {};
    }
}

} // namespace canrx

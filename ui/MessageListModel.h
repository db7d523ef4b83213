#pragma once
// The table model of the Messages view: one row per message of a MessageLog that passes
// the view's filter, in the order their first frames came (the time the Time column
// shows). The log holds them in the order they ended, and a message that timed out ends
// long after it began, so a late one goes in among the rows. A row holds only the
// message's sequence number; its texts are made when the view asks for a visible cell.
// Refresh announces what the log gained as insertions (one at the end, as a rule) and
// what it dropped as removals, once per refresh tick, so the view keeps its selection and
// scroll position at any rate; only a new filter replaces the rows (a removal and an
// insertion, never a reset).
// Needs QtGui but no widget.

#include "protocols/TransportMessage.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace canrx {

class MessageLog;

class MessageListModel final : public QAbstractTableModel {
public:
    enum Column { TimeColumn, ChannelColumn, ProtocolColumn, AddressColumn, NameColumn, LengthColumn, PayloadColumn,
                  DecodedColumn, ColumnCount };
    // The payload column shows at most this many bytes; a message may carry megabytes.
    static constexpr std::size_t ShownPayloadBytes = 64;

    struct Filter {
        std::optional<TransportProtocol> protocol;  // nothing: every protocol
        std::string pair;                           // PairKey of the pair shown; empty: every pair
        bool operator==(const Filter&) const = default;
    };

    explicit MessageListModel(const MessageLog& log, QObject* parent = nullptr);

    // How a message's time reads (the lists' absolute time); the default shows seconds.
    void SetTimeText(std::function<QString(const TimeStamp&)> timeText) { m_timeText = std::move(timeText); }

    // Takes over what the log gained and dropped since the last call. Returns the address
    // pairs met for the first time, for the view's pair filter.
    std::vector<std::string> Refresh();
    // The channel a message without one of its own came on (0: shown empty); asked when
    // a cell is shown, so it follows the station as it changes.
    void SetWindowChannel(std::function<int()> channel) { m_windowChannel = std::move(channel); }
    // The window's channel changed: the Channel cells are drawn anew.
    void WindowChannelChanged();
    void SetFilter(const Filter& filter);
    const Filter& CurrentFilter() const { return m_filter; }

    // The message of a row; null outside the rows or once the log dropped it.
    const TransportMessage* MessageAt(int row) const;

    // Source and target as one unordered pair, so that a request and its answer share it:
    // "7E0 <-> 7E8". Empty when the message names neither.
    static std::string PairKey(const TransportMessage& message);
    // Every pair the message belongs to: its own, and for an answer to the functional
    // OBD-II request that request's pair ("7DF <-> 7E8-7EF") too.
    static std::vector<std::string> PairKeys(const TransportMessage& message);
    // A cell's text as shown.
    QString CellText(const TransportMessage& message, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool Passes(const TransportMessage& message) const;
    // Whether the message of sequence `a` goes before that of `b`: by its first frame's
    // telegram number, which counts up with the arrival time, then by when it ended.
    bool Before(uint64_t a, uint64_t b) const;
    // Takes out the rows of messages the log dropped (sequence numbers below `begin`).
    void RemoveDropped(uint64_t begin);
    // Puts rows for messages in their places; `sequences` in the order of Before.
    void InsertInOrder(const std::vector<uint64_t>& sequences);

    const MessageLog& m_log;
    Filter m_filter;
    std::function<QString(const TimeStamp&)> m_timeText;
    std::deque<uint64_t> m_rows;  // sequence numbers, in the order of Before
    uint64_t m_readUntil = 0;     // the log's End() at the last refresh
    uint64_t m_keptFrom = 0;      // the log's Begin() at the last refresh
    std::set<std::string> m_pairs;
    std::function<int()> m_windowChannel;
};

} // namespace canrx

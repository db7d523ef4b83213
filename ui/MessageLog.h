#pragma once
// The messages the transport layers make of a recording, for the Messages view. The log
// follows the store's full scroll list by telegram number (the number of the newest
// telegram it read), so it sees live reception, imports and loaded documents alike and
// never needs a hook in the receive path; it reads only the rows added since its last
// turn. Decoded copies of a telegram are passed over: each telegram counts once.
//
// Messages keep the order in which they ended; each has a sequence number that stays its
// own while older messages are dropped from the front, so that a view can hold sequence
// numbers instead of copies. Qt-free.

#include "protocols/MessageAssembler.h"
#include "protocols/TransportMessage.h"
#include "store/ScrollCursor.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace canrx {

class TelegramStore;

class MessageLog {
public:
    // Past this many messages the oldest go: the scroll list keeps at most a million
    // telegrams, and a message takes at least one of them, usually several.
    static constexpr std::size_t DefaultMaxMessages = 200000;

    explicit MessageLog(std::size_t maxMessages = DefaultMaxMessages);

    // Reads the telegrams the store added since the last call (all of them the first
    // time, or after the store was cleared). Returns whether messages came or went.
    // `goOn` is asked every few thousand rows: when it answers false the log stops there
    // and reads on from there at the next call, so that a recording of any size is read
    // in slices.
    bool Follow(const TelegramStore& store, const std::function<bool()>& goOn = {});
    // How far the log read the store's full scroll list: the rows before this one.
    std::size_t RowsRead() const { return m_cursor.Row(); }
    // Forgets every message and open session; the next Follow reads the store from its
    // first row.
    void Reset();

    void SetDeclaredPairs(std::vector<DeclaredPair> pairs);
    // The symbol file's J1939 parameter groups name J1939 messages (null: none).
    void SetSymbols(const SymbolDatabase* symbols) { m_assembler.SetSymbols(symbols); }
    const std::vector<DeclaredPair>& DeclaredPairs() const { return m_assembler.Options().declaredPairs; }

    // Sequence numbers of the messages kept: [Begin(), End()).
    uint64_t Begin() const { return m_dropped; }
    uint64_t End() const { return m_dropped + m_messages.size(); }
    // A message kept; `sequence` must lie in [Begin(), End()).
    const TransportMessage& At(uint64_t sequence) const { return m_messages[std::size_t(sequence - m_dropped)]; }

private:
    // The first row of the full scroll list with a telegram number above `number`; the
    // list's size when none.
    static std::size_t FirstRowAfter(const TelegramStore& store, uint32_t number);

    MessageAssembler m_assembler;
    std::deque<TransportMessage> m_messages;
    std::size_t m_maxMessages;
    uint64_t m_dropped = 0;
    uint32_t m_lastNumber = 0;  // of the newest telegram read; 0: none yet
    ScrollCursor m_cursor;
};

} // namespace canrx

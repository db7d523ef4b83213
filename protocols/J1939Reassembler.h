#pragma once
// J1939 transport, listen-only: single-frame parameter groups, the transport protocol
// (TP.CM broadcast and RTS/CTS/EOM/abort sessions with TP.DT packets) and the extended
// transport protocol (ETP, messages above 1785 bytes). Messages leave in the order they
// end, addressed and named (by the naming hook, else the common groups' table) and decoded.

#include "protocols/SessionQueue.h"
#include "protocols/SparseBytes.h"
#include "protocols/TransportMessage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace canrx {

// The name a symbol file gives a parameter group, or empty.
using J1939Naming = std::function<std::string(uint32_t pgn, uint8_t source)>;

class J1939Reassembler {
public:
    static constexpr std::size_t MaxTransportBytes = 1785;

    J1939Reassembler(std::vector<TransportMessage>& output, uint32_t timeoutMicros);

    void SetNaming(J1939Naming naming) { m_naming = std::move(naming); }
    void Feed(const TransportFrame& frame);
    void Expire(uint64_t nowMicros);
    void Finish();
    void Reset();
    std::size_t OpenSessions() const { return m_sessions.size(); }
    uint64_t HeldBytes() const;
    uint64_t SessionsVisited() const { return m_activity.Visited(); }

private:
    struct Session {
        TransportMessage message;
        SessionQueue::Place place;  // in m_activity
        SparseBytes data;           // the packets' bytes that came, at their offsets
        uint32_t pgn = 0;
        uint64_t lastMicros = 0;
        uint64_t received = 0;      // payload bytes that came, while the data is not kept
        uint32_t packets = 0;       // announced (TP)
        uint32_t nextSequence = 1;
        uint32_t packetOffset = 0;  // ETP: the data packet offset of the last DPO
        bool broadcast = false;
        bool extended = false;      // ETP
        bool keepData = true;
        bool stray = false;

        // Payload bytes that came: distinct ones while they are kept, else every one counted.
        uint64_t Received() const { return keepData ? data.Size() : received; }
    };

    void Connection(const TransportFrame& frame, uint8_t source, uint8_t destination, bool extended);
    void Data(const TransportFrame& frame, uint8_t source, uint8_t destination, bool extended);
    void Single(const TransportFrame& frame, uint32_t pgn, uint8_t source, uint8_t destination);
    // Ends the key's session and, when the table is full, the least recently active one.
    Session& Open(uint64_t key, const TransportFrame& frame, uint8_t source, uint8_t destination, uint32_t pgn);
    void Touch(Session& session, const TransportFrame& frame);
    void End(uint64_t key, TransportError cause);
    void Complete(TransportMessage& message, uint32_t pgn);

    std::vector<TransportMessage>& m_output;
    uint32_t m_timeoutMicros;
    J1939Naming m_naming;
    std::unordered_map<uint64_t, Session> m_sessions;
    SessionQueue m_activity;
};

} // namespace canrx

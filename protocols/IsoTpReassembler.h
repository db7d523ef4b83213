#pragma once
// ISO-TP reassembly, listen-only: single, first, consecutive and flow-control frames of
// the identifiers DiagnosticPairs names, classic and CAN FD, normal, normal-fixed and
// address-byte addressing. Finished and failed messages go to the output in the order
// they end, as plain ISO-TP messages; naming them is the caller's business.

#include "protocols/DiagnosticPairs.h"
#include "protocols/SessionQueue.h"
#include "protocols/TransportMessage.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace canrx {

class IsoTpReassembler {
public:
    IsoTpReassembler(std::vector<TransportMessage>& output, uint32_t timeoutMicros);

    void Feed(const TransportFrame& frame, const IsoTpChannel& channel);
    void Expire(uint64_t nowMicros);
    // Ends every open session as incomplete.
    void Finish();
    void Reset();
    std::size_t OpenSessions() const { return m_sessions.size(); }
    uint64_t HeldBytes() const;
    uint64_t SessionsVisited() const { return m_activity.Visited(); }

private:
    struct Session {
        TransportMessage message;
        SessionQueue::Place place;  // in m_activity
        uint64_t lastMicros = 0;
        uint64_t received = 0;     // payload bytes that came, kept or not
        uint8_t nextSequence = 1;
        bool keepData = true;      // false once the announced length was refused
        bool stray = false;        // collects consecutive frames that belong to no message
    };

    void SingleFrame(const TransportFrame& frame, const IsoTpChannel& channel, uint64_t key, std::size_t at);
    void FirstFrame(const TransportFrame& frame, const IsoTpChannel& channel, uint64_t key, std::size_t at);
    void ConsecutiveFrame(const TransportFrame& frame, const IsoTpChannel& channel, uint64_t key, std::size_t at);
    void FlowControl(const TransportFrame& frame, const IsoTpChannel& channel, std::size_t at);

    // Ends the least recently active session when the table is full, strays included.
    Session& Open(uint64_t key, const TransportFrame& frame, const IsoTpChannel& channel);
    void Touch(Session& session, const TransportFrame& frame);
    void End(uint64_t key, TransportError cause);
    void Emit(Session& session);
    // Ends the key's session as incomplete when one is open.
    void EndOpen(uint64_t key, TransportError cause);

    std::vector<TransportMessage>& m_output;
    uint32_t m_timeoutMicros;
    std::unordered_map<uint64_t, Session> m_sessions;
    SessionQueue m_activity;
    // Channel and identifier -> the key of the session its last first frame opened, for
    // flow control, which answers on the partner identifier with an address of its own.
    std::unordered_map<uint64_t, uint64_t> m_lastOpened;
};

// Fills the addressing fields of a message from the frame that began it.
void SetIsoTpAddresses(TransportMessage& message, const TransportFrame& frame, const IsoTpChannel& channel);

} // namespace canrx

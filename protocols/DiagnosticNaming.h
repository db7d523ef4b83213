#pragma once
// Reads finished ISO-TP messages as OBD-II or UDS and names them. A negative response
// "response pending" is held back until the answer it announces comes from the same
// identifier, and then joined to it: one row for the answer, made of all their frames.

#include "protocols/SessionQueue.h"
#include "protocols/TransportMessage.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace canrx {

class DiagnosticNaming {
public:
    // The longest a server may keep the client waiting after "response pending" (P2*).
    static constexpr uint64_t PendingMicros = 5000000;

    // Names the message and appends it (with any pending answers it completes) to output.
    void Name(TransportMessage message, std::vector<TransportMessage>& output);
    // Pending announcements older than PendingMicros go out on their own.
    void Expire(uint64_t nowMicros, std::vector<TransportMessage>& output);
    void Finish(std::vector<TransportMessage>& output);
    std::size_t HeldAnswers() const { return m_pending.size(); }
    uint64_t SessionsVisited() const { return m_activity.Visited(); }
    uint64_t HeldBytes() const
    {
        uint64_t bytes = 0;
        for (const auto& [slot, pending] : m_pending)
            bytes += pending.announcement.HeldBytes();
        return bytes;
    }
    void Reset()
    {
        m_pending.clear();
        m_activity.Clear();
    }

private:
    struct Pending {
        TransportMessage announcement;
        uint8_t service = 0;
        unsigned count = 0;
        SessionQueue::Place place;  // in m_activity
    };
    // Hands the held announcement out on its own.
    void Release(std::unordered_map<uint64_t, Pending>::iterator held, std::vector<TransportMessage>& output);

    // At most MaxHeld announcements wait (the least recently active one goes out when
    // another comes), as many as the reassemblers keep sessions.
    static constexpr std::size_t MaxHeld = 4096;
    std::unordered_map<uint64_t, Pending> m_pending;  // by channel and identifier
    SessionQueue m_activity;
};

// Names an ISO-TP message as OBD-II or UDS, if it is one.
void NameDiagnostic(TransportMessage& message);

} // namespace canrx

#pragma once
// Reads finished ISO-TP messages as OBD-II or UDS and names them. A negative response
// "response pending" is held back until the answer it announces comes from the same
// identifier, and then joined to it: one row for the answer, made of all their frames.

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
    void Reset() { m_pending.clear(); }

private:
    struct Pending {
        TransportMessage announcement;
        uint8_t service = 0;
        unsigned count = 0;
    };
    std::unordered_map<uint64_t, Pending> m_pending;  // by channel and identifier
};

// Names an ISO-TP message as OBD-II or UDS, if it is one.
void NameDiagnostic(TransportMessage& message);

} // namespace canrx

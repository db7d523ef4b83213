/*
 * Names each finished transport message as OBD-II or UDS. It holds a "response pending"
 * announcement per channel and identifier until its answer follows. A held announcement absorbs
 * repeats of itself, or is merged into the answer. Otherwise it goes out alone: when something
 * else comes on that identifier, when it has waited too long, when MaxHeld are waiting, or at
 * Finish. m_pending and m_activity change together, so each held entry has its place in the queue.
 */
#include "protocols/DiagnosticNaming.h"

#include "platform/Translatable.h"
#include "protocols/ObdServices.h"
#include "protocols/UdsServices.h"

#include <algorithm>
#include <string>

namespace canrx {

namespace {

uint64_t SlotOf(const TransportMessage& message)
{
    // Putting the channel from bit 33 and the extended flag at bit 32 keeps equal 11-bit and
    // 29-bit values, and equal identifiers on different channels, in separate slots.
    return (uint64_t(message.channel) << 33) | (uint64_t(message.extended) << 32) | message.identifier;
}

bool Answers(const TransportMessage& message, uint8_t service)
{
    if (message.payload.empty() || message.IsError())
        return false;
    // A positive answer carries the service plus the offset. A negative one names the service in
    // its second byte. So any negative response to the held service that is not a further
    // "response pending" also ends the wait.
    if (message.payload[0] == service + UdsPositiveResponseOffset)
        return true;
    return message.payload[0] == UdsNegativeResponse && message.payload.size() >= 2 && message.payload[1] == service;
}

} // namespace

void NameDiagnostic(TransportMessage& message)
{
    if (message.IsError() && message.payload.empty())
        return;
    // OBD-II is tried first; UDS only names what OBD-II declines.
    if (!NameObd(message))
        NameUds(message);
}

void DiagnosticNaming::Name(TransportMessage message, std::vector<TransportMessage>& output)
{
    NameDiagnostic(message);
    const uint64_t slot = SlotOf(message);
    const auto held = m_pending.empty() ? m_pending.end() : m_pending.find(slot);
    if (held != m_pending.end()) {
        Pending& pending = held->second;
        // A repeated announcement for the same service folds into the held one. Its frames join,
        // the end time moves on so Expire measures from the latest repeat, and count records how
        // many came.
        if (PendingService(message) == pending.service) {
            pending.announcement.AddFrames(message);
            pending.announcement.endTime = message.endTime;
            ++pending.count;
            m_activity.Touch(pending.place);
            return;
        }
        if (Answers(message, pending.service)) {
            // One row for the answer, listing the announcement's frames first.
            TransportMessage listed;
            listed.frames = std::move(pending.announcement.frames);
            listed.framesLeftOut = pending.announcement.framesLeftOut;
            listed.AddFrames(message);
            message.frames = std::move(listed.frames);
            message.framesLeftOut = listed.framesLeftOut;
            const std::string note =
                Substituted(Translated("TransportMessage", "after %1 x response pending"), {std::to_string(pending.count)});
            message.decoded = message.decoded.empty() ? note : message.decoded + " (" + note + ")";
            m_activity.Remove(pending.place);
            m_pending.erase(held);
            output.push_back(std::move(message));
            return;
        }
        // Anything else on that identifier ends the wait: the announcement goes out alone, ahead
        // of the new message, which is then handled like any other.
        Release(held, output);
    }
    if (const auto service = PendingService(message)) {
        if (m_pending.size() >= MaxHeld)
            Release(m_pending.find(m_activity.LeastRecent()), output);
        const SessionQueue::Place place = m_activity.Add(slot);
        m_pending[slot] = Pending{std::move(message), *service, 1, place};
        return;
    }
    output.push_back(std::move(message));
}

void DiagnosticNaming::Release(std::unordered_map<uint64_t, Pending>::iterator held, std::vector<TransportMessage>& output)
{
    output.push_back(std::move(held->second.announcement));
    m_activity.Remove(held->second.place);
    m_pending.erase(held);
}

void DiagnosticNaming::Expire(uint64_t nowMicros, std::vector<TransportMessage>& output)
{
    // Least recently active first: the walk stops at the first that may still wait.
    while (!m_activity.Empty()) {
        const auto held = m_pending.find(m_activity.LeastRecent());
        const uint64_t since = held->second.announcement.endTime.TotalMicros();
        // The first test keeps the subtraction from wrapping when nowMicros lies before the
        // announcement's end.
        if (!(nowMicros > since && nowMicros - since > PendingMicros))
            break;
        Release(held, output);
    }
}

void DiagnosticNaming::Finish(std::vector<TransportMessage>& output)
{
    std::vector<TransportMessage> left;
    for (auto& [slot, pending] : m_pending)
        left.push_back(std::move(pending.announcement));
    m_pending.clear();
    m_activity.Clear();
    // The map's order is arbitrary. Sorting by start time sends the leftovers out in the order
    // they began.
    std::sort(left.begin(), left.end(),
              [](const TransportMessage& a, const TransportMessage& b) { return a.time.TotalMicros() < b.time.TotalMicros(); });
    for (TransportMessage& message : left)
        output.push_back(std::move(message));
}

} // namespace canrx

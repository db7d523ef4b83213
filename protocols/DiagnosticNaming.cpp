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
    return (uint64_t(message.channel) << 33) | (uint64_t(message.extended) << 32) | message.identifier;
}

bool Answers(const TransportMessage& message, uint8_t service)
{
    if (message.payload.empty() || message.IsError())
        return false;
    if (message.payload[0] == service + UdsPositiveResponseOffset)
        return true;
    return message.payload[0] == UdsNegativeResponse && message.payload.size() >= 2 && message.payload[1] == service;
}

} // namespace

void NameDiagnostic(TransportMessage& message)
{
    if (message.IsError() && message.payload.empty())
        return;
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
        if (PendingService(message) == pending.service) {
            pending.announcement.frames.insert(pending.announcement.frames.end(), message.frames.begin(), message.frames.end());
            pending.announcement.endTime = message.endTime;
            ++pending.count;
            return;
        }
        if (Answers(message, pending.service)) {
            std::vector<uint32_t> frames = std::move(pending.announcement.frames);
            frames.insert(frames.end(), message.frames.begin(), message.frames.end());
            message.frames = std::move(frames);
            const std::string note =
                Substituted(Translated("TransportMessage", "after %1 x response pending"), {std::to_string(pending.count)});
            message.decoded = message.decoded.empty() ? note : message.decoded + " (" + note + ")";
            m_pending.erase(held);
            output.push_back(std::move(message));
            return;
        }
        output.push_back(std::move(pending.announcement));
        m_pending.erase(held);
    }
    if (const auto service = PendingService(message)) {
        m_pending[slot] = Pending{std::move(message), *service, 1};
        return;
    }
    output.push_back(std::move(message));
}

void DiagnosticNaming::Expire(uint64_t nowMicros, std::vector<TransportMessage>& output)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const uint64_t since = it->second.announcement.endTime.TotalMicros();
        if (nowMicros > since && nowMicros - since > PendingMicros) {
            output.push_back(std::move(it->second.announcement));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

void DiagnosticNaming::Finish(std::vector<TransportMessage>& output)
{
    std::vector<TransportMessage> left;
    for (auto& [slot, pending] : m_pending)
        left.push_back(std::move(pending.announcement));
    m_pending.clear();
    std::sort(left.begin(), left.end(),
              [](const TransportMessage& a, const TransportMessage& b) { return a.time.TotalMicros() < b.time.TotalMicros(); });
    for (TransportMessage& message : left)
        output.push_back(std::move(message));
}

} // namespace canrx

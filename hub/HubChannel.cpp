/*
 * Keeps one channel's controller status and moves source telegrams toward a window. The server
 * pulls each telegram due by a time with TakeDue and hands it to Process. Process turns a live
 * bus's controller events into status changes; while forwarding, it passes the rest through the
 * reception gate, marking the trigger's telegram and applying its behaviour. Apply changes the
 * status for commands and appends event telegrams to the caller's vector. The status, the gate and
 * the note are shared by these paths, and TakeNote hands each note out once.
 */
#include "HubChannel.h"

#include <algorithm>
#include <cstdio>

namespace canrx::hub {

namespace {

bool IsFrame(const WireTelegram& telegram)
{
    // A telegram without the error, overrun or event flag is a data frame.
    return !(telegram.flags & (WireFlags::ErrorFrame | WireFlags::Overrun | WireFlags::Event));
}

std::string Hex(uint32_t value)
{
    char text[16];
    // The prefix, eight hex digits and the terminator fit in 16 bytes; 0x100 prints "0x100".
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

} // namespace

HubChannel::HubChannel(StationRecord station, std::unique_ptr<TelegramSource> source, uint64_t epochMicros,
                       uint64_t takeLimit)
    : m_station(std::move(station)), m_source(std::move(source)), m_epochMicros(epochMicros), m_takeLimit(takeLimit)
{
    // Only available is set here; the other status bits keep their defaults until an action
    // changes them.
    m_status.available = 1;
}

std::optional<WireTelegram> HubChannel::TakeDue(uint64_t untilMicros)
{
    if (m_sourceEnded)
        return std::nullopt;
    const auto next = m_source->NextTime();
    // A source with nothing left ends the channel; one whose next telegram is later, or not yet
    // known, just yields nothing this round.
    if (!next || *next > untilMicros || *next == TelegramSource::NotYet) {
        m_sourceEnded = !next.has_value();
        return std::nullopt;
    }
    WireTelegram telegram = m_source->Take();
    // Recorded sources count from 0, so a telegram at source time 2,000,000 gets m_epochMicros
    // plus 2,000,000; live telegrams keep their own stamp.
    if (!m_source->Live())
        telegram.timeMicros += m_epochMicros;
    // The telegram that reaches the limit is still returned: with a limit of 3, the third call
    // returns a telegram and ends the source.
    if (++m_taken >= m_takeLimit)
        m_sourceEnded = true;
    return telegram;
}

bool HubChannel::TakeEndReport()
{
    if (!m_sourceEnded || m_endReported)
        return false;
    m_endReported = true;
    return true;
}

bool HubChannel::Apply(ChannelAction action, uint64_t now, std::vector<WireTelegram>& out)
{
    switch (action) {
    case ChannelAction::Start: return Start(now, out);
    case ChannelAction::Stop: return Stop(now, out);
    case ChannelAction::Pause: return Pause(true, now, out);
    case ChannelAction::Continue: return Pause(false, now, out);
    case ChannelAction::BusOff: return BusOff(now, out);
    case ChannelAction::Recover: return Recover();
    }
    // Reached only for a value outside the enumerators.
    return false;
}

WireTelegram HubChannel::Event(EntryKind kind, uint64_t now)
{
    WireTelegram telegram;
    telegram.timeMicros = now;
    telegram.flags = WireFlags::Event;
    // FollowControllerEvent reads the kind back from this same byte.
    telegram.data[0] = static_cast<uint8_t>(kind);
    return telegram;
}

bool HubChannel::Start(uint64_t now, std::vector<WireTelegram>& out)
{
    // A restart also brings a bus-off controller back.
    if (m_status.started && !m_status.busOff)
        return false;
    m_status.started = 1;
    m_status.busOff = 0;
    m_status.busWarning = 0;
    out.push_back(Event(EntryKind::Start, now));
    return true;
}

bool HubChannel::Stop(uint64_t now, std::vector<WireTelegram>& out)
{
    // Stopping leaves bus-off and receiving-stopped as they are.
    if (!m_status.started)
        return false;
    m_status.started = 0;
    out.push_back(Event(EntryKind::Stop, now));
    return true;
}

bool HubChannel::Pause(bool stop, uint64_t now, std::vector<WireTelegram>& out)
{
    // Pausing a paused channel or continuing a running one changes nothing; the flag is toggled
    // even when the controller is not started.
    if ((m_status.receivingStopped != 0) == stop)
        return false;
    // The pause event goes out before forwarding ends, the continue event once it resumes.
    m_status.receivingStopped = stop ? 1 : 0;
    out.push_back(Event(stop ? EntryKind::Pause : EntryKind::Continue, now));
    return true;
}

bool HubChannel::BusOff(uint64_t now, std::vector<WireTelegram>& out)
{
    if (!m_status.started || m_status.busOff)
        return false;
    m_status.busWarning = 1;
    m_status.busOff = 1;
    WireTelegram error;
    error.timeMicros = now;
    error.flags = WireFlags::ErrorFrame;
    error.data[0] = 0x80;  // bit error while transmitting
    // The error frame goes out before the bus-off event, so the window sees the cause first.
    out.push_back(error);
    out.push_back(Event(EntryKind::BusOff, now));
    return true;
}

bool HubChannel::Recover()
{
    // Unlike Start, appends no event telegram.
    if (!m_status.busOff)
        return false;
    m_status.busOff = 0;
    m_status.busWarning = 0;
    return true;
}

void HubChannel::SetFilter(const IdentifierFilterBlock& filter)
{
    m_filter = filter;
    // The copy serves Filter and DescribeFilter; the gate holds its own.
    m_gate.SetFilter(filter);
}

void HubChannel::SetTrigger(const WireTrigger& trigger)
{
    m_trigger = trigger;
    m_gate.SetTrigger(trigger.ToDocument());
}

GateTelegram GateTelegramOf(const WireTelegram& telegram)
{
    GateTelegram gate;
    // Flags are checked in this order, so a telegram with several flags takes the first matching
    // kind; one with none keeps the default kind.
    if (telegram.flags & WireFlags::ErrorFrame)
        gate.kind = GateTelegram::Kind::ErrorFrame;
    else if (telegram.flags & WireFlags::Overrun)
        gate.kind = GateTelegram::Kind::Overrun;
    else if (telegram.flags & WireFlags::Event)
        gate.kind = GateTelegram::Kind::Event;
    gate.identifier = telegram.identifier & WireIdentifierMask;
    gate.extended = (telegram.identifier & WireExtendedBit) != 0;
    gate.data = telegram.data;
    return gate;
}

bool HubChannel::FollowController()
{
    const auto warning = m_source->BusWarning();
    // A source that reports no warning state, a stopped or bus-off controller, or an unchanged
    // state leaves the status alone.
    if (!warning || !m_status.started || m_status.busOff || (m_status.busWarning != 0) == *warning)
        return false;
    m_status.busWarning = *warning ? 1 : 0;
    return true;
}

bool HubChannel::FollowControllerEvent(const WireTelegram& event, std::vector<WireTelegram>& out)
{
    // The window hears of bus-off and restart whether it is paused or not, as with the
    // simulated bus-off.
    switch (static_cast<EntryKind>(event.data[0])) {
    case EntryKind::BusOff:
        if (!m_status.started || m_status.busOff)
            return false;
        m_status.busOff = 1;
        m_status.busWarning = 1;
        out.push_back(event);
        m_note = "the controller went bus-off";
        return true;
    case EntryKind::Start:
        // A restart counts only out of bus-off; it is forwarded only while the channel is started,
        // otherwise the status is cleared without an event.
        if (!m_status.busOff)
            return false;
        m_status.busOff = 0;
        m_status.busWarning = 0;
        if (m_status.started)
            out.push_back(event);
        m_note = "the controller is back from bus-off";
        return true;
    default:
        return false;
    }
}

bool HubChannel::Process(WireTelegram telegram, std::vector<WireTelegram>& out)
{
    // Live events are taken before the Forwarding check, so they change the status even while
    // paused or stopped; recorded events go through the gate like frames.
    if (m_source->Live() && (telegram.flags & WireFlags::Event))
        return FollowControllerEvent(telegram, out);
    // Telegrams dropped here never reach the gate.
    if (!Forwarding())
        return false;
    const ReceptionGate::Outcome outcome = m_gate.Take(GateTelegramOf(telegram));
    if (!outcome.passed)
        return false;
    if (outcome.fulfilsTrigger) {
        telegram.flags2 |= WireFlags::TriggerFulfilled;
        m_note = "trigger fulfilled by " + (IsFrame(telegram) ? Hex(telegram.identifier & WireIdentifierMask)
                                                                : std::string(telegram.flags & WireFlags::ErrorFrame
                                                                                  ? "an error frame"
                                                                                  : "an overrun"));
    }
    // The fulfilling telegram is appended before the behaviour's event telegram, so the window
    // gets them in that order.
    out.push_back(telegram);
    if (!outcome.behaviourDue)
        return false;
    // Any behaviour other than StopController pauses receiving.
    if (m_gate.Behaviour() == TriggerBehaviour::StopController) {
        Apply(ChannelAction::Stop, telegram.timeMicros, out);
        m_note += std::string(m_note.empty() ? "" : "; ") + "trigger stops the controller";
    } else {
        Apply(ChannelAction::Pause, telegram.timeMicros, out);
        m_note += std::string(m_note.empty() ? "" : "; ") + "trigger stops receiving";
    }
    return true;
}

std::string HubChannel::TakeNote()
{
    std::string note;
    // Swapping leaves m_note empty, so each note is reported once.
    note.swap(m_note);
    return note;
}

std::string DescribeStatus(const ControllerStatus& status)
{
    char text[160];
    std::snprintf(text, sizeof text, "available=%u started=%u receiving-stopped=%u bus-warning=%u bus-off=%u",
                  status.available, status.started, status.receivingStopped, status.busWarning, status.busOff);
    return text;
}

std::string DescribeFilter(const IdentifierFilterBlock& filter)
{
    // Counts the nonzero entries of the accepted table; with 3 of them it reads "on, 3 of 2048
    // standard identifiers pass".
    const auto passing = std::count_if(filter.accepted.begin(), filter.accepted.end(), [](uint8_t a) { return a; });
    if (!filter.enabled)
        return "off";
    return "on, " + std::to_string(passing) + " of 2048 standard identifiers pass";
}

std::string DescribeTrigger(const WireTrigger& trigger)
{
    if (!trigger.enabled)
        return "off";
    static const char* const conditions[] = {"identifier", "data", "error frame", "overrun"};
    std::string text = "on, condition ";
    text += trigger.condition < 4 ? conditions[trigger.condition] : "unknown";
    // Only conditions 0 and 1, identifier and data, show an identifier.
    if (trigger.condition <= 1)
        text += " " + Hex(trigger.identifier & WireIdentifierMask);
    text += ", after " + std::to_string(trigger.after);
    // A behaviour of 1 reads as stop controller; every other value reads as stop receiving.
    text += trigger.behaviour == 1 ? ", stop controller" : ", stop receiving";
    return text;
}

} // namespace canrx::hub

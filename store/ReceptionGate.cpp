/*
 * Applies the identifier filter and the trigger to one telegram at a time. Passes and Fulfils
 * answer without changing state. Take combines them: it disarms the trigger on its first hit, then
 * counts passing telegrams down to the behaviour. SetTrigger re-arms the trigger and clears any
 * countdown.
 */
#include "ReceptionGate.h"

#include <algorithm>

namespace canrx {

ReceptionGate::ReceptionGate(const IdentifierFilterBlock& filter, const TriggerBlock& trigger) : m_filter(filter)
{
    SetTrigger(trigger);
}

void ReceptionGate::SetTrigger(const TriggerBlock& trigger)
{
    // The block is the form that travels: reading it back drops what the wire cannot carry.
    m_trigger = TriggerSettings::FromBlock(trigger);
    // Only an enabled trigger is armed. With a disabled one, Take passes telegrams through without
    // any marks.
    m_armed = m_trigger.enabled != 0;
    m_remainingAfter = -1;
}

bool ReceptionGate::Passes(const GateTelegram& telegram) const
{
    if (!m_filter.enabled || telegram.kind != GateTelegram::Kind::Frame || telegram.extended)
        return true;
    // Standard identifiers have 11 bits, so the mask keeps the index within the accept table.
    return m_filter.accepted[telegram.identifier & 0x7FF] != 0;
}

bool ReceptionGate::Fulfils(const GateTelegram& telegram) const
{
    const bool frame = telegram.kind == GateTelegram::Kind::Frame;
    const auto sameIdentifier = [&] {
        return frame && telegram.identifier == m_trigger.identifier
            && telegram.extended == (m_trigger.identifierType != 0);
    };
    switch (static_cast<TriggerCondition>(m_trigger.condition)) {
    case TriggerCondition::Identifier:
        return sameIdentifier() && MeetsSignalCondition(telegram);
    case TriggerCondition::Data: {
        if (!sameIdentifier())
            return false;
        // Compares no more than the trigger's data length, no more than eight bytes, and no more
        // than the telegram carries.
        const std::size_t count = std::min<std::size_t>({m_trigger.dlc, 8, telegram.data.size()});
        return std::equal(m_trigger.data.begin(), m_trigger.data.begin() + static_cast<long>(count),
                          telegram.data.begin()) && MeetsSignalCondition(telegram);
    }
    case TriggerCondition::ErrorFrame:
        return telegram.kind == GateTelegram::Kind::ErrorFrame;
    case TriggerCondition::Overrun:
        return telegram.kind == GateTelegram::Kind::Overrun;
    }
    // A condition value outside the enum fulfils nothing.
    return false;
}

bool ReceptionGate::MeetsSignalCondition(const GateTelegram& telegram) const
{
    if (!m_condition)
        return true;
    ListEntry frame;
    frame.kind = EntryKind::Message;
    frame.identifier = telegram.identifier;
    frame.extended = telegram.extended ? 1 : 0;
    const std::size_t count = std::min(telegram.data.size(), frame.data.size());
    std::copy_n(telegram.data.begin(), count, frame.data.begin());
    // Lengths up to 8 are their own code. Longer data takes its CAN FD length code, or 15 when its
    // length has none.
    frame.dlc = count <= 8 ? static_cast<uint8_t>(count) : FdLengthCode(count).value_or(15);
    return m_condition->Matches(frame);
}

ReceptionGate::Outcome ReceptionGate::Take(const GateTelegram& telegram)
{
    Outcome outcome;
    if (!Passes(telegram))
        return outcome;
    outcome.passed = true;
    // Blocked telegrams have already returned, so they neither trigger nor count down.
    if (m_armed && Fulfils(telegram)) {
        outcome.fulfilsTrigger = true;
        m_armed = false;
        m_remainingAfter = m_trigger.after;
    } else if (m_remainingAfter > 0) {
        --m_remainingAfter;
    }
    // An after count of 0 makes the behaviour due on the triggering telegram itself. With a count
    // of 2, it becomes due on the second passing telegram after the trigger.
    if (m_remainingAfter == 0) {
        m_remainingAfter = -1;
        outcome.behaviourDue = true;
    }
    return outcome;
}

} // namespace canrx

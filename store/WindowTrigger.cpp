/*
 * Decides whether the window or the main application runs the trigger. For a trigger the window
 * runs, each arriving record is fed through a ReceptionGate, and the gate is reprogrammed whenever
 * the settings differ from those it was last armed with.
 */
#include "WindowTrigger.h"

#include "store/ListEntry.h"

namespace canrx {

void WindowTrigger::SetCondition(std::shared_ptr<const TelegramCondition> condition)
{
    m_condition = std::move(condition);
    m_gate.SetSignalCondition(m_condition);
    // With the armed settings cleared, the next Take loads the gate anew, so a new condition
    // starts from a trigger that has not fired.
    Rearm();
}

bool WindowRunsTrigger(const TriggerSettings& trigger, bool signalCondition)
{
    const auto condition = static_cast<TriggerCondition>(trigger.condition);
    return signalCondition && trigger.enabled != 0
        && (condition == TriggerCondition::Identifier || condition == TriggerCondition::Data);
}

TriggerSettings TriggerForMainApplication(const TriggerSettings& trigger, bool signalCondition)
{
    TriggerSettings sent = trigger;
    if (WindowRunsTrigger(trigger, signalCondition))
        sent.enabled = 0;
    return sent;
}

WindowTrigger::Outcome WindowTrigger::Take(const TriggerSettings& trigger, const RxTelegram& record)
{
    if (!RunsTrigger(trigger))
        return {};
    // Whole settings are compared, so an edit to any field, not only the condition, re-arms the
    // gate.
    if (m_armedFor != trigger) {
        m_gate.SetTrigger(trigger.ToBlock());
        m_armedFor = trigger;
    }
    const ReceptionGate::Outcome outcome = m_gate.Take(GateTelegramOf(record));
    return {outcome.fulfilsTrigger, outcome.behaviourDue};
}

GateTelegram GateTelegramOf(const RxTelegram& record)
{
    GateTelegram gate;
    switch (record.Kind()) {
    case EntryKind::Message: {
        const uint16_t info = record.Info();
        gate.kind = GateTelegram::Kind::Frame;
        gate.identifier = record.Identifier();
        gate.extended = (info & RxInfo::Extended) != 0;
        // Only the bytes the DLC covers go to the gate.
        gate.data = record.Data().first(DlcToByteCount(uint8_t(info & RxInfo::DlcMask)));
        break;
    }
    case EntryKind::Error: gate.kind = GateTelegram::Kind::ErrorFrame; break;
    case EntryKind::Overrun: gate.kind = GateTelegram::Kind::Overrun; break;
    default: gate.kind = GateTelegram::Kind::Event; break;
    }
    return gate;
}

} // namespace canrx

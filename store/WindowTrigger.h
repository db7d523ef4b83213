#pragma once
// A trigger whose condition includes a test on decoded signals. The main application
// knows nothing of the window's symbol files, so the window runs such a trigger itself:
// the main application is told the trigger is off, the window marks the first telegram
// that fulfils the identifier or data condition and the signal condition, counts the
// telegrams after it, and says when the trigger's behaviour (stop receiving, stop the
// controller) is due, which the window then asks of the main application.

#include "store/ReceptionGate.h"
#include "store/RxTelegram.h"
#include "store/TelegramCondition.h"
#include "store/Trigger.h"

#include <memory>
#include <optional>

namespace canrx {

// Whether the window, not the main application, runs a trigger: it is enabled, its
// condition is an identifier or a data pattern (a signal condition applies only to
// frames), and a signal condition is set.
bool WindowRunsTrigger(const TriggerSettings& trigger, bool signalCondition);
// The trigger as the main application is to run it: switched off while the window runs it.
TriggerSettings TriggerForMainApplication(const TriggerSettings& trigger, bool signalCondition);

class WindowTrigger {
public:
    // Null: no signal condition; the main application runs the trigger as before.
    void SetCondition(std::shared_ptr<const TelegramCondition> condition);
    bool HasCondition() const { return m_condition != nullptr; }

    bool RunsTrigger(const TriggerSettings& trigger) const { return WindowRunsTrigger(trigger, HasCondition()); }

    // Arms the trigger again: the next telegram that fulfils it is marked.
    void Rearm() { m_armedFor.reset(); }

    struct Outcome {
        bool fulfils = false;      // the telegram the trigger marks
        bool behaviourDue = false; // reception ends after this telegram
    };
    // One telegram as it arrives, under the document's current trigger settings (new
    // settings arm the trigger anew).
    Outcome Take(const TriggerSettings& trigger, const RxTelegram& record);

private:
    ReceptionGate m_gate;
    std::shared_ptr<const TelegramCondition> m_condition;
    std::optional<TriggerSettings> m_armedFor;
};

// The gate's view of a record as the link hands it over.
GateTelegram GateTelegramOf(const RxTelegram& record);

} // namespace canrx

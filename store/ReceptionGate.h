#pragma once
// What the main application does to each telegram on its way to the window: the
// identifier filter passes or blocks it, the first passing telegram that fulfils the
// trigger condition is marked, and once the trigger's "after" count of further
// telegrams has passed, its behaviour ends reception. The hub runs every source
// telegram through it, and the settings dialog runs a recording through it to show what
// edited settings would have done, so both answer alike.

#include "store/IdentifierFilter.h"
#include "store/TelegramCondition.h"
#include "store/Trigger.h"

#include <cstdint>
#include <memory>
#include <span>

namespace canrx {

// A telegram as the gate looks at it.
struct GateTelegram {
    enum class Kind { Frame, ErrorFrame, Overrun, Event };

    Kind kind = Kind::Frame;
    uint32_t identifier = 0;  // frames only, without an extended flag
    bool extended = false;
    std::span<const uint8_t> data;  // frames only; at least the trigger's data length
};

class ReceptionGate {
public:
    struct Outcome {
        bool passed = false;          // goes to the window
        bool fulfilsTrigger = false;  // the telegram the trigger marks
        bool behaviourDue = false;    // reception ends after this telegram
    };

    ReceptionGate() = default;
    ReceptionGate(const IdentifierFilterBlock& filter, const TriggerBlock& trigger);

    void SetFilter(const IdentifierFilterBlock& filter) { m_filter = filter; }
    // Arms the trigger when it is enabled and forgets a countdown under way.
    void SetTrigger(const TriggerBlock& trigger);
    // A condition on the telegram's signals that the identifier and data conditions
    // must meet as well; the error-frame and overrun conditions ignore it. Null: none.
    void SetSignalCondition(std::shared_ptr<const TelegramCondition> condition) { m_condition = std::move(condition); }

    // The filter alone: events, error frames, overruns and extended frames always pass.
    bool Passes(const GateTelegram& telegram) const;
    // The trigger's condition alone, whether or not it is armed.
    bool Fulfils(const GateTelegram& telegram) const;
    // One telegram through filter and trigger, advancing the trigger's state.
    Outcome Take(const GateTelegram& telegram);

    TriggerBehaviour Behaviour() const { return static_cast<TriggerBehaviour>(m_trigger.behaviour); }

private:
    bool MeetsSignalCondition(const GateTelegram& telegram) const;

    IdentifierFilterBlock m_filter;
    TriggerSettings m_trigger;
    std::shared_ptr<const TelegramCondition> m_condition;
    bool m_armed = false;
    int m_remainingAfter = -1;  // telegrams still passed before the behaviour; -1 idle
};

} // namespace canrx

#pragma once
// A condition on a telegram's identifier and data that is not part of the display
// filter's or the trigger's own settings: a test written as an expression over decoded
// signals (analysis/Expression.h) plugs in here, so the store and the reception gate
// need not know how it decodes. Without one, both behave exactly as before.

#include "store/ListEntry.h"

namespace canrx {

class TelegramCondition {
public:
    virtual ~TelegramCondition() = default;
    // Whether the telegram (a CAN telegram row, or any row made from one, which carries
    // the same identifier and data) meets the condition.
    virtual bool Matches(const ListEntry& telegram) const = 0;
};

} // namespace canrx

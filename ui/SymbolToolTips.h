#pragma once
// What the symbol-file panel's tree says about a message or a signal when the pointer
// rests on it: what a DBC file tells beside the placement (comments, the sending node,
// the cycle time) and the range a DBC signal documents, within which its values are not
// forced. Empty when there is nothing beyond the row's own text.

#include "symbols/SymbolRecords.h"

#include <QString>

namespace canrx {

QString MessageToolTip(const SymbolMessage& message);
QString SignalToolTip(const SymbolMessage& message, const SymbolSignalRef& ref, const SymbolSignal& signal);

} // namespace canrx

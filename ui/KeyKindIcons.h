#pragma once
// The small pictures beside the search-key and trigger-condition kinds: one for telegrams
// (identifier and data), one for faults (error frame and overrun), one for controller
// events and one for reception events, so that the grouped list reads at a glance.
// Drawn here: no icon theme offers CAN pictures.

#include "store/Find.h"

#include <QIcon>

namespace canrx {

enum class KeyKindGroup { Telegram, Fault, Controller, Reception };

KeyKindGroup GroupOf(FindKind kind);
// The group's icon, 16 pixels square, drawn once per group.
QIcon KeyKindIcon(KeyKindGroup group);

} // namespace canrx

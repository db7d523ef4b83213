#pragma once
// One way to write a chosen signal's figures - a value read off the plot, the difference
// between two cursors, a watched minimum or mean - wherever the window shows them: as
// the decoded rows write the signal's values (the places of its scale, the separator of
// its symbol file). A value the list shows as 77.50 reads 77.50 everywhere.

#include "symbols/SignalSampler.h"

#include <QString>

#include <optional>

namespace canrx {

// Without a symbol file that defines the signal, with as many places as the value needs.
QString SignalFigureText(double value, const std::optional<SignalSource>& source);

} // namespace canrx

#pragma once
// The bits an overwrite row lights up, taken as a signal to name: from the lowest data
// bit that changed since the marks were reset to the highest, and the values those bits
// took in the recording, so that the signal's range is filled in from what was seen.

#include "analysis/BehaviourSearch.h"
#include "analysis/ChangeTracker.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace canrx {

class TelegramStore;

// Intel and unsigned, at most 64 bits from the lowest changed one; nothing when no bit
// of the identifier changed (noise does not count).
std::optional<BitRange> ChangedBitRange(uint32_t key, const IdentifierChanges& changes);

// The smallest and largest value of the range in the data telegrams of the scroll list
// the views show; nothing when none holds it, and for a recording read from its files,
// whose rows would all be read again at once, with the window waiting.
std::optional<std::pair<int64_t, int64_t>> ObservedValues(const BitRange& range, const TelegramStore& store);

// The range as a signal named "Found", its minimum and maximum the values observed when
// they are known, else those its bits can hold.
FoundSignal ObservedFoundSignal(const BitRange& range, std::optional<std::pair<double, double>> observed);

} // namespace canrx

#pragma once
// What an identifier filter and a trigger would have done to the telegrams of a
// recording, had the main application applied them while it was received: how many
// telegrams of each identifier the filter passes and blocks, where the trigger fires
// and after which telegram its behaviour ends reception. It runs the recording through
// the same ReceptionGate the hub uses, so the answer is the hub's.

#include "store/IdentifierFilter.h"
#include "store/ReceptionGate.h"
#include "store/Trigger.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace canrx {

class StoredRow;
class TelegramStore;

struct IdentifierPassCount {
    uint32_t identifier = 0;
    bool extended = false;
    uint64_t passed = 0;
    uint64_t blocked = 0;

    friend bool operator==(const IdentifierPassCount&, const IdentifierPassCount&) = default;
};

// A row of the recording: its index in the full scroll list and its telegram number.
struct PreviewRow {
    std::size_t row = 0;
    uint32_t number = 0;

    friend bool operator==(const PreviewRow&, const PreviewRow&) = default;
};

struct ReceptionPreview {
    // Frames by identifier, standard before extended, each in ascending order.
    std::vector<IdentifierPassCount> identifiers;
    uint64_t passedFrames = 0;
    uint64_t blockedFrames = 0;
    // Error frames, overruns and events: the filter lets them all through.
    uint64_t otherRecords = 0;
    // The telegram the trigger marks; none when it is off or never fires.
    std::optional<PreviewRow> triggerRow;
    // The last telegram received before the trigger's behaviour ends reception.
    std::optional<PreviewRow> stopRow;

    friend bool operator==(const ReceptionPreview&, const ReceptionPreview&) = default;
};

// The gate's view of a stored row (the raw row of a decoded telegram).
GateTelegram GateTelegramOf(const StoredRow& row);

// Runs every telegram of the store's full scroll list through the filter and the
// trigger. The filter counts cover the whole recording, also what follows the point
// where the trigger would have ended reception.
// `signalCondition`: the trigger's condition on decoded signals, as the window runs it (null: none).
ReceptionPreview PreviewReception(const TelegramStore& store, const IdentifierFilterBlock& filter,
                                  const TriggerBlock& trigger,
                                  std::shared_ptr<const TelegramCondition> signalCondition = nullptr);

std::ostream& operator<<(std::ostream& out, const ReceptionPreview& preview);

} // namespace canrx

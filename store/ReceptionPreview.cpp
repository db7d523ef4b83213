/*
 * Replays the store's scroll list through a ReceptionGate built from a filter and a trigger, as a
 * preview of reception. GateTelegramOf converts each stored row. PreviewReception feeds the rows
 * to the gate once each, in list order, because the gate keeps trigger state between calls; it
 * tallies passes and blocks per identifier and notes the trigger row and the stop row. operator<<
 * prints the result on one line.
 */
#include "ReceptionPreview.h"

#include "store/StoredRow.h"
#include "store/TelegramStore.h"

#include <algorithm>
#include <unordered_map>

namespace canrx {

// Only message rows carry identifier, format and data into the gate; every kind other than
// message, error and overrun becomes an event.
GateTelegram GateTelegramOf(const StoredRow& row)
{
    GateTelegram gate;
    switch (row.Kind()) {
    case EntryKind::Message:
        gate.kind = GateTelegram::Kind::Frame;
        gate.identifier = row.Identifier();
        gate.extended = row.IsExtended();
        gate.data = row.Data();
        break;
    case EntryKind::Error: gate.kind = GateTelegram::Kind::ErrorFrame; break;
    case EntryKind::Overrun: gate.kind = GateTelegram::Kind::Overrun; break;
    default: gate.kind = GateTelegram::Kind::Event; break;
    }
    return gate;
}

ReceptionPreview PreviewReception(const TelegramStore& store, const IdentifierFilterBlock& filter,
                                  const TriggerBlock& trigger, std::shared_ptr<const TelegramCondition> signalCondition)
{
    ReceptionPreview preview;
    ReceptionGate gate(filter, trigger);
    gate.SetSignalCondition(std::move(signalCondition));
    bool receiving = true;
    // Keyed like the symbol database: bit 31 marks an extended identifier.
    std::unordered_map<uint32_t, IdentifierPassCount> counts;
    const std::size_t size = store.ScrollSize();
    for (std::size_t index = 0; index < size; ++index) {
        const StoredRow& row = store.ScrollRowAt(index);
        // Skipping decoded copies gives one gate call per telegram, but index still counts them,
        // so PreviewRow.row is a position in the full list.
        if (row.IsDecodedCopy())
            continue;
        const GateTelegram telegram = GateTelegramOf(row);
        // After the behaviour the hub forwards nothing more; the filter still counts.
        const ReceptionGate::Outcome outcome =
            receiving ? gate.Take(telegram) : ReceptionGate::Outcome{gate.Passes(telegram), false, false};
        if (telegram.kind != GateTelegram::Kind::Frame) {
            ++preview.otherRecords;
        } else {
            // Standard 0x123 keys as 0x123 and extended 0x123 as 0x80000123, so the same number in
            // the two formats counts apart.
            const uint32_t key = (telegram.extended ? 0x80000000u : 0u) | telegram.identifier;
            IdentifierPassCount& count = counts.try_emplace(key, IdentifierPassCount{telegram.identifier, telegram.extended}).first->second;
            ++(outcome.passed ? count.passed : count.blocked);
            ++(outcome.passed ? preview.passedFrames : preview.blockedFrames);
        }
        // Once reception has stopped, the outcome carries fulfilsTrigger false, so no later row is
        // marked.
        if (outcome.fulfilsTrigger)
            preview.triggerRow = PreviewRow{index, row.Number()};
        if (outcome.behaviourDue) {
            preview.stopRow = PreviewRow{index, row.Number()};
            receiving = false;
        }
    }
    preview.identifiers.reserve(counts.size());
    for (const auto& [key, count] : counts)
        preview.identifiers.push_back(count);
    // The map's order is arbitrary; false sorts before true, so all standard identifiers come
    // first.
    std::sort(preview.identifiers.begin(), preview.identifiers.end(),
              [](const IdentifierPassCount& a, const IdentifierPassCount& b) {
                  return std::pair(a.extended, a.identifier) < std::pair(b.extended, b.identifier);
              });
    return preview;
}

// Each identifier prints in lowercase hex with an x for extended, followed by passed/blocked, e.g.
// 0x1ff:5/2; std::dec switches back to decimal for the counts.
std::ostream& operator<<(std::ostream& out, const ReceptionPreview& preview)
{
    out << "{passed " << preview.passedFrames << " blocked " << preview.blockedFrames << " other "
        << preview.otherRecords;
    for (const IdentifierPassCount& count : preview.identifiers)
        out << " 0x" << std::hex << count.identifier << std::dec << (count.extended ? "x" : "") << ":" << count.passed
            << "/" << count.blocked;
    if (preview.triggerRow)
        out << " trigger row " << preview.triggerRow->row << " #" << preview.triggerRow->number;
    if (preview.stopRow)
        out << " stop row " << preview.stopRow->row << " #" << preview.stopRow->number;
    return out << '}';
}

} // namespace canrx

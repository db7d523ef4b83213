/*
 * Makes a signal of the bits an overwrite row lights up. ChangedBitRange spans from the lowest bit
 * changed since reset to the highest; ObservedValues scans the shown scroll list for the smallest
 * and largest value of that span; ObservedFoundSignal turns the range, with those bounds when
 * known, into a FoundSignal.
 */
#include "analysis/ChangedBits.h"

#include "store/StoredRow.h"
#include "store/TelegramStore.h"

#include <algorithm>
#include <tuple>

namespace canrx {

std::optional<BitRange> ChangedBitRange(uint32_t key, const IdentifierChanges& changes)
{
    std::optional<unsigned> lowest;
    unsigned highest = 0;
    // Changes at bits 3 and 10 give start 3, length 8. Changes at bits 0 and 100 are capped at
    // length 64. Byte order and sign keep the BitRange defaults.
    for (unsigned bit = 0; bit < 64 * 8; ++bit)
        if (changes.BitChangedSinceReset(bit)) {
            lowest = lowest.value_or(bit);
            highest = bit;
        }
    if (!lowest)
        return std::nullopt;
    BitRange range;
    range.messageKey = key;
    range.startBit = uint16_t(*lowest);
    range.length = uint8_t(std::min(64u, highest - *lowest + 1));
    return range;
}

std::optional<std::pair<int64_t, int64_t>> ObservedValues(const BitRange& range, const TelegramStore& store)
{
    std::optional<std::pair<int64_t, int64_t>> seen;
    // Uses the filtered list when a display filter is on, matching what the views show.
    const std::size_t rows = store.IsDisplayFilterInUse() ? store.FilteredScrollSize() : store.ScrollSize();
    if (rows == 0 || store.IsPaged())
        return seen;
    store.ForEachShownScrollRow(0, rows - 1, [&](const StoredRow& row) {
        // Skips non-message rows, remote frames, decoded copies and other keys.
        if (row.Kind() != EntryKind::Message || row.Frame() == FrameType::Remote || row.IsDecodedCopy()
            || MakeMessageKey(row.Identifier(), row.IsExtended()) != range.messageKey)
            return;
        const std::optional<int64_t> value = BitRangeValue(range, row.Data().data(), DlcToByteCount(row.Dlc()));
        if (!value)
            return;
        // The first value starts both bounds; each later value widens them.
        seen = seen ? std::pair(std::min(seen->first, *value), std::max(seen->second, *value)) : std::pair(*value, *value);
    });
    return seen;
}

FoundSignal ObservedFoundSignal(const BitRange& range, std::optional<std::pair<double, double>> observed)
{
    FoundSignal signal = CandidateFoundSignal(range, "Found");
    // Observed bounds replace the limits the bits could hold.
    if (observed)
        std::tie(signal.minimum, signal.maximum) = *observed;
    return signal;
}

} // namespace canrx

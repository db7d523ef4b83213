#pragma once
// The bits of a message's data as the signal editor draws them: a grid of its bytes in
// which the signal being edited, the other signals that can be present in the same frame
// and the bits where they meet are told apart, and the span a drag over the grid marks,
// as the start bit and length of a signal in either byte order.

#include "symbols/DbcParser.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace canrx::dbc {

enum class BitUse { Free, Edited, Other, Overlap };

struct GridBit {
    BitUse use = BitUse::Free;
    std::string otherName;  // the other signal on the bit (Other, Overlap), the first of several
    bool changed = false;   // it changed in the recording (MessageBitGrid leaves it unset)
};

// One entry per data bit of the message (byte * 8 + bit, bit 0 the least significant).
// `replacing` is the place of the signal being edited among the message's own, so that
// its old bits do not count as another's; bits of `edited` beyond the data are left out.
std::vector<GridBit> MessageBitGrid(const DbcMessage& message, const DbcSignal& edited,
                                    std::optional<std::size_t> replacing);

struct BitSpan {
    uint64_t startBit = 0;  // DBC numbering
    uint64_t length = 1;
};

// The signal that covers the bits from `fromBit` to `toBit` (byte * 8 + bit, in either
// order) and every bit between them in the byte order's walk through the data.
BitSpan SpanBetween(unsigned fromBit, unsigned toBit, bool motorola);

} // namespace canrx::dbc

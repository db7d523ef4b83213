#pragma once
// The causes the reassemblers give to failed messages, in the user's language. One place
// for them, so that ISO-TP and J1939 word alike failures alike.

#include "protocols/TransportMessage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace canrx {

// Marks the message failed for `error`; `received` and `announced` count payload bytes.
void MarkIncomplete(TransportMessage& message, TransportError error, uint64_t received, uint64_t announced);
void MarkSequenceError(TransportMessage& message, unsigned got, unsigned expected);
void MarkUnexpected(TransportMessage& message);
void MarkOverflow(TransportMessage& message);
void MarkTooLong(TransportMessage& message, uint64_t announced);
void MarkBadLength(TransportMessage& message, uint64_t announced, std::size_t frameBytes);
// ISO-TP frames whose length field does not fit what they hold: `said` data bytes in a
// single frame that holds `held`; a first frame too short for its length field; a first
// frame announcing what a single frame would carry.
void MarkBadSingleFrame(TransportMessage& message, std::size_t said, std::size_t held);
void MarkShortFirstFrame(TransportMessage& message, std::size_t frameBytes);
void MarkNeedlessFirstFrame(TransportMessage& message, uint64_t announced);
void MarkAborted(TransportMessage& message, unsigned reason);
// The first error a message met stays its error.
void MarkError(TransportMessage& message, TransportError error, std::string text);

// A byte range of an announced message, first and last byte included.
struct ByteRange {
    uint64_t first = 0;
    uint64_t last = 0;
};
// Adds to the error of a message with holes which of its bytes never came ("; missing
// bytes 0-13, 21-40"): its payload then holds only the bytes that came, in order. At most
// a few ranges are named, and how many more there are. With `countToo` (its error is
// another than the incomplete message's) the count of bytes that came is named as well.
void NoteMissing(TransportMessage& message, const std::vector<ByteRange>& missing, bool countToo, uint64_t received,
                 uint64_t announced);
// What a message left out to stay within its limits, as its row says it ("4096 bytes
// kept, 10000 more left out; 65536 frames listed, 4000 more left out"), or empty.
std::string CutText(const TransportMessage& message);

} // namespace canrx

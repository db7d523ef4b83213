#pragma once
// The causes the reassemblers give to failed messages, in the user's language. One place
// for them, so that ISO-TP and J1939 word alike failures alike.

#include "protocols/TransportMessage.h"

#include <cstdint>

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

} // namespace canrx

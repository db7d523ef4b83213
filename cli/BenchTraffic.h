#pragma once
// The diagnostic and J1939 traffic the benchmarks of the transport layer read: rounds of
// about 100 telegrams each, UDS sessions on 0x7E0/0x7E8 (single frames and a VIN over
// several), OBD-II requests on 0x7DF with their answers, 29-bit diagnostics on 0x18DA,
// J1939 broadcast sessions (DM1), connections with clear to send, the engine group
// 0xF004 of 20 sources at a bus schedule, and plain 11-bit telegrams that carry no
// protocol.

#include "document/LogFormat.h"
#include "protocols/TrafficSynthesis.h"

#include <cstdint>
#include <vector>

namespace canrx::cli {

// Appends round number `round` (its counters and OBD-II values differ from round to round).
void AppendMixedRound(std::vector<SynthFrame>& out, uint32_t round);

// The frame as a log's record on channel 1 at `micros` since the epoch.
LogRecord SynthRecord(const SynthFrame& frame, uint64_t micros);

} // namespace canrx::cli

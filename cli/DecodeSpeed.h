#pragma once
// The per-signal cost of decoding, measured the same way for either placement rule, so
// that `bench decode` and `bench dbc` put the DBC path beside the .symx path in one run.

#include <string>

namespace canrx::cli {

struct DecodeSpeed {
    double symxNs = 0;  // extraction + physical value per signal, .symx rule
    double dbcNs = 0;   // the same over the same generated messages as a DBC file
    std::size_t signals = 0;
};

// 500 messages of 10 signals each (both byte orders, signed and unsigned, one
// multiplexed message), once as .symx records and once as DBC text read by the window's
// loader; the figures are medians over passes of at least `seconds`.
DecodeSpeed MeasureDecodeSpeed(double seconds);

// "  extraction + physical value ..." lines for both rules and their ratio.
void PrintDecodeSpeed(const DecodeSpeed& speed);

} // namespace canrx::cli

#pragma once
// The parse figures of canrx-cli bench dbc: a generated file of 20,000 signals, and the
// files that once made reading DBC quadratic or exhaust memory.

namespace canrx::cli {

// Prints the figures; false when a generated file did not read completely.
bool BenchDbcParse(double seconds);

} // namespace canrx::cli

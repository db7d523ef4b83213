#pragma once
// The parse figures of canrx-cli bench dbc: a generated file of 20,000 signals, and the
// files that once made reading DBC quadratic, overflow the stack or exhaust memory.

namespace canrx::cli {

// Prints the figures; false when a generated file did not read completely.
bool BenchDbcParse(double seconds);

// The figures of files of unusual shape (BenchDbcShapes.cpp): long multiplexor chains,
// and the memory a conversion of long VAL_ and CM_ runs takes per byte of the file.
bool BenchDbcShapes(double seconds);

} // namespace canrx::cli

#pragma once
// The text one signal shows for one telegram: decimal with the user's decimal separator,
// hexadecimal, an enumeration entry, or a float or double value, followed by the unit.

#include "symbols/SymbolRecords.h"

#include <cstdint>
#include <string>

namespace canrx {

// Appends the signal's text for the given data word (the first 8 data bytes, little
// endian). Appends nothing for combinations that cannot be shown (a float that is not
// 4 bytes long, a double that is not 8, unknown data or format types).
void AppendSignalText(std::string& out, uint64_t dataWord, const SymbolSignal& signal, unsigned startBit,
                      char decimalSeparator);

// Fixed-point text of a value with the given decimal places, "." as separator
// (the form "%.*f" gives).
void AppendFixed(std::string& out, double value, int places);

} // namespace canrx

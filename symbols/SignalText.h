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

// The same for a signal of a DBC-rule message at its precomputed placement; `data` holds
// 64 bytes. A raw value with a text shows the text alone.
void AppendDbcSignalText(std::string& out, const uint8_t* data, const SymbolSignal& signal,
                         const DbcBitPlacement& placement, char decimalSeparator);

// The text a raw value stands for, as the decoded row shows it in place of the number:
// a value-table entry of an integer DBC-rule signal, an enumeration entry of a .symx
// one shown as an enumeration; null when the value has none.
const std::string* ValueText(const SymbolSignal& signal, uint64_t bits, PlacementRule rule);

// Appends the unit behind a number; one that begins with a digit, a sign or a separator
// is set off by a blank so that it does not read as part of the number.
void AppendUnit(std::string& out, const std::string& unit);

// Fixed-point text of a value with the given decimal places, "." as separator
// (the form "%.*f" gives).
void AppendFixed(std::string& out, double value, int places);

// A figure of a signal that no telegram carries as such - a minimum, a mean, a
// difference, a value read off a plot - written as the signal's decoded values are:
// the places of its scale (six for a float), the given separator, no unit. "NaN" for
// what is not a number.
void AppendSignalFigure(std::string& out, double value, const SymbolSignal& signal, char decimalSeparator);

} // namespace canrx

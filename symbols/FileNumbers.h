#pragma once
// Number texts of symbol files, read the way the C library's atoi, atof and strtoul read
// them (leading blanks, a prefix that is a number, 0 when there is none) but always with
// "." as decimal separator, whatever the process locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace canrx {

// Decimal integer; saturates instead of overflowing.
int64_t ParseDecimalInteger(std::string_view text);
// Decimal floating point; 0.0 when the text does not start with a number.
double ParseDouble(std::string_view text);
// Hexadecimal, with or without "0x"; saturates at 0xFFFFFFFF.
uint32_t ParseHexadecimal(std::string_view text);
// Decimal, "0x"-prefixed hexadecimal or "0"-prefixed octal; saturates at 0xFFFFFFFF.
uint32_t ParseUnsignedAnyBase(std::string_view text);

// "%f" with the zeros after the decimal point removed down to one digit (2.5, 3.0).
std::string TrimmedFixed(double value);
// Fixed point with exactly the given decimal places.
std::string FixedText(double value, int places);
// Upper-case hexadecimal with "0x", padded with zeros to the given digits.
std::string HexText(uint32_t value, int digits);

} // namespace canrx

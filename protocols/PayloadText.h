#pragma once
// The small pieces of text the protocol decoders write: hexadecimal bytes and words, and a
// value shown as text when it reads as text and as bytes when not.

#include <cstdint>
#include <span>
#include <string>

namespace canrx {

std::string HexByteText(uint8_t value);   // "7F"
std::string HexWord(uint16_t value);      // "F190"
std::string HexBytes(std::span<const uint8_t> bytes);  // "01 02 03"
void AppendHexBytes(std::string& text, std::span<const uint8_t> bytes);
// Printable ASCII (trailing NULs, spaces and 0xFF padding dropped) in quotes, else the bytes.
std::string ValueText(std::span<const uint8_t> bytes);

} // namespace canrx

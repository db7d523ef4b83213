#pragma once
// Conversion between the UTF-8 strings the program works with and the 8-bit and 16-bit
// character sets of the files it shares with other tools (ISO-8859-1 symbol files,
// document archives with Latin-1 or UTF-16 strings).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace canrx {

std::string Latin1ToUtf8(std::string_view latin1);

// UTF-8 XML text to ISO-8859-1. A character beyond Latin-1 becomes a numeric character
// reference (&#8364;), which any XML reader turns back into the character; use it only
// on serialised XML, where such characters occur in text and attribute values alone.
// Bytes that are not valid UTF-8 become '?'.
std::string Utf8XmlToLatin1(std::string_view utf8);

// Nothing when a character lies beyond Latin-1.
std::optional<std::string> Utf8ToLatin1(std::string_view utf8);

// UTF-16 code units of a UTF-8 text (invalid bytes become U+FFFD), and back (unpaired
// surrogates become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The code point at position i, advancing i; -1 (and one byte) for an invalid sequence.
int32_t NextCodePoint(std::string_view text, std::size_t& i);
void AppendUtf8(std::string& out, char32_t codePoint);

// Text taken from a file, made safe to quote in a message or a line of output: every
// control character (below 0x20, and DEL) becomes \xNN, so that a NUL cannot cut the
// message short, and a line break, tab or escape sequence cannot reach a terminal or
// shift the columns of what follows.
std::string EscapeControlCharacters(std::string_view text);
void AppendEscapingControlCharacters(std::string& out, std::string_view text);

} // namespace canrx

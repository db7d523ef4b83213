#pragma once
// Conversion between the ISO-8859-1 bytes of symbol files and the UTF-8 strings the
// program works with.

#include <string>
#include <string_view>

namespace canrx {

std::string Latin1ToUtf8(std::string_view latin1);

// UTF-8 XML text to ISO-8859-1. A character beyond Latin-1 becomes a numeric character
// reference (&#8364;), which any XML reader turns back into the character; use it only
// on serialised XML, where such characters occur in text and attribute values alone.
// Bytes that are not valid UTF-8 become '?'.
std::string Utf8XmlToLatin1(std::string_view utf8);

} // namespace canrx

/*
 * Converts text between Latin-1, UTF-8 and UTF-16, and escapes control bytes. NextCodePoint is the
 * one UTF-8 decoder that the other conversions share. Each caller handles a malformed sequence its
 * own way: Utf8ToLatin1 rejects the whole input, Utf8ToUtf16 puts U+FFFD in its place, and
 * Utf8XmlToLatin1 writes '?'.
 */
#include "platform/TextCodec.h"

#include <cstdint>

namespace canrx {

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string utf8;
    // Only a capacity hint: it assumes about one byte in eight is non-ASCII and needs a second
    // output byte.
    utf8.reserve(latin1.size() + latin1.size() / 8);
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // A Latin-1 byte is its own code point, so 0x80 to 0xFF take two UTF-8 bytes; 0xE9
            // becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// Requires i < text.size(). On a malformed sequence it moves i on by exactly one byte and returns
// -1, so the caller's loop resumes at the next byte.
int32_t NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra;
    int32_t codePoint;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        codePoint = lead & 0x07;
    } else {
        ++i;
        return -1;
    }
    // Catches a sequence cut off by the end of the text; a lone 0xC3 as the last byte gives -1
    // without reading past the end.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Rejects overlong forms such as C0 80, which decodes to 0, below the 0x80 that two bytes
    // require. It also rejects surrogates and values above 0x10FFFF.
    static constexpr int32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return codePoint;
}

// Picks the length from the value alone. Utf16ToUtf8 turns lone surrogates into U+FFFD before
// calling this.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Returns nothing when any sequence is malformed or any character lies above 0xFF; the euro sign,
// U+20AC, fails the whole text.
std::optional<std::string> Utf8ToLatin1(std::string_view utf8)
{
    std::string latin1;
    latin1.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const int32_t codePoint = NextCodePoint(utf8, i);
        if (codePoint < 0 || codePoint > 0xFF)
            return std::nullopt;
        latin1 += static_cast<char>(codePoint);
    }
    return latin1;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string units;
    units.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        int32_t codePoint = NextCodePoint(utf8, i);
        if (codePoint < 0)
            codePoint = 0xFFFD;
        // U+1F600 minus 0x10000 is 0xF600, which splits into the pair D83D DE00.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(codePoint));
        }
    }
    return units;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string utf8;
    utf8.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = U+1F600. A surrogate without its partner becomes U+FFFD.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            unit = 0xFFFD;
        }
        AppendUtf8(utf8, unit);
    }
    return utf8;
}

// Characters above 0xFF become decimal character references, so € becomes "&#8364;". Malformed
// bytes become '?'.
std::string Utf8XmlToLatin1(std::string_view utf8)
{
    std::string latin1;
    latin1.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const int32_t codePoint = NextCodePoint(utf8, i);
        if (codePoint < 0)
            latin1 += '?';
        else if (codePoint <= 0xFF)
            latin1 += static_cast<char>(codePoint);
        else
            latin1 += "&#" + std::to_string(codePoint) + ";";
    }
    return latin1;
}

void AppendEscapingControlCharacters(std::string& out, std::string_view text)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only bytes below 0x20 and DEL are escaped, tab as "\x09". Bytes from 0x80 up pass
        // unchanged, so UTF-8 sequences stay whole.
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += Digits[byte >> 4];
            out += Digits[byte & 0x0F];
        }
    }
}

std::string EscapeControlCharacters(std::string_view text)
{
    std::string out;
    AppendEscapingControlCharacters(out, text);
    return out;
}

} // namespace canrx

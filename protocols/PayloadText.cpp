/*
 * Formats bytes as uppercase hex from one constant digit table, and shows a value either as quoted
 * text or as hex.
 */
#include "protocols/PayloadText.h"

#include <cstdio>

namespace canrx {

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

} // namespace

// Without snprintf: a flood of messages names two addresses and a service each.
std::string HexByteText(uint8_t value)
{
    // High nibble first, then low nibble, so 0x7F gives "7F".
    return {Digits[value >> 4], Digits[value & 0x0F]};
}

std::string HexWord(uint16_t value)
{
    return {Digits[value >> 12], Digits[(value >> 8) & 0x0F], Digits[(value >> 4) & 0x0F], Digits[value & 0x0F]};
}

std::string HexBytes(std::span<const uint8_t> bytes)
{
    std::string text;
    AppendHexBytes(text, bytes);
    return text;
}

void AppendHexBytes(std::string& text, std::span<const uint8_t> bytes)
{
    // Each byte costs two digits plus at most one separator, so three characters per byte is
    // enough.
    text.reserve(text.size() + bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 0x0F];
    }
}

std::string ValueText(std::span<const uint8_t> bytes)
{
    std::size_t end = bytes.size();
    // Trailing padding is trimmed before the test, so "ABC" followed by 00 FF gives "ABC" in
    // quotes.
    while (end > 0 && (bytes[end - 1] == 0 || bytes[end - 1] == 0xFF || bytes[end - 1] == ' '))
        --end;
    bool printable = end > 0;
    for (std::size_t i = 0; i < end && printable; ++i)
        printable = bytes[i] >= 0x20 && bytes[i] < 0x7F;
    // When every byte is padding, or any kept byte lies outside 0x20 to 0x7E, all the bytes,
    // padding included, are returned in hex.
    if (!printable)
        return HexBytes(bytes);
    return "\"" + std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end)) + "\"";
}

} // namespace canrx

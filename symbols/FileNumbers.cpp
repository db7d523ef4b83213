/*
 * Parses and formats numbers in text without depending on the locale. Integer parsers saturate or
 * truncate instead of failing, and ParseDouble uses from_chars while giving strtod's results on
 * overflow and underflow. Each parser skips leading whitespace, reads what fits and stops at the
 * first character that does not, so malformed text yields a partial value or zero rather than an
 * error.
 */
#include "symbols/FileNumbers.h"

#include "symbols/SignalText.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

namespace canrx {

namespace {

std::string_view SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return text.substr(i);
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // 99 is beyond any base, so any non-digit ends the loop.
    return 99;
}

// Digits of the given base from the start of text; saturates at limit. Negative texts
// wrap the way strtoul wraps them.
uint32_t ParseUnsigned(std::string_view text, int base)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // The prefix counts only when a hexadecimal digit follows it. In base 0, "0x" alone therefore
    // reads as octal 0 and stops at the x.
    const bool hexPrefix = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')
        && DigitValue(text[2]) < 16;
    if (base == 0)
        base = hexPrefix ? 16 : (!text.empty() && text[0] == '0') ? 8 : 10;
    if (base == 16 && hexPrefix)
        text.remove_prefix(2);
    uint64_t value = 0;
    bool saturated = false;
    for (const char c : text) {
        const int digit = DigitValue(c);
        if (digit >= base)
            break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // The check after each digit keeps the uint64_t from overflowing, since a value at most
        // 2^32-1, times a base of at most 36, plus a digit, still fits.
        if (value > std::numeric_limits<uint32_t>::max()) {
            saturated = true;
            break;
        }
    }
    if (saturated)
        return std::numeric_limits<uint32_t>::max();
    const auto result = static_cast<uint32_t>(value);
    // Negation wraps modulo 2^32, so "-1" gives 4294967295.
    return negative ? uint32_t{0} - result : result;
}

} // namespace

int64_t ParseDecimalInteger(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Once value reaches the limit, later digits are dropped, so value * 10 can never overflow.
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 10 - 10;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        if (value < limit)
            value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

double ParseDouble(std::string_view text)
{
    text = SkipBlanks(text);
    // from_chars rejects a leading '+', so it is dropped; "+-" is kept, fails and gives 0.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Like strtod: overflow gives infinity, underflow zero, with the sign kept.
        const bool negative = !text.empty() && text[0] == '-';
        // A '-' after the exponent mark means a negative exponent: "1e-400" gives 0.0, while
        // "-1e400" gives minus infinity.
        const bool tiny = text.find_first_of("eE") != std::string_view::npos
            && text.find('-', text.find_first_of("eE")) != std::string_view::npos;
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    // Any other failure, such as an empty text, gives 0.0.
    return result.ec == std::errc() ? value : 0.0;
}

uint32_t ParseHexadecimal(std::string_view text)
{
    return ParseUnsigned(SkipBlanks(text), 16);
}

uint32_t ParseUnsignedAnyBase(std::string_view text)
{
    return ParseUnsigned(SkipBlanks(text), 0);
}

std::string FixedText(double value, int places)
{
    std::string text;
    AppendFixed(text, value, places);
    return text;
}

std::string TrimmedFixed(double value)
{
    std::string text = FixedText(value, 6);
    const auto point = text.find('.');
    if (point == std::string::npos)
        return text;  // inf, nan
    std::size_t end = text.size();
    // Trailing zeros are trimmed, but one digit after the point is kept: 2.500000 becomes 2.5 and
    // 3.000000 becomes 3.0.
    while (end > point + 2 && text[end - 1] == '0')
        --end;
    text.resize(end);
    return text;
}

std::string HexText(uint32_t value, int digits)
{
    char buffer[16];
    // digits is a minimum width padded with zeros: 255 with 4 digits gives "0x00FF".
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    return buffer;
}

} // namespace canrx

#pragma once
// Splitting a text log's line into its fields and reading the numbers in them, for the
// ASC and text trace readers. Everything works on views of the line: a million lines
// are read without a single allocation.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace canrx::logtext {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

namespace detail {
constexpr std::array<int8_t, 256> HexValues = [] {
    std::array<int8_t, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                                                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                         : -1);
    return values;
}();
} // namespace detail

inline int HexDigit(char c)
{
    return detail::HexValues[static_cast<unsigned char>(c)];
}

inline char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

inline bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && EqualsNoCase(text.substr(0, start.size()), start);
}

inline std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

namespace detail {
// Eight characters at a time where the machine allows it: the logs pad their columns
// with runs of spaces, and a line is read a field at a time.
constexpr bool WordAtATime = std::endian::native == std::endian::little;
constexpr uint64_t EachByte(uint8_t byte)
{
    return 0x0101010101010101ull * byte;
}
inline uint64_t WordAt(const char* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
} // namespace detail

// The first character at or after `p` that is not blank, or `end`.
inline const char* PastBlanks(const char* p, const char* end)
{
    if constexpr (detail::WordAtATime) {
        while (end - p >= 8) {
            const uint64_t others = detail::WordAt(p) ^ detail::EachByte(' ');
            if (others != 0) {
                p += std::countr_zero(others) / 8;
                break;
            }
            p += 8;
        }
    }
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

// The first blank character at or after `p`, or `end`.
inline const char* ToBlank(const char* p, const char* end)
{
    if constexpr (detail::WordAtATime) {
        // Blanks are the only characters up to the space a line holds, but for control
        // characters, which the byte loop below then tells apart.
        while (end - p >= 8) {
            const uint64_t word = detail::WordAt(p);
            const uint64_t low = (word - detail::EachByte(0x21)) & ~word & detail::EachByte(0x80);
            if (low != 0) {
                p += std::countr_zero(low) / 8;
                break;
            }
            p += 8;
        }
    }
    while (p < end && !IsBlank(*p))
        ++p;
    return p;
}

// The blank-separated fields of a line; fields past the last one kept are not split.
template <std::size_t Most>
struct Fields {
    // Plain pointers and lengths: left as they are past `count`, not cleared for every line.
    struct Piece {
        const char* data;
        std::size_t size;
    };
    std::array<Piece, Most> at;
    std::size_t count = 0;

    explicit Fields(std::string_view line)
    {
        const char* p = line.data();
        const char* const end = p + line.size();
        while (count < Most) {
            p = PastBlanks(p, end);
            if (p == end)
                break;
            const char* start = p;
            p = ToBlank(p, end);
            at[count++] = Piece{start, static_cast<std::size_t>(p - start)};
        }
    }
    std::string_view operator[](std::size_t i) const
    {
        return i < count ? std::string_view(at[i].data, at[i].size) : std::string_view();
    }
};

// An unsigned number of the base (10 or 16) of at most `most`; nothing for anything
// else, an empty text among them.
inline std::optional<uint64_t> Unsigned(std::string_view text, int base, uint64_t most)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        const int digit = base == 16 ? HexDigit(c) : (IsDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > most)
            return std::nullopt;
    }
    return value;
}

// A time "seconds.fraction" (the fraction optional when `fractionRequired` is false) in
// microseconds; digits past the sixth of the fraction are below what the store keeps.
// Nothing for other text and for more whole seconds than `mostSeconds`.
inline std::optional<uint64_t> DecimalMicros(std::string_view text, uint64_t mostSeconds, bool fractionRequired,
                                             uint64_t unitMicros = 1'000'000)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    uint64_t seconds = 0;
    std::size_t wholeDigits = 0;
    for (; p < end && IsDigit(*p); ++p, ++wholeDigits) {
        seconds = seconds * 10 + static_cast<uint64_t>(*p - '0');
        if (wholeDigits == 15 || seconds > mostSeconds)
            return std::nullopt;
    }
    if (wholeDigits == 0)
        return std::nullopt;
    if (p == end) {
        if (fractionRequired)
            return std::nullopt;
        return seconds * unitMicros;
    }
    if (*p++ != '.' || p == end || end - p > 12)
        return std::nullopt;
    uint64_t fraction = 0;
    uint64_t scale = unitMicros;
    for (; p < end; ++p) {
        if (!IsDigit(*p))
            return std::nullopt;
        if (scale >= 10) {
            scale /= 10;
            fraction += static_cast<uint64_t>(*p - '0') * scale;
        }
    }
    return seconds * unitMicros + fraction;
}

} // namespace canrx::logtext

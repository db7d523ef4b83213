#pragma once
// Splitting a text log's line into its fields and reading the numbers in them, for the
// ASC and text trace readers. Everything works on views of the line: a million lines
// are read without a single allocation.

#include <array>
#include <cstddef>
#include <cstdint>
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

inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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
            while (p < end && IsBlank(*p))
                ++p;
            if (p == end)
                break;
            const char* start = p;
            while (p < end && !IsBlank(*p))
                ++p;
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
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    if (whole.empty() || whole.size() > 15)
        return std::nullopt;
    const auto seconds = Unsigned(whole, 10, mostSeconds);
    if (!seconds)
        return std::nullopt;
    if (dot == std::string_view::npos && fractionRequired)
        return std::nullopt;
    uint64_t fraction = 0;
    uint64_t scale = unitMicros;
    if (dot != std::string_view::npos) {
        const std::string_view digits = text.substr(dot + 1);
        if (digits.empty() || digits.size() > 12)
            return std::nullopt;
        for (const char c : digits) {
            if (!IsDigit(c))
                return std::nullopt;
            if (scale >= 10) {
                scale /= 10;
                fraction += static_cast<uint64_t>(c - '0') * scale;
            }
        }
    }
    return *seconds * unitMicros + fraction;
}

} // namespace canrx::logtext

/*
 * Parses a user-typed list of hexadecimal identifiers and ranges. The result is either a sorted
 * list without duplicates, or the first fault together with the part that caused it. Parts splits
 * the text into items, Hexadecimal reads each end of an item, and Parse checks each item, expands
 * ranges and finally sorts.
 */
#include "IdentifierListText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace canrx {

namespace {

bool IsSeparator(char c)
{
    return c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c));
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Splits at separators, keeping blanks around a range's dash inside its part:
// "100 - 1FF" is one part.
std::vector<std::string_view> Parts(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    // Example: "100 - 1FF, 7FF" gives the parts "100 - 1FF" and "7FF"; the blank after 100 is kept
    // because a dash follows it.
    while (at < text.size()) {
        while (at < text.size() && IsSeparator(text[at]))
            ++at;
        if (at == text.size())
            break;
        std::size_t end = at;
        while (end < text.size()) {
            if (text[end] == '-') {
                ++end;
                while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end])))
                    ++end;
                continue;
            }
            if (IsSeparator(text[end])) {
                // A dash after the blanks continues the part.
                std::size_t next = end;
                while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next])))
                    ++next;
                if (next < text.size() && text[next] == '-') {
                    end = next;
                    continue;
                }
                break;
            }
            ++end;
        }
        parts.push_back(text.substr(at, end - at));
        at = end;
    }
    return parts;
}

std::optional<uint32_t> Hexadecimal(std::string_view text)
{
    text = Trimmed(text);
    // The 0x prefix is dropped only when something follows it. At most eight digits are taken, so
    // the value fits in 32 bits. Trailing characters or a leading sign make the parse fail.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

IdentifierListText IdentifierListText::Parse(std::string_view text, uint32_t largestIdentifier)
{
    IdentifierListText result;
    // fail discards the identifiers gathered from earlier parts, so a result with a fault never
    // carries a partial list.
    const auto fail = [&result](Fault fault, std::string_view part) {
        result.identifiers.clear();
        result.fault = fault;
        result.badPart = std::string(part);
        return result;
    };
    const std::vector<std::string_view> parts = Parts(text);
    if (parts.empty())
        return fail(Fault::Empty, {});
    for (const std::string_view part : parts) {
        // Everything before the first dash is the first identifier and everything after it is the
        // last; a part with no dash is a range of one. A second dash lands in the last half, where
        // it fails as not hexadecimal, as does an empty side such as "-5".
        const std::size_t dash = part.find('-');
        const std::optional<uint32_t> first = Hexadecimal(part.substr(0, dash));
        const std::optional<uint32_t> last =
            dash == std::string_view::npos ? first : Hexadecimal(part.substr(dash + 1));
        // Faults are checked in this order, and the first failing part ends the parse.
        if (!first || !last)
            return fail(Fault::NotHexadecimal, part);
        if (*first > largestIdentifier || *last > largestIdentifier)
            return fail(Fault::TooLarge, part);
        if (*last < *first)
            return fail(Fault::Reversed, part);
        for (uint32_t identifier = *first; identifier <= *last; ++identifier)
            result.identifiers.push_back(identifier);
    }
    // Overlapping ranges add some identifiers twice; sorting and then unique leaves each once. For
    // example, "7FF, 100-102, 101" gives 100, 101, 102, 7FF.
    std::sort(result.identifiers.begin(), result.identifiers.end());
    result.identifiers.erase(std::unique(result.identifiers.begin(), result.identifiers.end()),
                             result.identifiers.end());
    return result;
}

} // namespace canrx

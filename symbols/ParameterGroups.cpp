/*
 * Appends the sender address to a group name as two hex digits.
 */
#include "symbols/ParameterGroups.h"

namespace canrx {

std::string NameWithSource(std::string_view name, uint8_t source)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(name.size() + 5);
    text += name;
    text += " (";
    // High nibble first: source 0x3C gives "3C".
    text += Digits[source >> 4];
    text += Digits[source & 0x0F];
    text += ')';
    return text;
}

} // namespace canrx

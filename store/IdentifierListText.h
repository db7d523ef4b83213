#pragma once
// Identifiers typed or pasted as text, such as "100-1FF, 7DF": hexadecimal identifiers
// (an "0x" in front is allowed) and inclusive ranges "first-last", separated by commas,
// semicolons, blanks or line breaks. The filter page moves what such a text names in one
// step instead of the user scrolling through 2,048 entries.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

struct IdentifierListText {
    enum class Fault {
        None,
        Empty,          // nothing but separators
        NotHexadecimal, // a part that is no hexadecimal number
        TooLarge,       // above the largest identifier
        Reversed,       // a range whose last identifier lies before its first
    };

    std::vector<uint32_t> identifiers;  // ascending, each once
    Fault fault = Fault::None;
    std::string badPart;                // the part the fault is about, as typed

    explicit operator bool() const { return fault == Fault::None; }

    // Nothing of a text with a fault is taken: the identifiers are then empty.
    static IdentifierListText Parse(std::string_view text, uint32_t largestIdentifier);
};

} // namespace canrx

#pragma once
// System colours as 0x00BBGGRR values, the form rows and symbol files store.

#include <cstdint>

namespace canrx {

enum class SystemColour { WindowText, GrayText, Window, Highlight, HighlightText };

constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

class SystemColours {
public:
    virtual ~SystemColours() = default;
    virtual uint32_t Colour(SystemColour which) const = 0;
};

// The classic light scheme: black text, grey disabled text, white window.
class FixedSystemColours final : public SystemColours {
public:
    uint32_t Colour(SystemColour which) const override;
};

} // namespace canrx

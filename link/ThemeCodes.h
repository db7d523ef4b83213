#pragma once
// Theme codes of PKG_THEME and the look each one names.

#include <cstdint>
#include <string_view>

namespace canrx {

constexpr uint32_t FirstThemeCode = 0x7436;
constexpr uint32_t LastThemeCode = 0x7448;

// The paint-manager name the main application means by a code ("CExtPaintManagerXP",
// ...); empty for a code outside the table, which the window ignores.
std::string_view ThemeName(uint32_t code);

} // namespace canrx

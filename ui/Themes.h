#pragma once
// The looks the main application can switch a window to with a theme code: each code
// names a family (light, blue, silver, black, dark or the desktop's own) that maps to a
// Qt style and palette.

#include <QChart>
#include <QColor>
#include <QPalette>
#include <QString>

#include <cstdint>
#include <optional>

namespace canrx {

enum class ThemeFamily { Native, Light, Blue, Silver, Black, Dark };

// Nothing for a code outside the table.
std::optional<ThemeFamily> ThemeFamilyOf(uint32_t code);

struct ThemeLook {
    QString style;    // a QStyleFactory key
    QPalette palette;
};

ThemeLook LookOf(ThemeFamily family);

// The theme a window starts with when none is stored: on a themed desktop the light look
// the main application uses by default, or its dark look when the desktop prefers dark;
// otherwise the desktop's own style.
inline constexpr uint32_t ThemedFallbackCode = 0x7444;
inline constexpr uint32_t DarkFallbackCode = 0x7448;
inline constexpr uint32_t UnthemedFallbackCode = 0x743C;
uint32_t FallbackThemeCode(bool desktopThemed, bool desktopDark);

// Whether the window runs on a desktop that draws its own theme: a desktop session on a
// screen, not a bare X server, a remote frame buffer or the offscreen platform.
bool DesktopIsThemed();

// Whether the desktop asks for dark windows: a GTK theme named with its dark variant
// ("Adwaita:dark") or a platform palette whose window is dark. Read before a look is applied.
bool DesktopPrefersDark();

// Whether a palette draws light text on dark ground.
bool IsDark(const QPalette& palette);

// The ground of a data byte that just changed, and the mark of a changed bit, on a light
// or a dark palette: amber, strong enough to be seen at a glance, with the palette's text
// still readable on it.
QColor ChangeHighlightColour(const QPalette& palette);
QColor ChangedBitColour(const QPalette& palette);

// The chart theme that matches a palette, so that the plot wears the window's look.
QChart::ChartTheme ChartThemeOf(const QPalette& palette);

// The text colour drawn on a background: the wanted colour where it is readable (contrast
// ratio at least 4.5), else the wanted colour moved towards the readable fallback until it is.
QColor ReadableOn(const QColor& wanted, const QColor& background, const QColor& fallback);

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);

// Applies a look to the application; keeps track of the code in use so that the same
// code again changes nothing.
class ThemeSwitcher {
public:
    // True when the look changed.
    bool Apply(uint32_t code);
    uint32_t Current() const { return m_current; }

private:
    uint32_t m_current = 0;
    QString m_nativeStyle;  // the desktop's style, remembered before the first switch
};

} // namespace canrx

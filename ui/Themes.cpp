#include "Themes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>

namespace canrx {

std::optional<ThemeFamily> ThemeFamilyOf(uint32_t code)
{
    switch (code) {
    case 0x743C:  // native XP
        return ThemeFamily::Native;
    case 0x7436:
    case 0x7437:
    case 0x7439:
    case 0x743A:
    case 0x743B:
    case 0x7444:
        return ThemeFamily::Light;
    case 0x7438:
    case 0x743D:
    case 0x743E:
    case 0x7441:
    case 0x7445:
        return ThemeFamily::Blue;
    case 0x7440:
    case 0x7443:
    case 0x7446:
        return ThemeFamily::Silver;
    case 0x743F:
    case 0x7442:
    case 0x7447:
        return ThemeFamily::Black;
    case 0x7448:
        return ThemeFamily::Dark;
    default:
        return std::nullopt;
    }
}

namespace {

QPalette Tinted(QColor window, QColor base, QColor text, QColor highlight)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The bevels follow the ground: a light default here draws white frames on a dark look.
    const bool dark = window.lightness() < 128;
    palette.setColor(QPalette::Light, window.lighter(dark ? 160 : 115));
    palette.setColor(QPalette::Midlight, window.lighter(dark ? 130 : 107));
    palette.setColor(QPalette::Mid, dark ? window.lighter(115) : window.darker(130));
    palette.setColor(QPalette::Dark, dark ? window.darker(140) : window.darker(160));
    palette.setColor(QPalette::Shadow, dark ? QColor(10, 10, 10) : window.darker(250));
    palette.setColor(QPalette::PlaceholderText, dark ? text.darker(150) : QColor(120, 120, 120));
    palette.setColor(QPalette::Link, dark ? highlight.lighter(150) : highlight);
    const QColor disabled = text.lightness() > 128 ? text.darker(170) : QColor(120, 120, 120);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return palette;
}

// Fusion draws a checked tool button a shade darker than its ground: on a dark ground the
// two mode buttons looked the same. A checked button here wears the highlight colour.
// Fusion also frames a check box in a shade of the ground, which on a dark ground hides an
// empty box: there it gets a frame in the text colour.
class CheckedToolButtonStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // A list asks for this once per cell it paints, and Fusion works out half a dozen
        // shades of its palette through HSV on every call before it looks at what it is
        // asked for: at the bus limit that was a tenth of painting the list. An unselected
        // row's ground is painted here as Fusion paints it; a selected row is Fusion's.
        if (element == PE_PanelItemViewRow && m_fusion && !(option->state & State_Selected)) {
            PaintItemViewRow(option, painter, widget);
            return;
        }
        if (element == PE_PanelButtonTool && (option->state & State_On)) {
            QColor fill = option->palette.color(QPalette::Highlight);
            const QColor edge = fill;
            fill.setAlpha((option->state & State_MouseOver) ? 110 : 75);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(edge, 1));
            painter->setBrush(fill);
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool checkBox = element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck;
        if (checkBox && option->palette.color(QPalette::Window).lightness() < 128) {
            QColor edge = option->palette.color(QPalette::Text);
            edge.setAlpha((option->state & State_Enabled) ? 160 : 80);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(edge, 1));
            painter->setBrush(Qt::NoBrush);
            const int side = std::min(option->rect.width(), option->rect.height());
            QRectF box(0, 0, side, side);
            box.moveCenter(QRectF(option->rect).center());
            painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
            painter->restore();
        }
    }

private:
    // An unselected row's ground: the alternate ground on every other row, nothing on the rest.
    static void PaintItemViewRow(const QStyleOption* option, QPainter* painter, const QWidget* widget)
    {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (!item || !(item->features & QStyleOptionViewItem::Alternate))
            return;
        QPalette::ColorGroup group = (widget ? widget->isEnabled() : (item->state & State_Enabled)) ? QPalette::Normal
                                                                                                    : QPalette::Disabled;
        if (group == QPalette::Normal && !(item->state & State_Active))
            group = QPalette::Inactive;
        painter->fillRect(item->rect, item->palette.brush(group, QPalette::AlternateBase));
    }

    bool m_fusion = baseStyle() && baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
};

} // namespace

ThemeLook LookOf(ThemeFamily family)
{
    switch (family) {
    case ThemeFamily::Native:
        return {QString(), QPalette()};
    case ThemeFamily::Light:
        return {"Fusion", Tinted(QColor(240, 240, 240), Qt::white, Qt::black, QColor(0, 120, 215))};
    case ThemeFamily::Blue:
        return {"Fusion", Tinted(QColor(214, 228, 245), QColor(242, 247, 255), QColor(21, 66, 139), QColor(51, 153, 255))};
    case ThemeFamily::Silver:
        return {"Fusion", Tinted(QColor(226, 229, 234), QColor(248, 248, 250), QColor(60, 60, 60), QColor(110, 130, 160))};
    case ThemeFamily::Black:
        return {"Fusion", Tinted(QColor(83, 83, 83), QColor(235, 235, 235), Qt::black, QColor(255, 153, 0))};
    case ThemeFamily::Dark:
        return {"Fusion", Tinted(QColor(45, 45, 48), QColor(30, 30, 30), QColor(220, 220, 220), QColor(0, 122, 204))};
    }
    return {};
}

uint32_t FallbackThemeCode(bool desktopThemed, bool desktopDark)
{
    if (!desktopThemed)
        return UnthemedFallbackCode;
    return desktopDark ? DarkFallbackCode : ThemedFallbackCode;
}

bool DesktopIsThemed()
{
    static const QStringList Plain = {"offscreen", "minimal", "vnc", "linuxfb"};
    return !qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP") && !Plain.contains(QGuiApplication::platformName());
}

bool DesktopPrefersDark()
{
    // Qt 6.4 has no colour scheme hint; GTK desktops name the dark variant of their theme,
    // the others give a dark palette to the platform theme.
    const QString gtkTheme = qEnvironmentVariable("GTK_THEME");
    if (!gtkTheme.isEmpty())
        return gtkTheme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive)
               || gtkTheme.contains(QLatin1String("-dark"), Qt::CaseInsensitive);
    return IsDark(QGuiApplication::palette());
}

bool IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

QColor ChangeHighlightColour(const QPalette& palette)
{
    return IsDark(palette) ? QColor(115, 78, 0) : QColor(255, 205, 70);
}

QColor ChangedBitColour(const QPalette& palette)
{
    // Readable (4.5:1) on the lit ground it is drawn on.
    return IsDark(palette) ? QColor(255, 200, 60) : QColor(150, 60, 0);
}

QChart::ChartTheme ChartThemeOf(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    if (IsDark(palette))
        return QChart::ChartThemeDark;
    if (window.lightness() < 128)
        return QChart::ChartThemeBlueCerulean;
    if (window.blue() > window.red() + 20)
        return QChart::ChartThemeBlueIcy;
    return QChart::ChartThemeLight;
}

namespace {

double Luminance(const QColor& colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

namespace {

QColor ComputeReadableOn(const QColor& wanted, const QColor& background, const QColor& fallback)
{
    constexpr double Readable = 4.5;
    if (ContrastRatio(wanted, background) >= Readable)
        return wanted;
    // Keep as much of the wanted hue as reading allows: mix towards the fallback in steps.
    for (int step = 1; step <= 10; ++step) {
        const double f = step / 10.0;
        const QColor mixed = QColor::fromRgbF(float(wanted.redF() * (1 - f) + fallback.redF() * f),
                                              float(wanted.greenF() * (1 - f) + fallback.greenF() * f),
                                              float(wanted.blueF() * (1 - f) + fallback.blueF() * f));
        if (ContrastRatio(mixed, background) >= Readable)
            return mixed;
    }
    return fallback;
}

struct ReadableKey {
    quint64 wanted;
    quint64 background;
    quint64 fallback;
    bool operator==(const ReadableKey&) const = default;
};

struct ReadableKeyHash {
    std::size_t operator()(const ReadableKey& key) const
    {
        return std::hash<quint64>()(key.wanted) ^ (std::hash<quint64>()(key.background) * 31)
               ^ (std::hash<quint64>()(key.fallback) * 1009);
    }
};

quint64 Bits(const QColor& colour)
{
    return quint64(colour.rgba64());
}

} // namespace

QColor ReadableOn(const QColor& wanted, const QColor& background, const QColor& fallback)
{
    if (!wanted.isValid())
        return wanted;
    // Every painted cell asks with one of a few colour pairs, and the rule's powers cost
    // more than the cell's paint (a profile at the bus limit showed it): each pair is worked
    // out once. The key is the colours' full 16-bit channels, all the rule reads.
    thread_local std::unordered_map<ReadableKey, std::optional<QColor>, ReadableKeyHash> known;
    const ReadableKey key{Bits(wanted), Bits(background), Bits(fallback)};
    if (const auto found = known.find(key); found != known.end())
        return found->second ? *found->second : wanted;
    if (known.size() >= 4096)
        known.clear();  // colours picked freely one by one: never a growing table
    const QColor readable = ComputeReadableOn(wanted, background, fallback);
    // The wanted colour itself is handed back as the caller gave it (RGB, HSV or named),
    // not as a copy converted on the way.
    known.emplace(key, readable == wanted ? std::nullopt : std::optional<QColor>(readable));
    return readable;
}

bool ThemeSwitcher::Apply(uint32_t code)
{
    const auto family = ThemeFamilyOf(code);
    if (!family || code == m_current)
        return false;
    m_current = code;
    const ThemeLook look = LookOf(*family);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (m_nativeStyle.isEmpty())
            m_nativeStyle = QApplication::style()->name();
        const QString style = look.style.isEmpty() ? m_nativeStyle : look.style;
        if (QStyle* qstyle = QStyleFactory::create(style))
            QApplication::setStyle(new CheckedToolButtonStyle(qstyle));
        QApplication::setPalette(look.palette);
    }
    return true;
}

} // namespace canrx

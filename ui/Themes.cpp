#include "Themes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>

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
    const QColor disabled = text.lightness() > 128 ? text.darker(170) : QColor(120, 120, 120);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return palette;
}

} // namespace

ThemeLook LookOf(ThemeFamily family)
{
    switch (family) {
    case ThemeFamily::Native:
        return {QString(), QPalette()};
    case ThemeFamily::Light:
        return {"Fusion", Tinted(QColor(240, 240, 240), Qt::white, Qt::black, QColor(0, 120, 215))};
    case ThemeFamily::Blue:
        return {"Fusion", Tinted(QColor(214, 228, 245), Qt::white, QColor(21, 66, 139), QColor(51, 153, 255))};
    case ThemeFamily::Silver:
        return {"Fusion", Tinted(QColor(226, 229, 234), Qt::white, QColor(60, 60, 60), QColor(110, 130, 160))};
    case ThemeFamily::Black:
        return {"Fusion", Tinted(QColor(83, 83, 83), QColor(235, 235, 235), Qt::black, QColor(255, 153, 0))};
    case ThemeFamily::Dark:
        return {"Fusion", Tinted(QColor(45, 45, 48), QColor(30, 30, 30), QColor(220, 220, 220), QColor(0, 122, 204))};
    }
    return {};
}

uint32_t FallbackThemeCode(bool desktopThemed)
{
    return desktopThemed ? ThemedFallbackCode : UnthemedFallbackCode;
}

bool DesktopIsThemed()
{
    static const QStringList Plain = {"offscreen", "minimal", "vnc", "linuxfb"};
    return !qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP") && !Plain.contains(QGuiApplication::platformName());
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
            QApplication::setStyle(qstyle);
        QApplication::setPalette(look.palette);
    }
    return true;
}

} // namespace canrx

#include "ui/Themes.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(Themes, EveryCodeOfTheTableHasAFamily)
{
    for (uint32_t code = 0x7436; code <= 0x7448; ++code)
        EXPECT_TRUE(ThemeFamilyOf(code)) << std::hex << code;
    EXPECT_FALSE(ThemeFamilyOf(0x7435));
    EXPECT_FALSE(ThemeFamilyOf(0x7449));
    EXPECT_EQ(ThemeFamilyOf(0x7447), ThemeFamily::Black);
    EXPECT_EQ(ThemeFamilyOf(0x7446), ThemeFamily::Silver);
}

TEST(Themes, WithoutAStoredThemeAThemedDesktopGetsTheLightLookAndAPlainOneItsOwnStyle)
{
    EXPECT_EQ(ThemeFamilyOf(FallbackThemeCode(true)), ThemeFamily::Light);
    EXPECT_EQ(ThemeFamilyOf(FallbackThemeCode(false)), ThemeFamily::Native);
}

TEST(Themes, SwitchingChangesThePaletteOnceAndIgnoresUnknownCodes)
{
    int argc = 1;
    char name[] = "ui_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ThemeSwitcher switcher;
    EXPECT_TRUE(switcher.Apply(0x7448));
    EXPECT_LT(QApplication::palette().color(QPalette::Base).lightness(), 64) << "the dark look";
    EXPECT_FALSE(switcher.Apply(0x7448)) << "the code in use changes nothing";
    EXPECT_FALSE(switcher.Apply(0x1234));
    EXPECT_EQ(switcher.Current(), 0x7448u);
    EXPECT_TRUE(switcher.Apply(0x7444));
    EXPECT_GT(QApplication::palette().color(QPalette::Base).lightness(), 200);
}

} // namespace
} // namespace canrx

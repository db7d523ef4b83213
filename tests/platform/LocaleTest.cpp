/*
 * Checks date formatting and the decimal separator with fixed patterns, the conversion of Unix
 * seconds to calendar time in UTC and in fixed or system time zones, and the system colour
 * fallback. The system-zone test sets TZ and calls tzset before each query, then unsets TZ so
 * later code sees the default zone.
 */
#include "platform/Locale.h"
#include "platform/QtPlatform.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(Locale, FixedFormats)
{
    // Single-digit days and months get a leading zero, as in 13.02.2009 and 12/01/2026.
    EXPECT_EQ(FixedLocaleFormat(',', "dd.MM.yyyy").ShortDate(2009, 2, 13), "13.02.2009");
    EXPECT_EQ(FixedLocaleFormat('.', "MM/dd/yyyy").ShortDate(2026, 12, 1), "12/01/2026");
    EXPECT_EQ(FixedLocaleFormat('.').DecimalSeparator(), '.');
}

TEST(Locale, UtcAndFixedZones)
{
    EXPECT_EQ(UtcDateTime(0), (LocalDateTime{1970, 1, 1, 0, 0, 0}));
    // 1234567890 s is 14288 days plus 84690 s, and 84690 s is 23:31:30.
    EXPECT_EQ(UtcDateTime(1234567890), (LocalDateTime{2009, 2, 13, 23, 31, 30}));
    // 951782400 lands on the leap day, 29 February 2000.
    EXPECT_EQ(UtcDateTime(951782400), (LocalDateTime{2000, 2, 29, 0, 0, 0}));
    // 0xFFFFFFFF, the largest unsigned 32-bit count, must still convert, landing in 2106.
    EXPECT_EQ(UtcDateTime(0xFFFFFFFFll), (LocalDateTime{2106, 2, 7, 6, 28, 15}));
    // Central European standard time: bias -60, local = UTC + 1 h.
    EXPECT_EQ(FixedTimeZone(-60).ToLocal(1234567890), (LocalDateTime{2009, 2, 14, 0, 31, 30}));
    // The bias is the minutes added to local time to get UTC, so a zone east of UTC has a negative
    // bias.
    EXPECT_EQ(FixedTimeZone(-60).BiasMinutes(), -60);
}

TEST(Locale, SystemZoneFollowsTz)
{
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(SystemTimeZone().BiasMinutes(), 0);
    EXPECT_EQ(SystemTimeZone().ToLocal(1234567890), UtcDateTime(1234567890));
    setenv("TZ", "EST5", 1);  // five hours behind, no daylight time
    tzset();
    // EST5 is five hours behind UTC, so the bias is +300 minutes.
    EXPECT_EQ(SystemTimeZone().BiasMinutes(), 300);
    unsetenv("TZ");
    tzset();
}

TEST(Locale, SystemColoursWithoutGuiUseTheFixedScheme)
{
    // Only the window-text colour is compared.
    EXPECT_EQ(PaletteSystemColours().Colour(SystemColour::WindowText), FixedSystemColours().Colour(SystemColour::WindowText));
}

} // namespace
} // namespace canrx

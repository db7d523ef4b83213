/*
 * Gives the classic light scheme as Rgb values in 0x00BBGGRR order; Highlight, Rgb(0, 120, 215),
 * packs to 0x00D77800.
 */
#include "SystemColours.h"

namespace canrx {

uint32_t FixedSystemColours::Colour(SystemColour which) const
{
    switch (which) {
    case SystemColour::WindowText:
        return Rgb(0, 0, 0);
    case SystemColour::GrayText:
        return Rgb(109, 109, 109);
    case SystemColour::Window:
        return Rgb(255, 255, 255);
    case SystemColour::Highlight:
        return Rgb(0, 120, 215);
    case SystemColour::HighlightText:
        return Rgb(255, 255, 255);
    }
    // A value outside the five enumerators gives 0, which is black.
    return 0;
}

} // namespace canrx

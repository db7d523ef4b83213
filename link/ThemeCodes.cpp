/*
 * Maps a numeric theme code to the name of a paint-manager class from a fixed table of 19 names,
 * and returns an empty view for any code outside FirstThemeCode..LastThemeCode.
 */
#include "ThemeCodes.h"

namespace canrx {

std::string_view ThemeName(uint32_t code)
{
    // The views refer to string literals, so a returned view stays valid for the whole program.
    static constexpr std::string_view names[] = {
        "CExtPaintManager",
        "CExtPaintManagerXP",
        "CExtPaintManagerOffice2003",
        "CExtPaintManagerOffice2003NoThemes",
        "CExtPaintManagerStudio2005",
        "CExtPaintManagerStudio2008",
        "CExtPaintManagerNativeXP",
        "CExtPaintManagerOffice2007_R1",
        "CExtPaintManagerOffice2007_R2_LunaBlue",
        "CExtPaintManagerOffice2007_R2_Obsidian",
        "CExtPaintManagerOffice2007_R2_Silver",
        "CExtPaintManagerOffice2007_R3_LunaBlue",
        "CExtPaintManagerOffice2007_R3_Obsidian",
        "CExtPaintManagerOffice2007_R3_Silver",
        "CExtPaintManagerOffice2010_R1",
        "CExtPaintManagerOffice2010_R2_Blue",
        "CExtPaintManagerOffice2010_R2_Silver",
        "CExtPaintManagerOffice2010_R2_Black",
        "CExtPaintManagerStudio2010",
    };
    // Adding a code to the range without adding its name stops compilation.
    static_assert(sizeof(names) / sizeof(names[0]) == LastThemeCode - FirstThemeCode + 1);
    if (code < FirstThemeCode || code > LastThemeCode)
        return {};
    // FirstThemeCode gives the first name, and FirstThemeCode+18 gives the last.
    return names[code - FirstThemeCode];
}

} // namespace canrx

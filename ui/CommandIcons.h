#pragma once
// The tool bar's own icons, painted in the palette's text colour so that they read on
// every look, light or dark (the style's standard icons are black whatever the ground).

#include <QIcon>

class QPalette;

namespace canrx {

enum class Glyph {
    None,
    Play,
    Stop,
    Pause,
    Filter,
    Trigger,
    Telegrams,
    Undefined,
    IdentifierHex,
    DataHex,
    Font,
    Clear,
    Find,
    FindNext,
    FindPrevious,
    Freeze,
    HighlightChanges,
};

// Empty for Glyph::None.
QIcon GlyphIcon(Glyph glyph, const QPalette& palette);

} // namespace canrx

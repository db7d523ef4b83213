#pragma once
// Draws the plain text of a list cell as the item views' style draws it - the same glyphs
// at the same positions: the style's margins, vertical centring, left, right or centred
// alignment - without laying the text out on every paint. At the bus limit a live list
// shows a screen of texts it has never shown before on every refresh, and the style lays
// each one out three times; that was most of what a window cost.
//
// Texts of Latin-1 characters (the data bytes of the ASCII column among them) are set from
// each character's glyph and advance, measured once per font. A pair of characters is measured together the first time it occurs; a text
// holding a pair the font kerns or joins (a ligature) is laid out whole instead. Every other
// text is laid out once and kept while there is room (a bounded cache).
// What only the style can draw is refused: texts wider than their cell (the style elides
// them), texts ending in a blank, texts with control characters.

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;
class QRect;

namespace canrx {

class CellTextPainter {
public:
    // Draws `text` in `textRect` (the cell less the style's text margin on either side)
    // with the painter's pen, clipped to `cell` as the style clips. False when the style
    // must draw it; nothing was drawn then.
    bool Draw(QPainter& painter, const QFont& font, const QRect& cell, const QRect& textRect, const QString& text,
              Qt::Alignment alignment);

    // Texts laid out and kept so far; a test reads it to see which way a text went.
    int KeptTexts() const { return int(m_shapes.size()); }

private:
    // A text laid out at (0, 0): glyph positions carry the baseline.
    struct Shape {
        QList<QGlyphRun> runs;
        qreal advance = 0;  // what the alignment places
        qreal width = 0;    // what must fit: the advance and the last glyph's overhang
        int height = 0;  // the line's height, rounded up as the style rounds it
        QRectF ink;      // what the glyphs cover, a pixel of antialiasing added
    };
    struct Glyph {
        enum class State : uint8_t { Unknown, Usable, Unusable };
        State state = State::Unknown;
        quint32 index = 0;
        qreal advance = 0;
        qreal overhang = 0;  // ink past the advance, as a line's width counts it
        QRectF ink;
    };
    enum class Pair : uint8_t { Unknown, Independent, Joined };
    static constexpr char16_t FirstComposed = 0x20;
    static constexpr char16_t LastComposed = 0xFF;  // Latin-1: data bytes shown as characters
    static constexpr std::size_t ComposedCount = LastComposed - FirstComposed + 1;
    static constexpr int MaxKeptTexts = 4096;

    void UseFont(const QFont& font);
    const Glyph& GlyphOf(char16_t c);
    bool PairIndependent(char16_t first, char16_t second);
    bool Compose(const QString& text);
    const Shape* ShapeOf(const QString& text);

    QFont m_font;
    bool m_haveFont = false;
    QRawFont m_raw;        // the font's own glyphs, as its layouts use them
    int m_lineHeight = 0;  // of a line in the font's own glyphs
    qreal m_ascent = 0;
    std::array<Glyph, ComposedCount> m_glyphs{};
    std::array<Pair, ComposedCount * ComposedCount> m_pairs{};
    QHash<QString, Shape> m_shapes;
    // The text being composed.
    std::vector<quint32> m_indexes;
    std::vector<QPointF> m_positions;
    qreal m_composedAdvance = 0;
    qreal m_composedWidth = 0;
    QRectF m_composedInk;
    QGlyphRun m_composed;
};

} // namespace canrx

/*
 * Draw first turns away what only the style can draw, then tries Compose, which sets a Latin-1
 * text from per-character glyphs cached by GlyphOf and pair checks cached by PairIndependent. When
 * that fails, ShapeOf lays the whole text out and keeps it in a bounded hash. Either way Draw gets
 * an advance, a width, a rounded height and an ink rectangle, which it uses for alignment, the
 * elision test and the choice whether to clip. UseFont runs first on each Draw: a new font resets
 * every cache, and a layout of "0" gives the raw font, line height and ascent that every
 * per-character check compares against.
 */
#include "CellTextPainter.h"

#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace canrx {

namespace {

// One line, left to right, as the style lays out a cell's text; nothing wraps.
QTextLine LayOutLine(QTextLayout& layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width of 2^20 pixels keeps any cell text from reaching the line's end, so with ManualWrap
    // the one line holds the whole text.
    line.setLineWidth(1 << 20);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

// A line's height as the style rounds it when it centres the line in its cell.
int RoundedHeight(const QTextLine& line)
{
    return int(std::ceil(line.height()));
}

// C0 and C1 control codes and the Unicode line and paragraph separators; Draw hands any text
// holding one of them back to the style.
bool StyleOnly(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

// Fixed-point text positions are 1/64 of a pixel; the style halves the room that way.
qint64 Sixtyfourths(qreal value)
{
    // 10.3 px becomes 659 sixty-fourths; Draw subtracts and halves in these integer units.
    return qRound64(value * 64);
}

} // namespace

void CellTextPainter::UseFont(const QFont& font)
{
    // The same font as last time keeps every cache; measurements from an old font would be void in
    // a new one.
    if (m_haveFont && font == m_font)
        return;
    m_font = font;
    m_haveFont = true;
    m_glyphs.fill(Glyph{});
    m_pairs.fill(Pair::Unknown);
    m_shapes.clear();
    m_raw = QRawFont();
    m_lineHeight = 0;
    QTextLayout layout(QStringLiteral("0"), m_font);
    const QTextLine line = LayOutLine(layout);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Only a single run yields a raw font to compare against; otherwise m_raw stays invalid,
    // GlyphOf and Compose refuse every text, and every text goes through ShapeOf.
    if (runs.size() == 1) {
        m_raw = runs.front().rawFont();
        m_lineHeight = RoundedHeight(line);
        m_ascent = line.ascent();
    }
}

const CellTextPainter::Glyph& CellTextPainter::GlyphOf(char16_t c)
{
    // Precondition: c lies in FirstComposed..LastComposed, which Compose checks first; the space
    // 0x20 is index 0.
    Glyph& glyph = m_glyphs[c - FirstComposed];
    if (glyph.state != Glyph::State::Unknown)
        return glyph;
    // Marked Unusable before any check, so each early return below caches a refusal and the
    // character is not laid out again in this font.
    glyph.state = Glyph::State::Unusable;
    if (!m_raw.isValid())
        return glyph;
    QTextLayout layout(QString(QChar(c)), m_font);
    const QTextLine line = LayOutLine(layout);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Only a glyph of the font's own, on the common baseline, can be set beside others.
    if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1 || runs.front().rawFont() != m_raw
        || RoundedHeight(line) != m_lineHeight || line.ascent() != m_ascent || runs.front().positions().front() != QPointF(0, m_ascent))
        return glyph;
    glyph.index = runs.front().glyphIndexes().front();
    QPointF advance;
    m_raw.advancesForGlyphIndexes(&glyph.index, &advance, 1);
    glyph.advance = advance.x();
    // A line's width reaches past the last glyph's advance where its ink does.
    glyph.overhang = line.naturalTextWidth() - glyph.advance;
    // A line narrower than the glyph's advance gives a negative overhang; the glyph stays
    // Unusable.
    if (glyph.overhang < 0)
        return glyph;
    glyph.ink = m_raw.boundingRect(glyph.index);
    glyph.state = Glyph::State::Usable;
    return glyph;
}

bool CellTextPainter::PairIndependent(char16_t first, char16_t second)
{
    // One entry per ordered pair, 224 by 224: 'A' then 'V' is (0x41-0x20)*224 + (0x56-0x20) =
    // 33*224 + 54 = 7446.
    Pair& pair = m_pairs[(first - FirstComposed) * ComposedCount + (second - FirstComposed)];
    if (pair != Pair::Unknown)
        return pair == Pair::Independent;
    // Preset to Joined so that every failed check below leaves a cached refusal.
    pair = Pair::Joined;
    const Glyph& a = GlyphOf(first);
    const Glyph& b = GlyphOf(second);
    const QChar both[] = {QChar(first), QChar(second)};
    QTextLayout layout(QString(both, 2), m_font);
    const QTextLine line = LayOutLine(layout);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.front().rawFont() != m_raw)
        return false;
    const QList<quint32> indexes = runs.front().glyphIndexes();
    const QList<QPointF> positions = runs.front().positions();
    // Independent only when shaping picked exactly the two glyphs measured alone, put the second
    // at the first's advance (no kerning), and the pair's width is both advances plus the second's
    // overhang; only then do composed positions equal a real layout's.
    if (indexes != QList<quint32>{a.index, b.index} || positions.size() != 2 || positions[0] != QPointF(0, m_ascent)
        || positions[1] != QPointF(a.advance, m_ascent) || line.naturalTextWidth() != a.advance + b.advance + b.overhang)
        return false;
    pair = Pair::Independent;
    return true;
}

bool CellTextPainter::Compose(const QString& text)
{
    if (!m_raw.isValid())
        return false;
    m_indexes.clear();
    m_positions.clear();
    qreal x = 0;
    qreal overhang = 0;
    QRectF ink;
    // Zero marks the first character, which has no pair to check; no composed character is zero,
    // since they start at 0x20.
    char16_t previous = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // One character outside 0x20..0xFF sends the whole text to ShapeOf.
        if (u < FirstComposed || u > LastComposed)
            return false;
        const Glyph& glyph = GlyphOf(u);
        if (glyph.state != Glyph::State::Usable || (previous != 0 && !PairIndependent(previous, u)))
            return false;
        m_indexes.push_back(glyph.index);
        m_positions.emplace_back(x, m_ascent);
        ink |= glyph.ink.translated(x, m_ascent);
        x += glyph.advance;
        // Only the last glyph's overhang counts toward the width, as a line's natural width counts
        // it.
        overhang = glyph.overhang;
        previous = u;
    }
    m_composedAdvance = x;
    m_composedWidth = x + overhang;
    m_composedInk = ink.adjusted(-1, -1, 1, 1);
    return true;
}

const CellTextPainter::Shape* CellTextPainter::ShapeOf(const QString& text)
{
    // Draw uses the returned pointer before any further insertion into the hash.
    const auto found = m_shapes.constFind(text);
    if (found != m_shapes.constEnd())
        return &found.value();
    QTextLayout layout(text, m_font);
    const QTextLine line = LayOutLine(layout);
    // A text that does not come out as one line is refused without being kept, so it is laid out
    // again on every Draw.
    if (layout.lineCount() != 1)
        return nullptr;
    Shape shape;
    shape.runs = layout.glyphRuns();
    shape.width = line.naturalTextWidth();
    shape.height = RoundedHeight(line);
    // The advance ends where the rightmost glyph's advance ends, in whichever run it stands.
    for (const QGlyphRun& run : std::as_const(shape.runs)) {
        shape.ink |= run.boundingRect();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QList<QPointF> advances(indexes.size());
        run.rawFont().advancesForGlyphIndexes(indexes.constData(), advances.data(), int(indexes.size()));
        for (qsizetype i = 0; i < indexes.size(); ++i)
            shape.advance = std::max(shape.advance, positions[i].x() + advances[i].x());
    }
    shape.ink.adjust(-1, -1, 1, 1);
    // Emptying the whole hash at MaxKeptTexts bounds its size without tracking use; later texts
    // are laid out anew.
    if (m_shapes.size() >= MaxKeptTexts)
        m_shapes.clear();
    return &m_shapes.insert(text, std::move(shape)).value();
}

bool CellTextPainter::Draw(QPainter& painter, const QFont& font, const QRect& cell, const QRect& textRect,
                           const QString& text, Qt::Alignment alignment)
{
    if (text.isEmpty())
        return true;  // the style draws nothing either
    // A trailing blank counts for the width but not for the alignment; leave it to the style.
    if (text.back().isSpace())
        return false;
    for (const QChar c : text)
        if (StyleOnly(c))
            return false;
    // Compose and ShapeOf both read caches of the current font, so this must come before them.
    UseFont(font);

    qreal advance = 0;
    qreal width = 0;
    int height = 0;
    QRectF ink;
    const QGlyphRun* runs = nullptr;
    qsizetype runCount = 0;
    const Shape* shape = nullptr;
    if (Compose(text)) {
        advance = m_composedAdvance;
        width = m_composedWidth;
        height = m_lineHeight;
        ink = m_composedInk;
        m_composed.setRawFont(m_raw);
        // The run is filled from the vectors Compose just built and is drawn below, before the
        // next Compose clears them.
        m_composed.setRawData(m_indexes.data(), m_positions.data(), int(m_indexes.size()));
        runs = &m_composed;
        runCount = 1;
    } else {
        shape = ShapeOf(text);
        if (!shape)
            return false;
        advance = shape->advance;
        width = shape->width;
        height = shape->height;
        ink = shape->ink;
        runs = shape->runs.constData();
        runCount = shape->runs.size();
    }
    // The width includes the last glyph's overhang; a text too wide for the rect is left to the
    // style.
    if (width > textRect.width())
        return false;  // elided by the style

    // With textRect 100 px and advance 37.3 px, room = 6400 - 2387 = 4013: right alignment adds
    // 62.70 px, and centring adds 2006/64 = 31.34 px, the halving dropping the odd sixty-fourth.
    const qint64 room = Sixtyfourths(textRect.width()) - Sixtyfourths(advance);
    qreal x = textRect.x();
    if (alignment & Qt::AlignRight)
        x += qreal(room) / 64;
    else if (alignment & Qt::AlignHCenter)
        x += qreal(room / 2) / 64;
    int y = textRect.y();
    if ((alignment & Qt::AlignVCenter) == Qt::AlignVCenter)
        y += textRect.height() / 2 - height / 2;
    else if (alignment & Qt::AlignBottom)
        y += textRect.height() - height;
    const QPointF origin(x, y);

    // The style clips every cell; a clip costs a state save, so only text reaching past
    // its cell pays for one.
    const bool clip = !QRectF(cell).contains(ink.translated(origin));
    if (clip) {
        painter.save();
        painter.setClipRect(cell);
    }
    // Glyph positions carry the baseline, so the origin is the top-left of the line.
    for (qsizetype i = 0; i < runCount; ++i)
        painter.drawGlyphRun(origin, runs[i]);
    if (clip)
        painter.restore();
    return true;
}

} // namespace canrx

/*
 * Paints the tool bar glyphs with QPainter into transparent pixmaps and bundles them into a QIcon,
 * one pixmap for the normal state and one for the disabled state. Paint draws each glyph on a
 * 16-unit grid from an ink colour and an accent colour. GlyphIcon picks both colours from the
 * palette and scales the painter so the grid fills a 32-pixel pixmap.
 */
#include "CommandIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace canrx {

namespace {

// Drawn on a 16 x 16 grid at twice the size, so that the bar's 16 pixels and a 32-pixel
// screen both get a sharp picture.
constexpr int Scale = 2;

// pixelSize is in grid units, because the painter is already scaled. The caller sets the pen,
// which gives the text its colour.
void DrawText(QPainter& painter, const QRectF& box, const QString& text, int pixelSize, bool bold = true)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
}

// The lens is centred at (6, 6) with radius 4, and the handle runs from (9, 9) outward. This
// leaves the lower right free for an arrow.
void DrawMagnifier(QPainter& painter, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(6, 6), 4, 4);
    painter.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9, 9), QPointF(12.5, 12.5));
}

// A small triangle in the lower-right corner, spanning x 10.5 to 15.5 and y 10 to 15. Its tip is
// at the bottom when down is true, at the top otherwise.
void DrawArrow(QPainter& painter, const QColor& ink, bool down)
{
    QPainterPath arrow;
    if (down) {
        arrow.moveTo(10.5, 10);
        arrow.lineTo(15.5, 10);
        arrow.lineTo(13, 15);
    } else {
        arrow.moveTo(10.5, 15);
        arrow.lineTo(15.5, 15);
        arrow.lineTo(13, 10);
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, ink);
}

void Paint(QPainter& painter, Glyph glyph, const QColor& ink, const QColor& accent)
{
    // Shapes are filled without an outline. Cases that stroke set their own pen; that pen carries
    // no further, since each pixmap gets a new painter.
    painter.setPen(Qt::NoPen);
    switch (glyph) {
    case Glyph::None: break;
    case Glyph::Play: {
        QPainterPath play;
        play.moveTo(4, 2.5);
        play.lineTo(13.5, 8);
        play.lineTo(4, 13.5);
        play.closeSubpath();
        painter.fillPath(play, ink);
        break;
    }
    case Glyph::Stop: painter.fillRect(QRectF(3.5, 3.5, 9, 9), ink); break;
    case Glyph::Pause:
        painter.fillRect(QRectF(3.5, 3, 3, 10), ink);
        painter.fillRect(QRectF(9.5, 3, 3, 10), ink);
        break;
    case Glyph::Filter: {
        QPainterPath funnel;
        funnel.moveTo(1.5, 2.5);
        funnel.lineTo(14.5, 2.5);
        funnel.lineTo(9.5, 8.5);
        funnel.lineTo(9.5, 14);
        funnel.lineTo(6.5, 12.5);
        funnel.lineTo(6.5, 8.5);
        funnel.closeSubpath();
        painter.fillPath(funnel, ink);
        break;
    }
    case Glyph::Trigger: {
        QPainterPath bolt;
        bolt.moveTo(9.5, 1);
        bolt.lineTo(3.5, 9);
        bolt.lineTo(7.5, 9);
        bolt.lineTo(5.5, 15);
        bolt.lineTo(12.5, 6.5);
        bolt.lineTo(8.5, 6.5);
        bolt.closeSubpath();
        // Filled with the accent, then outlined in ink at 0.8 units, so its edge is drawn in ink
        // whatever the accent colour is.
        painter.fillPath(bolt, accent);
        painter.setPen(QPen(ink, 0.8));
        painter.drawPath(bolt);
        break;
    }
    case Glyph::Telegrams:
        // Rows of a list, the first one a telegram with its data bytes.
        for (int row = 0; row < 4; ++row) {
            // The rows sit at y 2.5, 6, 9.5 and 13, each 2 units high.
            const double y = 2.5 + row * 3.5;
            painter.fillRect(QRectF(1.5, y, 3, 2), ink);
            painter.fillRect(QRectF(6, y, row == 0 ? 8.5 : 6, 2), row == 0 ? accent : ink);
        }
        break;
    case Glyph::Undefined:
        // The pen is set first, because DrawText takes its text colour from it.
        painter.setPen(ink);
        DrawText(painter, QRectF(0, 0, 16, 16), QStringLiteral("?"), 15);
        break;
    case Glyph::IdentifierHex:
        painter.setPen(ink);
        // The box reaches one unit past each side of the grid, giving the two-letter text a little
        // more room.
        DrawText(painter, QRectF(-1, 0, 18, 16), QStringLiteral("ID"), 10);
        break;
    case Glyph::DataHex:
        painter.setPen(ink);
        DrawText(painter, QRectF(-1, 0, 18, 16), QStringLiteral("0x"), 10);
        break;
    case Glyph::Font:
        painter.setPen(ink);
        DrawText(painter, QRectF(0, 0, 16, 16), QStringLiteral("A"), 14, false);
        break;
    case Glyph::Clear:
        // An emptied list: its frame, and a cross where the rows were.
        painter.setPen(QPen(ink, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    case Glyph::Find:
        // Enlarges the magnifier by 15%, since Find draws no arrow beside it.
        painter.scale(1.15, 1.15);
        DrawMagnifier(painter, ink);
        break;
    case Glyph::FindNext:
        DrawMagnifier(painter, ink);
        DrawArrow(painter, accent, true);
        break;
    case Glyph::FindPrevious:
        DrawMagnifier(painter, ink);
        DrawArrow(painter, accent, false);
        break;
    case Glyph::HighlightChanges:
        // A row of data bytes, the middle one lit.
        painter.fillRect(QRectF(5.5, 4, 5, 8), QColor(255, 190, 40));
        painter.setPen(QPen(ink, 1.2));
        for (const double x : {1.5, 7.0, 12.5}) {
            painter.drawLine(QPointF(x, 5.5), QPointF(x + 2, 5.5));
            painter.drawLine(QPointF(x, 10.5), QPointF(x + 2, 10.5));
        }
        break;
    case Glyph::Freeze: {
        // A snowflake: three strokes through the middle, each with a fork at its ends.
        painter.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap));
        // Drawn around the centre. Each pass draws one vertical stroke with its forks, then turns
        // by 60 degrees, so the three passes give strokes at 0, 60 and 120 degrees and six arms.
        painter.translate(8, 8);
        for (int i = 0; i < 3; ++i) {
            painter.drawLine(QPointF(0, -6.5), QPointF(0, 6.5));
            for (const double end : {-4.5, 4.5}) {
                const double tip = end < 0 ? -6.5 : 6.5;
                painter.drawLine(QPointF(0, end), QPointF(-2, tip));
                painter.drawLine(QPointF(0, end), QPointF(2, tip));
            }
            painter.rotate(60);
        }
        painter.setPen(QPen(accent, 1.3));
        painter.setBrush(accent);
        painter.drawEllipse(QPointF(0, 0), 1.6, 1.6);
        break;
    }
    }
}

} // namespace

QIcon GlyphIcon(Glyph glyph, const QPalette& palette)
{
    if (glyph == Glyph::None)
        return {};
    // Ink and accent come from the active colour group and are used for the normal pixmap.
    const QColor ink = palette.color(QPalette::Active, QPalette::ButtonText);
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
    QIcon icon;
    for (const auto& [mode, colour] :
         {std::pair{QIcon::Normal, ink}, std::pair{QIcon::Disabled, palette.color(QPalette::Disabled, QPalette::ButtonText)}}) {
        QPixmap pixmap(16 * Scale, 16 * Scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // A scale of 2 maps the 16-unit grid onto the 32-pixel pixmap.
        painter.scale(Scale, Scale);
        Paint(painter, glyph, colour, mode == QIcon::Normal ? accent : colour);
        // Ends painting before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

} // namespace canrx

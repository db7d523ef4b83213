/*
 * Checks that CellTextPainter leaves exactly the pixels that the Fusion style's item-view drawing
 * leaves for the same cell. It is given a painter, a font, the cell and an inset text rectangle,
 * and is run over many texts, alignments, fonts and cell heights. Each case paints twice on
 * identical blank images, once through Draw and once through QStyle::CE_ItemViewItem, and compares
 * the whole images. The other tests check which texts Draw declines, leaving them to the style,
 * and which texts it keeps as whole layouts, as counted by KeptTexts.
 */
#include "ui/CellTextPainter.h"

#include "tests/ui/WindowTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <memory>

namespace canrx {
namespace {

// The list cells' texts: the direct drawing must leave the same pixels as the style's.
class CellTextPainterTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every comparison uses the same Fusion instance until
    // TearDownTestSuite releases it.
    static void SetUpTestSuite()
    {
        // The application is set up before the style and any font is made.
        uitest::UiApp();
        s_style.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    static void TearDownTestSuite() { s_style.reset(); }

    static QImage Blank(const QSize& size)
    {
        // Both drawings start from this same off-white premultiplied ground, so any difference the
        // comparison finds comes from the text alone.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(250, 250, 245));
        return image;
    }

    static QStyleOptionViewItem Option(const QFont& font, const QRect& cell, const QString& text, Qt::Alignment alignment,
                                       const QColor& colour)
    {
        // Fills in what CE_ItemViewItem reads: display text only, with no icon or check. The state
        // is enabled and active but not selected, so the style paints no highlight and only the
        // text is left to compare.
        QStyleOptionViewItem option;
        option.rect = cell;
        option.text = text;
        option.font = font;
        option.fontMetrics = QFontMetrics(font);
        option.displayAlignment = alignment;
        option.features = QStyleOptionViewItem::HasDisplay;
        option.textElideMode = Qt::ElideRight;
        option.direction = Qt::LeftToRight;
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        option.showDecorationSelected = true;
        // The same colour is set as the pen in Direct, so both paths draw the text in one colour.
        option.palette.setColor(QPalette::Text, colour);
        return option;
    }

    static QImage ByStyle(const QStyleOptionViewItem& option, const QSize& size)
    {
        QImage image = Blank(size);
        QPainter painter(&image);
        // No widget is passed, so the style draws from the option alone.
        s_style->drawControl(QStyle::CE_ItemViewItem, &option, &painter, nullptr);
        return image;
    }

    // Nothing when the painter refused the text.
    static std::optional<QImage> Direct(CellTextPainter& cells, const QStyleOptionViewItem& option, const QSize& size)
    {
        QImage image = Blank(size);
        QPainter painter(&image);
        // Draw takes no colour argument, so the text colour has to be on the painter's pen before
        // the call.
        painter.setPen(option.palette.color(QPalette::Text));
        // Each side of the text rectangle is inset by the style's focus frame margin plus one, and
        // the comparisons depend on this matching the style's own inset for item text. The full
        // cell is still passed as the first rectangle, and the clipping test shows that it bounds
        // the ink.
        const int margin = s_style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, nullptr) + 1;
        if (!cells.Draw(painter, option.font, option.rect, option.rect.adjusted(margin, 0, -margin, 0), option.text,
                        option.displayAlignment))
            return std::nullopt;
        return image;
    }

    static QFont Font(const char* family, int pixelSize, bool bold = false)
    {
        QFont font{QString::fromLatin1(family)};
        // Pixel sizes keep glyph sizes independent of the screen resolution the test runs at.
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        return font;
    }

    static inline std::unique_ptr<QStyle> s_style;
};

TEST_F(CellTextPainterTest, DrawsEveryKindOfCellTextAsTheStyleDoes)
{
    struct Case {
        const char* text;
        Qt::Alignment alignment;
        int width;
    };
    // Three alignments are used: left and right, both vertically centred, and fully centred.
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    // Widths 33 and 34 for the centred "8" leave an odd and an even spare width, so both roundings
    // of the centre are compared.
    const Case cases[] = {
        {"12.345678", left, 90},
        {"0x1A3", right, 61},
        {"8", centre, 33},
        {"8", centre, 34},
        {"11 22 33 44 55 66 77 88", left, 200},
        {"..A.:..z", left, 80},
        {"AVATAR To Ty r. 7.", left, 180},  // pairs the fonts kern
        {"1A 2F", right, 70},                // ink past the last advance
        {"0x7FA", centre, 61},
        {"Turbo aus", right, 90},
        {"Stufe f", right, 80},
        {"1/min /", centre, 90},
        {"a....\xC3\xB4\xC3\xBF\xC3\xBF", left, 90},         // data bytes as Latin-1 characters
        {"Z...\xC2\xA5\xC3\xB2\xC2\xAD\xC2\xA0x", left, 90},  // yen, soft hyphen, no-break space
        {"office affine", left, 140},       // ligatures
        {"Drehzahl 1210 1/min", right, 170},
        {"Geschwindigkeit \xC3\xBC\x62\x65r 200 km/h", left, 260},  // outside ASCII
        {"\xE2\x80\x9E" "Zitat" "\xE2\x80\x9C \xC2\xB0" "C", centre, 120},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc", left, 120},  // right-to-left inside a left-to-right cell
    };
    const QFont fonts[] = {Font("DejaVu Sans", 12), Font("DejaVu Sans", 13, true), Font("DejaVu Sans Mono", 11),
                           Font("DejaVu Serif", 15)};
    for (const QFont& font : fonts) {
        // One painter serves each font across every case and both heights, so anything it keeps
        // from one text to the next is exercised against the texts that follow.
        CellTextPainter cells;
        for (const Case& c : cases) {
            // Heights 19 and 20 do the same for vertical centring.
            for (const int height : {19, 20}) {
                // The cell sits 7 px in and 3 px down, and the image is 14 px wider than the cell
                // and 26 px high, so ground shows on every side where stray ink would differ. For
                // width 90 the image is 104 by 26.
                const QRect cell(7, 3, c.width, height);
                const QSize size(c.width + 14, 26);
                const QStyleOptionViewItem option
                    = Option(font, cell, QString::fromUtf8(c.text), c.alignment, QColor(20, 40, 160));
                const std::optional<QImage> direct = Direct(cells, option, size);
                // A refusal fails the case outright, since every text here is one the painter must
                // draw itself.
                ASSERT_TRUE(direct) << c.text << " in " << font.family().toStdString();
                EXPECT_EQ(*direct, ByStyle(option, size)) << c.text << " in " << font.family().toStdString() << " "
                                                          << font.pixelSize() << " px, cell height " << height;
            }
        }
    }
}

TEST_F(CellTextPainterTest, KerningAndLigaturesSendTheTextThroughAWholeLayout)
{
    CellTextPainter cells;
    const QFont font = Font("DejaVu Sans", 12);
    const QRect cell(0, 0, 200, 19);
    for (const char* text : {"0123456789", "1A 2B 3C 4D 5E 6F", "12.5"}) {
        ASSERT_TRUE(Direct(cells, Option(font, cell, QString::fromLatin1(text), Qt::AlignLeft, Qt::black), {200, 19}));
    }
    EXPECT_EQ(cells.KeptTexts(), 0) << "digits, hex and blanks are set glyph by glyph";
    // "AVA" kerns and "fit" forms a ligature, so each needs a whole layout and the count rises by
    // one per text, from 0 to 2.
    for (const char* text : {"AVA", "fit"})
        ASSERT_TRUE(Direct(cells, Option(font, cell, QString::fromLatin1(text), Qt::AlignLeft, Qt::black), {200, 19}));
    EXPECT_EQ(cells.KeptTexts(), 2);
}

TEST_F(CellTextPainterTest, LeavesToTheStyleWhatOnlyItDraws)
{
    CellTextPainter cells;
    const QFont font = Font("DejaVu Sans", 12);
    const QRect cell(0, 0, 60, 19);
    // Each text needs something only the style does here: eliding in a 60 px cell, a trailing
    // blank, a tab stop or a second line. So Draw must refuse, and the caller falls back to the
    // style.
    for (const char* text : {"a text far too wide for its cell", "trailing blank ", "tab\there", "line\nbreak"})
        EXPECT_FALSE(Direct(cells, Option(font, cell, QString::fromLatin1(text), Qt::AlignLeft, Qt::black), {60, 19}))
            << text;
}

TEST_F(CellTextPainterTest, ClipsTextReachingPastItsCellAsTheStyleDoes)
{
    // A cell lower than its font: the glyphs reach above and below, and only the cell shows.
    CellTextPainter cells;
    const QFont font = Font("DejaVu Sans", 20);
    // A 20 px font in a 12 px high cell at y 6 inside a 24 px image: unclipped ascenders and
    // descenders would land above row 6 and below row 18, where the style leaves the ground bare.
    const QRect cell(4, 6, 120, 12);
    const QStyleOptionViewItem option = Option(font, cell, QStringLiteral("Ag 1234 Qj"), Qt::AlignLeft | Qt::AlignVCenter,
                                               Qt::darkRed);
    const std::optional<QImage> direct = Direct(cells, option, {130, 24});
    ASSERT_TRUE(direct);
    EXPECT_EQ(*direct, ByStyle(option, {130, 24}));
}

} // namespace
} // namespace canrx

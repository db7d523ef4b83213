/*
 * Paints the cells of a telegram table. paint asks the model for a cell's look and takes the first
 * path that applies: an event row as one coloured band across the row, data bytes lit by the
 * highlighter with bit ticks, text with single characters marked as changed, a direct plain draw,
 * or the base delegate. Type labels are drawn over plain cells as rounded badges. Per-delegate
 * caches are shared between calls: the last ground and its plain text colour, the label font with
 * its widths, and the ASCII advances and byte spans of the current font. PaintHighlightedData must
 * fill m_spans through ByteSpans before it reads them.
 */
#include "TelegramDelegate.h"

#include "ui/TelegramListModel.h"
#include "ui/Themes.h"

#include <QApplication>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyle>
#include <QTableView>

#include <QStringList>

#include <algorithm>
#include <array>

namespace canrx {

namespace {

// One type label: its bit in the model's label mask, its badge text and its base colour.
struct LabelLook {
    int bit;
    const char* text;
    QRgb base;
};

// The order of this table is the order in which badges are drawn from left to right and in which
// TypeLabelsText joins their words. The same index is used by LabelColoursOf and by LabelFont's
// widths.
constexpr LabelLook Labels[] = {
    {TelegramListModel::LabelExt, "Ext", qRgb(40, 100, 190)},
    {TelegramListModel::LabelRtr, "RTR", qRgb(210, 110, 20)},
    {TelegramListModel::LabelFd, "FD", qRgb(120, 60, 170)},
    {TelegramListModel::LabelBrs, "BRS", qRgb(20, 140, 130)},
    {TelegramListModel::LabelSr, "SR", qRgb(110, 110, 110)},
};

// A label's shades, worked out once: lighter() and darker() go through HSV each time.
struct LabelColours {
    QColor base;
    QColor light;
    QColor dark;
};

// The table is built on the first call as a function-local static; label must be below
// std::size(Labels), which is not checked.
const LabelColours& LabelColoursOf(std::size_t label)
{
    static const auto table = [] {
        std::array<LabelColours, std::size(Labels)> colours;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const QColor base(Labels[i].base);
            // The lighter shade is the top of each badge's gradient and the darker one its
            // outline.
            colours[i] = {base, base.lighter(170), base.darker(170)};
        }
        return colours;
    }();
    return table[label];
}

// Kinds 3, 4, 5 and 6 get play, stop and pause icons; every other kind, 8 included, gets the
// critical message icon.
QIcon EventIcon(int kind)
{
    QStyle* style = QApplication::style();
    switch (kind) {
    case 3: return style->standardIcon(QStyle::SP_MediaPlay);
    case 4: return style->standardIcon(QStyle::SP_MediaStop);
    case 5:
    case 6: return style->standardIcon(QStyle::SP_MediaPause);
    default: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    }
}

} // namespace

TelegramDelegate::TelegramDelegate(QTableView& view, const TelegramListModel& model)
    : QStyledItemDelegate(&view), m_view(view), m_model(model)
{
}

// The band ground for each event kind, with a darker variant for dark palettes. Kinds other than
// 3, 4, 5, 6 and 8 get an invalid colour.
QColor TelegramDelegate::BandColour(int eventKind, bool dark)
{
    switch (eventKind) {
    case 3: return dark ? QColor(30, 90, 40) : QColor(180, 255, 180);
    case 4: return dark ? QColor(110, 35, 35) : QColor(255, 180, 180);
    case 5: return dark ? QColor(30, 65, 120) : QColor(136, 192, 255);
    case 6: return dark ? QColor(35, 80, 110) : QColor(164, 220, 255);
    // Pure red would give its white text a contrast of 4:1 only.
    case 8: return dark ? QColor(170, 0, 0) : QColor(220, 0, 0);
    default: return {};
    }
}

QColor TelegramDelegate::BandTextColour(int eventKind, bool dark)
{
    // Black text is used only on the light bands; kind 8's red takes white text on either palette.
    return dark || eventKind == 8 ? QColor(Qt::white) : QColor(Qt::black);
}

// Keeps the last ground and its answer, so rows sharing a ground compute the contrast only once.
// Black wins a tie. While m_plainText is invalid, the first call always computes.
QColor TelegramDelegate::PlainTextOn(const QColor& ground) const
{
    if (ground != m_plainGround || !m_plainText.isValid()) {
        m_plainGround = ground;
        m_plainText = ContrastRatio(Qt::black, ground) >= ContrastRatio(Qt::white, ground) ? QColor(Qt::black)
                                                                                            : QColor(Qt::white);
    }
    return m_plainText;
}

void TelegramDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Selected cells keep the style's highlighted text colour untouched.
    if (option->state & QStyle::State_Selected)
        return;
    // Row colours are chosen for a light list (system text, symbol colours, error red); on
    // another ground they keep their hue only as far as they stay readable.
    const QColor ground = option->backgroundBrush.style() != Qt::NoBrush ? option->backgroundBrush.color()
                                                                          : option->palette.color(QPalette::Base);
    const QColor wanted = option->palette.color(QPalette::Text);
    option->palette.setColor(QPalette::Text, ReadableOn(wanted, ground, PlainTextOn(ground)));
}

// Precedence: event rows first, then lit data bytes, then change marks. The last two apply only to
// unselected cells. Type labels are drawn only over a cell that went the plain or base way.
void TelegramDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TelegramListModel::CellLook look;
    // A cell the model cannot describe is left wholly to the base delegate.
    if (!m_model.Look(index, look)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (look.eventKind != 0) {
        PaintEventRow(painter, option, index, look.eventKind);
        return;
    }
    if (look.dataBytes != 0 && m_highlighter && !(option.state & QStyle::State_Selected)
        && m_highlighter->Looks(look.highlightKey, look.dataBytes, m_bytes)) {
        PaintHighlightedData(painter, option, index, look);
        return;
    }
    if (look.changeMask != 0 && !(option.state & QStyle::State_Selected)) {
        PaintMarkedText(painter, option, index, look.changeMask);
        return;
    }
    if (!PaintPlainCell(painter, option, look))
        QStyledItemDelegate::paint(painter, option, index);
    if (look.typeLabels != 0)
        PaintTypeLabels(painter, option.rect.adjusted(1, 2, -1, -2), look.typeLabels);
}

// Returns false when the caller must have the style paint the cell instead. Returns true when the
// cell was painted here, including an empty cell whose ground alone was filled.
bool TelegramDelegate::PaintPlainCell(QPainter* painter, const QStyleOptionViewItem& option,
                                      const TelegramListModel::CellLook& look) const
{
    // The selected row, the focused cell, another direction or a desktop style: the style
    // paints them itself.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    if (!m_directCells || (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        || option.direction != Qt::LeftToRight || !DrawsItemsPlainly(style))
        return false;
    const QColor ground = look.background.isValid() ? look.background : option.palette.color(QPalette::Base);
    const QColor wanted = look.foreground.isValid() ? look.foreground : option.palette.color(QPalette::Text);
    // The focus frame margin plus one, the same inset used by ShownChars and ByteSpans, so the
    // text here lies where the style would put it.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    if (look.background.isValid())
        painter->fillRect(option.rect, look.background);
    if (look.text.isEmpty())
        return true;
    // The painter is shared with the rest of the row, so its pen is put back afterwards.
    const QPen pen = painter->pen();
    painter->setPen(ReadableOn(wanted, ground, PlainTextOn(ground)));
    // Refused, the cell goes to the style, which paints the same ground again.
    const bool drawn = m_text.Draw(*painter, option.font, option.rect, textRect, look.text, look.alignment);
    painter->setPen(pen);
    return drawn;
}

bool TelegramDelegate::DrawsItemsPlainly(const QStyle* style)
{
    // Fusion draws a cell as the common style does, its ground and then its text; other
    // styles may add hover shades or frames of their own.
    const auto* proxy = qobject_cast<const QProxyStyle*>(style);
    // Only one proxy layer is unwrapped, and the style name is compared without regard to case.
    const QStyle* base = proxy ? proxy->baseStyle() : style;
    return base && base->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void TelegramDelegate::PaintEventRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                     int kind) const
{
    painter->save();
    // A selected row shows the highlight only while the view has focus; without focus it keeps its
    // band colour.
    const bool selected = (option.state & QStyle::State_Selected) && m_view.hasFocus();
    const bool dark = IsDark(option.palette);
    painter->fillRect(option.rect, selected ? option.palette.highlight().color() : BandColour(kind, dark));
    painter->setClipRect(option.rect);
    // One band across the row: every cell draws its slice of the row's icon and text.
    const int rowLeft = -m_view.horizontalHeader()->offset();
    // The icon is at most 17 px and at least 2 px shorter than the row.
    const int iconSize = std::min(17, option.rect.height() - 2);
    EventIcon(kind).paint(painter, QRect(rowLeft + 2, option.rect.top() + std::max(1, (option.rect.height() - iconSize) / 2),
                                         iconSize, iconSize));
    QColor text = BandTextColour(kind, dark);
    if (selected)
        text = option.palette.highlightedText().color();
    painter->setPen(text);
    painter->setFont(option.font);
    // The event text is split at its first tab: the name comes before it and everything after it
    // is shown at the tab stop.
    const QString all = index.data(TelegramListModel::EventTextRole).toString();
    const QString name = all.section(QLatin1Char('\t'), 0, 0);
    const QString when = all.section(QLatin1Char('\t'), 1);
    const int x = rowLeft + 2 + iconSize + 6;
    const QFontMetrics metrics(option.font);
    const int nameWidth = metrics.horizontalAdvance(name);
    // The tab stop is the next multiple of 100 px that leaves at least 8 px after the name. A name
    // 91 px wide gives 100, one 95 px wide gives 200 (103/100 + 1 = 2), and one 150 px wide also
    // gives 200.
    const int tab = 100 * ((nameWidth + 8) / 100 + 1);
    // The 4000 px width only lets long texts run on; the clip rect set above keeps them inside the
    // cell.
    const QRect line(x, option.rect.top(), 4000, option.rect.height());
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->drawText(line.translated(tab, 0), Qt::AlignLeft | Qt::AlignVCenter, when);
    painter->restore();
}

// The font and the label widths are rebuilt only when the pixel size differs from the cached one.
const TelegramDelegate::LabelFont& TelegramDelegate::LabelFontFor(int pixelSize) const
{
    if (!m_labelFont || m_labelFont->pixelSize != pixelSize) {
        auto made = std::make_unique<LabelFont>();
        made->pixelSize = pixelSize;
        made->font = QFont(QStringLiteral("Tahoma"));
        made->font.setPixelSize(pixelSize);
        made->font.setBold(true);
        const QFontMetrics metrics(made->font);
        for (std::size_t i = 0; i < std::size(Labels); ++i)
            made->widths[i] = metrics.horizontalAdvance(QLatin1String(Labels[i].text));
        m_labelFont = std::move(made);
    }
    return *m_labelFont;
}

// The label words of the mask, in table order and joined by single blanks; an empty mask gives an
// empty string.
QString TelegramDelegate::TypeLabelsText(int labels)
{
    QStringList words;
    for (const LabelLook& look : Labels)
        if (labels & look.bit)
            words << QLatin1String(look.text);
    return words.join(QLatin1Char(' '));
}

void TelegramDelegate::PaintTypeLabels(QPainter* painter, const QRect& cell, int labels) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(cell);
    // The pixel size is the cell height minus 3, clamped to 8 to 11: a height of 18 gives 11 and a
    // height of 10 gives 8.
    const LabelFont& labelFont = LabelFontFor(std::max(8, std::min(11, cell.height() - 3)));
    painter->setFont(labelFont.font);
    // Each badge takes its text width, 8 px of padding and a 3 px gap. The +3 below drops the last
    // gap before centring. One badge of text width 20 gives a total of 31; in a 60 px cell it
    // starts at (60 - 31 + 3) / 2 = 16, so its 28 px box leaves 16 px on either side. Badges that
    // are too wide start at the left edge and are clipped.
    int total = 0;
    for (std::size_t i = 0; i < std::size(Labels); ++i)
        if (labels & Labels[i].bit)
            total += labelFont.widths[i] + 8 + 3;
    int x = cell.left() + std::max(0, (cell.width() - total + 3) / 2);
    for (std::size_t i = 0; i < std::size(Labels); ++i) {
        const LabelLook& look = Labels[i];
        if (!(labels & look.bit))
            continue;
        const int width = labelFont.widths[i] + 8;
        // Half-pixel offsets and a box 1 px smaller put the 1 px antialiased outline on pixel
        // centres inside the cell.
        const QRectF box(x + 0.5, cell.top() + 0.5, width - 1, cell.height() - 1);
        // The corner radius is 6 at most and never more than half the box's width or height.
        const qreal corner = std::min<qreal>({6.0, box.width() / 2, box.height() / 2});
        const LabelColours& colours = LabelColoursOf(i);
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, colours.light);
        gradient.setColorAt(1, colours.base);
        QPainterPath path;
        path.addRoundedRect(box, corner, corner);
        painter->fillPath(path, gradient);
        painter->setPen(QPen(colours.dark, 1));
        painter->drawPath(path);
        painter->setPen(Qt::white);
        painter->drawText(box, Qt::AlignCenter, QLatin1String(look.text));
        x += width + 3;
    }
    painter->restore();
}

// The wanted colour is made readable first on the cell's ground, then on the lit-byte colour, with
// the palette's text colour as the fallback both times.
QColor TelegramDelegate::TextOnLitBytes(const QColor& wanted, const QPalette& palette, const QColor& ground)
{
    const QColor text = palette.color(QPalette::Text);
    return ReadableOn(ReadableOn(wanted, ground, text), ChangeHighlightColour(palette), text);
}

// Draws the text one character at a time. Bit i of the mask colours the i-th non-blank character,
// counted modulo 32. For "12 AB" with mask 0b0100, only A is marked. PaintHighlightedData passes
// fillGround false, because it has already painted the lit grounds.
void TelegramDelegate::PaintMarkedText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                       uint32_t mask, bool fillGround, bool onLitBytes) const
{
    painter->save();
    if (fillGround)
        painter->fillRect(option.rect, option.palette.base());
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    const QString all = index.data(Qt::DisplayRole).toString();
    // Only the prefix the style itself would show is drawn, followed by an ellipsis when the text
    // is cut.
    const int shown = ShownChars(option, all);
    const QString text = all.left(shown);
    const QColor ground = option.palette.color(QPalette::Base);
    const QColor fallback = option.palette.color(QPalette::Text);
    QColor normal = ReadableOn(index.data(Qt::ForegroundRole).value<QColor>(), ground, fallback);
    QColor marked = ReadableOn(index.data(TelegramListModel::MarkColourRole).value<QColor>(), ground, fallback);
    if (onLitBytes) {
        normal = TextOnLitBytes(normal.isValid() ? normal : fallback, option.palette, ground);
        marked = TextOnLitBytes(marked, option.palette, ground);
    }
    const QFontMetrics metrics(option.font);
    int x = option.rect.left() + 3;
    int position = 0;  // among the non-blank characters
    for (const QChar c : text) {
        if (c != QLatin1Char(' ')) {
            painter->setPen((mask >> (position % 32)) & 1u ? marked : normal);
            ++position;
            // Each character gets its own rect and the pen advances by its width; blanks only
            // advance and take no mask bit.
            painter->drawText(QRect(x, option.rect.top(), 100, option.rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              QString(c));
        }
        x += metrics.horizontalAdvance(c);
    }
    // Cut as the style cuts a plain cell, so that a marked cell never ends mid-byte.
    if (shown < all.size()) {
        painter->setPen(normal);
        painter->drawText(QRect(x, option.rect.top(), option.rect.right() - x + 1, option.rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(0x2026)));
    }
    painter->restore();
}

// Returns how many leading characters stay visible, judged from Qt's own elided text minus its
// ellipsis, with trailing blanks dropped. If "11 22 33" elides to "11 22…", 5 characters are
// shown. If it elides to "11 …", the 3 left shrink to 2.
int TelegramDelegate::ShownChars(const QStyleOptionViewItem& option, const QString& text)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const int width = option.rect.width() - 2 * margin;
    const QFontMetrics metrics(option.font);
    if (metrics.horizontalAdvance(text) <= width)
        return int(text.size());
    const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
    // The style's cut ends in an ellipsis after a prefix of the text; trailing blanks go too.
    int shown = std::max(0, int(elided.size()) - 1);
    while (shown > 0 && text[shown - 1] == QLatin1Char(' '))
        --shown;
    return shown;
}

void TelegramDelegate::ByteSpans(const QStyleOptionViewItem& option, const TelegramListModel::CellLook& look) const
{
    // Advances for ASCII 32 to 127 are cached per font; a zero width for '0' means the table has
    // not been filled yet. Other characters count as zero width.
    if (option.font != m_advanceFont || m_advances[int('0')] == 0) {
        m_advanceFont = option.font;
        const QFontMetricsF metrics(option.font);
        for (int c = 32; c < 128; ++c)
            m_advances[std::size_t(c)] = metrics.horizontalAdvance(QChar(c));
    }
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    qreal width = 0;
    for (const QChar c : look.text)
        width += c.unicode() < 128 ? m_advances[c.unicode()] : 0;
    // The text start is moved by the cell's alignment, so the spans match where the text is
    // actually drawn.
    qreal x = textRect.x();
    if (look.alignment & Qt::AlignRight)
        x += textRect.width() - width;
    else if (look.alignment & Qt::AlignHCenter)
        x += (textRect.width() - width) / 2;
    // The text is read as bytes of byteChars characters each, separated by single blanks. With
    // byteChars 2, "0A 1B" gives a step of 3 and the second byte starts at index 3.
    const int step = look.byteChars + 1;
    const int length = int(look.text.size());
    for (int n = 0; n < look.dataBytes; ++n) {
        const qreal begin = x;
        for (int i = 0; i < look.byteChars && n * step + i < length; ++i) {
            const char16_t c = look.text[n * step + i].unicode();
            x += c < 128 ? m_advances[c] : 0;
        }
        m_spans[std::size_t(n)] = {begin, x};
        // The blank is counted only where the text goes on after the byte.
        if ((n + 1) * step - 1 < length)
            x += m_advances[std::size_t(' ')];
    }
}

void TelegramDelegate::PaintHighlightedData(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index, const TelegramListModel::CellLook& look) const
{
    const QColor ground = look.background.isValid() ? look.background : option.palette.color(QPalette::Base);
    painter->save();
    // The lit grounds reach half a blank past their bytes and the bit ticks span them; none
    // of it may reach into the next column.
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, ground);
    ByteSpans(option, look);
    // A cell too narrow for its bytes ends in an ellipsis; the bytes behind it are not lit.
    const int shownChars = ShownChars(option, look.text);
    const int step = look.byteChars + 1;
    const QColor lit = ChangeHighlightColour(option.palette);
    const QColor bit = ChangedBitColour(option.palette);
    // Only bytes present in both the look and m_bytes, as filled for the highlighter's Looks call,
    // are lit.
    int count = std::min<int>(look.dataBytes, int(m_bytes.size()));
    // Bytes whose last character lies past the visible prefix are dropped. With byteChars 2 and 5
    // characters shown, byte 3 ends at index 8 and is dropped, while byte 2 ends at 5 and stays.
    while (count > 0 && (count - 1) * step + look.byteChars > shownChars)
        --count;
    const QRectF cell(option.rect);
    // The ground reaches half a blank either side, so that neighbouring lit bytes join.
    const qreal pad = m_advances[std::size_t(' ')] / 2;
    for (int n = 0; n < count; ++n) {
        const ByteHighlight& byte = m_bytes[std::size_t(n)];
        // Strength blends the ground linearly towards the lit colour: 0.5 gives the colour halfway
        // between them, and 0 or less leaves the byte unlit.
        if (byte.strength <= 0)
            continue;
        const auto [begin, end] = m_spans[std::size_t(n)];
        const QRectF area(begin - pad, cell.top() + 1, end - begin + 2 * pad, cell.height() - 2);
        const qreal s = byte.strength;
        painter->fillRect(area, QColor::fromRgbF(float(ground.redF() + (lit.redF() - ground.redF()) * s),
                                                 float(ground.greenF() + (lit.greenF() - ground.greenF()) * s),
                                                 float(ground.blueF() + (lit.blueF() - ground.blueF()) * s)));
        // The byte's bits under it, the most significant first as the digits read.
        if (byte.bits != 0) {
            // Each byte's span is split into eight slots, with bit 7 in the leftmost. Set bits get
            // a 2 px tick at the cell's bottom.
            const qreal width = (end - begin) / 8;
            for (int b = 0; b < 8; ++b)
                if ((byte.bits >> (7 - b)) & 1)
                    painter->fillRect(QRectF(begin + b * width, cell.bottom() - 2, std::max<qreal>(1, width - 0.5), 2), bit);
        }
    }
    // The background is cleared so that the plain draw does not paint over the lit grounds, and
    // the text is made readable on them.
    TelegramListModel::CellLook onGround = look;
    onGround.background = QColor();  // drawn above
    onGround.foreground = TextOnLitBytes(look.foreground.isValid() ? look.foreground : option.palette.color(QPalette::Text),
                                         option.palette, ground);
    if (look.changeMask != 0)
        PaintMarkedText(painter, option, index, look.changeMask, false, true);
    else if (!PaintPlainCell(painter, option, onGround)) {
        // The base delegate likewise gets no background brush, so the lit grounds stay visible
        // under its text.
        QStyleOptionViewItem text = option;
        text.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(painter, text, index);
    }
    // Bytes that never changed since the marks were reset step back towards the ground.
    QColor veil = ground;
    veil.setAlphaF(0.55f);
    for (int n = 0; n < count; ++n)
        if (m_bytes[std::size_t(n)].unchanged) {
            const auto [begin, end] = m_spans[std::size_t(n)];
            painter->fillRect(QRectF(begin - 1, cell.top() + 3, end - begin + 2, cell.height() - 6), veil);
        }
    painter->restore();
}

} // namespace canrx

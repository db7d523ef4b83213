/*
 * Paints the bit grid and turns presses and drags on it into ranges of bits. SetBits stores the
 * bits and resizes the widget when their count changes. sizeHint, CellRect, BitAt and paintEvent
 * share one layout built from CellSize and LabelWidth: a head row of bit numbers, then one row per
 * byte, with bit 7 in the first column after the byte labels. A press keeps the bit under the
 * pointer and reports it as both ends, each move reports from that bit to the one under the
 * pointer, and release reports once more and forgets the press.
 */
#include "ui/DbcBitGridView.h"

#include "ui/TextContexts.h"
#include "ui/Themes.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

namespace canrx {

namespace {

using dbc::BitUse;

// Overlap takes a fixed red so the error shows in any look; the other uses take their colours from
// the palette.
QColor FillOf(BitUse use, const QPalette& palette)
{
    switch (use) {
    case BitUse::Free: return palette.color(QPalette::Base);
    case BitUse::Edited: return palette.color(QPalette::Highlight);
    case BitUse::Other: return palette.color(QPalette::Mid);
    case BitUse::Overlap: return QColor(0xD0, 0x30, 0x30);
    }
    // Reached only with a value outside the enum; it gives an invalid QColor.
    return {};
}

} // namespace

DbcBitGridView::DbcBitGridView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DbcBitGrid"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(DbcEditText::tr("Press on a bit and drag to another to mark the signal's bits."));
}

void DbcBitGridView::SetBits(std::vector<dbc::GridBit> bits)
{
    // Only a change in the count of bits changes the grid's size; with the same count the widget
    // is only repainted.
    const bool resized = bits.size() != m_bits.size();
    m_bits = std::move(bits);
    if (resized) {
        updateGeometry();
        resize(sizeHint());  // it sits in a scroll area, which leaves its size to it
    }
    update();
}

QScrollArea* DbcBitGridView::InScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The horizontal bar is off, so the minimum width makes room for the vertical bar beside the
    // whole grid width.
    scroll->setMinimumWidth(sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    return scroll;
}

int DbcBitGridView::CellSize() const
{
    // Cells follow the font height, so the grid grows with larger fonts and the hit tests in BitAt
    // stay in step with the drawing.
    return fontMetrics().height() + 6;
}

int DbcBitGridView::LabelWidth() const
{
    return fontMetrics().horizontalAdvance(QStringLiteral("00")) + 8;
}

QSize DbcBitGridView::sizeHint() const
{
    // For 8 bytes (64 bits) that is 9 rows; with a CellSize of 20 the height is 9 * 20 + 1 = 181,
    // the extra pixel holding the last cell's border.
    const int rows = int(m_bits.size() / 8) + 1;  // the head row names the bits
    return {LabelWidth() + 8 * CellSize() + 1, rows * CellSize() + 1};
}

QRect DbcBitGridView::CellRect(unsigned bit) const
{
    const int size = CellSize();
    // Columns run against the bits: bit 13 is byte 1, so row 2, and 13 % 8 = 5 gives column 2.
    const int column = 7 - int(bit % 8);
    const int row = int(bit / 8) + 1;
    return {LabelWidth() + column * size, row * size, size, size};
}

std::optional<unsigned> DbcBitGridView::BitAt(const QPoint& at) const
{
    const int size = CellSize();
    // Points in the head row or the label column belong to no bit.
    if (at.x() < LabelWidth() || at.y() < size)
        return std::nullopt;
    const int column = (at.x() - LabelWidth()) / size;
    const int row = at.y() / size - 1;
    if (column > 7)
        return std::nullopt;
    // Undoes CellRect: a point in column 2 of the second row gives row 1 and bit 1 * 8 + (7 - 2) =
    // 13.
    const unsigned bit = unsigned(row) * 8 + unsigned(7 - column);
    if (bit >= m_bits.size())
        return std::nullopt;
    return bit;
}

void DbcBitGridView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int size = CellSize();
    painter.setPen(palette().color(QPalette::WindowText));
    for (int column = 0; column < 8; ++column)
        painter.drawText(QRect(LabelWidth() + column * size, 0, size, size), Qt::AlignCenter, QString::number(7 - column));
    for (unsigned byte = 0; byte < m_bits.size() / 8; ++byte)
        painter.drawText(QRect(0, int(byte + 1) * size, LabelWidth() - 4, size), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(byte));
    const QColor changed = ChangedBitColour(palette());
    for (unsigned bit = 0; bit < m_bits.size(); ++bit) {
        const QRect cell = CellRect(bit);
        painter.fillRect(cell, FillOf(m_bits[bit].use, palette()));
        if (m_bits[bit].changed)
            painter.fillRect(cell.adjusted(2, cell.height() - 5, -1, -2), changed);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(cell);
    }
}

void DbcBitGridView::mousePressEvent(QMouseEvent* event)
{
    // Any button other than the left clears the press, so a drag started with it marks nothing.
    m_pressed = event->button() == Qt::LeftButton ? BitAt(event->position().toPoint()) : std::nullopt;
    if (m_pressed && onMarked)
        onMarked(*m_pressed, *m_pressed);
}

void DbcBitGridView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    // Moving off the grid reports nothing, so the last mark stays as it was.
    if (const std::optional<unsigned> bit = BitAt(event->position().toPoint()); bit && onMarked)
        onMarked(*m_pressed, *bit);
}

void DbcBitGridView::mouseReleaseEvent(QMouseEvent* event)
{
    // Release reports the final position as a move would, then the press is cleared so later moves
    // without a press report nothing.
    mouseMoveEvent(event);
    m_pressed.reset();
}

bool DbcBitGridView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<unsigned> bit = BitAt(help->pos());
        // Only bits with another signal's name get their own tip; others fall through to QWidget,
        // which shows the usage tip set in the constructor.
        if (bit && !m_bits[*bit].otherName.empty()) {
            // Passing the cell's rectangle hides the tip once the pointer leaves that bit.
            QToolTip::showText(help->globalPos(),
                               DbcEditText::tr("Byte %1, bit %2: %3")
                                   .arg(*bit / 8)
                                   .arg(*bit % 8)
                                   .arg(QString::fromStdString(m_bits[*bit].otherName)),
                               this, CellRect(*bit));
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace canrx

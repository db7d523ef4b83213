/*
 * Shows the current colour as a framed swatch icon, with its hex name as the tooltip, and replaces
 * it through the colour dialog on a click.
 */
#include "ColourButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace canrx {

ColourButton::ColourButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { Pick(); });
    UpdateSwatch();
}

void ColourButton::SetColour(const QColor& colour)
{
    // An equal colour returns early, so the swatch is not redrawn and the handler is not called.
    if (colour == m_colour)
        return;
    m_colour = colour;
    UpdateSwatch();
    if (m_changed)
        m_changed();
}

void ColourButton::Pick()
{
    const QColor picked = QColorDialog::getColor(m_colour, this);
    // A cancelled dialog gives an invalid colour, which leaves the colour as it was.
    if (picked.isValid())
        SetColour(picked);
}

void ColourButton::UpdateSwatch()
{
    QPixmap swatch(32, 12);
    swatch.fill(m_colour);
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
    setToolTip(m_colour.name(QColor::HexRgb).toUpper());
}

} // namespace canrx

#include "SteadyScrollBar.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace canrx {

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    // It paints every pixel itself: the window's colour it stood on, then the style's
    // drawing. The kept picture is then the whole of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

SteadyScrollBar::Shown SteadyScrollBar::Current() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Shown shown;
    shown.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    shown.atMinimum = value() == minimum();
    shown.atMaximum = value() == maximum();
    shown.size = size();
    shown.state = int(option.state);
    shown.palette = palette().cacheKey();
    shown.style = style();
    shown.direction = layoutDirection();
    shown.pixelRatio = devicePixelRatioF();
    return shown;
}

bool SteadyScrollBar::Interacting() const
{
    // Hover and press shades live in the scroll bar's private state.
    return underMouse() || isSliderDown() || QApplication::mouseButtons() != Qt::NoButton;
}

void SteadyScrollBar::changeEvent(QEvent* event)
{
    // A new style may take the old one's address: the kept picture goes with any change
    // of look.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
        m_picture = QImage();
        break;
    default:
        break;
    }
    QScrollBar::changeEvent(event);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event)
{
    if (Interacting()) {
        m_picture = QImage();
        QPainter ground(this);
        ground.fillRect(rect(), palette().brush(backgroundRole()));
        ground.end();
        QScrollBar::paintEvent(event);
        return;
    }
    const Shown shown = Current();
    if (m_picture.isNull() || !(shown == m_pictured)) {
        m_picture = QImage(size() * shown.pixelRatio, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(shown.pixelRatio);
        m_picture.fill(palette().color(backgroundRole()));
        QPainter painter(&m_picture);
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        m_pictured = shown;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

} // namespace canrx

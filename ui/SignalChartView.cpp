/*
 * Turns input on the signal chart into calls to callbacks the owner sets, keeping only the state
 * of a drag. A left press records the press position; moves with the button held report pixel
 * steps to onDrag and mark the gesture as a drag once it gets more than 2 pixels from the press. A
 * release without a drag reports a click to onPlace. Keys and wheel notches become onPan, onZoom,
 * onFitAll and onFollow, which, like onDrag and onCursor, are called without a check and must be
 * set before input arrives.
 */
#include "SignalChartView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace canrx {

namespace {

// Zooming in multiplies the span by 0.8 and zooming out by 1.25, so one step in and one step out
// give back the same span.
constexpr double ZoomStep = 0.8;   // one wheel notch or key press
constexpr double PanStep = 0.1;    // share of the span per arrow key

} // namespace

SignalChartView::SignalChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::Antialiasing, false);
}

void SignalChartView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: onPan(-PanStep); break;
    case Qt::Key_Right: onPan(PanStep); break;
    case Qt::Key_Plus:
    // Key_Equal also accepts the unshifted key that carries + on many layouts; -1 asks for zoom
    // around the middle.
    case Qt::Key_Equal: onZoom(ZoomStep, -1); break;
    case Qt::Key_Minus: onZoom(1 / ZoomStep, -1); break;
    case Qt::Key_Home: onFitAll(); break;
    case Qt::Key_End: onFollow(); break;
    // Keys not listed go to the base class and return without being accepted here.
    default: QChartView::keyPressEvent(event); return;
    }
    event->accept();
}

void SignalChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragX = int(event->position().x());
        m_pressX = m_dragX;
        m_dragged = false;
        setFocus();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void SignalChartView::mouseMoveEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    // m_dragX is -1 unless a left press started in this view, so a move that enters with the
    // button already held only moves the cursor.
    if (m_dragX >= 0 && (event->buttons() & Qt::LeftButton)) {
        if (x != m_dragX)
            onDrag(x - m_dragX);
        // Movement of up to 2 pixels from the press still counts as a click; once it goes past,
        // the gesture stays a drag until release, even if the pointer comes back.
        m_dragged = m_dragged || std::abs(x - m_pressX) > 2;
        m_dragX = x;
    }
    onCursor(x);
    event->accept();
}

void SignalChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (!m_dragged && m_pressX >= 0 && onPlace)
            onPlace(m_pressX, event->modifiers() & Qt::ShiftModifier);
        m_dragX = -1;
        m_pressX = -1;
    }
    QChartView::mouseReleaseEvent(event);
}

void SignalChartView::leaveEvent(QEvent* event)
{
    if (onLeave)
        onLeave();
    QChartView::leaveEvent(event);
}

void SignalChartView::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 units of angleDelta; smaller deltas round to 0 and are ignored, leaving the
    // event to the parent. Three notches up give 0.8³ = 0.512.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    double factor = 1;
    for (int i = 0; i < std::abs(notches); ++i)
        factor *= notches > 0 ? ZoomStep : 1 / ZoomStep;
    onZoom(factor, int(event->position().x()));
    event->accept();
}

} // namespace canrx

/*
 * Maps the CAN controller's status to one of five states, gives each state a translated text and a
 * lamp colour, and draws the round lamp icon. StateOf tests the status in a fixed order, so the
 * first condition that matches wins: an unavailable controller reads as NotAvailable even when
 * busOff is also set. The tool bar only has a state button after AddStateButton, and
 * SetControllerState does nothing before that. After that it repaints only when the state really
 * changes.
 */
#include "MainToolBar.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace canrx {

ControllerState StateOf(const ControllerStatus& status)
{
    if (!status.available)
        return ControllerState::NotAvailable;
    if (!status.started)
        return ControllerState::Inactive;
    if (status.busOff)
        return ControllerState::BusOff;
    if (status.busWarning)
        return ControllerState::BusWarning;
    return ControllerState::BusOk;
}

QString ControllerStateText(ControllerState state)
{
    const char* text = "";
    switch (state) {
    // QT_TRANSLATE_NOOP only marks these strings for extraction under the "MainWindow" context.
    // The lookup happens in the translate call below, which must use the same context to find
    // them.
    case ControllerState::NotAvailable: text = QT_TRANSLATE_NOOP("MainWindow", "No CAN controller available"); break;
    case ControllerState::Inactive: text = QT_TRANSLATE_NOOP("MainWindow", "CAN controller inactive"); break;
    case ControllerState::BusOff: text = QT_TRANSLATE_NOOP("MainWindow", "Bus off"); break;
    case ControllerState::BusWarning: text = QT_TRANSLATE_NOOP("MainWindow", "Bus status warning"); break;
    case ControllerState::BusOk: text = QT_TRANSLATE_NOOP("MainWindow", "Bus status OK"); break;
    }
    return QCoreApplication::translate("MainWindow", text);
}

QIcon LampIcon(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient centre (6,5) sits up and left of the ellipse's centre (8,8) with radius 9. The
    // lighter colour therefore makes a highlight at the top left that fades to the plain colour.
    QRadialGradient gradient(QPointF(6, 5), 9);
    gradient.setColorAt(0, colour.lighter(160));
    gradient.setColorAt(1, colour);
    painter.setBrush(gradient);
    painter.setPen(QPen(colour.darker(170), 1));
    // The ellipse spans 1.5 to 14.5, and the 1-pixel pen reaches from 1 to 15, so the outline
    // stays inside the 16×16 pixmap.
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return QIcon(pixmap);
}

namespace {

QColor StateColour(ControllerState state)
{
    switch (state) {
    case ControllerState::NotAvailable: return QColor(150, 150, 150);
    case ControllerState::Inactive: return QColor(235, 200, 40);
    case ControllerState::BusOff: return QColor(220, 30, 30);
    case ControllerState::BusWarning: return QColor(240, 140, 20);
    case ControllerState::BusOk: return QColor(40, 180, 60);
    }
    // Only reached for a value outside the enum; it gives an invalid QColor.
    return {};
}

} // namespace

MainToolBar::MainToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QString::fromLatin1(ObjectName));
    setWindowTitle(QCoreApplication::translate("MainWindow", "Tool bar"));
    setIconSize(QSize(16, 16));
}

void MainToolBar::AddStateButton()
{
    m_stateButton = new QToolButton(this);
    m_stateButton->setObjectName(QStringLiteral("ControllerStateButton"));
    m_stateButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_stateButton->setAutoRaise(true);
    addWidget(m_stateButton);
    // This first call always paints. m_shown is still false here, so the guard in
    // SetControllerState cannot skip it.
    SetControllerState(ControllerState::NotAvailable);
}

void MainToolBar::SetControllerState(ControllerState state)
{
    // m_shown guards the first call. m_state starts as BusOk, so without it a first
    // SetControllerState(BusOk) would be skipped and the button would stay without icon and text.
    if (!m_stateButton || (m_shown && state == m_state))
        return;
    m_state = state;
    m_shown = true;
    m_stateButton->setIcon(LampIcon(StateColour(state)));
    m_stateButton->setText(ControllerStateText(state));
    m_stateButton->setToolTip(ControllerStateText(state));
}

} // namespace canrx

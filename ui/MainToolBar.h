#pragma once
// MainToolBar: the window's tool bar. Beside the command buttons it carries the
// controller state button, which shows the state of the CAN controller (not available,
// inactive, bus off, bus warning, bus OK) as icon and text.

#include "link/ControllerStatus.h"

#include <QToolBar>

class QToolButton;

namespace canrx {

enum class ControllerState { NotAvailable, Inactive, BusOff, BusWarning, BusOk };

ControllerState StateOf(const ControllerStatus& status);
QString ControllerStateText(ControllerState state);

class MainToolBar final : public QToolBar {
public:
    // Saved in the window's bar state, so it keeps the spelling older settings hold.
    static constexpr const char* ObjectName = "CCANMonitorToolBar";

    explicit MainToolBar(QWidget* parent = nullptr);

    // Adds the state button at the current end of the bar.
    void AddStateButton();
    // Changes icon and text only when the state differs from the shown one.
    void SetControllerState(ControllerState state);
    ControllerState ShownState() const { return m_state; }
    QToolButton* StateButton() const { return m_stateButton; }

private:
    QToolButton* m_stateButton = nullptr;
    ControllerState m_state = ControllerState::BusOk;
    bool m_shown = false;
};

// A round lamp icon in a colour; the state button and the status bar use it.
QIcon LampIcon(const QColor& colour);

} // namespace canrx

#pragma once
// The window's status bar: the trigger lamp, the message pane (controller state, or the
// countdown after the trigger) and the interface pane naming the station.

#include <QString>

class QLabel;
class QStatusBar;

namespace canrx {

struct ControllerStatus;
struct StationRecord;

class StatusPanes {
public:
    // Adds the panes to the bar; the bar owns them.
    explicit StatusPanes(QStatusBar& bar);

    // The controller's state; the trigger countdown instead while it runs.
    void ShowIdle(const ControllerStatus& status, bool countdownRunning);
    void ShowMessage(const QString& text);
    // A telegram carried the trigger mark.
    void ShowTriggerMark();
    void ShowCountdown(const QString& text);
    // Clears the lamp and the countdown.
    void ResetTrigger();
    void ShowStation(const StationRecord& station);

    QString MessageText() const;
    QString InterfaceText() const;

private:
    QLabel* m_triggerIcon;
    QLabel* m_messagePane;
    QLabel* m_interfacePane;
    QString m_countdown;
};

} // namespace canrx

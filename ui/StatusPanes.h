#pragma once
// The window's status bar: the trigger lamp, the message pane (controller state, or the
// countdown after the trigger), the loss pane (only while telegrams were lost on the
// way), the bus load and the interface pane naming the station.

#include <QString>

class QLabel;
class QStatusBar;

namespace canrx {

struct ControllerStatus;
struct StationRecord;
struct TelegramLosses;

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
    // The trigger fired: says where, and stays ahead of the countdown until reset.
    void ShowTriggerFired(const QString& text);
    // Clears the lamp, the note that the trigger fired and the countdown.
    void ResetTrigger();
    void ShowStation(const StationRecord& station);

    // Load in percent of the last second.
    void ShowBusLoad(double percent);
    // Hidden while nothing was lost; the tooltip splits the count by cause.
    void ShowLosses(const TelegramLosses& losses);

    QString MessageText() const;
    QString InterfaceText() const;

private:
    QLabel* m_triggerIcon;
    QLabel* m_messagePane;
    QLabel* m_interfacePane;
    QLabel* m_lossPane;
    QLabel* m_busLoadPane;
    QString m_countdown;
    QString m_triggerFired;
};

} // namespace canrx

#pragma once
// The window's status bar: the trigger lamp, the message pane (controller state, or the
// countdown after the trigger), the loss pane (only while telegrams were lost on the
// way), the bus load and the interface pane naming the station.

#include <QIcon>
#include <QString>

#include <cstdint>

class QLabel;
class QPalette;
class QStatusBar;

namespace canrx {

struct ControllerStatus;
struct StationRecord;
struct TelegramLosses;

// The interface pane's icon for an interface kind of the station record.
QIcon InterfaceKindIcon(uint32_t kind);

class StatusPanes {
public:
    // Adds the panes to the bar; the bar owns them.
    explicit StatusPanes(QStatusBar& bar);

    // The controller's state (bus off and bus warning before "Ready"); the trigger
    // countdown instead while it runs.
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

    // Load in percent of the last second, at the document's nominal bit rate. Above 100 %
    // the rate must be wrong: shown in red, the tooltip says where to set it.
    void ShowBusLoad(double percent, uint32_t nominalBitRate);
    // Hidden while nothing was lost; the tooltip splits the count by cause.
    void ShowLosses(const TelegramLosses& losses);

    // Colours that must stay readable on the look's ground.
    void ApplyPalette(const QPalette& palette);
    // The receive journal's pane: red while the journal cannot write; empty text hides it.
    void ShowJournal(const QString& text, const QString& toolTip, bool failing);

    QString MessageText() const;
    QString InterfaceText() const;
    bool BusLoadAlarm() const;

private:
    static QString BusLoadText(double percent);
    void FitBusLoadPane();

    QLabel* m_triggerIcon;
    QLabel* m_messagePane;
    QLabel* m_interfaceIcon;
    QLabel* m_interfacePane;
    QLabel* m_lossPane;
    QLabel* m_busLoadPane;
    QString m_countdown;
    QString m_alarmStyle;
    bool m_overloaded = false;
    qsizetype m_busLoadFitted = 0;  // the length of the longest figure the pane was sized for
    QStatusBar& m_bar;
    QLabel* m_journalPane = nullptr;  // made when first shown
    QString m_triggerFired;
};

} // namespace canrx

#include "StatusPanes.h"

#include "app/Profile.h"
#include "link/ControllerStatus.h"
#include "link/StationRecord.h"
#include "store/TelegramLosses.h"
#include "ui/MainToolBar.h"
#include "ui/TextContexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

namespace canrx {

StatusPanes::StatusPanes(QStatusBar& bar)
    : m_triggerIcon(new QLabel(&bar)), m_messagePane(new QLabel(&bar)), m_interfacePane(new QLabel(&bar)),
      m_lossPane(new QLabel(&bar)), m_busLoadPane(new QLabel(&bar))
{
    m_triggerIcon->setPixmap(LampIcon(QColor(255, 200, 0)).pixmap(16, 16));
    m_triggerIcon->hide();
    m_messagePane->setObjectName(QStringLiteral("MessagePane"));
    m_interfacePane->setObjectName(QStringLiteral("InterfacePane"));
    bar.addWidget(m_triggerIcon);
    bar.addWidget(m_messagePane, 1);
    m_lossPane->setObjectName(QStringLiteral("LossPane"));
    m_lossPane->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    m_lossPane->hide();
    m_busLoadPane->setObjectName(QStringLiteral("BusLoadPane"));
    m_busLoadPane->setToolTip(MainWindowText::tr("Bus load over the last second, frames counted with worst-case stuffing"));
    bar.addPermanentWidget(m_lossPane);
    bar.addPermanentWidget(m_busLoadPane);
    bar.addPermanentWidget(m_interfacePane);
    ShowBusLoad(0.0);
}

void StatusPanes::ShowBusLoad(double percent)
{
    const QString text = MainWindowText::tr("Bus load: %1 %").arg(percent, 0, 'f', 1);
    if (text != m_busLoadPane->text())
        m_busLoadPane->setText(text);
}

void StatusPanes::ShowLosses(const TelegramLosses& losses)
{
    if (losses.Total() == 0) {
        m_lossPane->hide();
        return;
    }
    const QString text = MainWindowText::tr("Lost: %1").arg(losses.Total());
    if (text == m_lossPane->text() && m_lossPane->isVisible())
        return;
    m_lossPane->setText(text);
    QString last = QStringLiteral("-");
    if (!losses.lastLoss.IsNoTime())
        last = QDateTime::fromMSecsSinceEpoch(qint64(losses.lastLoss.seconds) * 1000 + losses.lastLoss.milliseconds)
                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    m_lossPane->setToolTip(MainWindowText::tr("Telegrams lost on the way: %1\n"
                             "Packages dropped by the receive queue: %2\n"
                             "Overruns reported by the CAN controller: %3\n"
                             "Last loss: %4")
                               .arg(losses.Total())
                               .arg(losses.droppedPackages)
                               .arg(losses.overruns)
                               .arg(last));
    m_lossPane->show();
}

void StatusPanes::ShowIdle(const ControllerStatus& status, bool countdownRunning)
{
    QString text;
    if (!status.available)
        text = MainWindowText::tr("No CAN controller available");
    else if (!status.started)
        text = MainWindowText::tr("CAN controller inactive");
    else if (countdownRunning && !m_countdown.isEmpty())
        text = m_countdown;
    else if (!status.receivingStopped)
        text = MainWindowText::tr("Ready");
    else
        text = MainWindowText::tr("Receive stopped");
    m_messagePane->setText(text);
}

void StatusPanes::ShowMessage(const QString& text)
{
    m_messagePane->setText(text);
}

void StatusPanes::ShowTriggerMark()
{
    m_triggerIcon->show();
}

void StatusPanes::ShowCountdown(const QString& text)
{
    m_countdown = text;
    m_messagePane->setText(m_triggerFired.isEmpty() ? text : m_triggerFired + QStringLiteral(" - ") + text);
}

void StatusPanes::ShowTriggerFired(const QString& text)
{
    m_triggerFired = text;
    m_messagePane->setText(m_countdown.isEmpty() ? text : text + QStringLiteral(" - ") + m_countdown);
}

void StatusPanes::ResetTrigger()
{
    m_countdown.clear();
    m_triggerFired.clear();
    m_triggerIcon->hide();
}

void StatusPanes::ShowStation(const StationRecord& station)
{
    const QString text = station.interfaceKind != 0
                             ? QStringLiteral(" ") + QString::fromStdString(StationDisplayName(station))
                             : QString();
    m_interfacePane->setText(text);
    const std::string_view kind = InterfaceKindName(station.interfaceKind);
    m_interfacePane->setToolTip(QString::fromUtf8(kind.data(), qsizetype(kind.size())));
    m_interfacePane->setMinimumWidth(std::max(100, m_interfacePane->fontMetrics().horizontalAdvance(text) + 5));
}

QString StatusPanes::MessageText() const
{
    return m_messagePane->text();
}

QString StatusPanes::InterfaceText() const
{
    return m_interfacePane->text();
}

} // namespace canrx

#include "StatusPanes.h"

#include "app/Profile.h"
#include "link/ControllerStatus.h"
#include "link/StationRecord.h"
#include "ui/MainToolBar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

namespace canrx {

namespace {

QString T(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

StatusPanes::StatusPanes(QStatusBar& bar)
    : m_triggerIcon(new QLabel(&bar)), m_messagePane(new QLabel(&bar)), m_interfacePane(new QLabel(&bar))
{
    m_triggerIcon->setPixmap(LampIcon(QColor(255, 200, 0)).pixmap(16, 16));
    m_triggerIcon->hide();
    m_messagePane->setObjectName(QStringLiteral("MessagePane"));
    m_interfacePane->setObjectName(QStringLiteral("InterfacePane"));
    bar.addWidget(m_triggerIcon);
    bar.addWidget(m_messagePane, 1);
    bar.addPermanentWidget(m_interfacePane);
}

void StatusPanes::ShowIdle(const ControllerStatus& status, bool countdownRunning)
{
    QString text;
    if (!status.available)
        text = T("No CAN controller available");
    else if (!status.started)
        text = T("CAN controller inactive");
    else if (countdownRunning && !m_countdown.isEmpty())
        text = m_countdown;
    else if (!status.receivingStopped)
        text = T("Ready");
    else
        text = T("Receive stopped");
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
    m_messagePane->setText(text);
}

void StatusPanes::ResetTrigger()
{
    m_countdown.clear();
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

/*
 * Status bar panes for the main window, with the icon that marks the station's interface kind. The
 * constructor places the message pane as stretching normal content and the loss, bus load,
 * interface icon and interface panes as permanent widgets on the right; the journal pane is
 * appended on first use. Each Show call rewrites one pane. The bus load pane keeps a fixed size
 * that FitBusLoadPane recomputes only when the style, the overload state or a longer figure
 * changes it. The countdown and trigger-fired texts are kept in fields so that each can be shown
 * alongside the other.
 */
#include "StatusPanes.h"

#include "app/Profile.h"
#include "link/ControllerStatus.h"
#include "link/StationRecord.h"
#include "store/BusLoad.h"
#include "store/TelegramLosses.h"
#include "ui/MainToolBar.h"
#include "ui/TextContexts.h"
#include "ui/Themes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>

#include <algorithm>

namespace canrx {

QIcon InterfaceKindIcon(uint32_t kind)
{
    // A plug in the colour of its maker's family; grey and crossed out without a device.
    static const QColor Colours[] = {QColor(0, 120, 200), QColor(0, 150, 130), QColor(40, 110, 190),
                                     QColor(200, 80, 30), QColor(190, 30, 40)};
    // The loop does not stop at the first match, so a kind listed twice takes the last entry's
    // position. A kind not listed keeps -1.
    int position = -1;
    for (const InterfaceKind& entry : InterfaceKinds())
        if (entry.kind == kind)
            position = entry.position;
    // A listed position beyond the five colours is drawn grey but not crossed out; only an
    // unlisted kind (-1) gets the cross below.
    const QColor colour = position >= 0 && position < int(std::size(Colours)) ? Colours[position] : QColor(140, 140, 140);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture is drawn in 16-unit coordinates on a 32-pixel pixmap, so the 16-pixel pixmap
    // callers request is scaled down from twice the detail.
    painter.scale(2, 2);
    painter.setPen(QPen(colour.darker(150), 1));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(1.5, 4.5, 10, 8), 2, 2);
    painter.fillRect(QRectF(11.5, 6.5, 3, 1.5), colour.darker(130));
    painter.fillRect(QRectF(11.5, 9.5, 3, 1.5), colour.darker(130));
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(7);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(1.5, 4.5, 10, 8), Qt::AlignCenter, QStringLiteral("CAN"));
    if (position < 0) {
        painter.setPen(QPen(QColor(200, 0, 0), 1.5));
        painter.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
    painter.end();
    return QIcon(pixmap);
}

StatusPanes::StatusPanes(QStatusBar& bar)
    : m_triggerIcon(new QLabel(&bar)), m_messagePane(new QLabel(&bar)), m_interfaceIcon(new QLabel(&bar)),
      m_interfacePane(new QLabel(&bar)),
      m_lossPane(new QLabel(&bar)), m_busLoadPane(new QLabel(&bar)), m_bar(bar)
{
    // The lamp is prepared once and only shown or hidden afterwards, by ShowTriggerMark and
    // ResetTrigger.
    m_triggerIcon->setPixmap(LampIcon(QColor(255, 200, 0)).pixmap(16, 16));
    m_triggerIcon->hide();
    m_messagePane->setObjectName(QStringLiteral("MessagePane"));
    m_interfacePane->setObjectName(QStringLiteral("InterfacePane"));
    bar.addWidget(m_triggerIcon);
    bar.addWidget(m_messagePane, 1);
    m_lossPane->setObjectName(QStringLiteral("LossPane"));
    m_lossPane->hide();
    m_busLoadPane->setObjectName(QStringLiteral("BusLoadPane"));
    m_interfaceIcon->setObjectName(QStringLiteral("InterfaceIcon"));
    bar.addPermanentWidget(m_lossPane);
    bar.addPermanentWidget(m_busLoadPane);
    bar.addPermanentWidget(m_interfaceIcon);
    bar.addPermanentWidget(m_interfacePane);
    // This must run before ShowBusLoad: it sets m_alarmStyle and sizes the pane for the widest
    // figure, so the "0.0 %" text set next is not longer than m_busLoadFitted and causes no refit.
    ApplyPalette(bar.palette());
    ShowBusLoad(0.0, BitRates::DefaultNominal);
}

void StatusPanes::ApplyPalette(const QPalette& palette)
{
    const QColor ground = palette.color(QPalette::Window);
    const QColor ink = palette.color(QPalette::WindowText);
    // Alarm red, lightened on a dark ground until it reads.
    const QColor alarm = ReadableOn(QColor(200, 0, 0), ground, ink);
    m_alarmStyle = QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(alarm.name());
    m_lossPane->setStyleSheet(m_alarmStyle);
    m_busLoadPane->setStyleSheet(m_overloaded ? m_alarmStyle : QString());
    // The alarm style makes the text bold, which changes its width, so the pane is measured again.
    FitBusLoadPane();
}

QString StatusPanes::BusLoadText(double percent)
{
    return MainWindowText::tr("Bus load: %1 %").arg(QLocale().toString(percent, 'f', 1));
}

void StatusPanes::FitBusLoadPane()
{
    // The figure changes with nearly every refresh, and a label whose size may change asks
    // the whole window for a new layout each time its text does. The pane keeps the size of
    // the widest figure it is likely to show (eights are the widest digits of most fonts)
    // and grows for a wider one.
    const QString shown = m_busLoadPane->text();
    // The previous fixed size is released so that the label is measured free of it.
    m_busLoadPane->setMinimumSize(0, 0);
    m_busLoadPane->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Polishing first applies the style sheet's bold font, so sizeHint measures the text as it
    // will be drawn.
    m_busLoadPane->ensurePolished();
    const QString widestText = BusLoadText(888.8);
    m_busLoadPane->setText(widestText);
    const QSize widest = m_busLoadPane->sizeHint();
    m_busLoadPane->setText(shown);
    // The longer of the two lengths is recorded; ShowBusLoad refits only for a figure longer than
    // that, such as "1234.5 %" beyond "888.8 %".
    m_busLoadFitted = std::max(widestText.size(), shown.size());
    m_busLoadPane->setFixedSize(widest.expandedTo(m_busLoadPane->sizeHint()));
}

void StatusPanes::ShowBusLoad(double percent, uint32_t nominalBitRate)
{
    const QString text = BusLoadText(percent);
    // Setting equal text again is skipped, which avoids the relayout the fixed size is meant to
    // spare.
    if (text != m_busLoadPane->text()) {
        m_busLoadPane->setText(text);
        // Measuring the text would cost what the fixed size saves: a longer figure is wider.
        if (text.size() > m_busLoadFitted)
            FitBusLoadPane();
    }
    // Exactly 100.0 is not an alarm; only a load strictly above it is.
    const bool overloaded = percent > 100.0;
    const QString tip =
        overloaded ? MainWindowText::tr("More than the bus can carry at the document's bit rate of %1 kbit/s: the bus "
                                        "runs faster. Set its bit rate in File > Properties.")
                         .arg(QLocale().toString(nominalBitRate / 1000.0, 'g', 6))
                   : MainWindowText::tr("Bus load over the last second, frames counted with worst-case stuffing");
    if (tip != m_busLoadPane->toolTip())
        m_busLoadPane->setToolTip(tip);
    // The style and size change only when the state flips, not on each refresh.
    if (overloaded != m_overloaded) {
        m_overloaded = overloaded;
        m_busLoadPane->setStyleSheet(overloaded ? m_alarmStyle : QString());
        FitBusLoadPane();
    }
}

bool StatusPanes::BusLoadAlarm() const
{
    return m_overloaded;
}

void StatusPanes::ShowLosses(const TelegramLosses& losses)
{
    // No losses at all hide the pane and leave its old text in place.
    if (losses.Total() == 0) {
        m_lossPane->hide();
        return;
    }
    const QString text = MainWindowText::tr("Lost: %1").arg(QLocale().toString(qulonglong(losses.Total())));
    // Only the total is compared, so the tooltip is not rebuilt while the total stays the same.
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
                             "Telegrams the main application withheld while the window was behind: %4\n"
                             "Last loss: %5")
                               .arg(QLocale().toString(qulonglong(losses.Total())))
                               .arg(QLocale().toString(qulonglong(losses.droppedPackages)))
                               .arg(QLocale().toString(qulonglong(losses.overruns)))
                               .arg(QLocale().toString(qulonglong(losses.withheld)))
                               .arg(last));
    m_lossPane->show();
}

void StatusPanes::ShowIdle(const ControllerStatus& status, bool countdownRunning)
{
    QString text;
    // Checked in order of precedence: no controller, then not started, then a running countdown,
    // then bus off, bus warning, and only then "Ready" or stopped. A running countdown with no
    // text given yet falls through to the controller state.
    if (!status.available)
        text = MainWindowText::tr("No CAN controller available");
    else if (!status.started)
        text = MainWindowText::tr("CAN controller inactive");
    else if (countdownRunning && !m_countdown.isEmpty())
        text = m_countdown;
    else if (status.busOff)
        text = ControllerStateText(ControllerState::BusOff);
    else if (status.busWarning)
        text = ControllerStateText(ControllerState::BusWarning);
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
    // A trigger-fired note always leads, e.g. "fired text - countdown text".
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
    // The message pane keeps its current text until the next Show call replaces it.
    m_triggerIcon->hide();
}

void StatusPanes::ShowStation(const StationRecord& station)
{
    // Kind 0 leaves the pane empty; otherwise the name gets one leading space as a gap from the
    // icon.
    const QString text = station.interfaceKind != 0
                             ? QStringLiteral(" ") + QString::fromStdString(StationDisplayName(station))
                             : QString();
    m_interfacePane->setText(text);
    const std::string_view kind = InterfaceKindName(station.interfaceKind);
    const QString kindName = QString::fromUtf8(kind.data(), qsizetype(kind.size()));
    m_interfacePane->setToolTip(kindName);
    m_interfaceIcon->setPixmap(InterfaceKindIcon(station.interfaceKind).pixmap(16, 16));
    m_interfaceIcon->setToolTip(kindName);
    // The pane is at least 100 pixels wide, or the text's width plus 5 when that is larger.
    m_interfacePane->setMinimumWidth(std::max(100, m_interfacePane->fontMetrics().horizontalAdvance(text) + 5));
}

void StatusPanes::ShowJournal(const QString& text, const QString& toolTip, bool failing)
{
    // The pane is created only once there is text to show; empty text before then adds nothing to
    // the bar.
    if (!m_journalPane) {
        if (text.isEmpty())
            return;
        m_journalPane = new QLabel(&m_bar);
        m_journalPane->setObjectName(QStringLiteral("JournalPane"));
        m_bar.addPermanentWidget(m_journalPane);
    }
    m_journalPane->setText(text);
    m_journalPane->setToolTip(toolTip);
    m_journalPane->setStyleSheet(failing ? QStringLiteral("QLabel { color: #c00000; font-weight: bold; }") : QString());
    // Empty text hides an existing pane instead of removing it.
    m_journalPane->setVisible(!text.isEmpty());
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

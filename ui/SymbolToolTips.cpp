/*
 * Builds the tree's tooltip texts. For a message: its comment, sender, cycle time and a J1939
 * note, each only when set. For a signal of a DBC-placed message: its comment, start bit, length,
 * byte order and documented range. Lines are joined with newlines, so a message with none of these
 * gets an empty text.
 */
#include "SymbolToolTips.h"

#include "ui/TextContexts.h"

#include <QLocale>
#include <QStringList>

namespace canrx {

QString MessageToolTip(const SymbolMessage& message)
{
    QStringList lines;
    if (!message.comment.empty())
        lines << QString::fromStdString(message.comment);
    if (!message.sender.empty())
        lines << SymbolPanelText::tr("Sent by %1").arg(QString::fromStdString(message.sender));
    if (message.cycleTime != 0)
        lines << SymbolPanelText::tr("Cycle time %1 ms").arg(message.cycleTime);
    if (message.j1939Group)
        lines << SymbolPanelText::tr("J1939 parameter group: decodes its PGN from every sender");
    return lines.join(QLatin1Char('\n'));
}

QString SignalToolTip(const SymbolMessage& message, const SymbolSignalRef& ref, const SymbolSignal& signal)
{
    // Placements under other rules get no tooltip.
    if (message.rule != PlacementRule::Dbc)
        return {};
    QStringList lines;
    if (!signal.comment.empty())
        lines << QString::fromStdString(signal.comment);
    const QString order = ref.bits.motorola ? SymbolPanelText::tr("Motorola") : SymbolPanelText::tr("Intel");
    lines << SymbolPanelText::tr("Start bit %1, %2 bits, %3").arg(ref.dbcStartBit).arg(signal.length).arg(order);
    if (signal.HasRange()) {
        const QLocale locale;
        // 'g' with 10 significant digits; trimmed drops the trailing space when the unit is empty.
        lines << SymbolPanelText::tr("Range %1 to %2 %3; a value outside it is shown as it is")
                     .arg(locale.toString(signal.minimum, 'g', 10), locale.toString(signal.maximum, 'g', 10),
                          QString::fromStdString(signal.unit))
                     .trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace canrx

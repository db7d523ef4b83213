#include "ui/DbcEditEntries.h"

#include "ui/TextContexts.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace canrx {

QString DbcNumberText(double value)
{
    // The shortest text that reads back as the same number.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> DbcNumberEntry(const QLineEdit& edit, const QString& label, QString& why)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(edit.text().trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        why = DbcEditText::tr("%1: '%2' is no number").arg(label, edit.text());
        return std::nullopt;
    }
    return value;
}

QString DbcIdentifierText(uint32_t id)
{
    const bool extended = (id & 0x80000000u) != 0;
    return QStringLiteral("0x%1").arg(id & 0x7FFFFFFFu, extended ? 8 : 3, 16, QLatin1Char('0')).toUpper().replace(
        QStringLiteral("0X"), QStringLiteral("0x"));
}

bool KnownNodes(const std::vector<std::string>& names, const std::vector<std::string>& nodes, QString& why)
{
    for (const std::string& name : names) {
        if (name == "Vector__XXX" || std::find(nodes.begin(), nodes.end(), name) != nodes.end())
            continue;
        why = DbcEditText::tr("%1 is no node of the file (BU_)").arg(QString::fromStdString(name));
        return false;
    }
    return true;
}

} // namespace canrx

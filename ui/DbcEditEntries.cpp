#include "ui/DbcEditEntries.h"

#include "symbols/DbcStatementText.h"
#include "ui/TextContexts.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace canrx {

QString DbcNumberText(double value)
{
    return QString::fromStdString(dbc::NumberText(value));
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

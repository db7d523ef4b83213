/*
 * Helpers shared by the DBC editing dialogs: number text from the symbol layer, number entries
 * read with the fault naming the field, node names checked against the file's node list, and a
 * dialog layout whose Save closes only when the given save function succeeds.
 */
#include "ui/DbcEditEntries.h"

#include "symbols/DbcStatementText.h"
#include "ui/TextContexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>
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
    // The C locale reads a decimal point whatever the user's locale is, and trimming lets
    // surrounding spaces pass; infinities and NaN are refused as well.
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
        // "Vector__XXX" passes even when the node list lacks it; the check stops at the first
        // unknown name.
        if (name == "Vector__XXX" || std::find(nodes.begin(), nodes.end(), name) != nodes.end())
            continue;
        why = DbcEditText::tr("%1 is no node of the file (BU_)").arg(QString::fromStdString(name));
        return false;
    }
    return true;
}

QDialogButtonBox* LayOutSavingDialog(QDialog& dialog, QLayout* body, QLabel* status, std::function<bool()> save)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialog);
    // Accepting does not close by itself: when save returns false the dialog stays open with its
    // entries and the status line shows why.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, save = std::move(save)] {
        if (save())
            dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(body);
    layout->addWidget(status);
    layout->addWidget(buttons);
    return buttons;
}

} // namespace canrx

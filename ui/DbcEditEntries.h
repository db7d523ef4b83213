#pragma once
// What the dialogs that write DBC files share: numbers shown so that they read back the
// same, entries read as numbers or node names with the fault named, and Save that keeps
// the dialog open with its entries when what they make is refused.

#include "platform/Result.h"

#include <QLabel>
#include <QString>

#include <functional>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QDialogButtonBox;
class QLayout;
class QLineEdit;

namespace canrx {

QString DbcNumberText(double value);
// The entry as a number; nothing, with `why` naming the entry, when it is none.
std::optional<double> DbcNumberEntry(const QLineEdit& edit, const QString& label, QString& why);
// The names among `names` that the file's nodes lack ("Vector__XXX", no node, is let
// be); `why` names the first.
bool KnownNodes(const std::vector<std::string>& names, const std::vector<std::string>& nodes, QString& why);

// Lays the dialog out: `body`, the status line, then Save and Cancel. Save closes the
// dialog only when `save` took the entries. Returns the buttons.
QDialogButtonBox* LayOutSavingDialog(QDialog& dialog, QLayout* body, QLabel* status, std::function<bool()> save);

// Hands what the entries made to `apply`; the entries' fault (`why`, when nothing was
// made) or the refusal shows in `status`.
template <typename Edited, typename Apply>
bool ApplyEntered(const std::optional<Edited>& entered, const QString& why, const Apply& apply, QLabel& status)
{
    if (!entered) {
        status.setText(why);
        return false;
    }
    if (const Result applied = apply(*entered); !applied) {
        status.setText(QString::fromStdString(applied.Message()));
        return false;
    }
    status.clear();
    return true;
}

} // namespace canrx

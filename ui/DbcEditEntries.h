#pragma once
// What the DBC editor's dialogs share: numbers shown so that they read back the same,
// and entries read as numbers or node names with the fault named.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;

namespace canrx {

QString DbcNumberText(double value);
// The entry as a number; nothing, with `why` naming the entry, when it is none.
std::optional<double> DbcNumberEntry(const QLineEdit& edit, const QString& label, QString& why);
// The names among `names` that the file's nodes lack ("Vector__XXX", no node, is let
// be); `why` names the first.
bool KnownNodes(const std::vector<std::string>& names, const std::vector<std::string>& nodes, QString& why);

} // namespace canrx

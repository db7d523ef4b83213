#pragma once
// The Help menu's two windows: About (what this program is, the Qt it runs on and the
// licences of the libraries it links) and the list of keyboard shortcuts, made from the
// command table's actions so that it always tells the keys the window really has.

#include <QList>
#include <QString>

#include <utility>
#include <vector>

class QAction;
class QWidget;

namespace canrx {

// The About window's text (rich text).
QString AboutText();
// Opens the About window over parent (not modal; closing deletes it).
void ShowAbout(QWidget* parent);

// Command name (without the mnemonic's "&" and the "..." of a dialog) and its key, for every
// action that has a shortcut, in the order given.
std::vector<std::pair<QString, QString>> ShortcutRows(const QList<QAction*>& actions);
// Opens the shortcut list over parent (not modal; closing deletes it).
void ShowKeyboardShortcuts(QWidget* parent, const QList<QAction*>& actions);

} // namespace canrx

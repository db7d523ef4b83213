#pragma once
// Where the window's commands stand: the menu bar with its submenus and the tool bar.

class QMenu;
class QMenuBar;

namespace canrx {

class CommandTable;
class MainToolBar;

// Fills the menu bar (the Debug menu only in debug mode); returns the empty Columns
// submenu, which the window fills each time it opens.
QMenu* BuildMenuBar(QMenuBar& bar, const CommandTable& commands, bool debugMode);
void BuildToolBar(MainToolBar& bar, const CommandTable& commands);

} // namespace canrx

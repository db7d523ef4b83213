#pragma once
// Where the window's commands stand: the menu bar with its submenus and the tool bar.

class QMenu;
class QMenuBar;
class QWidget;

namespace canrx {

class CommandTable;
class MainToolBar;

// The submenus the window fills each time they open.
struct FilledMenus {
    QMenu* recentFiles = nullptr;
    QMenu* columns = nullptr;
    QMenu* highlighting = nullptr;  // the change highlighting's choices
};

// Fills the menu bar (the Debug menu only in debug mode).
FilledMenus BuildMenuBar(QMenuBar& bar, const CommandTable& commands, bool debugMode);
void BuildToolBar(MainToolBar& bar, const CommandTable& commands);
// The choice of no, all or only the decoded telegrams; shown while decoding is on.
QMenu* ShowTelegramsMenu(const CommandTable& commands, QWidget* parent);

} // namespace canrx

#pragma once
// The one table of the window's commands: for each its text, shortcut, icon and whether
// it is checkable, and when it is enabled, checked and visible. CommandTable creates an
// action per row and sets their states from a snapshot of the window's state.

#include "link/ControllerStatus.h"
#include "store/CellText.h"
#include "ui/Command.h"

#include <QHash>

#include <functional>

class QAction;
class QActionGroup;
class QObject;
class QPalette;

namespace canrx {

// What the command states depend on, taken by the window before each refresh.
struct CommandContext {
    ControllerStatus status;
    bool hasDocument = false;
    bool hasRows = false;
    bool filterEnabled = false;
    bool triggerEnabled = false;
    // The CAN interface is connected to this computer: filter and trigger are set here.
    bool localInterface = true;
    ViewMode mode = ViewMode::Scroll;
    bool relativeTime = false;
    bool mostRecent = true;
    bool frozen = false;
    bool identifierHex = true;
    bool dataHex = true;
    bool decoding = false;
    ShowRawMode showRaw = ShowRawMode::All;
    bool showUndefined = false;
    bool messagesShown = false;
    bool highlightChanges = false;
    // A recording read from its files is shown.
    bool recordingOpen = false;
};

class CommandTable {
public:
    // Creates the actions as children of owner; a triggered action calls execute.
    CommandTable(QObject* owner, std::function<void(Command)> execute);

    QAction* Action(Command command) const { return m_actions.value(command); }
    QList<QAction*> Actions() const { return m_actions.values(); }
    // In the table's order, as a list of them should read.
    QList<QAction*> ActionsInOrder() const;
    // Enables, checks and shows every action as the table says for this state.
    void Refresh(const CommandContext& context) const;
    // Paints the icons anew for the colours of a look.
    void RefreshIcons(const QPalette& palette) const;

private:
    QHash<Command, QAction*> m_actions;
};

} // namespace canrx

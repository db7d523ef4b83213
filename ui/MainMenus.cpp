/*
 * Fills the menu bar and the toolbar from the shared CommandTable, so a menu item and a toolbar
 * button are the same QAction and share its enabled, checked and visible state. BuildMenuBar
 * returns the submenus it leaves empty for the caller to fill: recent files, highlighting and
 * columns. ShowTelegramsMenu builds a new submenu on each call, used both in the View menu and on
 * the toolbar button. It ties that submenu's visibility to the Show CAN Telegrams action.
 */
#include "MainMenus.h"

#include "ui/CommandTable.h"
#include "ui/MainToolBar.h"
#include "ui/TextContexts.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace canrx {

FilledMenus BuildMenuBar(QMenuBar& bar, const CommandTable& commands, bool debugMode)
{
    // Captures the table by reference; the lambda lives only for this call.
    auto Action = [&commands](Command command) { return commands.Action(command); };
    QMenu* file = bar.addMenu(MainWindowText::tr("&File"));
    file->addAction(Action(Command::FileNew));
    file->addAction(Action(Command::FileOpen));
    file->addAction(Action(Command::FileSave));
    file->addAction(Action(Command::FileSaveAs));
    file->addSeparator();
    QMenu* exports = file->addMenu(MainWindowText::tr("&Export"));
    exports->addAction(Action(Command::ExportCsv));
    exports->addAction(Action(Command::ExportCandump));
    exports->addAction(Action(Command::ExportAsc));
    exports->addAction(Action(Command::ExportBlf));
    exports->addAction(Action(Command::ExportMf4));
    exports->addAction(Action(Command::ExportPcap));
    exports->addAction(Action(Command::ExportPcapng));
    exports->addSeparator();
    exports->addAction(Action(Command::ExportSignals));
    QMenu* import = file->addMenu(MainWindowText::tr("&Import"));
    import->addAction(Action(Command::ImportXml));
    import->addAction(Action(Command::ImportTrace));
    import->addAction(Action(Command::ImportCandump));
    file->addSeparator();
    file->addAction(Action(Command::Properties));
    file->addSeparator();
    FilledMenus filled;
    // Left empty; the caller fills it through the returned FilledMenus.
    filled.recentFiles = file->addMenu(MainWindowText::tr("Recent &Files"));
    file->addSeparator();
    file->addAction(Action(Command::Exit));

    QMenu* edit = bar.addMenu(MainWindowText::tr("&Edit"));
    edit->addAction(Action(Command::Copy));
    edit->addSeparator();
    edit->addAction(Action(Command::Find));
    edit->addAction(Action(Command::FindNext));
    edit->addAction(Action(Command::FindPrevious));
    edit->addAction(Action(Command::GoTo));
    edit->addAction(Action(Command::BehaviourSearch));
    edit->addAction(Action(Command::NewSymbolFileFromRecording));
    edit->addAction(Action(Command::AddBitsToSymbolFile));
    edit->addSeparator();
    edit->addAction(Action(Command::ClearView));

    QMenu* view = bar.addMenu(MainWindowText::tr("&View"));
    view->addAction(Action(Command::ModeScroll));
    view->addAction(Action(Command::ModeOverwrite));
    view->addAction(Action(Command::MessagesView));
    view->addAction(Action(Command::HighlightChanges));
    // Also returned empty for the caller.
    filled.highlighting = view->addMenu(MainWindowText::tr("Change Hi&ghlighting"));
    view->addSeparator();
    view->addAction(Action(Command::SymbolicDecoding));
    view->addAction(Action(Command::ShowTelegrams));
    // A second copy of the submenu, parented to the View menu so it is deleted with it.
    view->addMenu(ShowTelegramsMenu(commands, view));
    view->addAction(Action(Command::ShowUndefined));
    view->addAction(Action(Command::Plot));
    view->addAction(Action(Command::WatchSignals));
    view->addSeparator();
    view->addAction(Action(Command::TimeRelative));
    view->addAction(Action(Command::MostRecent));
    view->addAction(Action(Command::FreezeDisplay));
    view->addAction(Action(Command::RefreshRecording));
    view->addAction(Action(Command::IdentifierHex));
    view->addAction(Action(Command::DataHex));
    view->addSeparator();
    view->addAction(Action(Command::SpanStatistics));
    view->addSeparator();
    // The third empty submenu handed back.
    filled.columns = view->addMenu(MainWindowText::tr("&Columns"));
    view->addAction(Action(Command::AutoColumnWidth));
    view->addAction(Action(Command::ResetColumns));
    view->addSeparator();
    view->addAction(Action(Command::Font));
    view->addAction(Action(Command::ResetWindowLayout));
    view->addSeparator();
    view->addAction(Action(Command::Settings));

    QMenu* can = bar.addMenu(MainWindowText::tr("&CAN"));
    can->addAction(Action(Command::StartController));
    can->addAction(Action(Command::StopController));
    can->addAction(Action(Command::PauseReceiving));
    can->addSeparator();
    can->addAction(Action(Command::Filter));
    can->addAction(Action(Command::Trigger));

    // The Debug menu exists only in debug mode, with one action.
    if (debugMode)
        bar.addMenu(MainWindowText::tr("&Debug"))->addAction(Action(Command::AddMessages));

    QMenu* help = bar.addMenu(MainWindowText::tr("&Help"));
    help->addAction(Action(Command::KeyboardShortcuts));
    help->addSeparator();
    help->addAction(Action(Command::About));
    return filled;
}

QMenu* ShowTelegramsMenu(const CommandTable& commands, QWidget* parent)
{
    // Owned by parent, so each caller's copy goes with its own widget.
    auto* menu = new QMenu(MainWindowText::tr("CAN Telegrams"), parent);
    menu->setObjectName(QStringLiteral("ShowTelegramsMenu"));
    menu->addAction(commands.Action(Command::ShowNone));
    menu->addAction(commands.Action(Command::ShowAll));
    menu->addAction(commands.Action(Command::ShowDecoded));
    // The three choices mean something only while decoding is on, as Show CAN Telegrams.
    QAction* toggle = commands.Action(Command::ShowTelegrams);
    // Copies the current state, because visibleChanged reports only later changes.
    menu->menuAction()->setVisible(toggle->isVisible());
    // With menu as the context object, the connection ends when the menu is destroyed.
    QObject::connect(toggle, &QAction::visibleChanged, menu,
                     [menu, toggle] { menu->menuAction()->setVisible(toggle->isVisible()); });
    return menu;
}

void BuildToolBar(MainToolBar& bar, const CommandTable& commands)
{
    auto add = [&](std::initializer_list<Command> list) {
        for (Command command : list)
            bar.addAction(commands.Action(command));
    };
    add({Command::FileNew, Command::FileOpen, Command::FileSave});
    bar.addSeparator();
    // The state button stands between the file commands and the controller commands.
    bar.AddStateButton();
    add({Command::StartController, Command::StopController, Command::PauseReceiving});
    bar.addSeparator();
    add({Command::ClearView, Command::Filter, Command::Trigger});
    bar.addSeparator();
    add({Command::SymbolicDecoding});
    bar.addSeparator();
    add({Command::ModeScroll, Command::ModeOverwrite, Command::MessagesView, Command::HighlightChanges});
    bar.addSeparator();
    add({Command::TimeRelative, Command::MostRecent, Command::FreezeDisplay});
    bar.addSeparator();
    add({Command::ShowTelegrams, Command::ShowUndefined});
    // Its arrow opens the choice of no, all or only the decoded telegrams.
    if (auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(commands.Action(Command::ShowTelegrams)))) {
        button->setMenu(ShowTelegramsMenu(commands, button));
        // A click triggers the action, and the arrow opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bar.addSeparator();
    add({Command::IdentifierHex, Command::DataHex});
    bar.addSeparator();
    add({Command::Font});
    bar.addSeparator();
    add({Command::Find, Command::FindNext, Command::FindPrevious});
}

} // namespace canrx

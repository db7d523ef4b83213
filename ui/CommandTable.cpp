#include "CommandTable.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QStyle>

namespace canrx {

namespace {

using Test = bool (*)(const CommandContext&);

struct CommandRow {
    Command command;
    const char* text;  // translated in the context "MainWindow"
    QKeyCombination key;
    bool checkable;
    QStyle::StandardPixmap icon;
    Test enabled;  // null: always
    Test checked;  // null: never (or not checkable)
    Test visible;  // null: always
};

constexpr auto NoIcon = QStyle::SP_CustomBase;
constexpr QKeyCombination NoKey{};

bool Never(const CommandContext&) { return false; }
bool Decoding(const CommandContext& c) { return c.decoding; }
bool Available(const CommandContext& c) { return c.status.available != 0; }
bool Started(const CommandContext& c) { return c.status.started != 0; }
bool Paused(const CommandContext& c) { return c.status.started != 0 && c.status.receivingStopped != 0; }
bool HasDocument(const CommandContext& c) { return c.hasDocument; }
bool LocalDocument(const CommandContext& c) { return c.hasDocument && c.localInterface; }
// Rows to export or search. While telegrams arrive, the command works on the rows there
// as it starts; reception goes on.
bool HasRows(const CommandContext& c) { return c.hasDocument && c.hasRows; }

// Dialogs that come with a later version of the window are listed but disabled.
const CommandRow Rows[] = {
    {Command::FileNew, QT_TRANSLATE_NOOP("MainWindow", "&New"), Qt::CTRL | Qt::Key_N, false, QStyle::SP_FileIcon},
    {Command::FileOpen, QT_TRANSLATE_NOOP("MainWindow", "&Open..."), Qt::CTRL | Qt::Key_O, false, QStyle::SP_DialogOpenButton},
    {Command::FileSave, QT_TRANSLATE_NOOP("MainWindow", "&Save"), Qt::CTRL | Qt::Key_S, false, QStyle::SP_DialogSaveButton},
    {Command::FileSaveAs, QT_TRANSLATE_NOOP("MainWindow", "Save &As..."), NoKey, false, NoIcon},
    {Command::Exit, QT_TRANSLATE_NOOP("MainWindow", "E&xit"), NoKey, false, NoIcon},
    {Command::ExportCsv, QT_TRANSLATE_NOOP("MainWindow", "&CSV-File..."), NoKey, false, NoIcon, HasRows},
    {Command::ExportCandump, QT_TRANSLATE_NOOP("MainWindow", "candump Log..."), NoKey, false, NoIcon, HasRows},
    {Command::ImportXml, QT_TRANSLATE_NOOP("MainWindow", "Vantik &Receive List..."), NoKey, false, NoIcon},
    {Command::ImportTrace, QT_TRANSLATE_NOOP("MainWindow", "Vantik &Trace..."), NoKey, false, NoIcon},
    {Command::ImportCandump, QT_TRANSLATE_NOOP("MainWindow", "candump &Log..."), NoKey, false, NoIcon},
    {Command::Properties, QT_TRANSLATE_NOOP("MainWindow", "&Properties..."), NoKey, false, NoIcon, HasDocument},
    {Command::Filter, QT_TRANSLATE_NOOP("MainWindow", "&Filter..."), Qt::Key_F9, true, NoIcon, LocalDocument,
     [](const CommandContext& c) { return c.filterEnabled; }},
    {Command::Trigger, QT_TRANSLATE_NOOP("MainWindow", "&Trigger..."), Qt::Key_F10, true, NoIcon, LocalDocument,
     [](const CommandContext& c) { return c.triggerEnabled; }},
    {Command::StartController, QT_TRANSLATE_NOOP("MainWindow", "&Start CAN Controller"), Qt::Key_F5, true,
     QStyle::SP_MediaPlay, Available, Started},
    {Command::StopController, QT_TRANSLATE_NOOP("MainWindow", "S&top CAN Controller"), Qt::Key_F6, true,
     QStyle::SP_MediaStop, Available, [](const CommandContext& c) { return !c.status.started; }},
    {Command::PauseReceiving, QT_TRANSLATE_NOOP("MainWindow", "Stop Receiving"), Qt::Key_F7, true, QStyle::SP_MediaPause,
     Started, Paused},
    {Command::ClearView, QT_TRANSLATE_NOOP("MainWindow", "&Clear View"), Qt::Key_F8, false, QStyle::SP_DialogResetButton},
    {Command::SymbolicDecoding, QT_TRANSLATE_NOOP("MainWindow", "Symbolic &Decoding"), NoKey, true,
     QStyle::SP_FileDialogContentsView, nullptr, Decoding},
    {Command::ModeScroll, QT_TRANSLATE_NOOP("MainWindow", "&Scroll"), Qt::Key_F11, true, QStyle::SP_FileDialogListView,
     nullptr, [](const CommandContext& c) { return c.mode == ViewMode::Scroll; }},
    {Command::ModeOverwrite, QT_TRANSLATE_NOOP("MainWindow", "&Overwrite"), Qt::Key_F12, true,
     QStyle::SP_FileDialogDetailedView, nullptr, [](const CommandContext& c) { return c.mode == ViewMode::Overwrite; }},
    {Command::TimeRelative, QT_TRANSLATE_NOOP("MainWindow", "Time Stamp &Relative"), NoKey, true, QStyle::SP_BrowserReload,
     nullptr, [](const CommandContext& c) { return c.relativeTime; }},
    {Command::MostRecent, QT_TRANSLATE_NOOP("MainWindow", "&Most recent"), NoKey, true, QStyle::SP_ArrowDown, nullptr,
     [](const CommandContext& c) { return c.mostRecent; }},
    {Command::IdentifierHex, QT_TRANSLATE_NOOP("MainWindow", "CAN &ID hex"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.identifierHex; }},
    {Command::DataHex, QT_TRANSLATE_NOOP("MainWindow", "Data &hex"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.dataHex; }},
    // The show commands mean something only while decoding is on.
    {Command::ShowTelegrams, QT_TRANSLATE_NOOP("MainWindow", "Show CAN &Telegrams"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.showRaw != ShowRawMode::None; }, Decoding},
    {Command::ShowNone, QT_TRANSLATE_NOOP("MainWindow", "&No CAN Telegrams"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.showRaw == ShowRawMode::None; }, Decoding},
    {Command::ShowAll, QT_TRANSLATE_NOOP("MainWindow", "&All CAN Telegrams"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.showRaw == ShowRawMode::All; }, Decoding},
    {Command::ShowDecoded, QT_TRANSLATE_NOOP("MainWindow", "&Decoded CAN Telegrams"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.showRaw == ShowRawMode::DecodedOnly; }, Decoding},
    {Command::ShowUndefined, QT_TRANSLATE_NOOP("MainWindow", "Show &Undefined Data"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.showUndefined; }, Decoding},
    {Command::Font, QT_TRANSLATE_NOOP("MainWindow", "&Font..."), NoKey, false, NoIcon},
    // Ctrl+C reaches it only from the lists (they add it to themselves), so that edit
    // fields keep their own copy.
    {Command::Copy, QT_TRANSLATE_NOOP("MainWindow", "&Copy"), Qt::CTRL | Qt::Key_C, false, NoIcon, HasRows},
    {Command::Find, QT_TRANSLATE_NOOP("MainWindow", "&Find..."), Qt::CTRL | Qt::Key_F, false, QStyle::SP_FileDialogStart,
     HasRows},
    {Command::FindNext, QT_TRANSLATE_NOOP("MainWindow", "Find &Next"), Qt::Key_F3, false, NoIcon, HasRows},
    {Command::FindPrevious, QT_TRANSLATE_NOOP("MainWindow", "Find &Previous"), Qt::SHIFT | Qt::Key_F3, false, NoIcon,
     HasRows},
    {Command::Settings, QT_TRANSLATE_NOOP("MainWindow", "Se&ttings..."), NoKey, false, NoIcon},
    {Command::ResetColumns, QT_TRANSLATE_NOOP("MainWindow", "Reset Columns"), NoKey, false, NoIcon},
    {Command::AutoColumnWidth, QT_TRANSLATE_NOOP("MainWindow", "Automatic Column Width"), NoKey, false, NoIcon},
    {Command::ResetWindowLayout, QT_TRANSLATE_NOOP("MainWindow", "Reset Window Layout"), NoKey, false, NoIcon},
    {Command::AddMessages, QT_TRANSLATE_NOOP("MainWindow", "Add Messages"), NoKey, false, NoIcon},
    {Command::SpanStatistics, QT_TRANSLATE_NOOP("MainWindow", "Statistics of a S&pan..."), NoKey, false, NoIcon,
     [](const CommandContext& c) { return c.hasDocument && c.hasRows && c.mode == ViewMode::Scroll; }},
    {Command::Plot, QT_TRANSLATE_NOOP("MainWindow", "&Plot"), NoKey, false, NoIcon,
     [](const CommandContext& c) { return c.hasDocument && c.decoding; }},
};

// Commands that exclude each other, as radio items.
constexpr Command ModeGroup[] = {Command::ModeScroll, Command::ModeOverwrite};
constexpr Command ShowGroup[] = {Command::ShowNone, Command::ShowAll, Command::ShowDecoded};

} // namespace

CommandTable::CommandTable(QObject* owner, std::function<void(Command)> execute)
{
    QStyle* style = QApplication::style();
    for (const CommandRow& row : Rows) {
        auto* action = new QAction(QCoreApplication::translate("MainWindow", row.text), owner);
        action->setShortcut(QKeySequence(row.key));
        action->setCheckable(row.checkable);
        action->setObjectName(QStringLiteral("command%1").arg(int(row.command)));
        if (row.icon != NoIcon)
            action->setIcon(style->standardIcon(row.icon));
        if (row.command == Command::Copy)
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, owner, [execute, command = row.command] { execute(command); });
        m_actions.insert(row.command, action);
    }
    auto* modes = new QActionGroup(owner);
    for (Command command : ModeGroup)
        modes->addAction(Action(command));
    auto* shows = new QActionGroup(owner);
    for (Command command : ShowGroup)
        shows->addAction(Action(command));
    for (const CommandRow& row : Rows)
        if (row.enabled == Never)
            Action(row.command)->setEnabled(false);
}

void CommandTable::Refresh(const CommandContext& context) const
{
    for (const CommandRow& row : Rows) {
        QAction* action = Action(row.command);
        if (row.enabled)
            action->setEnabled(row.enabled(context));
        if (row.checked)
            action->setChecked(row.checked(context));
        if (row.visible)
            action->setVisible(row.visible(context));
    }
}

} // namespace canrx

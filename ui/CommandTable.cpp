/*
 * Builds one QAction for each row of a static command table and keeps the actions in step with the
 * window's state. Each row gives the text, shortcut, checkability and icon, plus up to three tests
 * on a CommandContext. The constructor creates and wires the actions and groups the exclusive
 * ones; RefreshIcons sets the icons for a palette, and Refresh applies the tests. Triggering an
 * action calls the execute function with its row's command.
 */
#include "CommandTable.h"

#include "ui/CommandIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QStyle>

namespace canrx {

namespace {

using Test = bool (*)(const CommandContext&);

// A style's standard icon, or one of our own painted in the palette's colours.
struct CommandIcon {
    // Both constructors are implicit, so a row's icon column can take a style pixmap or a Glyph
    // directly.
    constexpr CommandIcon(QStyle::StandardPixmap pixmap) : standard(pixmap) {}
    // SP_CustomBase stands for "no style pixmap"; a glyph row is told apart by its glyph.
    constexpr CommandIcon(Glyph painted) : standard(QStyle::SP_CustomBase), glyph(painted) {}
    QStyle::StandardPixmap standard;
    Glyph glyph = Glyph::None;
    // False for NoIcon, whose glyph stays None.
    bool Any() const { return standard != QStyle::SP_CustomBase || glyph != Glyph::None; }
};

// Rows are aggregates, so tests left off the end are null. A row that needs a later test without
// an earlier one writes nullptr in the earlier test's place.
struct CommandRow {
    Command command;
    const char* text;  // translated in the context "MainWindow"
    QKeyCombination key;
    bool checkable;
    CommandIcon icon;
    Test enabled;  // null: always
    Test checked;  // null: never (or not checkable)
    Test visible;  // null: always
};

// NoIcon reuses SP_CustomBase, the value CommandIcon treats as having no style icon.
constexpr auto NoIcon = QStyle::SP_CustomBase;
// An empty key combination, which leaves the action without a shortcut.
constexpr QKeyCombination NoKey{};

bool Decoding(const CommandContext& c) { return c.decoding; }
bool Available(const CommandContext& c) { return c.status.available != 0; }
bool Started(const CommandContext& c) { return c.status.started != 0; }
// Counts as paused only while the controller is started; receivingStopped alone does not check the
// pause command.
bool Paused(const CommandContext& c) { return c.status.started != 0 && c.status.receivingStopped != 0; }
bool HasDocument(const CommandContext& c) { return c.hasDocument; }
// Filter and Trigger need a document on a local interface.
bool LocalDocument(const CommandContext& c) { return c.hasDocument && c.localInterface; }
// Rows to export or search. While telegrams arrive, the command works on the rows there
// as it starts; reception goes on.
bool HasRows(const CommandContext& c) { return c.hasDocument && c.hasRows; }

// The row order here is the order ActionsInOrder returns, and the tests come in the order enabled,
// checked, visible. Start and Stop are both checkable with opposite checked tests, so exactly one
// of them is checked after each Refresh. The show commands are hidden, not disabled, while
// decoding is off.
const CommandRow Rows[] = {
    {Command::FileNew, QT_TRANSLATE_NOOP("MainWindow", "&New"), Qt::CTRL | Qt::Key_N, false, QStyle::SP_FileIcon},
    {Command::FileOpen, QT_TRANSLATE_NOOP("MainWindow", "&Open..."), Qt::CTRL | Qt::Key_O, false, QStyle::SP_DialogOpenButton},
    {Command::FileSave, QT_TRANSLATE_NOOP("MainWindow", "&Save"), Qt::CTRL | Qt::Key_S, false, QStyle::SP_DialogSaveButton},
    {Command::FileSaveAs, QT_TRANSLATE_NOOP("MainWindow", "Save &As..."), NoKey, false, NoIcon},
    {Command::Exit, QT_TRANSLATE_NOOP("MainWindow", "E&xit"), NoKey, false, NoIcon},
    {Command::ExportCsv, QT_TRANSLATE_NOOP("MainWindow", "&CSV-File..."), NoKey, false, NoIcon, HasRows},
    {Command::ExportCandump, QT_TRANSLATE_NOOP("MainWindow", "candump Log..."), NoKey, false, NoIcon, HasRows},
    {Command::ExportAsc, QT_TRANSLATE_NOOP("MainWindow", "&ASC Log..."), NoKey, false, NoIcon, HasRows},
    {Command::ExportBlf, QT_TRANSLATE_NOOP("MainWindow", "&BLF Log..."), NoKey, false, NoIcon, HasRows},
    {Command::ExportMf4, QT_TRANSLATE_NOOP("MainWindow", "&MF4 Log..."), NoKey, false, NoIcon, HasRows},
    {Command::ExportPcap, QT_TRANSLATE_NOOP("MainWindow", "&pcap Capture..."), NoKey, false, NoIcon, HasRows},
    {Command::ExportPcapng, QT_TRANSLATE_NOOP("MainWindow", "pcap&ng Capture..."), NoKey, false, NoIcon, HasRows},
    {Command::ExportSignals, QT_TRANSLATE_NOOP("MainWindow", "&Signals..."), NoKey, false, NoIcon, HasRows},
    {Command::ImportXml, QT_TRANSLATE_NOOP("MainWindow", "Vantik &Receive List..."), NoKey, false, NoIcon},
    {Command::ImportTrace, QT_TRANSLATE_NOOP("MainWindow", "Vantik &Trace..."), NoKey, false, NoIcon},
    {Command::ImportCandump, QT_TRANSLATE_NOOP("MainWindow", "candump &Log..."), NoKey, false, NoIcon},
    {Command::Properties, QT_TRANSLATE_NOOP("MainWindow", "&Properties..."), NoKey, false, NoIcon, HasDocument},
    {Command::Filter, QT_TRANSLATE_NOOP("MainWindow", "&Filter..."), Qt::Key_F9, true, Glyph::Filter, LocalDocument,
     [](const CommandContext& c) { return c.filterEnabled; }},
    {Command::Trigger, QT_TRANSLATE_NOOP("MainWindow", "&Trigger..."), Qt::Key_F10, true, Glyph::Trigger, LocalDocument,
     [](const CommandContext& c) { return c.triggerEnabled; }},
    {Command::StartController, QT_TRANSLATE_NOOP("MainWindow", "&Start CAN Controller"), Qt::Key_F5, true,
     Glyph::Play, Available, Started},
    {Command::StopController, QT_TRANSLATE_NOOP("MainWindow", "S&top CAN Controller"), Qt::Key_F6, true,
     Glyph::Stop, Available, [](const CommandContext& c) { return !c.status.started; }},
    {Command::PauseReceiving, QT_TRANSLATE_NOOP("MainWindow", "Stop Receiving"), Qt::Key_F7, true, Glyph::Pause,
     Started, Paused},
    {Command::ClearView, QT_TRANSLATE_NOOP("MainWindow", "&Clear View"), Qt::Key_F8, false, Glyph::Clear},
    {Command::SymbolicDecoding, QT_TRANSLATE_NOOP("MainWindow", "Symbolic &Decoding"), NoKey, true,
     QStyle::SP_FileDialogContentsView, nullptr, Decoding},
    {Command::ModeScroll, QT_TRANSLATE_NOOP("MainWindow", "&Scroll"), Qt::Key_F11, true, QStyle::SP_FileDialogListView,
     nullptr, [](const CommandContext& c) { return c.mode == ViewMode::Scroll; }},
    {Command::ModeOverwrite, QT_TRANSLATE_NOOP("MainWindow", "&Overwrite"), Qt::Key_F12, true,
     QStyle::SP_FileDialogDetailedView, nullptr, [](const CommandContext& c) { return c.mode == ViewMode::Overwrite; }},
    // Beside the two modes, not one of them: the telegram list stays as it is.
    {Command::MessagesView, QT_TRANSLATE_NOOP("MainWindow", "M&essages"), Qt::SHIFT | Qt::Key_F11, true,
     QStyle::SP_FileDialogInfoView, nullptr, [](const CommandContext& c) { return c.messagesShown; }},
    {Command::TimeRelative, QT_TRANSLATE_NOOP("MainWindow", "Time Stamp &Relative"), NoKey, true, QStyle::SP_BrowserReload,
     nullptr, [](const CommandContext& c) { return c.relativeTime; }},
    {Command::MostRecent, QT_TRANSLATE_NOOP("MainWindow", "&Most recent"), NoKey, true, QStyle::SP_ArrowDown, nullptr,
     [](const CommandContext& c) { return c.mostRecent; }},
    // The list stops showing what arrives; the store keeps receiving.
    {Command::FreezeDisplay, QT_TRANSLATE_NOOP("MainWindow", "Free&ze Display"), Qt::Key_F4, true, Glyph::Freeze,
     HasDocument, [](const CommandContext& c) { return c.frozen; }},
    // Changed data bytes light up in the overwrite list.
    {Command::HighlightChanges, QT_TRANSLATE_NOOP("MainWindow", "&Highlight Changes"), NoKey, true, Glyph::HighlightChanges,
     nullptr, [](const CommandContext& c) { return c.highlightChanges; }},
    {Command::IdentifierHex, QT_TRANSLATE_NOOP("MainWindow", "CAN &ID hex"), NoKey, true, Glyph::IdentifierHex, nullptr,
     [](const CommandContext& c) { return c.identifierHex; }},
    {Command::DataHex, QT_TRANSLATE_NOOP("MainWindow", "Data &hex"), NoKey, true, Glyph::DataHex, nullptr,
     [](const CommandContext& c) { return c.dataHex; }},
    // The show commands mean something only while decoding is on.
    {Command::ShowTelegrams, QT_TRANSLATE_NOOP("MainWindow", "Show CAN &Telegrams"), NoKey, true, Glyph::Telegrams, nullptr,
     [](const CommandContext& c) { return c.showRaw != ShowRawMode::None; }, Decoding},
    {Command::ShowNone, QT_TRANSLATE_NOOP("MainWindow", "&No CAN Telegrams"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.showRaw == ShowRawMode::None; }, Decoding},
    {Command::ShowAll, QT_TRANSLATE_NOOP("MainWindow", "&All CAN Telegrams"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.showRaw == ShowRawMode::All; }, Decoding},
    {Command::ShowDecoded, QT_TRANSLATE_NOOP("MainWindow", "&Decoded CAN Telegrams"), NoKey, true, NoIcon, nullptr,
     [](const CommandContext& c) { return c.showRaw == ShowRawMode::DecodedOnly; }, Decoding},
    {Command::ShowUndefined, QT_TRANSLATE_NOOP("MainWindow", "Show &Undefined Data"), NoKey, true, Glyph::Undefined, nullptr,
     [](const CommandContext& c) { return c.showUndefined; }, Decoding},
    {Command::Font, QT_TRANSLATE_NOOP("MainWindow", "&Font..."), NoKey, false, Glyph::Font},
    // Ctrl+C reaches it only from the lists (they add it to themselves), so that edit
    // fields keep their own copy.
    {Command::Copy, QT_TRANSLATE_NOOP("MainWindow", "&Copy"), Qt::CTRL | Qt::Key_C, false, NoIcon, HasRows},
    {Command::Find, QT_TRANSLATE_NOOP("MainWindow", "&Find..."), Qt::CTRL | Qt::Key_F, false, Glyph::Find,
     HasRows},
    {Command::FindNext, QT_TRANSLATE_NOOP("MainWindow", "Find &Next"), Qt::Key_F3, false, Glyph::FindNext, HasRows},
    {Command::FindPrevious, QT_TRANSLATE_NOOP("MainWindow", "Find &Previous"), Qt::SHIFT | Qt::Key_F3, false, Glyph::FindPrevious,
     HasRows},
    {Command::GoTo, QT_TRANSLATE_NOOP("MainWindow", "&Go To..."), Qt::CTRL | Qt::Key_G, false, NoIcon,
     [](const CommandContext& c) { return c.hasDocument && c.hasRows && c.mode == ViewMode::Scroll; }},
    // F5 starts the controller of a connected window; a viewer of files has none, and
    // only a viewer reads a recording from its files.
    {Command::RefreshRecording, QT_TRANSLATE_NOOP("MainWindow", "&Refresh"), Qt::Key_F5, false, NoIcon,
     [](const CommandContext& c) { return c.hasDocument && c.recordingOpen; }},
    {Command::Settings, QT_TRANSLATE_NOOP("MainWindow", "Se&ttings..."), NoKey, false, NoIcon},
    {Command::ResetColumns, QT_TRANSLATE_NOOP("MainWindow", "Reset Columns"), NoKey, false, NoIcon},
    {Command::AutoColumnWidth, QT_TRANSLATE_NOOP("MainWindow", "Automatic Column Width"), NoKey, false, NoIcon},
    {Command::ResetWindowLayout, QT_TRANSLATE_NOOP("MainWindow", "Reset Window Layout"), NoKey, false, NoIcon},
    {Command::AddMessages, QT_TRANSLATE_NOOP("MainWindow", "Add Messages"), NoKey, false, NoIcon},
    {Command::SpanStatistics, QT_TRANSLATE_NOOP("MainWindow", "Statistics of a S&pan..."), NoKey, false, NoIcon,
     [](const CommandContext& c) { return c.hasDocument && c.hasRows && c.mode == ViewMode::Scroll; }},
    {Command::Plot, QT_TRANSLATE_NOOP("MainWindow", "&Plot"), NoKey, false, NoIcon,
     [](const CommandContext& c) { return c.hasDocument && c.decoding; }},
    {Command::WatchSignals, QT_TRANSLATE_NOOP("MainWindow", "&Watch"), NoKey, false, NoIcon,
     [](const CommandContext& c) { return c.hasDocument; }},
    {Command::BehaviourSearch, QT_TRANSLATE_NOOP("MainWindow", "Find Signal by &Behaviour..."), NoKey, false, NoIcon,
     HasRows},
    {Command::NewSymbolFileFromRecording, QT_TRANSLATE_NOOP("MainWindow", "New Symbol File from &Recording..."), NoKey,
     false, NoIcon, HasRows},
    {Command::AddBitsToSymbolFile, QT_TRANSLATE_NOOP("MainWindow", "Add Bits to Symbol &File..."), NoKey,
     false, NoIcon, [](const CommandContext& c) { return c.hasDocument && c.hasRows && c.mode == ViewMode::Overwrite; }},
    {Command::KeyboardShortcuts, QT_TRANSLATE_NOOP("MainWindow", "&Keyboard Shortcuts"), NoKey, false, NoIcon},
    {Command::About, QT_TRANSLATE_NOOP("MainWindow", "&About"), NoKey, false, NoIcon},
};

// Commands that exclude each other, as radio items.
constexpr Command ModeGroup[] = {Command::ModeScroll, Command::ModeOverwrite};
// ShowTelegrams stays outside this group. It is checked whenever showRaw is not None, alongside
// whichever of these three is checked.
constexpr Command ShowGroup[] = {Command::ShowNone, Command::ShowAll, Command::ShowDecoded};

} // namespace

CommandTable::CommandTable(QObject* owner, std::function<void(Command)> execute)
{
    for (const CommandRow& row : Rows) {
        // Translated once, here, in the context that the QT_TRANSLATE_NOOP marks name. The action
        // is owned by owner.
        auto* action = new QAction(QCoreApplication::translate("MainWindow", row.text), owner);
        action->setShortcut(QKeySequence(row.key));
        // A checkable action flips its check state before triggered is emitted, so execute runs
        // with the new state already set.
        action->setCheckable(row.checkable);
        // Named from the enum's integer value: FileNew, the first enumerator, gives command0.
        // Inserting an enumerator renumbers the names of those after it.
        action->setObjectName(QStringLiteral("command%1").arg(int(row.command)));
        // A menu draws a checked item's icon instead of its mark: the bar shows the icon,
        // the menu the mark.
        if (row.checkable && row.icon.Any())
            action->setIconVisibleInMenu(false);
        // With this context, Ctrl+C fires only while the widget the action is added to, or one of
        // its children, has focus.
        if (row.command == Command::Copy)
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // execute is copied into each lambda. With owner as the context object, the connection
        // ends when owner is destroyed.
        QObject::connect(action, &QAction::triggered, owner, [execute, command = row.command] { execute(command); });
        // Action(command) later looks the action up under this key.
        m_actions.insert(row.command, action);
    }
    // A QActionGroup is exclusive by default, so checking one mode unchecks the other.
    auto* modes = new QActionGroup(owner);
    for (Command command : ModeGroup)
        modes->addAction(Action(command));
    auto* shows = new QActionGroup(owner);
    for (Command command : ShowGroup)
        shows->addAction(Action(command));
    // Icons are first set here from the application palette. Calling RefreshIcons again repaints
    // the glyphs for a new palette.
    RefreshIcons(QApplication::palette());
}

void CommandTable::RefreshIcons(const QPalette& palette) const
{
    QStyle* style = QApplication::style();
    for (const CommandRow& row : Rows) {
        // A glyph takes precedence over a style icon. Rows with neither keep whatever icon their
        // action already has.
        if (row.icon.glyph != Glyph::None)
            Action(row.command)->setIcon(GlyphIcon(row.icon.glyph, palette));
        else if (row.icon.standard != NoIcon)
            Action(row.command)->setIcon(style->standardIcon(row.icon.standard));
    }
}

QList<QAction*> CommandTable::ActionsInOrder() const
{
    QList<QAction*> actions;
    // One action for each row, in table order.
    for (const CommandRow& row : Rows)
        actions << Action(row.command);
    return actions;
}

void CommandTable::Refresh(const CommandContext& context) const
{
    for (const CommandRow& row : Rows) {
        QAction* action = Action(row.command);
        // A null test leaves that property as it is. A new QAction starts enabled, visible and
        // unchecked, so a null test means always enabled, never checked and always visible unless
        // something else changes the action.
        if (row.enabled)
            action->setEnabled(row.enabled(context));
        // setChecked emits toggled but not triggered, so a refresh never runs a command.
        if (row.checked)
            action->setChecked(row.checked(context));
        if (row.visible)
            action->setVisible(row.visible(context));
    }
}

} // namespace canrx

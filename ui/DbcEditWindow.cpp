/*
 * Main window for editing a DBC file shown as a tree of messages with their signals beneath. A
 * DbcEditor holds the document; every change goes through it, after which Fill rebuilds the tree
 * from the document, restores the selection and calls UpdateActions to enable the commands that
 * apply. Message and signal dialogs are modeless and open one at a time, each with an apply
 * function that writes through the editor and refreshes the tree; load, delete, undo, redo and
 * close first close the open dialog. Writing checks the file against the bytes last read or
 * written, asks before overwriting a file changed elsewhere, and calls onSaved afterwards.
 */
#include "ui/DbcEditWindow.h"

#include "platform/FileIo.h"
#include "platform/MessageBoxes.h"
#include "symbols/DbcEditor.h"
#include "ui/DbcEditEntries.h"
#include "ui/DbcMessageDialog.h"
#include "ui/DbcSignalDialog.h"
#include "ui/PathText.h"
#include "ui/TextContexts.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

#include <span>

namespace canrx {

namespace {

// Signal items carry their message's id too, so SelectedMessage gives a message for either kind of
// item.
constexpr int IdRole = Qt::UserRole;
constexpr int SignalRole = Qt::UserRole + 1;  // the signal's place, -1 on a message

// A missing file gives nothing, which compares unequal to any bytes held, so a file deleted since
// reading also counts as changed.
std::optional<std::string> DiskBytes(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return std::nullopt;
    const WholeFile read = ReadWholeFile(file);
    return std::string(read.bytes.begin(), read.bytes.end());
}

QString BitsText(const dbc::DbcSignal& signal)
{
    // DBC bit notation: an Intel unsigned signal starting at bit 8 with 16 bits reads "8|16@1+", a
    // Motorola signed one "8|16@0-".
    return QStringLiteral("%1|%2@%3%4")
        .arg(signal.startBit)
        .arg(signal.length)
        .arg(signal.motorola ? 0 : 1)
        .arg(signal.isSigned ? QLatin1Char('-') : QLatin1Char('+'));
}

QString ScalingText(const dbc::DbcSignal& signal)
{
    // Trimming drops the trailing space left when the unit is empty.
    return QStringLiteral("(%1,%2) [%3|%4] %5")
        .arg(DbcNumberText(signal.factor), DbcNumberText(signal.offset), DbcNumberText(signal.minimum),
             DbcNumberText(signal.maximum), QString::fromStdString(signal.unit))
        .trimmed();
}

} // namespace

DbcEditWindow::DbcEditWindow(MessageBoxes& boxes, QWidget* parent)
    : QMainWindow(parent), m_boxes(boxes), m_editor(std::make_unique<dbc::DbcEditor>(dbc::DbcDocument::FromModel({})))
{
    setObjectName(QStringLiteral("DbcEditWindow"));
    // The Qt::Window flag makes it a top-level window of its own even though it has a parent.
    setWindowFlag(Qt::Window);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("DbcEditTree"));
    m_tree->setHeaderLabels({DbcEditText::tr("Name"), DbcEditText::tr("Identifier / Bits"), DbcEditText::tr("Length / Scaling")});
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The item actions that CreateActions adds to the tree become its right-click menu.
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    setCentralWidget(m_tree);
    CreateActions();
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { Execute(Command::EditItem); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    resize(640, 480);
}

DbcEditWindow::~DbcEditWindow() = default;

void DbcEditWindow::CreateActions()
{
    struct Row {
        Command command;
        const char* text;
        QKeySequence keys;
    };
    // The texts are only marked for translation here; they are translated when each action is
    // made.
    const Row rows[] = {
        {Command::NewMessage, QT_TRANSLATE_NOOP("DbcEditWindow", "New &Message..."), QKeySequence(Qt::CTRL | Qt::Key_M)},
        {Command::NewSignal, QT_TRANSLATE_NOOP("DbcEditWindow", "New S&ignal..."), QKeySequence(Qt::CTRL | Qt::Key_I)},
        {Command::EditItem, QT_TRANSLATE_NOOP("DbcEditWindow", "&Edit..."), QKeySequence(Qt::Key_F2)},
        {Command::Delete, QT_TRANSLATE_NOOP("DbcEditWindow", "&Delete"), QKeySequence::Delete},
        {Command::Undo, QT_TRANSLATE_NOOP("DbcEditWindow", "&Undo"), QKeySequence::Undo},
        {Command::Redo, QT_TRANSLATE_NOOP("DbcEditWindow", "&Redo"), QKeySequence::Redo},
        {Command::Save, QT_TRANSLATE_NOOP("DbcEditWindow", "&Save"), QKeySequence::Save},
        {Command::SaveAs, QT_TRANSLATE_NOOP("DbcEditWindow", "Save &As..."), QKeySequence::SaveAs},
        {Command::Close, QT_TRANSLATE_NOOP("DbcEditWindow", "&Close"), QKeySequence::Close},
    };
    for (const Row& row : rows) {
        auto* action = new QAction(DbcEditText::tr(row.text), this);
        action->setShortcut(row.keys);
        connect(action, &QAction::triggered, this, [this, command = row.command] { Execute(command); });
        // Action() reads this array by the command's value.
        m_actions[int(row.command)] = action;
    }
    QMenu* file = menuBar()->addMenu(DbcEditText::tr("&File"));
    file->addActions({Action(Command::Save), Action(Command::SaveAs)});
    file->addSeparator();
    file->addAction(Action(Command::Close));
    QMenu* edit = menuBar()->addMenu(DbcEditText::tr("&Edit"));
    edit->addActions({Action(Command::Undo), Action(Command::Redo)});
    edit->addSeparator();
    // The same four action objects sit in the Edit menu, the tree's context menu and the tool bar,
    // so enabling or disabling one changes all three.
    const QList<QAction*> itemActions = {Action(Command::NewMessage), Action(Command::NewSignal), Action(Command::EditItem),
                                         Action(Command::Delete)};
    edit->addActions(itemActions);
    m_tree->addActions(itemActions);
    QToolBar* bar = addToolBar(DbcEditText::tr("Edit"));
    bar->setObjectName(QStringLiteral("DbcEditBar"));
    bar->addActions({Action(Command::Save), Action(Command::Undo), Action(Command::Redo)});
    bar->addSeparator();
    bar->addActions(itemActions);
}

void DbcEditWindow::Execute(Command command)
{
    switch (command) {
    // A new message needs no selection; a new signal needs a message or one of its signals
    // selected.
    case Command::NewMessage: EditMessage(std::nullopt); break;
    case Command::NewSignal:
        if (const std::optional<uint32_t> id = SelectedMessage())
            EditSignal(*id, std::nullopt);
        break;
    case Command::EditItem:
        if (const std::optional<uint32_t> id = SelectedMessage()) {
            // On a signal item Edit opens the signal dialog, on a message item the message dialog.
            if (const std::optional<std::size_t> signal = SelectedSignal())
                EditSignal(*id, signal);
            else
                EditMessage(id);
        }
        break;
    case Command::Delete: ShowFailure(DeleteSelected()); break;
    case Command::Undo: Undo(); break;
    case Command::Redo: Redo(); break;
    case Command::Save: ShowFailure(Save()); break;
    case Command::SaveAs: ChooseSaveAs(); break;
    case Command::Close: close(); break;
    // Count bounds the command values and triggers nothing.
    case Command::Count: break;
    }
}

// A read failure returns before anything changes, and a parse failure is prefixed with the file
// name; only a loaded document closes the open dialog, replaces the editor and keeps the file and
// its bytes for the later check in Write. Load's warnings are not shown.
Result DbcEditWindow::Load(const std::filesystem::path& file)
{
    const WholeFile read = ReadWholeFile(file);
    if (!read.result)
        return read.result;
    std::string bytes(read.bytes.begin(), read.bytes.end());
    dbc::DbcDocument document;
    dbc::Warnings warnings;
    if (Result loaded = dbc::DbcDocument::Load(bytes, document, warnings); !loaded)
        return Result::Failure(file.filename().string() + ": " + loaded.Message());
    CloseDialog();
    m_editor = std::make_unique<dbc::DbcEditor>(std::move(document));
    m_file = file;
    m_diskBytes = std::move(bytes);
    Fill();
    return Result::Success();
}

bool DbcEditWindow::Modified() const
{
    return m_editor->Modified();
}

void DbcEditWindow::Fill()
{
    // Read before clear(), which drops the current item; the selection is found again by message
    // id and signal place.
    const std::optional<uint32_t> message = SelectedMessage();
    const std::optional<std::size_t> signal = SelectedSignal();
    m_tree->clear();
    for (const dbc::DbcMessage& m : m_editor->Document().Model().messages) {
        auto* item = new QTreeWidgetItem(m_tree, {QString::fromStdString(m.name), QString::fromStdString(dbc::IdentifierText(m.id)),
                                                  DbcEditText::tr("%1 bytes").arg(m.size)});
        item->setData(0, IdRole, m.id);
        item->setData(0, SignalRole, -1);
        item->setToolTip(0, QString::fromStdString(m.comment));
        for (std::size_t i = 0; i < m.signals.size(); ++i) {
            const dbc::DbcSignal& s = m.signals[i];
            auto* child = new QTreeWidgetItem(item, {QString::fromStdString(s.name), BitsText(s), ScalingText(s)});
            child->setData(0, IdRole, m.id);
            child->setData(0, SignalRole, int(i));
            child->setToolTip(0, QString::fromStdString(s.comment));
        }
    }
    // When the selected message is gone, Select matches nothing and the tree is left without a
    // current item.
    if (message)
        Select(*message, signal);
    // The [*] placeholder shows the modified mark that UpdateActions sets through
    // setWindowModified.
    setWindowTitle(DbcEditText::tr("%1[*] - DBC Editor").arg(PathText(m_file.filename())));
    UpdateActions();
}

void DbcEditWindow::UpdateActions()
{
    setWindowModified(m_editor->Modified());
    const bool selected = SelectedMessage().has_value();
    Action(Command::NewSignal)->setEnabled(selected);
    Action(Command::EditItem)->setEnabled(selected);
    Action(Command::Delete)->setEnabled(selected);
    Action(Command::Undo)->setEnabled(m_editor->CanUndo());
    Action(Command::Redo)->setEnabled(m_editor->CanRedo());
    // Save needs a file; Save As is always enabled.
    Action(Command::Save)->setEnabled(!m_file.empty());
}

void DbcEditWindow::Select(uint32_t messageId, std::optional<std::size_t> signal)
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        if (item->data(0, IdRole).toUInt() != messageId)
            continue;
        // A signal place past the message's signals falls back to selecting the message itself.
        if (signal && int(*signal) < item->childCount())
            item = item->child(int(*signal));
        m_tree->setCurrentItem(item);
        m_tree->scrollToItem(item);
        return;
    }
}

std::optional<uint32_t> DbcEditWindow::SelectedMessage() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(0, IdRole).toUInt();
}

std::optional<std::size_t> DbcEditWindow::SelectedSignal() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->data(0, SignalRole).toInt() < 0)
        return std::nullopt;
    return std::size_t(item->data(0, SignalRole).toInt());
}

void DbcEditWindow::Edited(uint32_t messageId, std::optional<std::size_t> signal)
{
    // Fill restores the old selection; Select then moves it to the changed item, such as a message
    // whose id was edited.
    Fill();
    Select(messageId, signal);
}

void DbcEditWindow::ShowDialog(QDialog* dialog)
{
    CloseDialog();
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void DbcEditWindow::CloseDialog()
{
    // A dialog holds the message as it was when it opened: after undo, redo or another
    // file it would put an old state back.
    if (m_dialog)
        m_dialog->close();
}

DbcMessageDialog* DbcEditWindow::EditMessage(std::optional<uint32_t> id)
{
    const dbc::DbcDocument& document = m_editor->Document();
    dbc::DbcMessage message;
    // An existing message is copied into the dialog; an id that is no longer in the document opens
    // nothing and returns nullptr.
    if (id) {
        const dbc::DbcMessage* existing = document.FindMessage(*id);
        if (!existing)
            return nullptr;
        message = *existing;
    } else {
        message.name = "NewMessage";
        message.size = 8;
    }
    // With no id the apply adds a message, otherwise it replaces the message with that id; on
    // success the tree selects edited.id, which differs from id when the identifier was changed.
    auto apply = [this, id](const dbc::DbcMessage& edited) {
        Result applied = m_editor->SetMessage(id, edited);
        if (applied)
            Edited(edited.id, std::nullopt);
        return applied;
    };
    auto* dialog = new DbcMessageDialog(std::move(message), !id, document.Model().nodes, std::move(apply), this);
    ShowDialog(dialog);
    return dialog;
}

DbcSignalDialog* DbcEditWindow::EditSignal(uint32_t messageId, std::optional<std::size_t> index)
{
    const dbc::DbcDocument& document = m_editor->Document();
    const dbc::DbcMessage* message = document.FindMessage(messageId);
    // A signal place past the message's signals opens no dialog.
    if (!message || (index && *index >= message->signals.size()))
        return nullptr;
    dbc::DbcSignal signal;
    if (index) {
        signal = message->signals[*index];
    } else {
        signal.name = "NewSignal";
        signal.length = 8;
    }
    auto apply = [this, messageId, index](const dbc::DbcSignal& edited) {
        Result applied = m_editor->SetSignal(messageId, index, edited);
        if (applied) {
            const dbc::DbcMessage* changed = m_editor->Document().FindMessage(messageId);
            // A new signal is selected as the message's last one.
            Edited(messageId, index ? *index : changed->signals.size() - 1);
        }
        return applied;
    };
    auto* dialog = new DbcSignalDialog(*message, index, std::move(signal), document.Model().nodes, std::move(apply), this);
    ShowDialog(dialog);
    return dialog;
}

Result DbcEditWindow::DeleteSelected()
{
    const std::optional<uint32_t> id = SelectedMessage();
    if (!id)
        return Result::Cancelled();
    // The dialog is closed before removal so it cannot write a removed item back.
    CloseDialog();
    const std::optional<std::size_t> signal = SelectedSignal();
    Result removed = signal ? m_editor->RemoveSignal(*id, *signal) : m_editor->RemoveMessage(*id);
    if (removed)
        Edited(*id, std::nullopt);
    return removed;
}

void DbcEditWindow::Undo()
{
    CloseDialog();
    m_editor->Undo();
    Fill();
}

void DbcEditWindow::Redo()
{
    CloseDialog();
    m_editor->Redo();
    Fill();
}

Result DbcEditWindow::Save()
{
    if (m_file.empty())
        return Result::Cancelled();
    return Write(m_file, true);
}

Result DbcEditWindow::SaveAs(const std::filesystem::path& file)
{
    // Only writing to the current path checks the disk; a new path is written without asking, and
    // m_file and the title change only once the write succeeded.
    if (Result written = Write(file, file == m_file); !written)
        return written;
    m_file = file;
    Fill();
    return Result::Success();
}

void DbcEditWindow::ChooseSaveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, DbcEditText::tr("Save DBC File As"), PathText(m_file),
                                                      DbcEditText::tr("DBC files (*.dbc)"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        ShowFailure(SaveAs(path.toStdString()));
}

Result DbcEditWindow::Write(const std::filesystem::path& file, bool sameFile)
{
    std::string bytes;
    // The document is serialised first, so a failure there leaves the file on disk untouched.
    if (Result made = m_editor->Document().Save(bytes); !made)
        return made;
    // Another program's save since the file was read would be lost without a word.
    if (sameFile && DiskBytes(file) != m_diskBytes
        && m_boxes.Show(DbcEditText::tr("%1 was changed on disk since it was read. Overwrite it with the edited file?")
                            .arg(PathText(file))
                            .toStdString(),
                        MessageIcon::Question, MessageButtons::YesNoDefaultNo)
               != MessageAnswer::Yes)
        return Result::Cancelled();
    if (Result written = ReplaceFile(file, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        !written)
        return written;
    // These become the bytes the next same-file save compares against, so this window's own write
    // does not count as a change on disk.
    m_diskBytes = std::move(bytes);
    // Clears the modified state, so closing no longer asks and the title loses its mark.
    m_editor->MarkSaved();
    UpdateActions();
    if (onSaved)
        onSaved(file);
    return Result::Success();
}

void DbcEditWindow::ShowFailure(const Result& result)
{
    // Failures with an empty message, such as those from cancelling, are not shown.
    if (!result && !result.Message().empty())
        m_boxes.Show(result.Message(), MessageIcon::Stop, MessageButtons::Ok);
}

void DbcEditWindow::closeEvent(QCloseEvent* event)
{
    if (m_editor->Modified()) {
        const MessageAnswer answer =
            m_boxes.Show(DbcEditText::tr("The edits of %1 are not saved. Save them?").arg(PathText(m_file.filename())).toStdString(),
                         MessageIcon::Question, MessageButtons::YesNoCancel);
        // Cancel keeps the window, as does Yes when the save does not succeed; No closes and drops
        // the edits.
        if (answer == MessageAnswer::Cancel || (answer == MessageAnswer::Yes && !Save())) {
            event->ignore();
            return;
        }
    }
    // An open dialog closes with the window so it cannot apply edits to a closed window.
    CloseDialog();
    event->accept();
}

} // namespace canrx

// The panel's commands on symbol files: New, Add, Edit, Delete and Open folder.
#include "SymbolFilePanel.h"

#include "platform/StringTable.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "ui/DbcEditWindow.h"
#include "ui/PathText.h"
#include "app/SymbolEditor.h"
#include "ui/SymbolFileChoice.h"
#include "ui/TextContexts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QUrl>

#include <ctime>
#include <system_error>

namespace canrx {

void SymbolFilePanel::Execute(PanelCommand command)
{
    switch (command) {
    case PanelCommand::New: New(); break;
    case PanelCommand::Add: Add(); break;
    case PanelCommand::Edit: Edit(); break;
    case PanelCommand::Delete: Delete(); break;
    case PanelCommand::OpenFolder: OpenFolder(); break;
    }
}

// Every warning goes through the shared message boxes with a single OK button.
void SymbolFilePanel::ShowWarning(const QString& text)
{
    m_boxes.Show(text.toStdString(), MessageIcon::Warning, MessageButtons::Ok);
}

void SymbolFilePanel::New()
{
    // The folder's listing, taken before the dialog, serves both for the proposed name and for
    // making the typed name unique.
    const std::vector<std::string> files = ListSymbolFiles(m_folder);
    const std::string proposed = UniqueSymbolFileName(LoadString(IDS_NEW_SYMBOL_FILE_NAME).toStdString(), files);
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("NewSymbolFileDialog"));
    dialog.setWindowTitle(LoadString(IDS_NEW_SYMBOL_FILE));
    dialog.setLabelText(LoadString(IDS_NEW_SYMBOL_FILE_PROMPT) + QStringLiteral("\n\n") + LoadString(IDS_FILE_NAME));
    dialog.setTextValue(QString::fromStdString(proposed));
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::string name = dialog.textValue().trimmed().toStdString();
    // A typed ".symx" extension is dropped before the name is checked and made unique, because the
    // extension is appended afterwards. For example, "a.symx" becomes "a", while ".symx" alone (5
    // characters) stays as typed.
    if (name.size() > 5 && HasSymbolFileExtension(name))
        name.resize(name.size() - 5);
    if (!IsPlainFileName(name)) {
        ShowWarning(SymbolPanelText::tr("\"%1\" cannot be a symbol file name: it must not be empty and must not contain a folder "
                      "separator or \"..\".")
                        .arg(QString::fromStdString(name)));
        return;
    }
    // A typed name that already exists is made unique against the listing instead of overwriting
    // that file.
    const std::string file = UniqueSymbolFileName(name, files) + SymbolFileExtension;
    const std::filesystem::path path = m_folder / file;
    std::error_code error;
    // symlink_status does not follow links. Only not_found passes; a link, a folder, or a failed
    // query (type none) all stop here.
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) {
        // Not listed, yet there: a link or something other than a file, not to be written through.
        ShowWarning(SymbolPanelText::tr("%1 already exists and is not a symbol file.").arg(PathText(path)));
        return;
    }
    // The empty database is written with the current time as its write time.
    const FixedLocaleFormat noDecoding;
    const SymbolDatabase empty(noDecoding);
    if (const Result written = WriteSymbolFile(path, empty, {}, int64_t(std::time(nullptr))); !written) {
        ShowWarning(QString::fromStdString(written.Message()));
        return;
    }
    // The name is set, then the list, the watch and the snapshot are refreshed, so the panel's own
    // write does not count as a later folder change. The new file is then loaded and opened in the
    // editor.
    SelectedFileName() = file;
    FillFileList();
    Watch();
    m_snapshot = TakeSnapshot();
    LoadFile(m_current);
    Edit();
}

void SymbolFilePanel::Add()
{
    // Qt separates filters with ";;"; the first, both kinds together, is the one preselected.
    const QString filters = QStringList{SymbolPanelText::tr("Symbol and DBC Files (*.symx *.dbc)"), LoadString(IDS_SYMX_FILTER),
                                        SymbolPanelText::tr("DBC Files (*.dbc)")}
                                .join(QStringLiteral(";;"));
    QFileDialog dialog(this, QString(), QString(), filters);
    dialog.setObjectName(QStringLiteral("AddSymbolFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("symx"));
    // Cancelling or selecting nothing does nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (const Result added = AddFile(dialog.selectedFiles().front().toStdString()); !added)
        ShowWarning(QString::fromStdString(added.Message()));
}

Result SymbolFilePanel::AddFile(const std::filesystem::path& source)
{
    namespace fs = std::filesystem;
    const auto refuse = [](const QString& text) { return Result::Failure(text.toStdString()); };
    std::error_code error;
    // The source is queried without following links, so a link is refused rather than its target
    // copied; a failed query (type none) is refused as not regular.
    const fs::file_type kind = fs::symlink_status(source, error).type();
    if (kind == fs::file_type::symlink)
        return refuse(SymbolPanelText::tr("%1 is a link; only a file itself can be added.").arg(PathText(source)));
    if (kind != fs::file_type::regular)
        return refuse(SymbolPanelText::tr("%1 is not a regular file and cannot be added.").arg(PathText(source)));
    if (!HasSymbolFileExtension(source) && !HasDbcFileExtension(source))
        return refuse(SymbolPanelText::tr("%1 is neither a symbol file (*.symx) nor a DBC file (*.dbc).").arg(PathText(source)));
    // Either kind lands as it is: the panel reads DBC files directly.
    const fs::path target = m_folder / source.filename();
    // A file that already is the folder's file is accepted without copying or reloading.
    if (IsSameFile(source, target))
        return Result::Success();
    // Writing through a link in the folder would change a file somewhere else.
    const fs::file_type targetKind = fs::symlink_status(target, error).type();
    // Only a missing target or a regular file may be written; a regular file of the same name is
    // replaced.
    if (targetKind != fs::file_type::not_found && targetKind != fs::file_type::regular)
        return refuse(SymbolPanelText::tr("%1 in the symbol folder is not a regular file and is left as it is.").arg(PathText(target)));
    // The whole source is read into memory before the target is touched, so a failed read leaves
    // the folder unchanged.
    const WholeFile whole = ReadWholeFile(source);
    if (!whole.result)
        return whole.result;
    if (Result copied = ReplaceFile(target, whole.bytes); !copied)
        return copied;
    // Reloads through the folder-change path at once rather than waiting for the watcher.
    OnFolderChanged(Clock::now());
    return Result::Success();
}

void SymbolFilePanel::SetEditor(SymbolEditor* editor)
{
    m_editor = editor;
    // A null editor keeps no failure handler; Edit then warns that none is installed.
    if (m_editor)
        m_editor->onLateFailure = [this](const Result& failed) { ShowWarning(QString::fromStdString(failed.Message())); };
}

void SymbolFilePanel::Edit()
{
    if (SelectedFile().empty())
        return;
    // DBC files always go to the window's own editor, whether or not a symbol editor is set.
    if (HasDbcFileExtension(SelectedFile())) {
        EditDbcFile(m_folder / SelectedFile());
        return;
    }
    if (!m_editor) {
        ShowWarning(SymbolPanelText::tr("The symbol editor is not installed."));
        return;
    }
    // Passes the current selection along; both values start at 0xFFFFFFFF before any row is
    // picked.
    const Result edited = m_editor->Edit({m_folder / SelectedFile(), m_selectedMessage, m_selectedSignal});
    // A failure with an empty message shows nothing.
    if (!edited && !edited.Message().empty())
        ShowWarning(QString::fromStdString(edited.Message()));
}

void SymbolFilePanel::Delete()
{
    namespace fs = std::filesystem;
    if (SelectedFile().empty())
        return;
    // Nothing is touched unless the user answers Yes; No is the default button.
    if (m_boxes.Show(LoadString(IDS_REMOVE_SYMBOL_FILE).toStdString(), MessageIcon::Question,
                     MessageButtons::YesNoDefaultNo)
        != MessageAnswer::Yes)
        return;
    const fs::path path = m_folder / SelectedFile();
    std::error_code error;
    // The name is checked again before removing: a plain name, a symbol or DBC extension, and a
    // regular file rather than a link.
    if (!IsPlainFileName(SelectedFile()) || !(HasSymbolFileExtension(path) || HasDbcFileExtension(path))
        || fs::symlink_status(path, error).type() != fs::file_type::regular) {
        ShowWarning(SymbolPanelText::tr("%1 is not a symbol file of the symbol folder and is left as it is.").arg(PathText(path)));
        return;
    }
    // Either a false return or an error code set is reported.
    if (!fs::remove(path, error) || error) {
        ShowWarning(SymbolPanelText::tr("%1 could not be removed: %2")
                        .arg(PathText(path), QString::fromStdString(error.message())));
        return;
    }
    if (m_chosen.size() > 1) {
        // One of several: the others go on decoding.
        RemoveChosenFile(m_current);
    } else {
        // The list closes over the gap: its next file is the one the user looks at now, not
        // the file remembered from the start.
        SelectedFileName() = FileAfterRemoval(ListedFiles(), SelectedFile());
    }
    // Refreshes the list and databases the same way a watcher notification does.
    OnFolderChanged(Clock::now());
}

void SymbolFilePanel::EditDbcFile(const std::filesystem::path& file)
{
    // close() returning false means the open window stayed open, so the other file is not opened
    // over it.
    if (m_dbcEditing && m_dbcEditing->File() != file && !m_dbcEditing->close())
        return;  // the user kept the other file's unsaved edits open
    // The same file reuses the open window; otherwise a new one is made.
    if (!m_dbcEditing || m_dbcEditing->File() != file) {
        auto* window = new DbcEditWindow(m_boxes, this);
        // The window deletes itself on close, and m_dbcEditing, a QPointer, then reads as null.
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (const Result loaded = window->Load(file); !loaded) {
            // Deleted before being stored, so m_dbcEditing never holds a window that failed to
            // load.
            delete window;
            ShowWarning(QString::fromStdString(loaded.Message()));
            return;
        }
        // A file of the folder decodes with what was saved at once, in every view.
        window->onSaved = [this](const std::filesystem::path& saved) {
            // Only files saved directly into the symbol folder, compared as paths, are decoded
            // with at once.
            if (saved.parent_path() == m_folder)
                DecodeWithWrittenFile(saved.filename().string());
        };
        m_dbcEditing = window;
    }
    // Moves the window to the selected message and brings it to the front, whether it is new or
    // reused.
    m_dbcEditing->Select(m_selectedMessage);
    m_dbcEditing->show();
    m_dbcEditing->raise();
    m_dbcEditing->activateWindow();
}

void SymbolFilePanel::OpenFolder()
{
    // The result of opening the folder is not checked.
    QDesktopServices::openUrl(QUrl::fromLocalFile(PathText(m_folder)));
}

} // namespace canrx

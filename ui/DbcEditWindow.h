#pragma once
// The editor of a DBC file of the symbol folder: its messages and their signals in a
// tree, added, changed and deleted through dialogs that the editor's checks guard, with
// undo and redo, and Save and Save As through the statement-keeping writer, so that a
// saved file differs from the one read only in what was edited. A file that changed on
// disk since it was read is named before it is overwritten; closing with unsaved edits
// asks first. The window knows nothing of decoding: onSaved tells its owner which file
// to read again.

#include "platform/Result.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QTreeWidget;

namespace canrx::dbc {
class DbcEditor;
}

namespace canrx {

class DbcMessageDialog;
class DbcSignalDialog;
class MessageBoxes;

class DbcEditWindow final : public QMainWindow {
public:
    enum class Command { NewMessage, NewSignal, EditItem, Delete, Undo, Redo, Save, SaveAs, Close, Count };

    explicit DbcEditWindow(MessageBoxes& boxes, QWidget* parent = nullptr);
    ~DbcEditWindow() override;

    // Reads the file; a failure names the line and column, and the window stays as it was.
    Result Load(const std::filesystem::path& file);
    const std::filesystem::path& File() const { return m_file; }
    const dbc::DbcEditor& Editor() const { return *m_editor; }
    bool Modified() const;

    // The tree's selection: a message, and one of its signals or none.
    void Select(uint32_t messageId, std::optional<std::size_t> signal = std::nullopt);
    std::optional<uint32_t> SelectedMessage() const;
    std::optional<std::size_t> SelectedSignal() const;

    // Opens the dialog of a message (none: a new one) or of a signal of a message (none: a
    // new one) beside the window; it edits through the editor when saved. Null when the
    // message is not in the file.
    DbcMessageDialog* EditMessage(std::optional<uint32_t> id);
    DbcSignalDialog* EditSignal(uint32_t messageId, std::optional<std::size_t> index);
    // The dialog open now, if any.
    QDialog* OpenDialog() const { return m_dialog; }
    // Deletes the selected signal, or the selected message with its signals.
    Result DeleteSelected();
    void Undo();
    void Redo();
    // Writes the file back. When it changed on disk since it was read or saved, the user
    // is asked first; No is Cancelled.
    Result Save();
    // Writes to another file, which the window edits from then on.
    Result SaveAs(const std::filesystem::path& file);

    QAction* Action(Command command) const { return m_actions[int(command)]; }
    QTreeWidget& Tree() const { return *m_tree; }

    // A file was written.
    std::function<void(const std::filesystem::path&)> onSaved;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void Execute(Command command);
    void Fill();
    void UpdateActions();
    // An edit went through: the tree shows it with the item selected.
    void Edited(uint32_t messageId, std::optional<std::size_t> signal);
    void ShowDialog(QDialog* dialog);
    void CloseDialog();
    void ChooseSaveAs();
    Result Write(const std::filesystem::path& file, bool sameFile);
    void ShowFailure(const Result& result);

    MessageBoxes& m_boxes;
    std::unique_ptr<dbc::DbcEditor> m_editor;
    std::filesystem::path m_file;
    // The file's bytes when it was read or last written; nothing when it did not exist.
    std::optional<std::string> m_diskBytes;
    QTreeWidget* m_tree = nullptr;
    QAction* m_actions[int(Command::Count)] = {};
    QPointer<QDialog> m_dialog;
};

} // namespace canrx

#pragma once
// ProgramSettingsDialog: the settings that belong to the installation rather than to a
// document, in a sheet with a page tree. Its one page chooses the folder of the symbol
// files. Apply hands a changed folder to the window, which switches the symbol-file
// panel over and stores the folder.

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace canrx {

class ProgramSettingsDialog final : public QDialog {
public:
    struct Hooks {
        // The default symbol folder; made when missing.
        std::function<std::filesystem::path()> defaultFolder;
        // Apply with the page's folder (ending with "/"); the window compares and stores.
        std::function<void(const std::string& folder)> apply;
    };

    // currentFolder: the window's symbol folder.
    ProgramSettingsDialog(std::string currentFolder, Hooks hooks, QWidget* parent = nullptr);

    // The folder the page shows; empty when the current one does not exist.
    const std::string& Folder() const { return m_folder; }
    bool Modified() const { return m_modified; }
    QLineEdit& PathEdit() const { return *m_path; }
    QPushButton& BrowseButton() const { return *m_browse; }
    QPushButton& DefaultButton() const { return *m_default; }
    QDialogButtonBox& Buttons() const { return *m_buttons; }

    // Takes a folder as the folder browser's choice does.
    void ChooseFolder(const std::filesystem::path& folder);
    // What OK and Apply do.
    void Apply();

protected:
    // The path is shortened to the edit's width, which is known only once it is laid out.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateSymbolPage();
    void Browse();
    void ShowPath();

    std::string m_folder;          // the page's copy, "/" at the end
    std::string m_initialFolder;   // what the page started with
    Hooks m_hooks;
    bool m_modified = false;
    QTreeWidget* m_pageTree = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_default = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace canrx

#pragma once
// SymbolFilePanel: the side panel of symbolic decoding. It lists the ".symx" and ".dbc"
// files of the symbol folder, loads the chosen ones into the document's symbol databases
// (off the window's thread, with a wait window), one file or several in the order the
// user sets, each for every channel or for one; shows their messages and signals in a tree whose
// check boxes switch single messages off (the Messages section) and the selected
// message's signals in detail (the Signals section), creates, imports and deletes symbol files,
// opens the folder, hands the selection to the symbol editor (a DBC file to the window's
// own DBC editor), edits the display filter,
// and reloads when the folder changes so that files the editor saves take effect.
//
// The window owns it, gives it the document and the editor, and is told through
// onDatabaseChanged and onFilterChanged when its views must refresh and rebuild. Its
// parts live in SymbolFilePanel*.cpp by purpose: construction and layout, the tree, the
// file list and folder, the load, the commands, the list of files in use.

#include "platform/Result.h"
#include "store/DisplayFilter.h"
#include "symbols/SignalSampler.h"
#include "symbols/SymbolDatabaseSet.h"
#include "symbols/SymbolFileList.h"
#include "symbols/SymbolRecords.h"
#include "ui/DbcEditWindow.h"
#include "ui/SymbolFileLoader.h"
#include "ui/SymbolTreeModel.h"

#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressDialog;
class QToolBar;
class QTreeView;

namespace canrx {

class CollapsibleSection;
class MessageBoxes;
class SignalDetailsList;
class SettingsStore;
class ShownDocument;
class SymbolEditor;

class SymbolFilePanel final : public QWidget {
public:
    using Clock = std::chrono::steady_clock;
    // Folder notifications this soon after a reload (inclusive) only schedule a check
    // after the window: one save of the editor raises several.
    static constexpr std::chrono::milliseconds ReloadQuietTime{40};
    static constexpr int ProgressPollMs = 50;

    enum class PanelCommand { New, Add, Edit, Delete, OpenFolder };
    enum class FileListCommand { AddFile, RemoveFile, MoveUp, MoveDown, ReadAgain };

    // The panel's layout between runs: the width of its page (pixels, written only once
    // the page had one) and whether its message and signal sections are expanded.
    static constexpr const char* KeyWidth = "DUVUvarizoZePageContainerCANdbWidth";
    static constexpr const char* KeyMessagesExpanded = "DUVUvarizoZePageCANdbMessagesExpanded";
    static constexpr const char* KeySignalsExpanded = "DUVUvarizoZePageCANdbSignalsExpanded";
    static constexpr int DefaultWidth = 230;  // at 96 pixels per inch

    // Reads the remembered files; loads once a document is set.
    SymbolFilePanel(SettingsStore& settings, std::string section, MessageBoxes& boxes, std::filesystem::path folder,
                    QWidget* parent = nullptr);
    // Writes the chosen files and the layout back.
    ~SymbolFilePanel() override;

    // The page's width to start with: the stored one, else the default scaled to the screen.
    int StoredWidth(int pixelsPerInch) const;
    CollapsibleSection& MessagesSection() const { return *m_messagesSection; }
    CollapsibleSection& SignalsSection() const { return *m_signalsSection; }
    SignalDetailsList& SignalDetails() const { return *m_signalDetails; }

    // The document whose symbol database the panel fills; a new one loads the selected
    // file, if there is one.
    void SetDocument(ShownDocument* document);
    // The symbol editor Edit hands the selection to; null shows that none is installed.
    void SetEditor(SymbolEditor* editor);
    // The window Edit opened on a DBC file, while it is open.
    DbcEditWindow* DbcEditing() const { return m_dbcEditing; }
    // Turns the event loop until the files read now are in the databases (the wait window
    // shows meanwhile). For start-up only, before anything else depends on the loop.
    void WaitForLoad();
    // The symbol folder changed: refill the list, watch the new folder, reload.
    void SetFolder(std::filesystem::path folder);
    // The database changed under the panel: refill the tree, selection none.
    void RefreshTree();

    // The files decoding, in their order (first: decodes first); the current one is the
    // one the file list shows and Edit and Delete act on. There is always one, with an
    // empty name while none is chosen.
    const SymbolFileList& ChosenFiles() const { return m_chosen; }
    std::size_t CurrentFile() const { return m_current; }
    void SetCurrentFile(std::size_t index);
    // Decodes with a further file, behind the others, for every channel or one (1-15);
    // it becomes the current one.
    void AddChosenFile(const std::string& fileName, uint8_t channel = AllChannels);
    // Stops decoding with one of several files (the last one stays).
    void RemoveChosenFile(std::size_t index);
    void MoveChosenFile(std::size_t from, std::size_t to);
    void SetFileChannel(std::size_t index, uint8_t channel);
    // The channel the window serves (1-15; 0: not known): the link's telegrams carry none.
    void SetWindowChannel(uint8_t channel);
    // Reads one file of the list again; the others keep their databases.
    void ReloadChosenFile(std::size_t index);
    // The window wrote a file of the folder: it decodes at once, read again where it
    // decodes already, else chosen (while none is) or added behind the others.
    void DecodeWithWrittenFile(const std::string& fileName);
    void Execute(FileListCommand command);
    QAction* Action(FileListCommand command) const { return m_fileListActions[int(command)]; }
    QListWidget& ChosenFileList() const { return *m_chosenList; }
    QComboBox& ChannelChoice() const { return *m_channelChoice; }
    void SetNumberFormat(bool identifierHex, bool dataHex);
    // Shows the filter settings without reporting them as changed.
    void SetFilter(const DisplayFilterSettings& filter);
    // Puts an entry under the filter bar (the display filter's condition on signals).
    void AddUnderFilter(QWidget* entry);

    // The database was replaced or a message switched: views refresh and rebuild.
    std::function<void()> onDatabaseChanged;
    // The user edited the display filter.
    std::function<void(const DisplayFilterSettings&)> onFilterChanged;
    // The user chose Plot for the selected signals.
    std::function<void(const std::vector<PlottedSignal>&)> onPlot;
    // Watch in the context menu: the selected signals go to the watch panel.
    std::function<void(const std::vector<PlottedSignal>&)> onWatch;

    // Commands, as the tool bar, the context menus and a double-click run them.
    void Execute(PanelCommand command);
    QAction* Action(PanelCommand command) const { return m_actions[int(command)]; }
    // Copies a symbol file or a DBC file as it is into the symbol folder, as Add does
    // after its file dialog.
    Result AddFile(const std::filesystem::path& source);
    // The folder watcher's notification, at the given time.
    void OnFolderChanged(Clock::time_point now);
    // The selected signal rows; a selected message row stands for all its signals.
    std::vector<PlottedSignal> SelectedSignals() const;
    QAction* PlotAction() const { return m_plotAction; }
    // The context menu for a click on an item or on empty space.
    std::unique_ptr<QMenu> MakeContextMenu(bool onItem);

    const std::filesystem::path& Folder() const { return m_folder; }
    const std::string& SelectedFile() const { return m_chosen[m_current].fileName; }
    uint32_t SelectedMessage() const { return m_selectedMessage; }
    uint32_t SelectedSignal() const { return m_selectedSignal; }
    const SymbolFileSideData& SideData() const { return m_loaded[m_current].sideData; }
    QComboBox& FileList() const { return *m_files; }
    QTreeView& Tree() const { return *m_tree; }
    SymbolTreeModel& TreeModel() const { return *m_model; }
    QLineEdit& FilterEdit() const { return *m_filterText; }
    QAction* FilterAction(int which) const { return m_filterActions[which]; }  // invert, name, data
    // The wait window while a file loads; null otherwise.
    QProgressDialog* WaitWindow() const { return m_wait; }
    bool Loading() const;
    // Reloads caused by the folder watcher, and files loaded in all.
    int ReloadCount() const { return m_reloadCount; }
    int LoadCount() const { return m_loadCount; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the panel holds for each chosen file, in the same order as m_chosen.
    struct LoadedFile {
        std::shared_ptr<SymbolDatabase> database;  // null until read, or while none is chosen
        SymbolFileSideData sideData;
        std::unique_ptr<SymbolFileLoader> loader;
        std::string readStamp;  // the file's size and time when it was read last
    };

    void CreateToolBars();
    void CreateChosenFileList();
    void FillChosenFileList();
    std::unique_ptr<SymbolFileLoader> MakeLoader();
    std::string& SelectedFileName() { return m_chosen[m_current].fileName; }
    // The databases go to the document in the list's order; the tree follows.
    void ApplyChosenFiles();
    void LoadAllFiles();
    void LoadFile(std::size_t index);
    std::vector<SymbolTreeModel::File> TreeFiles() const;
    // The database of a chosen file (the tree's file index); null while none is read.
    SymbolDatabase* DatabaseOf(int file) const;
    void SaveChosenFiles();
    void CreateTree();
    void CreateSections();
    void SaveLayout();
    void NoteWidth();
    void UpdateCommands();
    void FillFileList();
    // The names the file list shows, in its order.
    std::vector<std::string> ListedFiles() const;
    void Watch();
    void Reload(Clock::time_point now);
    void OnTrailingCheck();
    void OnLoaded(const SymbolFileLoader* loader, LoadedSymbolFile loaded);
    void ShowReadError(const LoadedSymbolFile& loaded);
    void ShowWaitWindow();
    void CloseWaitWindow();
    void OnProgressPoll();
    void OnCurrentChanged();
    void OnSwitched(int file, uint32_t key, bool enabled);
    void ReportFilter();
    void ShowWarning(const QString& text);

    void New();
    void Add();
    void Edit();
    void Delete();
    void OpenFolder();
    // Edit on a DBC file: the window's own editor, one at a time.
    void EditDbcFile(const std::filesystem::path& file);

    // What the folder holds by name, size and time, and the selected file's state: a
    // notification that changes none of it needs no reload.
    std::vector<std::string> TakeSnapshot() const;

    SettingsStore& m_settings;
    std::string m_section;
    MessageBoxes& m_boxes;
    std::filesystem::path m_folder;
    std::string m_rememberedFile;
    SymbolFileList m_chosen;
    std::vector<LoadedFile> m_loaded;
    std::size_t m_current = 0;
    uint8_t m_windowChannel = AllChannels;
    uint32_t m_selectedMessage = 0xFFFFFFFFu;
    uint32_t m_selectedSignal = 0xFFFFFFFFu;
    ShownDocument* m_document = nullptr;
    SymbolEditor* m_editor = nullptr;
    QPointer<DbcEditWindow> m_dbcEditing;

    QToolBar* m_toolBar = nullptr;
    QToolBar* m_filterBar = nullptr;
    QComboBox* m_files = nullptr;
    QAction* m_actions[5] = {};
    QAction* m_fileListActions[5] = {};
    QWidget* m_chosenSection = nullptr;
    QListWidget* m_chosenList = nullptr;
    QComboBox* m_channelChoice = nullptr;
    QAction* m_plotAction = nullptr;
    QAction* m_watchAction = nullptr;
    QLineEdit* m_filterText = nullptr;
    QAction* m_filterActions[3] = {};
    QTreeView* m_tree = nullptr;
    SymbolTreeModel* m_model = nullptr;
    SignalDetailsList* m_signalDetails = nullptr;
    CollapsibleSection* m_messagesSection = nullptr;
    CollapsibleSection* m_signalsSection = nullptr;
    bool m_wasShown = false;
    std::optional<int> m_shownWidth;  // of the page, once it was shown
    QProgressDialog* m_wait = nullptr;

    QFileSystemWatcher m_watcher;
    std::optional<Clock::time_point> m_lastReload;
    std::vector<std::string> m_snapshot;
    QTimer m_trailingTimer;
    QTimer m_progressTimer;
    bool m_showingReadError = false;
    int m_reloadCount = 0;
    int m_loadCount = 0;
};

} // namespace canrx

#pragma once
// The window's file commands: new, open (also by dropping a file), save, save as, the
// exports and the imports. They ask for paths, run the document's operation, show its
// failure and keep the recent files, imported logs too, in the settings.

#include "platform/Result.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QMimeData;
class QWidget;

namespace canrx {

class ShownDocument;
class MessageBoxes;
class ReceiveFeed;
class SettingsStore;
enum class ImportStart;

// A save dialog that proposes a file and adds the extension (without dot) when the user
// types a name without one; it asks before replacing a file. Empty when cancelled.
QString AskSavePath(QWidget* parent, const QString& proposed, const QString& filter, const QString& extension);

// Asks where to save the document as ".cmr", starting from its proposed path.
std::string AskDocumentSavePath(QWidget* parent, const ShownDocument& document);

// The file an export proposes: the document's proposed path (its file, or the imported
// log's name) with the export's extension (".csv", ".log") in place of its own, or the
// title of a new recording.
QString ProposedExportPath(const std::string& proposedPath, const std::string& title, const char* extension);

// What a file command did to the document, for the views and the receive journal.
enum class DocumentChange {
    Replaced,   // new or opened: the views take the document afresh
    Restarted,  // emptied for an import whose records follow
    Added,      // an import adds to what the document holds
    Saved,      // written to its file: nothing received so far is at risk
};

class FileCommands {
public:
    FileCommands(QWidget& window, SettingsStore& settings, std::string section, MessageBoxes& boxes,
                 ReceiveFeed& feed, std::function<void(DocumentChange)> documentChanged);

    void SetDocument(ShownDocument* document) { m_document = document; }

    // The first local file of what is dragged or dropped on the window.
    static std::optional<QString> FirstLocalFile(const QMimeData& data);

    void New();
    void Open();
    // Opens a document, or imports a log, as File > Open does.
    void OpenPath(const QString& path);
    // The document is asked first whether it may go (a dropped file, a recent file).
    void OpenAfterAsking(const QString& path);
    void Save(bool saveAs);
    void ExportCsv();
    void ExportCandump();
    // Asks for a log with the string table's file filter `filterText` first in the
    // dialog; its format is told by its content, whatever the filter.
    void ImportCommand(int filterText);
    // Runs an import; one that took no record leaves the document and the views alone. A
    // log with several channels asks first which one the window takes, or all.
    void Import(const std::string& path, ImportStart start);

private:
    void Report(const Result& result);
    // The first entry of the recent-file list, which start-up may reopen.
    void RememberRecentFile(const std::string& path);

    QWidget& m_window;
    SettingsStore& m_settings;
    std::string m_section;
    MessageBoxes& m_boxes;
    ReceiveFeed& m_feed;
    std::function<void(DocumentChange)> m_documentChanged;
    ShownDocument* m_document = nullptr;
};

} // namespace canrx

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
class RecordingReader;
class SettingsStore;
enum class ImportStart;
struct LogFormat;

// A save dialog that proposes a file and adds the extension (without dot) when the user
// types a name without one; it asks before replacing a file. Empty when cancelled.
// `chosenFilter`, when given, receives the filter the user left selected.
QString AskSavePath(QWidget* parent, const QString& proposed, const QString& filter, const QString& extension,
                    QString* chosenFilter = nullptr);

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
    // Asks whether to save a changed document (and saves it) before it goes; false when
    // the user cancelled or the save failed.
    bool SaveModified();
    // Asks for the file; its second filter adds a column for every CAN FD data byte.
    void ExportCsv();
    // Exports the recording in a format the table writes, on the window's channel.
    void ExportLog(const LogFormat& format);
    // The window's channel (1-based), which rows that name none are written on.
    void SetChannelSource(std::function<uint16_t()> channel) { m_channel = std::move(channel); }
    // Shows a line for a while in the window's message pane (what an import left out).
    void SetStatusNote(std::function<void(const QString&)> note) { m_statusNote = std::move(note); }
    // Asks for a log with the string table's file filter `filterText` first in the
    // dialog; its format is told by its content, whatever the filter.
    void ImportCommand(int filterText);
    // Runs an import; one that took no record leaves the document and the views alone. A
    // log with several channels asks first which one the window takes, or all.
    void Import(const std::string& path, ImportStart start);
    // Where a log is opened instead of imported (the viewer's recordings of any size): true
    // when the opener took the file.
    // The reading of a recording, which an export of all of it pauses (WalkProgress).
    void SetRecordingReader(RecordingReader* reader) { m_recordingReader = reader; }
    void SetRecordingOpener(std::function<bool(const std::string& path, ImportStart start)> opener)
    {
        m_openRecording = std::move(opener);
    }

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
    std::function<uint16_t()> m_channel;
    std::function<bool(const std::string&, ImportStart)> m_openRecording;
    RecordingReader* m_recordingReader = nullptr;
    std::function<void(const QString&)> m_statusNote;
};

} // namespace canrx

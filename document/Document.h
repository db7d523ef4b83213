#pragma once
// The one document of the window: Document holds its data object
// (Recording: the telegram store and the identifier filter block), the path
// and title, the modified flag and the earlier-version flag. It creates new documents,
// opens documents (the logs become import requests to the window), saves, runs the
// imports and the exports, and answers the link as its LinkDocument. What a file is
// comes from the log-format table (document/LogFormat.h), by its content.
//
// Only a ".cmr" file the document was opened from or saved to is its file: an imported
// log is never written to, so an import leaves the document without a file, and Save
// asks for one, proposing the log's name.
//
// Failures a user must see come back as a Result carrying the message, so that the
// window and canrx-cli report the same texts.

#include "document/CsvExport.h"
#include "document/LogFormat.h"
#include "link/LinkPeers.h"
#include "platform/Result.h"
#include "store/IdentifierFilter.h"
#include "store/TelegramStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

class TelegramDecoder;
class RecordingIndex;
class RecordingRecords;

// What the document needs from the rest of the program. All references must outlive it.
struct DocumentEnvironment {
    StoreEnvironment store;
    DocumentLink& link;
    // Opening a log asks the window to import it after the open returned; empty: logs
    // cannot be opened.
    std::function<void(const std::filesystem::path&)> requestImport;
    // The store's symbol decoder (SymbolDatabase in the window); null gives none.
    std::function<std::unique_ptr<TelegramDecoder>()> makeDecoder;
    // What a recording without a file and not imported is called (the window's
    // station); empty or null: "Untitled".
    std::function<std::string()> untitledName = {};
};

// How an import treats what the document holds: FromCommand creates a new document
// first, FromOpen resets the data, IntoCurrent adds to them (several inputs at once).
// Whatever it starts from, an import that takes records leaves a document without a file.
enum class ImportStart { FromCommand, FromOpen, IntoCurrent };

// What an import of a log came to. Only a file that cannot be read at all fails
// (`result`, with the format's sentence first); damaged records, a rest of the file
// that could not be read and telegrams beyond the limit are warnings beside what was
// taken, each naming the file; records the format defines without a telegram are only
// summed up for whoever asks (`passedOver`). A file that holds no telegram is a
// success that took nothing.
struct LogImportOutcome {
    Result result;
    std::vector<std::string> warnings;
    std::string passedOver;    // empty when none were passed over
    std::size_t telegrams = 0; // records taken into the document
    std::size_t notKept = 0;   // telegrams read beyond the limit and left out
    std::string keptNote;      // the warning that says which part the limit kept; empty: none

    bool Failed() const { return !result; }
    // Every warning on a line of its own.
    std::string WarningText() const;
};

// The document's data: the telegram store and the identifier filter block.
class Recording {
public:
    Recording(StoreEnvironment environment, std::unique_ptr<TelegramDecoder> decoder);

    TelegramStore& Store() { return *m_store; }
    const TelegramStore& Store() const { return *m_store; }
    IdentifierFilterBlock& ReceiveFilter() { return m_filter; }
    const IdentifierFilterBlock& ReceiveFilter() const { return m_filter; }

    // The store's document defaults and a new filter block.
    void Reset();

private:
    std::unique_ptr<TelegramStore> m_store;
    IdentifierFilterBlock m_filter;
};

// Whether the file's content is the window's document (opened, not imported).
bool IsDocumentFile(const std::filesystem::path& path);

class Document final : public LinkDocument {
public:
    explicit Document(DocumentEnvironment environment);
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    TelegramStore& Store() { return m_data->Store(); }
    const TelegramStore& Store() const { return m_data->Store(); }

    // ---- new, open, save ----
    // Resets the data, forgets the path, and sends the identifier filter and the trigger
    // to the main application.
    void OnNewDocument();

    // A log becomes an import request and leaves the document as it is; a document is
    // loaded; a file no format takes is refused, naming it. A failed load leaves the open
    // document exactly as it was.
    Result OnOpenDocument(const std::filesystem::path& path);

    // A failed save keeps the old file and the document as they were. The window asks
    // first (string 207) when the document came from an earlier version.
    Result OnSaveDocument(const std::filesystem::path& path);

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);
    bool EarlierVersion() const { return m_earlierVersion; }
    // Empty until the document was loaded from or saved to a file, and again after an
    // import.
    const std::filesystem::path& PathName() const { return m_path; }
    // The first file imported since the document was new, opened or saved; empty if none.
    const std::filesystem::path& ImportedFrom() const { return m_importedFrom; }
    // Where Save As and the exports start: the document's file, else the imported
    // file's folder and name with ".cmr"; empty for a new recording.
    std::filesystem::path ProposedPath() const;
    // The file name, else the imported file's name, else the untitled name.
    std::string Title() const;
    // Called when the title, the modified flag or the main application's name changed.
    void SetTitleListener(std::function<void()> listener) { m_titleListener = std::move(listener); }
    // How many imports took records so far: an import that took none (a file that could
    // not be read, a log without one valid frame) left the document exactly as it was.
    std::size_t ImportsTaken() const { return m_importsTaken; }

    // Sends the identifier filter block and the trigger to the main application.
    void SendSettingsToMain();

    // ---- imports (the window runs them on an import command or request) ----
    using ImportStart = canrx::ImportStart;
    // A log of any format of the table, told by its content. The records of the chosen
    // channels go into the link's pending queue in pieces, which tells the window, and
    // the telegram limit is raised so that all are kept (up to the most the store keeps).
    // At most `keepAtMost` are taken: the rest of a longer log is read, counted and named
    // as a warning.
    // With every channel of a log that has several, each record carries its channel. A
    // log of lists (the receive list) gives its rows as they stand instead.
    //
    // The document changes only once the file gave a record: a file without one leaves
    // the document as it was. What was imported before a failure stays. A failure's
    // message starts with the format's sentence (strings 197, 198, the candump one, or
    // one naming the format), then on its own line the cause naming the file.
    //
    // `afterPiece` runs after each piece went into the queue, for a caller that takes
    // them into the store at once and follows the recording as the store drops its
    // oldest rows (canrx-cli streams logs of any length so, with `keepAtMost` unbounded).
    LogImportOutcome ImportLogFile(const std::filesystem::path& path, ImportStart start, LogChannelChoice channels = {},
                                   std::size_t keepAtMost = TelegramStore::MaxTelegramLimit,
                                   const std::function<void()>& afterPiece = {});
    // Records read elsewhere (a journal left behind), the same way.
    void ImportRecords(const std::vector<RxTelegram>& records, ImportStart start);
    // Hands up to `limit` pending records of the link to the store, as the window's
    // drain does; returns how many were taken.
    std::size_t AddPendingTelegrams(std::size_t limit, bool& triggerFired);

    // ---- a recording of any size (the viewer of log files) ----
    // Opens logs as one recording held as an index of the files (RecordingIndex.h)
    // instead of as telegrams: the store's scroll list becomes paged and shows every
    // telegram of the files, whatever the telegram limit; IndexMore reads the files on,
    // growing the list, the overwrite list and its statistics. Several files are merged by
    // time. A failure names the file and leaves the document as it was.
    Result OpenRecording(const std::vector<std::filesystem::path>& paths, ImportStart start,
                         LogChannelChoice channels = {});
    // Reads the files on by up to `maximum` records into the store; false once they are
    // read to their ends, or when no recording is open.
    bool IndexMore(std::size_t maximum);
    // The open recording's index; null while the document holds its telegrams itself (a
    // live recording, a document, an import).
    const RecordingIndex* IndexedRecording() const;
    // After the files were read to their ends: IndexMore goes on over what they gained.
    Result ReadRecordingOn();
    // What the last save of a recording read from its files kept: the telegrams written
    // and those it held; nothing when the document took all of them.
    struct SavedPart {
        uint64_t kept = 0;
        uint64_t total = 0;
    };
    const std::optional<SavedPart>& LastSavedPart() const { return m_savedPart; }
    // Whether the files of a log can be opened as a recording of any size.
    static bool CanOpenAsRecording(const std::filesystem::path& path);

    // ---- export ----
    // The list a view in this format shows; message 196 with the cause on failure. The
    // document's own file (under any name) is refused: it would lose the recording.
    Result ExportCsv(const std::filesystem::path& path, const CellFormat& format,
                     const CsvTexts& texts = TranslatedCsvTexts(), const CsvLayout& layout = {});
    // Every telegram and error record of the recording as a candump log, whatever the
    // view shows; the document's own file is refused as above.
    Result ExportCandump(const std::filesystem::path& path);
    // The same as a log of any format the table writes; rows that name no channel are
    // written on `channel` (1-based).
    // `proceed` as canrx::ExportLog takes it.
    Result ExportLog(const std::filesystem::path& path, const LogFormat& format, uint16_t channel,
                     const std::function<bool(double done)>& proceed = {});

    // ---- LinkDocument ----
    IdentifierFilterBlock ReceiveFilter() const override { return m_data->ReceiveFilter(); }
    void SetReceiveFilter(const IdentifierFilterBlock& filter) override { m_data->ReceiveFilter() = filter; }
    TriggerSettings Trigger() const override { return Store().Trigger(); }
    bool SetTrigger(const TriggerSettings& trigger) override { return Store().SetTrigger(trigger); }
    void SetModified() override { SetModifiedFlag(true); }
    void UpdateFrameTitles() override;

private:
    // Called once the file gave its first record.
    void StartImport(ImportStart start, const std::filesystem::path& path);
    Result RefuseOwnFile(const std::filesystem::path& path) const;
    void QueueImported(const std::vector<RxTelegram>& records);
    // Raises the telegram limit so that what the store holds, what waits in the link and
    // `count` records more are all kept.
    void KeepImported(std::size_t count);

    DocumentEnvironment m_env;
    std::unique_ptr<Recording> m_data;
    std::filesystem::path m_path;
    std::filesystem::path m_importedFrom;
    std::size_t m_importsTaken = 0;
    bool m_modified = false;
    bool m_earlierVersion = false;
    std::function<void()> m_titleListener;
    // The recording whose rows the store's paged list reads again; shared with it.
    std::shared_ptr<RecordingRecords> m_indexed;
    std::optional<SavedPart> m_savedPart;
};

} // namespace canrx

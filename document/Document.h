#pragma once
// The one document of the window: Document holds its data object
// (Recording: the telegram store and the identifier filter block), the path
// and title, the modified flag and the earlier-version flag. It creates new documents,
// opens ".cmr" files (".xml" and ".trc" become imports posted to the main frame), saves
// with the earlier-version question, runs the imports and the CSV export, and answers
// the client model as its LinkDocument.
//
// Failures a user must see are shown through MessageBoxes and also returned, so that
// the window and canrx-cli report the same texts.

#include "document/CsvExport.h"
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

class QObject;

namespace canrx {

class MainAppLink;
class CThreadBufferPool;
class MessageBoxes;
class TelegramDecoder;

// What the document needs from the rest of the program. All references must outlive it.
struct DocumentEnvironment {
    StoreEnvironment store;
    MessageBoxes& messageBoxes;
    MainAppLink& clientModel;
    // Where the open path posts its import notifications (the main frame); null posts nothing.
    std::function<QObject*()> importTarget;
    // The store's symbol decoder (SymbolDatabase in the window); null gives none.
    std::function<std::unique_ptr<TelegramDecoder>()> makeDecoder;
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

// What a file is by its extension (any case): ".xml" a receive list and ".trc" a trace,
// both imported; anything else a document.
enum class InputFileKind { Document, XmlReceiveList, Trace };
InputFileKind InputFileKindOf(const std::filesystem::path& path);

class Document final : public LinkDocument {
public:
    // Title of a document that has no file yet.
    static constexpr const char* DefaultTitle = "CMR";

    explicit Document(DocumentEnvironment environment);
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Recording& Data() { return *m_data; }
    TelegramStore& Store() { return m_data->Store(); }
    const TelegramStore& Store() const { return m_data->Store(); }

    // ---- new, open, save ----
    // Resets the data, forgets the path, and sends the identifier filter and the trigger
    // to the main application.
    void OnNewDocument();

    enum class OpenResult { Loaded, ImportPosted, Failed };
    // ".xml" and ".trc" (any case) post an import to the import target and leave the
    // document as it is; anything else is loaded as a document. A failed load shows its
    // message and leaves the open document exactly as it was.
    OpenResult OnOpenDocument(const std::filesystem::path& path, std::string* message = nullptr);

    enum class SaveResult { Saved, Cancelled, Failed };
    // Asks first (string 207) when the document came from an earlier version; No
    // cancels and leaves it modified. A failed save shows its message and keeps the old
    // file and the document as they were.
    SaveResult OnSaveDocument(const std::filesystem::path& path, std::string* message = nullptr);

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);
    bool EarlierVersion() const { return m_earlierVersion; }
    // Empty until the document was loaded from or saved to a file.
    const std::filesystem::path& PathName() const { return m_path; }
    // The file name, or DefaultTitle.
    std::string Title() const;
    // Called when the title, the modified flag or the main application's name changed.
    void SetTitleListener(std::function<void()> listener) { m_titleListener = std::move(listener); }

    // Sends the identifier filter block and the trigger to the main application.
    void SendSettingsToMain();

    // ---- imports (the main frame runs them on the import notifications) ----
    // FromCommand creates a new document first, FromOpen resets the data, IntoCurrent
    // adds to what the document holds (canrx-cli with several inputs).
    enum class ImportStart { FromCommand, FromOpen, IntoCurrent };
    struct TraceImport {
        Result result;  // its message is the text shown
        std::size_t progressRange = 0;  // records waiting in the pending queue
    };
    // The path a posted import notification carries; releases the buffer to the pool.
    static std::filesystem::path TakeImportPath(CThreadBufferPool& pool, uintptr_t buffer);
    // From the command a new document is created first; from the open path the data are
    // reset. What was imported before a failure stays (message 197).
    Result ImportXmlFile(const std::filesystem::path& path, ImportStart start);
    // Queues the records in the client model's pending queue, raises the telegram limit
    // so that all are kept and posts the received notification to the import target;
    // message 198 on failure.
    TraceImport ImportTraceFile(const std::filesystem::path& path, ImportStart start);
    // Hands up to `limit` pending records of the client model to the store, as the main
    // frame's drain does; returns how many were taken.
    std::size_t AddPendingTelegrams(std::size_t limit, bool& triggerFired);

    // ---- export ----
    // The list the view shows; message 196 on failure.
    Result ExportCsv(const std::filesystem::path& path, const CsvTexts& texts);

    // ---- LinkDocument ----
    IdentifierFilterBlock ReceiveFilter() const override { return m_data->ReceiveFilter(); }
    void SetReceiveFilter(const IdentifierFilterBlock& filter) override { m_data->ReceiveFilter() = filter; }
    TriggerSettings Trigger() const override { return Store().Trigger(); }
    bool SetTrigger(const TriggerSettings& trigger) override { return Store().SetTrigger(trigger); }
    void SetModified() override { SetModifiedFlag(true); }
    void UpdateFrameTitles() override;

private:
    std::string Fail(const std::string& text);
    bool PostImport(const std::filesystem::path& path, unsigned notification, std::string& message);
    void StartImport(ImportStart start);

    DocumentEnvironment m_env;
    std::unique_ptr<Recording> m_data;
    std::filesystem::path m_path;
    bool m_modified = false;
    bool m_earlierVersion = false;
    std::function<void()> m_titleListener;
};

// The CSV header and event texts in the user interface's language.
CsvTexts TranslatedCsvTexts();

} // namespace canrx

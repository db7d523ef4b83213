/*
 * Declares the ShownDocument the window works with. It owns a Document and hands it nearly every
 * query and command: modified flag, paths and title, receive filter, trigger, indexing of a
 * recording. The user questions and the symbol-file handling are defined out of line. The
 * MessageBoxes given to it are kept by reference, while the Document is made by the constructor
 * and lives exactly as long as this object.
 */
#pragma once
// The window's ShownDocument: the document class with its symbol database, plus the
// questions a document asks the user: save before it goes, and save over a file of an
// earlier version.

#include "document/Document.h"
#include "ui/ShownDocument.h"

#include <functional>
#include <memory>

namespace canrx {

class MessageBoxes;

class WindowDocument final : public ShownDocument {
public:
    // askSavePath: asks the user for a file name; empty when cancelled.
    WindowDocument(DocumentEnvironment environment, MessageBoxes& boxes, std::function<std::string()> askSavePath);
    ~WindowDocument() override;

    // Reaches the full Document, beyond what the ShownDocument interface offers.
    Document& Doc() { return *m_doc; }
    TelegramStore& Store() override { return m_doc->Store(); }
    const SymbolDatabaseSet& SymbolFiles() override;
    void SetSymbolFiles(std::vector<SymbolDatabaseLayer> layers, uint8_t windowChannel) override;
    SymbolDatabase& Symbols() override;

    bool IsModified() const override { return m_doc->IsModified(); }
    void SetModifiedFlag(bool modified) override { m_doc->SetModifiedFlag(modified); }
    bool SaveModified() override;
    // The document's filesystem paths are handed out as strings; PathName is empty for a document
    // with no file of its own, which SaveModified uses to decide whether to ask for one.
    std::string PathName() const override { return m_doc->PathName().string(); }
    std::string ProposedPath() const override { return m_doc->ProposedPath().string(); }
    std::string Title() const override { return m_doc->Title(); }
    void SetTitleListener(std::function<void()> listener) override { m_doc->SetTitleListener(std::move(listener)); }

    void NewDocument() override;
    Result OpenDocument(const std::string& path) override;
    Result SaveDocument(const std::string& path) override;
    Result ExportCsv(const std::string& path, bool allDataBytes) override;
    Result ExportLog(const std::string& path, const LogFormat& format, uint16_t channel,
                     const std::function<bool(double done)>& proceed) override;
    ImportOutcome Import(const std::string& path, ImportStart start, const LogChannelChoice& channels) override;
    Result OpenRecording(const std::vector<std::string>& paths, ImportStart start) override;
    bool IndexMore(std::size_t maximum) override { return m_doc->IndexMore(maximum); }
    const RecordingIndex* IndexedRecording() const override { return m_doc->IndexedRecording(); }
    Result ReadRecordingOn() override { return m_doc->ReadRecordingOn(); }
    // Turns the Document's record of its last saved part into a (kept, total) pair, or nullopt
    // when it has none.
    std::optional<std::pair<uint64_t, uint64_t>> LastSavedPart() const override
    {
        if (const auto& part = m_doc->LastSavedPart())
            return std::pair{part->kept, part->total};
        return std::nullopt;
    }

    IdentifierFilterBlock ReceiveFilter() const override { return m_doc->ReceiveFilter(); }
    void SetReceiveFilter(const IdentifierFilterBlock& filter) override { m_doc->SetReceiveFilter(filter); }
    TriggerSettings Trigger() const override { return m_doc->Trigger(); }
    bool SetTrigger(const TriggerSettings& trigger) override { return m_doc->SetTrigger(trigger); }
    void UpdateFrameTitles() override { m_doc->UpdateFrameTitles(); }

private:
    // Not owned: the message boxes must outlive this object.
    MessageBoxes& m_boxes;
    // May be empty; saving an unnamed document then fails instead of asking.
    std::function<std::string()> m_askSavePath;
    // Set by the constructor and never reset, so every method that hands a call on may dereference
    // it.
    std::unique_ptr<Document> m_doc;
};

} // namespace canrx

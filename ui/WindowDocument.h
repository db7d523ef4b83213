#pragma once
// The window's FrameDocument: the document class with its symbol database, plus the
// save question a modified document asks before it goes.

#include "document/Document.h"
#include "ui/FrameDocument.h"

#include <functional>
#include <memory>

namespace canrx {

class WindowDocument final : public FrameDocument {
public:
    // askSavePath: asks the user for a file name; empty when cancelled.
    WindowDocument(DocumentEnvironment environment, std::function<std::string()> askSavePath);
    ~WindowDocument() override;

    Document& Doc() { return *m_doc; }
    TelegramStore& Store() override { return m_doc->Store(); }
    SymbolDatabase& Symbols() override;

    bool IsModified() const override { return m_doc->IsModified(); }
    void SetModifiedFlag(bool modified) override { m_doc->SetModifiedFlag(modified); }
    bool SaveModified() override;
    std::string PathName() const override { return m_doc->PathName().string(); }

    DocumentResult NewDocument() override;
    DocumentResult OpenDocument(const std::string& path) override;
    DocumentResult SaveDocument(const std::string& path) override;
    DocumentResult ExportCsv(const std::string& path) override;
    DocumentResult ImportXml(const std::string& path, bool fromCommand) override;
    DocumentResult ImportTrace(const std::string& path, bool fromCommand) override;

    IdentifierFilterBlock ReceiveFilter() const override { return m_doc->ReceiveFilter(); }
    void SetReceiveFilter(const IdentifierFilterBlock& filter) override { m_doc->SetReceiveFilter(filter); }
    TriggerSettings Trigger() const override { return m_doc->Trigger(); }
    bool SetTrigger(const TriggerSettings& trigger) override { return m_doc->SetTrigger(trigger); }
    void UpdateFrameTitles() override { m_doc->UpdateFrameTitles(); }

private:
    MessageBoxes& m_boxes;
    std::function<std::string()> m_askSavePath;
    std::unique_ptr<Document> m_doc;
};

} // namespace canrx

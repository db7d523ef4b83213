#pragma once
// A document that keeps its telegrams in memory only: the store, its symbol database,
// the receive filter and the modified flag. The window uses it while no document class
// with files is linked in; its file commands report that they are not available.

#include "store/IdentifierFilter.h"
#include "store/MessageListe.h"
#include "ui/FrameDocument.h"

#include <memory>

namespace canrx {

class CCANdbDecoder;
class MessageBoxes;

class MemoryDocument final : public FrameDocument {
public:
    // boxes may be null: a modified document then closes without asking.
    MemoryDocument(StoreEnvironment environment, MessageBoxes* boxes);
    ~MemoryDocument() override;

    CDUVUvarizoZeMessageListe& Store() override { return *m_store; }
    CCANdbDecoder& Symbols() override { return *m_symbols; }

    bool IsModified() const override { return m_modified; }
    void SetModifiedFlag(bool modified) override { m_modified = modified; }
    bool SaveModified() override;
    std::string PathName() const override { return {}; }

    bool CanUseFiles() const override { return false; }
    DocumentResult NewDocument() override;
    DocumentResult OpenDocument(const std::string& path) override;
    DocumentResult SaveDocument(const std::string& path) override;
    DocumentResult ExportCsv(const std::string& path) override;
    DocumentResult ImportXml(const std::string& path) override;
    DocumentResult ImportTrace(const std::string& path) override;

    IdentifierFilterBlock ReceiveFilter() const override { return m_filter; }
    void SetReceiveFilter(const IdentifierFilterBlock& filter) override { m_filter = filter; }
    TriggerSettings Trigger() const override { return m_store->Trigger(); }
    bool SetTrigger(const TriggerSettings& trigger) override { return m_store->SetTrigger(trigger); }
    void UpdateFrameTitles() override {}

private:
    CCANdbDecoder* m_symbols = nullptr;  // owned by the store
    std::unique_ptr<CDUVUvarizoZeMessageListe> m_store;
    IdentifierFilterBlock m_filter = IdentifierFilterBlock::Default();
    MessageBoxes* m_boxes;
    bool m_modified = false;
};

} // namespace canrx

/*
 * Implements the in-memory document. The constructor builds the symbol decoder, keeps a plain
 * pointer to it and moves ownership into the store. SaveModified can only ask whether unsaved
 * telegrams may be lost. Every file operation returns the same failure result.
 */
#include "MemoryDocument.h"

#include "platform/MessageBoxes.h"
#include "symbols/CANdbDecoder.h"

namespace canrx {

namespace {

DocumentResult NotAvailable()
{
    return {false, "This build of the window keeps telegrams in memory only; files are not available."};
}

} // namespace

MemoryDocument::MemoryDocument(StoreEnvironment environment, MessageBoxes* boxes) : m_boxes(boxes)
{
    // m_symbols is taken before the move, since symbols is empty afterwards. The pointer stays
    // valid as long as m_store owns the decoder.
    auto symbols = std::make_unique<CCANdbDecoder>(environment.locale, environment.settings, environment.section);
    m_symbols = symbols.get();
    m_store = std::make_unique<CDUVUvarizoZeMessageListe>(std::move(environment), std::move(symbols));
}

MemoryDocument::~MemoryDocument() = default;

bool MemoryDocument::SaveModified()
{
    // If the document is unmodified, or there are no message boxes to ask with, it closes without
    // a question.
    if (!m_modified || !m_boxes)
        return true;
    // Nothing can be saved; the question is only whether the telegrams may go.
    const MessageAnswer answer = m_boxes->Show("The received telegrams will be lost. Close anyway?",
                                               MessageIcon::Question, MessageButtons::YesNo);
    // Any answer other than Yes keeps the document open.
    return answer == MessageAnswer::Yes;
}

DocumentResult MemoryDocument::NewDocument()
{
    m_store->Reset();
    m_filter = IdentifierFilterBlock::Default();
    m_modified = false;
    return {};
}

// The path is ignored.
DocumentResult MemoryDocument::OpenDocument(const std::string&) { return NotAvailable(); }
DocumentResult MemoryDocument::SaveDocument(const std::string&) { return NotAvailable(); }
DocumentResult MemoryDocument::ExportCsv(const std::string&) { return NotAvailable(); }
DocumentResult MemoryDocument::ImportXml(const std::string&) { return NotAvailable(); }
DocumentResult MemoryDocument::ImportTrace(const std::string&) { return NotAvailable(); }

} // namespace canrx

#include "WindowDocument.h"

#include "platform/MessageBoxes.h"
#include "symbols/SymbolDatabase.h"

#include <QCoreApplication>

namespace canrx {

WindowDocument::WindowDocument(DocumentEnvironment environment, std::function<std::string()> askSavePath)
    : m_boxes(environment.messageBoxes), m_askSavePath(std::move(askSavePath))
{
    if (!environment.makeDecoder) {
        const StoreEnvironment store = environment.store;
        environment.makeDecoder = [store] {
            return std::make_unique<SymbolDatabase>(store.locale, store.settings, store.section);
        };
    }
    m_doc = std::make_unique<Document>(std::move(environment));
}

WindowDocument::~WindowDocument() = default;

SymbolDatabase& WindowDocument::Symbols()
{
    // The decoder is made by this class's factory, so it is always the symbol database.
    return static_cast<SymbolDatabase&>(m_doc->Store().Decoder());
}

bool WindowDocument::SaveModified()
{
    if (!m_doc->IsModified())
        return true;
    const QString question =
        QCoreApplication::translate("MainWindow", "Save changes to %1?").arg(QString::fromStdString(m_doc->Title()));
    switch (m_boxes.Show(question.toStdString(), MessageIcon::Warning, MessageButtons::YesNoCancel)) {
    case MessageAnswer::No: return true;
    case MessageAnswer::Yes: {
        std::string path = PathName();
        if (path.empty() && m_askSavePath)
            path = m_askSavePath();
        return !path.empty() && SaveDocument(path).ok;
    }
    default: return false;
    }
}

DocumentResult WindowDocument::NewDocument()
{
    m_doc->OnNewDocument();
    return {};
}

DocumentResult WindowDocument::OpenDocument(const std::string& path)
{
    // The document showed its failure already.
    return {m_doc->OnOpenDocument(path) != Document::OpenResult::Failed, {}};
}

DocumentResult WindowDocument::SaveDocument(const std::string& path)
{
    return {m_doc->OnSaveDocument(path) == Document::SaveResult::Saved, {}};
}

DocumentResult WindowDocument::ExportCsv(const std::string& path)
{
    return {m_doc->ExportCsv(path, TranslatedCsvTexts()).Ok(), {}};
}

DocumentResult WindowDocument::ImportXml(const std::string& path, bool fromCommand)
{
    const auto start = fromCommand ? Document::ImportStart::FromCommand : Document::ImportStart::FromOpen;
    return {m_doc->ImportXmlFile(path, start).Ok(), {}};
}

DocumentResult WindowDocument::ImportTrace(const std::string& path, bool fromCommand)
{
    const auto start = fromCommand ? Document::ImportStart::FromCommand : Document::ImportStart::FromOpen;
    return {m_doc->ImportTraceFile(path, start).result.Ok(), {}};
}

} // namespace canrx

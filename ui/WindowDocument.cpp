#include "WindowDocument.h"

#include "app/StringTable.h"
#include "platform/MessageBoxes.h"
#include "symbols/SymbolDatabase.h"

#include <QCoreApplication>

namespace canrx {

WindowDocument::WindowDocument(DocumentEnvironment environment, MessageBoxes& boxes,
                               std::function<std::string()> askSavePath)
    : m_boxes(boxes), m_askSavePath(std::move(askSavePath))
{
    if (!environment.makeDecoder) {
        const StoreEnvironment store = environment.store;
        environment.makeDecoder = [store] {
            return std::make_unique<SymbolDatabase>(store.locale);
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
        if (path.empty())
            return false;
        const Result saved = SaveDocument(path);
        if (!saved && !saved.Message().empty())
            m_boxes.Show(saved.Message(), MessageIcon::Warning, MessageButtons::Ok);
        return saved.Ok();
    }
    default: return false;
    }
}

void WindowDocument::NewDocument()
{
    m_doc->OnNewDocument();
}

Result WindowDocument::OpenDocument(const std::string& path)
{
    return m_doc->OnOpenDocument(path);
}

Result WindowDocument::SaveDocument(const std::string& path)
{
    if (m_doc->EarlierVersion()
        && m_boxes.Show(LoadString(IDS_EARLIER_VERSION).toStdString(), MessageIcon::Warning, MessageButtons::YesNo)
               != MessageAnswer::Yes)
        return Result::Cancelled();
    return m_doc->OnSaveDocument(path);
}

Result WindowDocument::ExportCsv(const std::string& path)
{
    const TelegramStore& store = m_doc->Store();
    return m_doc->ExportCsv(path, store.ShownCellFormat());
}

Result WindowDocument::ExportCandump(const std::string& path)
{
    return m_doc->ExportCandump(path);
}

Result WindowDocument::Import(InputFileKind kind, const std::string& path, bool fromCommand)
{
    const auto start = fromCommand ? Document::ImportStart::FromCommand : Document::ImportStart::FromOpen;
    switch (kind) {
    case InputFileKind::Trace: return m_doc->ImportTraceFile(path, start);
    case InputFileKind::Journal: return m_doc->ImportJournalFile(path, start);
    case InputFileKind::Candump: return m_doc->ImportCandumpFile(path, start);
    default: return m_doc->ImportXmlFile(path, start);
    }
}

} // namespace canrx

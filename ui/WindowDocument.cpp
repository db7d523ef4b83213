/*
 * Owns a Document and adds the questions it asks the user through MessageBoxes: whether to save a
 * modified document and whether to save over a file of an earlier version. Most methods hand the
 * call to the Document. The symbol files are the store's decoder, which is a SymbolDatabaseSet
 * whenever the caller gives no factory or it is set through SetSymbolFiles.
 */
#include "WindowDocument.h"

#include "platform/StringTable.h"
#include "platform/MessageBoxes.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"

#include <QCoreApplication>

namespace canrx {

WindowDocument::WindowDocument(DocumentEnvironment environment, MessageBoxes& boxes,
                               std::function<std::string()> askSavePath)
    : m_boxes(boxes), m_askSavePath(std::move(askSavePath))
{
    // With no factory from the caller the decoder starts as an empty SymbolDatabaseSet, which is
    // what the static_cast in SymbolFiles expects.
    if (!environment.makeDecoder) {
        environment.makeDecoder = [] { return std::make_unique<SymbolDatabaseSet>(); };
    }
    m_doc = std::make_unique<Document>(std::move(environment));
}

WindowDocument::~WindowDocument() = default;

const SymbolDatabaseSet& WindowDocument::SymbolFiles()
{
    // The decoder is made by this class's factory or set below: always a set.
    return static_cast<const SymbolDatabaseSet&>(m_doc->Store().Decoder());
}

void WindowDocument::SetSymbolFiles(std::vector<SymbolDatabaseLayer> layers, uint8_t windowChannel)
{
    m_doc->Store().SetDecoder(std::make_unique<SymbolDatabaseSet>(std::move(layers), windowChannel));
}

SymbolDatabase& WindowDocument::Symbols()
{
    // With no layer, or no database in the first layer, one layer is made: a new database on the
    // scroll list's locale, for all channels, keeping the current window channel. The returned
    // reference is then never empty.
    if (SymbolFiles().Layers().empty() || !SymbolFiles().Layers().front().database)
        SetSymbolFiles({{std::make_shared<SymbolDatabase>(*m_doc->Store().CurrentCellFormat(ViewMode::Scroll).locale),
                         AllChannels, {}}},
                       SymbolFiles().WindowChannel());
    return *SymbolFiles().Layers().front().database;
}

bool WindowDocument::SaveModified()
{
    if (!m_doc->IsModified())
        return true;
    // An imported log is never written to: the question must not sound as if it were.
    const QString question =
        m_doc->PathName().empty() && !m_doc->ImportedFrom().empty()
            ? QCoreApplication::translate("MainWindow", "Save the telegrams imported from %1?")
                  .arg(QString::fromStdString(m_doc->ImportedFrom().filename().string()))
            : QCoreApplication::translate("MainWindow", "Save changes to %1?").arg(QString::fromStdString(m_doc->Title()));
    // No goes on without saving (true); Yes saves; Cancel or any other answer keeps the document
    // (false).
    switch (m_boxes.Show(question.toStdString(), MessageIcon::Warning, MessageButtons::YesNoCancel)) {
    case MessageAnswer::No: return true;
    case MessageAnswer::Yes: {
        // A document without a path asks for one; an empty answer, or no asker at all, returns
        // false and nothing is written.
        std::string path = PathName();
        if (path.empty() && m_askSavePath)
            path = m_askSavePath();
        if (path.empty())
            return false;
        const Result saved = SaveDocument(path);
        // A failure is shown only when it carries a message, so a failure with an empty message
        // stays silent.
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
    // The question comes only for a document of an earlier version, and any answer but Yes returns
    // Cancelled before anything is written.
    if (m_doc->EarlierVersion()
        && m_boxes.Show(LoadString(IDS_EARLIER_VERSION).toStdString(), MessageIcon::Warning, MessageButtons::YesNo)
               != MessageAnswer::Yes)
        return Result::Cancelled();
    return m_doc->OnSaveDocument(path);
}

Result WindowDocument::ExportCsv(const std::string& path, bool allDataBytes)
{
    const TelegramStore& store = m_doc->Store();
    // The store's shown cell format is used, so the exported numbers are written as the lists show
    // them.
    return m_doc->ExportCsv(path, store.ShownCellFormat(), TranslatedCsvTexts(), CsvLayout{allDataBytes});
}

Result WindowDocument::ExportLog(const std::string& path, const LogFormat& format, uint16_t channel,
                                 const std::function<bool(double done)>& proceed)
{
    return m_doc->ExportLog(path, format, channel, proceed);
}

ImportOutcome WindowDocument::Import(const std::string& path, ImportStart start, const LogChannelChoice& channels)
{
    // tookRecords compares the number of imports taken before and after, apart from what the
    // result says: it is true when the count changed, even if the import reports a failure.
    const std::size_t taken = m_doc->ImportsTaken();
    ImportOutcome outcome;
    LogImportOutcome imported = m_doc->ImportLogFile(path, start, channels);
    outcome.result = imported.result;
    outcome.warnings = std::move(imported.warnings);
    outcome.keptNote = std::move(imported.keptNote);
    outcome.tookRecords = m_doc->ImportsTaken() != taken;
    return outcome;
}

Result WindowDocument::OpenRecording(const std::vector<std::string>& paths, ImportStart start)
{
    // The paths are handed on as a copy built from the iterator range, in the form Document takes.
    return m_doc->OpenRecording({paths.begin(), paths.end()}, start);
}

} // namespace canrx

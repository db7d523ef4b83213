#include "Document.h"

#include "platform/StringTable.h"
#include "document/CandumpLog.h"
#include "document/DocumentFile.h"
#include "document/ReceiveJournal.h"
#include "document/TraceFile.h"
#include "document/XmlImport.h"
#include "document/XmlReceiveList.h"
#include "platform/FileIo.h"
#include "platform/SystemColours.h"
#include "platform/Translatable.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <deque>

namespace canrx {

InputFileKind InputFileKindOf(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".xml")
        return InputFileKind::XmlReceiveList;
    if (extension == ".trc")
        return InputFileKind::Trace;
    if (extension == JournalExtension)
        return InputFileKind::Journal;
    if (extension == ".log")
        return InputFileKind::Candump;
    if (extension != ".cmr" && IsCandumpFile(path))
        return InputFileKind::Candump;
    return InputFileKind::Document;
}

std::string SupportedFilePatterns()
{
    return std::string("*.cmr *.xml *.trc *") + JournalExtension + " *.log";
}

namespace {

std::string Text(int id)
{
    return LoadString(id).toStdString();
}

} // namespace

Recording::Recording(StoreEnvironment environment, std::unique_ptr<TelegramDecoder> decoder)
    : m_store(std::make_unique<TelegramStore>(std::move(environment), std::move(decoder)))
{
}

void Recording::Reset()
{
    m_store->Reset();
    m_filter.Reset();
}

Document::Document(DocumentEnvironment environment)
    : m_env(std::move(environment)),
      m_data(std::make_unique<Recording>(m_env.store, m_env.makeDecoder ? m_env.makeDecoder() : nullptr))
{
}

Document::~Document() = default;

void Document::OnNewDocument()
{
    m_data->Reset();
    m_path.clear();
    m_importedFrom.clear();
    m_earlierVersion = false;
    m_modified = false;
    SendSettingsToMain();
    UpdateFrameTitles();
}

void Document::SendSettingsToMain()
{
    m_env.link.SendFilter(m_data->ReceiveFilter());
    m_env.link.SendTrigger(Store().Trigger());
}

Result Document::OnOpenDocument(const std::filesystem::path& path)
{
    const InputFileKind kind = InputFileKindOf(path);
    if (kind != InputFileKind::Document) {
        if (!m_env.requestImport)
            return Result::Cancelled();
        m_env.requestImport(kind, path);
        return Result::Success();
    }
    const uint32_t windowText = m_env.store.colours.Colour(SystemColour::WindowText);
    const DocumentLoad load = LoadDocumentFile(path, Store(), m_data->ReceiveFilter(), windowText);
    if (!load.result)
        return Result::Failure(
            Substituted(Translated("Document", "Cannot open the document %1."), {load.result.Message()}));
    m_path = path;
    m_importedFrom.clear();
    m_earlierVersion = load.earlierVersion;
    m_modified = false;
    SendSettingsToMain();
    UpdateFrameTitles();
    return Result::Success();
}

Result Document::OnSaveDocument(const std::filesystem::path& path)
{
    const Result result = SaveDocumentFile(path, Store(), m_data->ReceiveFilter());
    if (!result)
        return Result::Failure(Substituted(Translated("Document", "Cannot save the document: %1."), {result.Message()}));
    // The question is answered once the file is in the current version.
    m_earlierVersion = false;
    m_path = path;
    m_importedFrom.clear();
    m_modified = false;
    UpdateFrameTitles();
    return Result::Success();
}

void Document::SetModifiedFlag(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    UpdateFrameTitles();
}

std::filesystem::path Document::ProposedPath() const
{
    if (!m_path.empty() || m_importedFrom.empty())
        return m_path;
    std::filesystem::path proposed = m_importedFrom;
    proposed.replace_extension(".cmr");
    return proposed;
}

std::string Document::Title() const
{
    if (!m_path.empty())
        return m_path.filename().string();
    if (!m_importedFrom.empty())
        return m_importedFrom.filename().string();
    if (m_env.untitledName)
        if (std::string name = m_env.untitledName(); !name.empty())
            return name;
    return Translated("Document", "Untitled");
}

void Document::UpdateFrameTitles()
{
    if (m_titleListener)
        m_titleListener();
}

void Document::StartImport(ImportStart start, const std::filesystem::path& path)
{
    if (start == ImportStart::FromCommand)
        OnNewDocument();
    else if (start == ImportStart::FromOpen)
        m_data->Reset();
    // A log is never saved over, and neither is the file the records are added to: the
    // next Save asks where, starting from the name of the file the recording began with.
    if (start != ImportStart::IntoCurrent)
        m_importedFrom = path;
    else if (m_importedFrom.empty())
        m_importedFrom = m_path.empty() ? path : m_path;
    m_path.clear();
    m_earlierVersion = false;
    ++m_importsTaken;
    SetModifiedFlag(true);
    UpdateFrameTitles();
}

Result Document::NoRecordIn(int textId, const std::filesystem::path& path) const
{
    return Result::Failure(Text(textId) + "\n" +
                           Substituted(Translated("Document", "%1 holds no telegram; the recording stays as it was."),
                                       {path.string()}));
}

Result Document::ImportXmlFile(const std::filesystem::path& path, ImportStart start)
{
    const uint32_t windowText = m_env.store.colours.Colour(SystemColour::WindowText);
    const XmlImportResult import = ImportXmlReceiveList(path, m_env.store.timeZone, windowText, Store(),
                                                        [&] { StartImport(start, path); });
    if (!import.result)
        return Result::Failure(Text(IDS_IMPORT_XML_FAILED) + "\n" + import.result.Message());
    if (import.entries == 0)
        return NoRecordIn(IDS_IMPORT_XML_FAILED, path);
    return Result::Success();
}

Result Document::ImportTraceFile(const std::filesystem::path& path, ImportStart start)
{
    const TraceRecords trace = ReadTraceFile(path, m_env.store.timeZone);
    if (!trace.result)
        return Result::Failure(Text(IDS_IMPORT_TRACE_FAILED) + "\n" + trace.result.Message());
    if (trace.records.empty())
        return trace.stopReason.empty() ? NoRecordIn(IDS_IMPORT_TRACE_FAILED, path)
                                        : Result::Failure(Text(IDS_IMPORT_TRACE_FAILED) + "\n" + trace.stopReason);
    StartImport(start, path);
    QueueImported(trace.records);
    // The records before an unreadable one are in the list, but the user must learn
    // that the file held more than they see.
    if (!trace.stopReason.empty())
        return Result::Failure(Text(IDS_IMPORT_TRACE_FAILED) + "\n" + trace.stopReason);
    return Result::Success();
}

Result Document::ImportJournalFile(const std::filesystem::path& path, ImportStart start)
{
    const TraceRecords journal = ReadJournalFile(path);
    if (!journal.result)
        return Result::Failure(Text(IDS_IMPORT_TRACE_FAILED) + "\n" + journal.result.Message());
    // What could be read is in the list; the user learns that the file held more.
    if (journal.records.empty() && journal.stopReason.empty())
        return NoRecordIn(IDS_IMPORT_TRACE_FAILED, path);
    if (!journal.records.empty()) {
        StartImport(start, path);
        QueueImported(journal.records);
    }
    if (!journal.stopReason.empty())
        return Result::Failure(Text(IDS_IMPORT_TRACE_FAILED) + "\n"
                               + JournalDamageReport(journal.records.size(), journal.stopReason));
    return Result::Success();
}

Result Document::ImportCandumpFile(const std::filesystem::path& path, ImportStart start)
{
    bool started = false;
    const CandumpRecords log = ReadCandumpFile(path, CandumpRecordLimit, [&](const std::vector<RxTelegram>& records) {
        if (!started) {
            StartImport(start, path);
            started = true;
        }
        m_env.link.QueueTelegrams(records);
    });
    if (started)
        KeepImported(0);  // they wait in the link already
    if (!log.result)
        return Result::Failure(Text(IDS_IMPORT_CANDUMP_FAILED) + "\n" + log.result.Message());
    if (log.badLineCount > 0)
        return Result::Failure(Text(IDS_IMPORT_CANDUMP_FAILED) + "\n" + path.string() + ": " + log.BadLineReport());
    if (!started)
        return NoRecordIn(IDS_IMPORT_CANDUMP_FAILED, path);
    return Result::Success();
}

void Document::ImportRecords(const std::vector<RxTelegram>& records, ImportStart start)
{
    if (records.empty())
        return;
    StartImport(start, {});
    QueueImported(records);
}

void Document::QueueImported(const std::vector<RxTelegram>& records)
{
    KeepImported(records.size());
    m_env.link.QueueTelegrams(records);
}

void Document::KeepImported(std::size_t count)
{
    TelegramStore& store = Store();
    // Every imported telegram is kept, however low the document's limit was (up to the
    // most the store keeps). Telegrams already in the document count when adding to it,
    // and so do those of an earlier import still on their way to the store.
    const uint64_t needed = std::min<uint64_t>(uint64_t(store.TelegramCounter()) + m_env.link.PendingCount() + count,
                                               TelegramStore::MaxTelegramLimit);
    if (needed > store.TelegramLimit())
        store.SetTelegramLimit(static_cast<uint32_t>(needed));
    SetModifiedFlag(true);
}

std::size_t Document::AddPendingTelegrams(std::size_t limit, bool& triggerFired)
{
    triggerFired = false;
    std::deque<RxTelegram> taken;
    std::size_t count = 0;
    RxTelegram record;
    if (limit == SIZE_MAX) {
        m_env.link.TakeAllPending(taken);
    } else {
        while (count < limit && m_env.link.TakePending(record)) {
            taken.push_back(record);
            ++count;
        }
    }
    for (const RxTelegram& telegram : taken) {
        bool fired = false;
        Store().AddTelegram(telegram, fired);
        triggerFired = triggerFired || fired;
    }
    return taken.size();
}

Result Document::RefuseOwnFile(const std::filesystem::path& path) const
{
    // The export would take the place of the recording the window still shows as saved.
    if (!m_path.empty() && IsSameFile(path, m_path))
        return Result::Failure(Substituted(Translated("Document", "Cannot export to %1: it is the document's own file %2."),
                                           {path.string(), m_path.string()}));
    return Result::Success();
}

Result Document::ExportCsv(const std::filesystem::path& path, const CellFormat& format, const CsvTexts& texts)
{
    if (Result own = RefuseOwnFile(path); !own)
        return own;
    if (const Result exported = canrx::ExportCsv(Store(), path, format, texts); !exported)
        return Result::Failure(Text(IDS_EXPORT_CSV_FAILED) + "\n" + exported.Message());
    return Result::Success();
}

Result Document::ExportCandump(const std::filesystem::path& path)
{
    if (Result own = RefuseOwnFile(path); !own)
        return own;
    if (const Result exported = canrx::ExportCandump(Store(), path); !exported)
        return Result::Failure(Text(IDS_EXPORT_CANDUMP_FAILED) + "\n" + exported.Message());
    return Result::Success();
}

} // namespace canrx

#include "Document.h"

#include "app/Notifications.h"
#include "app/StringTable.h"
#include "document/DocumentFile.h"
#include "document/TraceFile.h"
#include "document/XmlImport.h"
#include "document/XmlReceiveList.h"
#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "platform/SystemColours.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <cstring>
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
    return InputFileKind::Document;
}

namespace {

std::string Text(int id)
{
    return LoadString(id).toStdString();
}

std::string Translate(const char* text)
{
    return QCoreApplication::translate("CsvExport", text).toStdString();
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

std::string Document::Fail(const std::string& text)
{
    m_env.messageBoxes.Show(text, MessageIcon::Warning, MessageButtons::Ok);
    return text;
}

void Document::OnNewDocument()
{
    m_data->Reset();
    m_path.clear();
    m_earlierVersion = false;
    m_modified = false;
    SendSettingsToMain();
    UpdateFrameTitles();
}

void Document::SendSettingsToMain()
{
    m_env.clientModel.SendFilter(m_data->ReceiveFilter());
    m_env.clientModel.SendTrigger(Store().Trigger());
}

bool Document::PostImport(const std::filesystem::path& path, unsigned notification, std::string& message)
{
    const std::string text = path.string();
    // A cut path would import another file, or none: refuse it instead.
    if (text.size() >= CThreadBufferPool::BufferSize) {
        message = Fail("The path is too long to be imported: " + text);
        return false;
    }
    QObject* target = m_env.importTarget ? m_env.importTarget() : nullptr;
    char* buffer = m_env.clientModel.BufferPool().Allocate();
    if (!target || !buffer) {
        m_env.clientModel.BufferPool().Release(buffer);
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    PostNotification(target, notification, reinterpret_cast<uintptr_t>(buffer), 0);
    return true;
}

Document::OpenResult Document::OnOpenDocument(const std::filesystem::path& path, std::string* message)
{
    std::string ignored;
    std::string& text = message ? *message : ignored;
    const InputFileKind kind = InputFileKindOf(path);
    if (kind != InputFileKind::Document) {
        const unsigned id =
            kind == InputFileKind::XmlReceiveList ? Notifications().importXmlFile : Notifications().importTraceFile;
        return PostImport(path, id, text) ? OpenResult::ImportPosted : OpenResult::Failed;
    }
    const uint32_t windowText = m_env.store.colours.Colour(SystemColour::WindowText);
    const DocumentLoad load = LoadDocumentFile(path, Store(), m_data->ReceiveFilter(), windowText);
    if (!load.result) {
        text = Fail("Cannot open the document " + load.result.Message() + ".");
        return OpenResult::Failed;
    }
    m_path = path;
    m_earlierVersion = load.earlierVersion;
    m_modified = false;
    SendSettingsToMain();
    UpdateFrameTitles();
    return OpenResult::Loaded;
}

Document::SaveResult Document::OnSaveDocument(const std::filesystem::path& path, std::string* message)
{
    if (m_earlierVersion) {
        if (m_env.messageBoxes.Show(Text(IDS_EARLIER_VERSION), MessageIcon::Warning, MessageButtons::YesNo)
            != MessageAnswer::Yes)
            return SaveResult::Cancelled;
    }
    const Result result = SaveDocumentFile(path, Store(), m_data->ReceiveFilter());
    if (!result) {
        const std::string text = Fail("Cannot save the document: " + result.Message() + ".");
        if (message)
            *message = text;
        return SaveResult::Failed;
    }
    // The question is answered once the file is in the current version.
    m_earlierVersion = false;
    m_path = path;
    m_modified = false;
    UpdateFrameTitles();
    return SaveResult::Saved;
}

void Document::SetModifiedFlag(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    UpdateFrameTitles();
}

std::string Document::Title() const
{
    return m_path.empty() ? std::string(DefaultTitle) : m_path.filename().string();
}

void Document::UpdateFrameTitles()
{
    if (m_titleListener)
        m_titleListener();
}

std::filesystem::path Document::TakeImportPath(CThreadBufferPool& pool, uintptr_t buffer)
{
    char* text = reinterpret_cast<char*>(buffer);
    if (!text)
        return {};
    const std::filesystem::path path(std::string(text, strnlen(text, CThreadBufferPool::BufferSize)));
    pool.Release(text);
    return path;
}

void Document::StartImport(ImportStart start)
{
    if (start == ImportStart::FromCommand)
        OnNewDocument();
    else if (start == ImportStart::FromOpen)
        m_data->Reset();
}

Result Document::ImportXmlFile(const std::filesystem::path& path, ImportStart start)
{
    StartImport(start);
    const uint32_t windowText = m_env.store.colours.Colour(SystemColour::WindowText);
    const XmlReceiveList list = ReadXmlReceiveList(path, m_env.store.timeZone, windowText);
    ApplyXmlReceiveList(list, Store());
    if (!list.scroll.empty() || !list.overwrite.empty())
        SetModifiedFlag(true);
    if (!list.result)
        return Result::Failure(Fail(Text(IDS_IMPORT_XML_FAILED)));
    SetModifiedFlag(true);
    return Result::Success();
}

Document::TraceImport Document::ImportTraceFile(const std::filesystem::path& path, ImportStart start)
{
    StartImport(start);
    const TraceRecords trace = ReadTraceFile(path, m_env.store.timeZone);
    if (!trace.result)
        return {Result::Failure(Fail(Text(IDS_IMPORT_TRACE_FAILED)))};
    TelegramStore& store = Store();
    // Every imported telegram is kept, however low the document's limit was (up to the
    // most the store keeps; telegrams already in the document count when adding to it).
    const uint64_t needed = std::min<uint64_t>(uint64_t(store.TelegramCounter()) + trace.records.size(),
                                               TelegramStore::MaxTelegramLimit);
    if (needed > store.TelegramLimit())
        store.SetTelegramLimit(static_cast<uint32_t>(needed));
    m_env.clientModel.AppendPending(trace.records);
    const std::size_t queued = m_env.clientModel.PendingCount();
    QObject* target = m_env.importTarget ? m_env.importTarget() : nullptr;
    PostNotification(target, Notifications().canMessageReceived, 0, 0);
    SetModifiedFlag(true);
    return {Result::Success(), queued};
}

std::size_t Document::AddPendingTelegrams(std::size_t limit, bool& triggerFired)
{
    triggerFired = false;
    std::deque<RxTelegram> taken;
    std::size_t count = 0;
    RxTelegram record;
    if (limit == SIZE_MAX) {
        m_env.clientModel.TakeAllPending(taken);
    } else {
        while (count < limit && m_env.clientModel.TakePending(record)) {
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

Result Document::ExportCsv(const std::filesystem::path& path, const CsvTexts& texts)
{
    if (!canrx::ExportCsv(Store(), path, texts))
        return Result::Failure(Fail(Text(IDS_EXPORT_CSV_FAILED)));
    return Result::Success();
}

CsvTexts TranslatedCsvTexts()
{
    CsvTexts texts;
    texts.number = Translate("No");
    texts.timeAbsolute = Translate("Time stamp (absolute)");
    texts.timeRelative = Translate("Time stamp (relative)");
    texts.type = Translate("Type");
    texts.count = Translate("Count");
    texts.identifierHex = Translate("CAN ID (hex)");
    texts.identifierDec = Translate("CAN ID (dec)");
    texts.dataHex = Translate("Data (hex)");
    texts.dataDec = Translate("Data (dec)");
    texts.name = Translate("Name");
    texts.dataDecoded = Translate("Data (decoded)");
    texts.date = Translate("Date");
    texts.time = Translate("Time");
    texts.byteSuffix = Translate(".Byte");
    texts.overrun = Translate("Overrun");
    texts.error = Translate("Error");
    texts.controllerStarted = Translate("CAN controller started");
    texts.controllerStopped = Translate("CAN controller stopped");
    texts.receiveStopped = Translate("Receive stopped");
    texts.receiveContinued = Translate("Receive continued");
    texts.busOff = Translate("CAN controller - Bus off");
    return texts;
}

} // namespace canrx

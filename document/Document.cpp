#include "Document.h"

#include "platform/StringTable.h"
#include "document/CandumpLog.h"
#include "document/DocumentFile.h"
#include "document/LogExport.h"
#include "platform/FileIo.h"
#include "platform/SystemColours.h"
#include "platform/Translatable.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <deque>

namespace canrx {

bool IsDocumentFile(const std::filesystem::path& path)
{
    const LogFormat* format = DetectLogFormat(path);
    return format && format->isDocument;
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
    // The files of a recording shown before are let go with it.
    m_indexed.reset();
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
    Result why;
    const LogFormat* format = DetectLogFormat(path, why);
    if (!format)
        return Result::Failure(Substituted(Translated("Document", "Cannot open the document %1."), {why.Message()}));
    if (!format->isDocument) {
        if (!m_env.requestImport)
            return Result::Cancelled();
        m_env.requestImport(path);
        return Result::Success();
    }
    const uint32_t windowText = m_env.store.colours.Colour(SystemColour::WindowText);
    const DocumentLoad load = LoadDocumentFile(path, Store(), m_data->ReceiveFilter(), windowText);
    if (!load.result)
        return Result::Failure(
            Substituted(Translated("Document", "Cannot open the document %1."), {load.result.Message()}));
    m_indexed.reset();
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
    m_savedPart.reset();
    // A document holds the first telegrams of a recording read from its files, up to the
    // most a store keeps; the user is told which part.
    if (result && Store().IsPaged() && Store().TelegramCounter() > TelegramStore::MaxTelegramLimit)
        m_savedPart = SavedPart{TelegramStore::MaxTelegramLimit, Store().TelegramCounter()};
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

namespace {

// The sentence a failed import of the format starts with.
std::string ImportFailedText(const LogFormat& format)
{
    if (format.importFailedText)
        return Translated("StringTable", format.importFailedText);
    return Substituted(Translated("Document", "An error has occurred while importing the telegrams from the %1 log."),
                       {std::string(format.name)});
}

LogImportOutcome ImportFailure(std::string message)
{
    LogImportOutcome outcome;
    outcome.result = Result::Failure(std::move(message));
    return outcome;
}

} // namespace

std::string LogImportOutcome::WarningText() const
{
    std::string text;
    for (const std::string& warning : warnings)
        text += (text.empty() ? "" : "\n") + warning;
    return text;
}

LogImportOutcome Document::ImportLogFile(const std::filesystem::path& path, ImportStart start,
                                         LogChannelChoice channels, std::size_t keepAtMost,
                                         const std::function<void()>& afterPiece)
{
    Result why;
    const LogFormat* format = DetectLogFormat(path, why);
    if (!format)
        return ImportFailure(why.Message());
    const std::string failed = ImportFailedText(*format);
    if (format->isDocument)
        return ImportFailure(failed + "\n"
                             + Substituted(Translated("Document", "%1 is a document: it is opened, not imported."),
                                           {path.string()}));
    std::unique_ptr<LogReader> reader = OpenLogReader(*format, path, m_env.store.timeZone, why);
    if (!reader)
        return ImportFailure(failed + "\n" + why.Message());

    LogImportOutcome outcome;
    if (LogListRows* rows = reader->ListRows()) {
        const uint32_t windowText = m_env.store.colours.Colour(SystemColour::WindowText);
        outcome.telegrams = rows->AppendRows(Store(), windowText, [&] { StartImport(start, path); }, why);
        // Rows read before the part that could not be read stay, as with any log.
        if (!why && outcome.telegrams == 0)
            return ImportFailure(failed + "\n" + why.Message());
        if (!why)
            outcome.warnings.push_back(why.Message());
        return outcome;
    }

    // Pieces small enough to stay in the cache on their way into the queue.
    constexpr std::size_t PieceRecords = 4096;
    std::vector<LogRecord> piece;
    std::vector<RxTelegram> taken;
    piece.reserve(PieceRecords);
    taken.reserve(PieceRecords);
    // With every channel of the log each row says where it came from; a window that
    // holds one channel needs no such word.
    const bool tagChannels = !channels.channel;
    std::size_t channelsLost = 0;
    // Records beyond the limit are still read: they are counted for the warning, and
    // damage in them is named like any other.
    bool more = true;
    while (more) {
        piece.clear();
        more = reader->Read(piece, PieceRecords);
        taken.clear();
        for (const LogRecord& record : piece) {
            if (!channels.Takes(record.channel))
                continue;
            if (outcome.telegrams + taken.size() >= keepAtMost) {
                ++outcome.notKept;
                continue;
            }
            taken.push_back(tagChannels ? StoreRecord(record) : record.telegram);
            // A recording's row has room for a few channels; the rest would merge unseen.
            if (tagChannels && record.channel > RxInfo::MaxChannel)
                ++channelsLost;
        }
        if (taken.empty())
            continue;
        if (outcome.telegrams == 0)
            StartImport(start, path);
        outcome.telegrams += taken.size();
        m_env.link.QueueTelegrams(taken);
        if (afterPiece) {
            KeepImported(0);
            afterPiece();
        }
    }
    if (outcome.telegrams > 0)
        KeepImported(0);  // they wait in the link already
    const Result failure = reader->Failure();
    // A file that gave nothing before it could not be read was not read at all.
    if (!failure && outcome.telegrams == 0)
        return ImportFailure(failed + "\n" + failure.Message());
    if (!failure)
        outcome.warnings.push_back(failure.Message());
    if (const std::string skipped = reader->SkippedText(format->name); !skipped.empty())
        outcome.warnings.push_back(path.string() + ": " + skipped);
    if (outcome.notKept > 0)
        outcome.warnings.push_back(
            Substituted(keepAtMost == 1
                            ? Translated("Document", "%1: the first telegram was kept, as many as the telegram limit "
                                                     "holds; the %3 after it were left out.")
                            : Translated("Document", "%1: the first %2 telegrams were kept, as many as the telegram limit "
                                                     "holds; the %3 after them were left out."),
                        {path.string(), m_env.store.locale.Count(keepAtMost), m_env.store.locale.Count(outcome.notKept)}));
    if (outcome.notKept > 0)
        outcome.keptNote = outcome.warnings.back();
    if (channelsLost > 0)
        outcome.warnings.push_back(
            Substituted(channelsLost == 1
                            ? Translated("Document", "%1: 1 telegram on a channel above %3 is kept without its channel.")
                            : Translated("Document", "%1: %2 telegrams on channels above %3 are kept without their channel."),
                        {path.string(), std::to_string(channelsLost), std::to_string(RxInfo::MaxChannel)}));
    outcome.passedOver = reader->Report().PassedReport(format->name);
    if (outcome.telegrams == 0 && channels.channel && reader->Report().recordCount > 0)
        return ImportFailure(failed + "\n"
                             + Substituted(Translated("Document", "%1 holds no telegram on channel %2."),
                                           {path.string(), std::to_string(*channels.channel)}));
    return outcome;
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
    // The limit goes up as far as the telegrams need, not the events between them.
    KeepImported(std::size_t(std::count_if(records.begin(), records.end(),
                                           [](const RxTelegram& record) { return TakesTelegramNumber(record.Kind()); })));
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
    std::vector<RxTelegram> taken;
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

Result Document::ExportCsv(const std::filesystem::path& path, const CellFormat& format, const CsvTexts& texts,
                           const CsvLayout& layout)
{
    if (Result own = RefuseOwnFile(path); !own)
        return own;
    if (const Result exported = canrx::ExportCsv(Store(), path, format, texts, layout); !exported)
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

Result Document::ExportLog(const std::filesystem::path& path, const LogFormat& format, uint16_t channel,
                           const std::function<bool(double done)>& proceed)
{
    if (Result own = RefuseOwnFile(path); !own)
        return own;
    const Result exported = canrx::ExportLog(Store(), format, path, channel, nullptr, proceed);
    if (!exported && exported.Message().empty())
        return exported;  // cancelled: nothing to say
    if (!exported)
        return Result::Failure(
            Substituted(Translated("Document", "An error has occurred while exporting the telegrams as a %1 log."),
                        {format.name})
            + "\n" + exported.Message());
    return Result::Success();
}

} // namespace canrx

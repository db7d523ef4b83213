/*
 * Opens each input through format detection and a reader, merges the readers by time, and hands
 * out telegrams from pieces of merged records, numbered as the list would number them. Finish then
 * checks each reader for a failure, skipped text and passed-over records, reporting them through
 * InputWarnings. Open must come first, since the others use the merge it builds.
 */
#include "cli/LogTelegrams.h"

#include "cli/DocumentSession.h"
#include "platform/Locale.h"

#include <algorithm>
#include <cstdio>

namespace canrx::cli {

namespace {

constexpr std::size_t PieceSize = 4096;

} // namespace

bool LogTelegrams::HoldsLists(const std::filesystem::path& input)
{
    Result why;
    const LogFormat* format = DetectLogFormat(input, why);
    // An unknown format gives false and a document gives true, with no reader opened.
    if (!format || format->isDocument)
        return format != nullptr;
    const std::unique_ptr<LogReader> reader = OpenLogReader(*format, input, SystemTimeZone(), why);
    return reader && reader->ListRows();
}

bool LogTelegrams::Open(const std::vector<std::filesystem::path>& inputs, ReportingSwitches reporting)
{
    m_inputs = inputs;
    m_warnings = InputWarnings(reporting);
    const SystemTimeZone zone;
    std::vector<std::unique_ptr<LogReader>> readers;
    for (const std::filesystem::path& path : inputs) {
        Result why;
        const LogFormat* format = DetectLogFormat(path, why);
        std::unique_ptr<LogReader> reader = format ? OpenLogReader(*format, path, zone, why) : nullptr;
        // The first input that cannot be opened ends Open through Reported with the reason.
        if (!reader)
            return Reported(why);
        if (reader->ListRows()) {
            std::fprintf(stderr, "canrx-cli: %s holds a receive window's lists, not a recording to search\n",
                         path.string().c_str());
            return false;
        }
        readers.push_back(std::move(reader));
        m_formats.push_back(format);
    }
    m_merge = std::make_unique<LogMerge>(std::move(readers));
    return true;
}

bool LogTelegrams::Next(ListEntry& telegram)
{
    NumberedRecord next;
    if (!NextRecord(next))
        return false;
    uint32_t counter = next.number - 1;
    telegram = *BuildEntry(next.record->telegram, EntryKind::Message, counter, EntryRecording(), 0);
    telegram.channel = next.channel;
    return true;
}

bool LogTelegrams::NextRecord(NumberedRecord& telegram)
{
    for (;;) {
        while (m_next < m_piece.size()) {
            const LogRecord& record = m_piece[m_next++];
            // Error frames take a number as they do in the list.
            const EntryKind kind = record.telegram.Kind();
            // Records that take no number are skipped. Error frames raise the counter but are not
            // returned, so the numbers stay those of the list rows.
            if (!TakesTelegramNumber(kind))
                continue;
            ++m_counter;
            if (kind != EntryKind::Message)
                continue;
            // Channels above 255 are clamped to 255 to fit the byte.
            telegram = {&record, m_counter, static_cast<uint8_t>(std::min<uint16_t>(record.channel, 255))};
            return true;
        }
        if (!m_more)
            return false;
        m_piece.clear();
        m_next = 0;
        // Reads up to 4096 merged records at a time. When m_more is false the merge has no more,
        // so the loop ends once this piece is used up.
        m_more = m_merge->Read(m_piece, PieceSize);
    }
}

bool LogTelegrams::Finish()
{
    bool good = true;
    for (std::size_t i = 0; i < m_merge->InputCount(); ++i) {
        const LogReader& reader = m_merge->Input(i);
        if (const Result failure = reader.Failure(); !failure) {
            // A failed input that gave no record at all fails the command, while one that gave
            // some records only warns.
            if (m_merge->RecordsOf(i) == 0) {
                Reported(failure);
                good = false;
                continue;
            }
            m_warnings.Warn(failure.Message());
        }
        if (const std::string skipped = reader.SkippedText(m_formats[i]->name); !skipped.empty())
            m_warnings.Warn(m_inputs[i].string() + ": " + skipped);
        m_warnings.Passed(reader.Report().PassedReport(m_formats[i]->name));
    }
    return good && m_warnings.MayWrite();
}

} // namespace canrx::cli

/*
 * Keeps one static table of every log format, in the order their detectors are tried, and answers
 * every question about formats by walking that table. Detection reads up to LogHeadSize bytes of a
 * file and takes the first format whose detect accepts them. An empty file falls back to its
 * extension, but only for the three text logs. The same table yields the names and open-dialog
 * patterns, the writable format for an output extension, and each reader, which LogChannels drains
 * to list a log's channels. The last two functions turn log records and list rows into the store's
 * telegrams.
 */
#include "document/LogFormat.h"

#include "document/AscLog.h"
#include "document/BlfLog.h"
#include "document/CandumpLog.h"
#include "document/DocumentLogFormat.h"
#include "document/Mf4Log.h"
#include "document/PcapLog.h"
#include "document/ReceiveJournal.h"
#include "document/TextTrace.h"
#include "document/TraceFile.h"
#include "document/XmlImport.h"
#include "platform/FileIo.h"
#include "platform/Translatable.h"
#include "store/ListEntry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

namespace canrx {

std::span<const LogFormat> LogFormats()
{
    // Binary formats with a magic first; the text formats that take any first line they
    // can read after them; XML, which takes any markup, last.
    static const std::vector<LogFormat> formats = {
        DocumentLogFormat(), TraceLogFormat(), JournalLogFormat(), BlfLogFormat(), Mf4LogFormat(),
        PcapLogFormat(), PcapngLogFormat(),
        AscLogFormat(),      TextTraceLogFormat(), CandumpLogFormat(), XmlReceiveListFormat(),
    };
    // The vector is built once, on first call, and lives to program end, so the span and the
    // LogFormat pointers handed out stay valid.
    return formats;
}

const LogFormat* DetectLogFormat(std::span<const uint8_t> head)
{
    // The first match wins, so a format earlier in the table shadows any later one that would also
    // accept the same bytes.
    for (const LogFormat& format : LogFormats())
        if (format.detect && format.detect(head))
            return &format;
    return nullptr;
}

namespace {

// A text log starts with its first record, so a tool that recorded nothing leaves an empty
// file (`candump -l` on a quiet bus): that log, holding no telegram. Binary formats and
// documents always start with a header, so an empty one of them is damaged.
const LogFormat* EmptyTextLogFormat(const std::filesystem::path& path)
{
    // These strings are compared with each format's name, so the extension alone is not enough: it
    // must belong to one of these three formats.
    constexpr std::string_view textLogs[] = {"candump", "ASC", "TRC"};
    // The extension is lowercased, so "QUIET.LOG" and "quiet.log" give the same result.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const LogFormat& format : LogFormats())
        if (format.extension == extension && std::find(std::begin(textLogs), std::end(textLogs), format.name) != std::end(textLogs))
            return &format;
    return nullptr;
}

} // namespace

const LogFormat* DetectLogFormat(const std::filesystem::path& path, Result& why)
{
    why = CheckRegularFile(path);
    if (!why)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::array<char, LogHeadSize> head{};
    // A file shorter than the buffer sets both eofbit and failbit here. For example, a 100-byte
    // file gives gcount 100 with eof set, and that is not an error.
    in.read(head.data(), head.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    // Only a stop that is not end of file is reported as a read error.
    if (!in && !in.eof()) {
        why = Result::Failure(Substituted(Translated("FileIo", "cannot read %1: %2"), {path.string(), "I/O error"}));
        return nullptr;
    }
    // Zero bytes read means an empty file, which has no content to detect, so its extension
    // decides.
    const LogFormat* format = got == 0 ? EmptyTextLogFormat(path)
                                       : DetectLogFormat(std::span(reinterpret_cast<const uint8_t*>(head.data()), got));
    if (!format)
        why = Result::Failure(Substituted(Translated("LogFormat", "%1: its content is in no format canrx reads (%2)"),
                                          {path.string(), LogFormatNames()}));
    return format;
}

const LogFormat* DetectLogFormat(const std::filesystem::path& path)
{
    Result ignored;
    return DetectLogFormat(path, ignored);
}

const LogFormat* LogFormatForExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const LogFormat& format : LogFormats())
        if (format.extension == extension && (format.openWriter || format.isDocument))
            return &format;
    return nullptr;
}

std::unique_ptr<LogReader> OpenLogReader(const LogFormat& format, const std::filesystem::path& path,
                                         const TimeZoneInfo& zone, Result& result)
{
    // The zone is used only by formats with a local-time reader. The others ignore it and read
    // through openReader.
    if (format.openLocalReader)
        return format.openLocalReader(path, zone, result);
    return format.openReader(path, result);
}

std::string LogFormatNames()
{
    std::string names;
    for (const LogFormat& format : LogFormats())
        names += (names.empty() ? "" : ", ") + std::string(format.name);
    return names;
}

std::string LogFilePatterns()
{
    std::string patterns;
    for (const LogFormat& format : LogFormats()) {
        const std::string pattern = "*" + std::string(format.extension);
        // Each pattern is added once, so formats sharing an extension give a single entry. For
        // example, two formats with ".log" yield "*.log" once.
        if (patterns.find(pattern) == std::string::npos)
            patterns += (patterns.empty() ? "" : " ") + pattern;
    }
    return patterns;
}

std::vector<uint16_t> LogChannels(const std::filesystem::path& path, Result& result)
{
    const LogFormat* format = DetectLogFormat(path, result);
    if (!format)
        return {};
    std::unique_ptr<LogReader> reader = format->openReader(path, result);
    // A log of lists carries rows, not records with channels, so it yields no channels.
    if (!reader || reader->ListRows())
        return {};
    std::vector<uint16_t> channels;
    std::vector<LogRecord> piece;
    bool more = true;
    while (more) {
        piece.clear();
        // The log is drained 4096 records at a time, so only one piece is held however large the
        // file is.
        more = reader->Read(piece, 4096);
        for (const LogRecord& record : piece) {
            const auto at = std::lower_bound(channels.begin(), channels.end(), record.channel);
            // The vector stays sorted and unique. For example, records on channels 2, 1, 2 give
            // {1}, then {1, 2}, with the second 2 found and skipped.
            if (at == channels.end() || *at != record.channel)
                channels.insert(at, record.channel);
        }
    }
    return channels;
}

RxTelegram StoreRecord(const LogRecord& record)
{
    RxTelegram telegram = record.telegram;
    // The record's channel goes into the telegram, since the store keeps no separate channel
    // field.
    telegram.SetChannel(record.channel);
    return telegram;
}

RxTelegram TelegramOfRow(const ListEntry& row)
{
    RxTelegram record;
    record.SetTime(row.time);
    switch (row.kind) {
    case EntryKind::Message: {
        // The DLC is masked to its field before the flags are OR'd in, so stray high bits of
        // row.dlc cannot set a flag.
        uint16_t info = row.dlc & RxInfo::DlcMask;
        if (row.extended)
            info |= RxInfo::Extended;
        if (row.selfReceived)
            info |= RxInfo::SelfReceived;
        if (row.frameType == FrameType::Remote)
            info |= RxInfo::Remote;
        else if (row.frameType == FrameType::CanFd)
            info |= RxInfo::CanFd;
        else if (row.frameType == FrameType::CanFdBitRateSwitch)
            info |= RxInfo::CanFd | RxInfo::BitRateSwitch;
        record.SetInfo(info);
        record.SetIdentifier(row.identifier);
        // Exactly DataSize bytes are copied, whatever the frame's DLC.
        std::copy_n(row.data.begin(), RxTelegram::DataSize, record.Data().begin());
        break;
    }
    default:
        // Any non-message row becomes an event record, with its kind stored in byte 10.
        record.SetInfo(RxInfo::EventRecord);
        record[10] = static_cast<uint8_t>(row.kind);
        // Only an error row has a code, so byte 11 stays as default-constructed for other events.
        if (row.kind == EntryKind::Error)
            record[11] = row.errorCode;
        break;
    }
    return record;
}

} // namespace canrx

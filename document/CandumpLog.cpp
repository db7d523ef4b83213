#include "CandumpLog.h"

#include "document/CandumpLine.h"
#include "document/LogFileInput.h"
#include "platform/FileIo.h"
#include "platform/Translatable.h"
#include "store/ListEntry.h"
#include "store/KernelErrorFrame.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace canrx {

namespace {

namespace ErrorClass = KernelError::Class;
namespace ControllerError = KernelError::Controller;

// A line longer than this cannot be a frame (64 data bytes with separators, a long
// interface name); it is reported without being held whole.
constexpr std::size_t MaxLineLength = 1024;

// Walks the lines as the bytes arrive, in pieces of any size. A line split between two
// pieces waits for the rest in m_waiting.
class CandumpWalk {
public:
    CandumpWalk(std::size_t limit, CandumpSink sink) : m_limit(limit), m_sink(std::move(sink))
    {
        if (m_sink)
            m_log.records.reserve(BatchSize);
    }

    void Reserve(std::size_t records)
    {
        if (!m_sink)
            m_log.records.reserve(std::min(records, m_limit));
    }

    // False once no more bytes are wanted (at the limit).
    bool Take(std::string_view bytes, bool atEnd)
    {
        if (m_done)
            return false;
        if (!m_waiting.empty() || m_skipping) {
            const auto lineEnd = bytes.find('\n');
            const std::string_view head = bytes.substr(0, lineEnd);
            if (!m_skipping)
                Hold(head);
            if (lineEnd == std::string_view::npos && !atEnd)
                return true;
            EndHeldLine();
            bytes.remove_prefix(lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1);
        }
        // An empty view may have no data pointer at all, which memchr must not be given.
        while (!m_done && !bytes.empty()) {
            const void* found = std::memchr(bytes.data(), '\n', bytes.size());
            if (!found)
                break;
            const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
            Line(bytes.substr(0, length));
            bytes.remove_prefix(length + 1);
        }
        if (!m_done && !bytes.empty()) {
            Hold(bytes);
            if (atEnd)
                EndHeldLine();
        }
        return !m_done;
    }

    // The records walked and not yet handed on, and the channel of each (its interface's
    // place among the interfaces in the order they appeared, from 1) with its CAN FD
    // error state.
    std::vector<RxTelegram>& Records() { return m_log.records; }
    const std::vector<RxTelegram>& Records() const { return m_log.records; }

    // Where the walk stands between lines: the bytes of a line begun and not ended, the
    // lines ended so far, and whether it is passing over a line too long to hold.
    std::size_t WaitingSize() const { return m_waiting.size(); }
    std::size_t LineNumber() const { return m_lineNumber; }
    bool Skipping() const { return m_skipping; }
    // The interfaces' names by channel, from 1.
    std::vector<std::string> InterfaceNames() const
    {
        std::vector<std::string> names(m_interfaces.size());
        for (const auto& [name, channel] : m_interfaces)
            names[channel - 1] = name;
        return names;
    }
    std::size_t InterfaceCount() const { return m_interfaces.size(); }
    // Walks on from a line start of a log read before: its lines before that place and
    // the interfaces it had met keep their numbers.
    void ResumeAt(std::size_t lineNumber, const std::vector<std::string>& interfaceNames)
    {
        m_lineNumber = lineNumber;
        for (std::size_t i = 0; i < interfaceNames.size(); ++i)
            m_interfaces.emplace(interfaceNames[i], static_cast<uint16_t>(i + 1));
    }
    std::vector<CandumpChannel>& Channels() { return m_channels; }
    const CandumpRecords& Log() const { return m_log; }

    CandumpRecords Finish()
    {
        if (m_sink) {
            if (!m_log.records.empty())
                m_sink(m_log.records);
            m_log.records.clear();
        }
        return std::move(m_log);
    }

private:
    void Hold(std::string_view bytes)
    {
        if (m_waiting.size() + bytes.size() > MaxLineLength) {
            m_waiting.clear();
            m_skipping = true;
            return;
        }
        m_waiting.append(bytes);
    }

    void EndHeldLine()
    {
        if (m_skipping) {
            ++m_lineNumber;
            Bad(CANRX_TRANSLATABLE("CandumpLog", "the line is longer than any candump frame"));
        } else {
            Line(m_waiting);
        }
        m_waiting.clear();
        m_skipping = false;
    }

    void Line(std::string_view line)
    {
        ++m_lineNumber;
        if (line.size() > MaxLineLength) {
            Bad(CANRX_TRANSLATABLE("CandumpLog", "the line is longer than any candump frame"));
            return;
        }
        const char* error = nullptr;
        // Read in place: a record is 78 bytes, more than most lines.
        m_log.records.emplace_back();
        std::string_view interfaceName;
        bool errorState = false;
        const CandumpLineKind kind = ParseCandumpLineInto(line, m_log.records.back(), error, &interfaceName, &errorState);
        if (kind != CandumpLineKind::Frame) {
            m_log.records.pop_back();
            if (kind == CandumpLineKind::Bad)
                Bad(error);
            else if (kind == CandumpLineKind::Comment)
                m_log.report.Pass(CANRX_TRANSLATABLE("LogFormat", "comments"));
            return;
        }
        const uint16_t channel = ChannelOf(interfaceName);
        if (channel == 0) {
            m_log.records.pop_back();
            Bad(CANRX_TRANSLATABLE("CandumpLog", "the line names a 65,536th interface, more than channels tell apart"));
            return;
        }
        m_channels.push_back({channel, errorState});
        if (++m_log.recordCount >= m_limit) {
            m_done = true;
            m_log.atLimit = true;
        }
        if (m_sink && m_log.records.size() == BatchSize) {
            m_sink(m_log.records);
            m_log.records.clear();
            m_channels.clear();
        }
    }

    // 0 for an interface beyond the channels' range. A log with 140,000 interfaces took
    // 20 s when their names were searched in a list.
    uint16_t ChannelOf(std::string_view interfaceName)
    {
        // Lines mostly name the interface of the line before them.
        if (m_lastChannel && m_lastInterface == interfaceName)
            return m_lastChannel;
        auto found = m_interfaces.find(interfaceName);
        if (found == m_interfaces.end()) {
            if (m_interfaces.size() >= UINT16_MAX)
                return 0;
            found = m_interfaces.emplace(std::string(interfaceName), static_cast<uint16_t>(m_interfaces.size() + 1)).first;
        }
        m_lastChannel = found->second;
        m_lastInterface = found->first;
        return m_lastChannel;
    }

    void Bad(const char* cause)
    {
        m_log.report.Skip(m_lineNumber, cause);
        ++m_log.badLineCount;
    }

    // Small enough to stay in the cache between the reader and the sink.
    static constexpr std::size_t BatchSize = 4096;

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    const std::size_t m_limit;
    const CandumpSink m_sink;
    std::size_t m_lineNumber = 0;
    bool m_done = false;
    bool m_skipping = false;  // the rest of an overlong line
    std::string m_waiting;
    CandumpRecords m_log;
    std::vector<CandumpChannel> m_channels;
    std::unordered_map<std::string, uint16_t, NameHash, std::equal_to<>> m_interfaces;
    std::string_view m_lastInterface;  // a key of m_interfaces, which stays where it is
    uint16_t m_lastChannel = 0;
};

// What a candump reader must know to start again within a log: the interfaces met
// before, whose order numbers the channels.
struct CandumpResumeContext final : LogResumeContext {
    std::vector<std::string> interfaceNames;
};

// The candump log behind the log-format table: the walk fed a piece of the file
// whenever the records it made are all handed out.
class CandumpLogReader final : public LogReader {
public:
    // A log is streamed whole: what a consumer keeps is its own limit, never the reader's.
    CandumpLogReader() : m_walk(SIZE_MAX, {}) {}

    static std::unique_ptr<LogReader> Open(const std::filesystem::path& path, Result& result)
    {
        auto reader = std::make_unique<CandumpLogReader>();
        result = LogFileInput::Open(path, reader->m_input);
        if (!result)
            return nullptr;
        return reader;
    }

    static std::unique_ptr<LogReader> OpenAt(const std::filesystem::path& path, const LogResumePoint& point,
                                             Result& result)
    {
        auto reader = std::make_unique<CandumpLogReader>();
        result = LogFileInput::OpenAt(path, point.offset, reader->m_input);
        if (!result)
            return nullptr;
        const auto* context = dynamic_cast<const CandumpResumeContext*>(point.context.get());
        reader->m_walk.ResumeAt(point.place, context ? context->interfaceNames : std::vector<std::string>{});
        reader->m_context = std::static_pointer_cast<const CandumpResumeContext>(point.context);
        return reader;
    }

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        std::size_t given = 0;
        while (given < maximum) {
            std::vector<RxTelegram>& records = m_walk.Records();
            if (m_next == records.size()) {
                records.clear();
                m_walk.Channels().clear();
                m_next = 0;
                // Every piece ends where reading can start again: a Read stops there.
                if (m_ended || given > 0)
                    break;
                const std::span<const uint8_t> piece = m_input.Next();
                m_ended = !m_walk.Take(CandumpText(piece), m_input.AtEnd()) || m_input.AtEnd();
                continue;
            }
            const CandumpChannel channel = m_walk.Channels()[m_next];
            out.push_back({records[m_next++], channel.channel, channel.errorState});
            if (channel.channel != m_lastChannel) {
                m_report.SawChannel(channel.channel);
                m_lastChannel = channel.channel;
            }
            ++given;
        }
        // Its channels are those of the records handed out; the rest is the walk's.
        std::vector<uint16_t> channels = std::move(m_report.channels);
        m_report = m_walk.Log().report;
        m_report.channels = std::move(channels);
        m_handed += given;
        m_report.recordCount = m_handed;
        return !m_ended || m_next < m_walk.Records().size();
    }

    std::optional<LogResumePoint> ResumePoint() const override
    {
        if (m_next < m_walk.Records().size() || m_walk.Skipping() || m_ended)
            return std::nullopt;
        if (!m_context || m_context->interfaceNames.size() != m_walk.InterfaceCount()) {
            auto context = std::make_shared<CandumpResumeContext>();
            context->interfaceNames = m_walk.InterfaceNames();
            m_context = std::move(context);
        }
        return LogResumePoint{m_input.BytesRead() - m_walk.WaitingSize(), 0, m_walk.LineNumber(), m_context};
    }

    const LogReadReport& Report() const override { return m_report; }
    Result Failure() const override { return m_input.Failure(); }
    uint64_t BytesRead() const override { return m_input.BytesRead(); }
    uint64_t BytesTotal() const override { return m_input.BytesTotal(); }
    // In the words candump users know, as the window has always said it.
    std::string SkippedText(std::string_view) const override { return m_walk.Log().BadLineReport(); }

private:
    LogFileInput m_input;
    CandumpWalk m_walk;
    LogReadReport m_report;
    std::size_t m_handed = 0;
    uint16_t m_lastChannel = 0;
    std::size_t m_next = 0;
    bool m_ended = false;
    // The interfaces as the last place to start again knew them; shared by the places
    // until another interface appears.
    mutable std::shared_ptr<const CandumpResumeContext> m_context;
};

} // namespace

std::string CandumpRecords::BadLineReport() const
{
    if (report.skippedCount == 0)
        return {};
    const std::string places = report.SkippedPlaces("CandumpLog");
    if (report.skippedCount == 1)
        return Substituted(Translated("CandumpLog", "1 line is not a candump frame and was left out: %1"), {places});
    return Substituted(Translated("CandumpLog", "%1 lines are not candump frames and were left out: %2"),
                       {std::to_string(report.skippedCount), places});
}

CandumpRecords ReadCandump(std::string_view text, std::size_t limit)
{
    CandumpWalk walk(limit, {});
    walk.Take(text, true);
    return walk.Finish();
}

CandumpRecords ReadCandumpFile(const std::filesystem::path& path, std::size_t limit, const CandumpSink& sink)
{
    constexpr std::size_t PieceSize = 256 * 1024;
    // Lines of candump -l are 30 to 60 bytes for classic frames; reserving for the short
    // end spares the copies of a growing list.
    constexpr std::size_t ShortLine = 32;
    CandumpWalk walk(limit, sink);
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    if (!sizeError)
        walk.Reserve(static_cast<std::size_t>(size / ShortLine));
    const Result read = ReadFileInPieces(path, PieceSize, [&walk](std::span<const uint8_t> piece) {
        return walk.Take(CandumpText(piece), false);
    });
    if (!read)
        return {read};
    walk.Take({}, true);
    return walk.Finish();
}

const LogFormat& CandumpLogFormat()
{
    static const LogFormat format{"candump", ".log", StartsLikeCandump, CandumpLogReader::Open, OpenCandumpWriter,
                                  nullptr, false, CANRX_TRANSLATABLE("StringTable", "An error has occurred while importing the telegrams from a candump log."),
                                  nullptr, CandumpLogReader::OpenAt};
    return format;
}

} // namespace canrx

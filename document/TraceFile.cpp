#include "TraceFile.h"

#include "document/LogFileInput.h"
#include "platform/FileIo.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace canrx {

namespace {

constexpr char Magic[] = "@TESKA-CANTRACE";
constexpr std::size_t MagicSize = 15;
constexpr std::size_t MaxRecordSize = 17;

namespace TraceInfo {
constexpr uint8_t DlcMask = 0x0F;
constexpr uint8_t Event = 0x10;
constexpr uint8_t SelfReceived = 0x20;
constexpr uint8_t Remote = 0x40;
constexpr uint8_t Extended = 0x80;
} // namespace TraceInfo

// Local time of the recording to UTC with the zone's rule in force now, as the tester's
// files have always been read.
TimeStamp RecordTime(uint64_t baseMs, uint32_t offsetMs, int biasMinutes)
{
    const uint64_t t = baseMs + offsetMs;
    const int64_t seconds = static_cast<int64_t>(t / 1000) + int64_t(biasMinutes) * 60;
    return {static_cast<uint32_t>(seconds), static_cast<uint16_t>(t % 1000), 0};
}

// Walks the records as the bytes arrive, in pieces of any size. Bytes that do not yet
// make a whole record wait for the next piece; at the end of the file they are read as a
// truncated record.
class TraceWalk {
public:
    TraceWalk(const TimeZoneInfo& zone, std::size_t limit) : m_bias(zone.BiasMinutes()), m_limit(limit) {}

    // False once no more bytes are wanted (refused, stopped or at the limit).
    bool Take(std::span<const uint8_t> piece, bool atEnd)
    {
        if (m_done)
            return false;
        // Most pieces are walked where they lie; only a record split between two pieces
        // is put together in m_waiting.
        std::span<const uint8_t> bytes = piece;
        if (!m_waiting.empty() || (!m_headerRead && piece.size() < TraceHeaderSize)) {
            m_waiting.insert(m_waiting.end(), piece.begin(), piece.end());
            bytes = m_waiting;
        }
        std::size_t used = 0;
        if (!m_headerRead) {
            if (bytes.size() < TraceHeaderSize && !atEnd)
                return true;
            if (!ReadHeader(bytes))
                return false;
            used = TraceHeaderSize;
        }
        while (!m_done && used < bytes.size() && m_walked < m_limit) {
            const std::size_t length = Walk(bytes.subspan(used), atEnd, m_offset + used);
            if (length == 0)
                break;
            used += length;
        }
        m_offset += used;
        if (m_walked >= m_limit)
            m_done = true;
        if (m_done)
            m_waiting.clear();
        else if (bytes.data() == m_waiting.data())
            m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<long>(used));
        else
            m_waiting.assign(bytes.begin() + static_cast<long>(used), bytes.end());
        return !m_done;
    }

    TraceRecords Finish() { return std::move(m_trace); }
    // The records walked so far, for a reader that hands them on as they come.
    std::vector<RxTelegram>& Records() { return m_trace.records; }
    const TraceRecords& Trace() const { return m_trace; }
    std::size_t Walked() const { return m_walked; }

private:
    bool ReadHeader(std::span<const uint8_t> bytes)
    {
        m_headerRead = true;
        m_done = true;
        if (bytes.size() < TraceHeaderSize || std::memcmp(bytes.data(), Magic, MagicSize) != 0) {
            m_trace.result = Result::Failure(Translated("TraceFile", "not a trace file"));
            return false;
        }
        if (bytes[15] != 1) {
            m_trace.result = Result::Failure(
                Substituted(Translated("TraceFile", "unsupported trace file version %1"), {std::to_string(bytes[15])}));
            return false;
        }
        m_baseMs = ReadU64(bytes, 16);
        m_done = false;
        return true;
    }

    // The length of the record at the start of `bytes` once it was read; 0 when it
    // needs bytes still to come, or ends the walk.
    std::size_t Walk(std::span<const uint8_t> bytes, bool atEnd, std::size_t fileOffset)
    {
        // Copy at most one record's worth; bytes past the end of a truncated file stay 0.
        std::array<uint8_t, MaxRecordSize> record{};
        const std::size_t available = std::min(MaxRecordSize, bytes.size());
        std::copy_n(bytes.begin(), available, record.begin());
        if (available < 6 && !atEnd)
            return 0;
        const uint8_t info = record[4];
        std::size_t length = 0;
        if (info & TraceInfo::Event) {
            const uint8_t kind = record[5];
            if (kind == 1 || kind == 8) {
                length = 6;
            } else if (kind == 2) {
                length = 7;
            } else {
                m_trace.stopReason = Substituted(
                    m_walked == 1
                        ? Translated("TraceFile", "unknown event kind %1 at offset %2 ends the trace; the 1 record before it was kept")
                        : Translated("TraceFile",
                                     "unknown event kind %1 at offset %2 ends the trace; the %3 records before it were kept"),
                    {std::to_string(kind), std::to_string(fileOffset), std::to_string(m_walked)});
                m_done = true;
                return 0;
            }
        } else {
            length = 9 + ((info & TraceInfo::Remote) ? 0 : std::min<std::size_t>(info & TraceInfo::DlcMask, 8));
        }
        if (available < length && !atEnd)
            return 0;
        m_trace.records.push_back(Telegram(record, length));
        ++m_walked;
        return std::min(length, bytes.size());
    }

    RxTelegram Telegram(const std::array<uint8_t, MaxRecordSize>& bytes, std::size_t length) const
    {
        const uint8_t info = bytes[4];
        RxTelegram record;
        record.SetTime(RecordTime(m_baseMs, ReadU32(bytes, 0), m_bias));
        uint16_t word = info & TraceInfo::DlcMask;
        if (info & TraceInfo::Event)
            word |= RxInfo::EventRecord;
        if (info & TraceInfo::Remote)
            word |= RxInfo::Remote;
        if (info & TraceInfo::Extended)
            word |= RxInfo::Extended;
        if (info & TraceInfo::SelfReceived)
            word |= RxInfo::SelfReceived;
        record.SetInfo(word);
        if (info & TraceInfo::Event) {
            record[10] = bytes[5];
            if (bytes[5] == 2)
                record[11] = 0xFF;
        } else {
            record.SetIdentifier(ReadU32(bytes, 5));
            std::copy_n(bytes.begin() + 9, length - 9, record.Data().begin());
        }
        return record;
    }

    const int m_bias;
    const std::size_t m_limit;
    uint64_t m_baseMs = 0;
    bool m_headerRead = false;
    bool m_done = false;
    std::size_t m_offset = 0;  // in the file, of the first byte not walked yet
    std::vector<uint8_t> m_waiting;  // the start of a record split between pieces
    std::size_t m_walked = 0;        // records, also those handed on already
    TraceRecords m_trace;
};

// The trace behind the log-format table: the walk fed a piece of the file whenever the
// records it made are all handed out.
class TraceLogReader final : public LogReader {
public:
    // A trace is streamed whole: what a consumer keeps is its own limit, never the reader's.
    explicit TraceLogReader(const TimeZoneInfo& zone) : m_walk(zone, SIZE_MAX) {}

    static std::unique_ptr<LogReader> Open(const std::filesystem::path& path, const TimeZoneInfo& zone, Result& result)
    {
        auto reader = std::make_unique<TraceLogReader>(zone);
        result = LogFileInput::Open(path, reader->m_input);
        if (!result)
            return nullptr;
        // The header decides at once whether the file is a trace at all.
        reader->Fill();
        if (const Result& refused = reader->m_walk.Trace().result; !refused) {
            result = Result::Failure(path.string() + ": " + refused.Message());
            return nullptr;
        }
        return reader;
    }

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        std::size_t given = 0;
        while (given < maximum) {
            std::vector<RxTelegram>& records = m_walk.Records();
            if (m_next == records.size()) {
                records.clear();
                m_next = 0;
                if (m_ended)
                    return false;
                Fill();
                continue;
            }
            out.push_back({records[m_next++], 0});
            ++m_report.recordCount;
            ++given;
        }
        return true;
    }

    const LogReadReport& Report() const override { return m_report; }

    Result Failure() const override
    {
        if (!m_input.Failure())
            return m_input.Failure();
        const std::string& stop = m_walk.Trace().stopReason;
        return stop.empty() ? Result::Success() : Result::Failure(m_input.Path().string() + ": " + stop);
    }

    uint64_t BytesRead() const override { return m_input.BytesRead(); }
    uint64_t BytesTotal() const override { return m_input.BytesTotal(); }

private:
    void Fill()
    {
        const std::span<const uint8_t> piece = m_input.Next();
        const bool atEnd = m_input.AtEnd();
        m_ended = !m_walk.Take(piece, atEnd) || atEnd;
    }

    LogFileInput m_input;
    TraceWalk m_walk;
    LogReadReport m_report;
    std::size_t m_next = 0;
    bool m_ended = false;
};

bool IsTraceHead(std::span<const uint8_t> head)
{
    return head.size() >= MagicSize && std::memcmp(head.data(), Magic, MagicSize) == 0;
}

std::unique_ptr<LogReader> OpenUtcTrace(const std::filesystem::path& path, Result& result)
{
    return TraceLogReader::Open(path, FixedTimeZone(0), result);
}


} // namespace

TraceRecords ReadTrace(std::span<const uint8_t> file, const TimeZoneInfo& zone, std::size_t limit)
{
    TraceWalk walk(zone, limit);
    walk.Take(file, true);
    return walk.Finish();
}

TraceRecords ReadTraceFile(const std::filesystem::path& path, const TimeZoneInfo& zone, std::size_t limit)
{
    // A 1.5 GB trace held whole took 2.1 GB to import although only its first
    // million records are kept; a piece at a time the records are all it costs.
    constexpr std::size_t PieceSize = 256 * 1024;
    TraceWalk walk(zone, limit);
    const Result read = ReadFileInPieces(path, PieceSize, [&walk](std::span<const uint8_t> piece) {
        return walk.Take(piece, false);
    });
    if (!read)
        return {read};
    walk.Take({}, true);
    TraceRecords trace = walk.Finish();
    if (!trace.result)
        trace.result = Result::Failure(path.string() + ": " + trace.result.Message());
    if (!trace.stopReason.empty())
        trace.stopReason = path.string() + ": " + trace.stopReason;
    return trace;
}

const LogFormat& TraceLogFormat()
{
    static const LogFormat format{"trace", ".trc", IsTraceHead, OpenUtcTrace, nullptr, TraceLogReader::Open, false,
                                  CANRX_TRANSLATABLE("StringTable", "An error has occurred while importing the telegrams from a trace file.")};
    return format;
}

std::vector<uint8_t> TraceHeader(uint64_t baseTimeMs)
{
    std::vector<uint8_t> header(TraceHeaderSize, 0);
    std::memcpy(header.data(), Magic, MagicSize);
    header[15] = 1;
    WriteU64(header, 16, baseTimeMs);
    return header;
}

void AppendTraceRecord(std::vector<uint8_t>& file, const TraceRecord& record)
{
    std::array<uint8_t, MaxRecordSize> bytes{};
    WriteU32(bytes, 0, record.offsetMs);
    uint8_t info = record.dlc & TraceInfo::DlcMask;
    if (record.extended)
        info |= TraceInfo::Extended;
    if (record.remote)
        info |= TraceInfo::Remote;
    if (record.selfReceived)
        info |= TraceInfo::SelfReceived;
    std::size_t length = 0;
    if (record.eventKind) {
        info |= TraceInfo::Event;
        bytes[5] = *record.eventKind;
        length = *record.eventKind == 2 ? 7 : 6;
    } else {
        WriteU32(bytes, 5, record.identifier);
        const std::size_t n = record.remote ? 0 : std::min<std::size_t>(record.dlc & TraceInfo::DlcMask, 8);
        std::copy_n(record.data.begin(), std::min(n, record.data.size()), bytes.begin() + 9);
        length = 9 + n;
    }
    bytes[4] = info;
    file.insert(file.end(), bytes.begin(), bytes.begin() + static_cast<long>(length));
}

} // namespace canrx

/*
 * Parses a text trace into LogRecords line by line. Read pulls lines from LogTextLines until it
 * has the asked number of records or the text ends. Lines starting with ";" set the layout, the
 * start time and the column order as state for the lines after them, so a header only governs
 * message lines that follow it. Each other line is split into fields, mapped to columns by the
 * current layout, and becomes a telegram or an error record, or is counted in the report as
 * skipped or passed over. StartsLikeTextTrace recognises the format from its first bytes.
 */
#include "TextTrace.h"

#include "document/LogLocalTime.h"
#include "document/LogTextFields.h"
#include "document/LogTextLines.h"
#include "platform/Translatable.h"
#include "store/ListEntry.h"

#include <algorithm>
#include <string>

namespace canrx {

namespace {

using namespace logtext;

constexpr uint64_t MicrosPerSecond = 1'000'000;
// The last microsecond whose seconds still fit the 32-bit seconds of a TimeStamp.
constexpr uint64_t LastStampMicros = 0xFFFFFFFFull * MicrosPerSecond + 999'999;
// Days from 30 December 1899, where the start time counts from, to 1970.
constexpr int64_t DaysTo1970 = 25569;
constexpr std::size_t MostFields = 80;

const char* const NotTrace = CANRX_TRANSLATABLE("LogFormat", "not a line of a text trace");
// The lines that carry no telegram: the adapter's status, warnings, error counters, events.
const char* const StatusLines = CANRX_TRANSLATABLE("LogFormat", "status, error counter and event lines");

enum class Layout { V1_0, V1_1, V1_2, V1_3, V2 };

// Splits microseconds into seconds, milliseconds and microseconds: 1'841'234'567 gives 1841 s, 234
// ms, 567 µs.
TimeStamp StampOf(uint64_t micros)
{
    return {static_cast<uint32_t>(micros / MicrosPerSecond), static_cast<uint16_t>(micros % MicrosPerSecond / 1000),
            static_cast<uint16_t>(micros % 1000)};
}

// ";$STARTTIME=41225.5337278009": days since 30 December 1899 in local time.
std::optional<uint64_t> StartTimeMicros(std::string_view text)
{
    // Whole days come from the digits before the dot, capped at 200000; the fraction after it is
    // summed digit by digit.
    const auto dot = text.find('.');
    const auto days = Unsigned(text.substr(0, dot), 10, 200'000);
    if (!days)
        return std::nullopt;
    long double fraction = 0;
    if (dot != std::string_view::npos) {
        long double scale = 0.1L;
        for (const char c : text.substr(dot + 1)) {
            if (!IsDigit(c))
                return std::nullopt;
            fraction += (c - '0') * scale;
            scale /= 10;
        }
    }
    // The day's fraction is rounded to microseconds: .5 gives 43'200'000'000, i.e. noon. For
    // 41225.5 the local seconds are (41225 - 25569) * 86400 + 43200.
    const auto dayMicros = static_cast<int64_t>(fraction * 86'400'000'000.0L + 0.5L);
    const int64_t localSeconds = (static_cast<int64_t>(*days) - DaysTo1970) * 86'400 + dayMicros / 1'000'000;
    const auto utc = LocalToUtcSeconds(localSeconds);
    if (!utc)
        return std::nullopt;
    // Only whole seconds pass through the zone conversion; the sub-second remainder is added back
    // afterwards.
    return static_cast<uint64_t>(*utc) * MicrosPerSecond + static_cast<uint64_t>(dayMicros % 1'000'000);
}

// What a line holds, gathered from the columns of its version.
struct TraceLine {
    // A field left empty means the layout has no such column.
    std::string_view number, offset, type, bus, identifier, direction, dlc, length;
    std::size_t dataAt = 0;  // field index of the first data byte
};

class TextTraceReader final : public LogReader {
public:
    Result Open(const std::filesystem::path& path) { return m_lines.Open(path); }
    void OpenText(std::string_view text) { m_lines.OpenText(text); }

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        const std::size_t before = out.size();
        // Only appended records count towards `maximum`; comment, status and damaged lines let the
        // loop run on.
        while (out.size() - before < maximum) {
            std::string_view line;
            const LogTextLines::Got got = m_lines.Next(line);
            // At the end, true only if this call added records, so the last batch is delivered and
            // the following call returns false.
            if (got == LogTextLines::Got::End)
                return out.size() > before;
            if (got == LogTextLines::Got::TooLong)
                Skip(CANRX_TRANSLATABLE("LogFormat", "the line is longer than any line of a text trace"));
            else
                Line(Trimmed(line), out);
        }
        return true;
    }

    const LogReadReport& Report() const override { return m_report; }

    Result Failure() const override
    {
        // A successful result passes through unchanged; a failure gets the number of the line it
        // came after.
        const Result& failure = m_lines.Failure();
        if (failure)
            return failure;
        return Result::Failure(Substituted(Translated("LogFormat", "%1 (after line %2)"),
                                           {failure.Message(), std::to_string(m_lines.LineNumber())}));
    }

    uint64_t BytesRead() const override { return m_lines.BytesRead(); }
    uint64_t BytesTotal() const override { return m_lines.BytesTotal(); }

private:
    void Skip(const char* cause) { m_report.Skip(m_lines.LineNumber(), cause); }

    void Line(std::string_view line, std::vector<LogRecord>& out)
    {
        if (line.empty())
            return;
        if (line.front() == ';') {
            Header(line);
            return;
        }
        const Fields<MostFields> f(line);
        TraceLine columns;
        if (!Columns(f, columns)) {
            Skip(NotTrace);
            return;
        }
        Message(f, columns, out);
    }

    void Header(std::string_view line)
    {
        if (StartsWithNoCase(line, ";$FILEVERSION=")) {
            // 14 is the length of ";$FILEVERSION=".
            const std::string_view version = Trimmed(line.substr(14));
            if (version == "1.0")
                m_layout = Layout::V1_0;
            else if (version == "1.1")
                m_layout = Layout::V1_1;
            else if (version == "1.2")
                m_layout = Layout::V1_2;
            else if (version == "1.3")
                m_layout = Layout::V1_3;
            else if (version == "2.0" || version == "2.1") {
                m_layout = Layout::V2;
                // The defaults apply only if no ";$COLUMNS=" line came first; a later one replaces
                // them.
                if (m_columns.empty())
                    m_columns = version == "2.0" ? "NOTIdlD" : "NOTBIdRLD";
            } else
                Skip(CANRX_TRANSLATABLE("LogFormat", "a version of the text trace that the window does not know"));
        } else if (StartsWithNoCase(line, ";$STARTTIME=")) {
            const auto start = StartTimeMicros(Trimmed(line.substr(12)));
            if (start)
                m_startMicros = *start;
            else
                Skip(CANRX_TRANSLATABLE("LogFormat", "the start time is not a date from 1970 to 2106"));
        } else if (StartsWithNoCase(line, ";$COLUMNS=")) {
            // Column letters are gathered without commas or blanks: "N,O,T,B,I,d,R,L,D" gives
            // "NOTBIdRLD". Without D, O or T the line is skipped and the earlier columns stay.
            std::string columns;
            for (const char c : line.substr(10))
                if (c != ',' && !IsBlank(c))
                    columns += c;
            if (columns.empty() || columns.find('D') == std::string::npos || columns.find('O') == std::string::npos
                || columns.find('T') == std::string::npos) {
                Skip(CANRX_TRANSLATABLE("LogFormat", "the columns lack the time, the type or the data"));
                return;
            }
            m_columns = columns;
        }
    }

    bool Columns(const Fields<MostFields>& f, TraceLine& line) const
    {
        // In 1.x the columns sit at fixed places. For 1.2, "1) 1841.234 1 Rx 0300 8 00 ..." gives
        // bus field 2, type 3, identifier 4, length code 5 and data from 6; 1.0 has no type column
        // and is taken as Rx.
        if (m_layout != Layout::V2) {
            // "1)", the offset, then the columns of the version.
            if (f[0].size() < 2 || f[0].back() != ')')
                return false;
            line.number = f[0].substr(0, f[0].size() - 1);
            line.offset = f[1];
            std::size_t i = 2;
            if (m_layout == Layout::V1_2 || m_layout == Layout::V1_3)
                line.bus = f[i++];
            line.type = m_layout == Layout::V1_0 ? "Rx" : f[i++];
            line.identifier = f[i++];
            if (m_layout == Layout::V1_3)
                ++i;  // reserved
            line.dlc = f[i++];
            line.dataAt = i;
            // A line counts as a 1.x message only if the text before ")" is a decimal number.
            return Unsigned(line.number, 10, ~0ull).has_value();
        }
        std::size_t i = 0;
        // Each letter takes one field, unknown ones such as R too. D ends the walk because the
        // data bytes fill the rest of the line, so "NOTBIdRLD" puts the data at field 8.
        for (const char column : m_columns) {
            const std::string_view field = f[i];
            switch (column) {
            case 'N': line.number = field; break;
            case 'O': line.offset = field; break;
            case 'T': line.type = field; break;
            case 'B': line.bus = field; break;
            case 'I': line.identifier = field; break;
            case 'd': line.direction = field; break;
            case 'L': line.dlc = field; break;
            case 'l': line.length = field; break;
            case 'D': line.dataAt = i; break;
            default: break;
            }
            if (column == 'D')
                break;
            ++i;
        }
        // Only type and offset are required here; Message checks the other columns.
        return !line.type.empty() && !line.offset.empty();
    }

    void Message(const Fields<MostFields>& f, const TraceLine& line, std::vector<LogRecord>& out)
    {
        // The offset is milliseconds with a fraction, read as microseconds and added to the start
        // time.
        const auto offset = DecimalMicros(line.offset, 999'999'999'999'999, false, 1000);
        if (!offset) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the time offset is not a number of milliseconds"));
            return;
        }
        const uint64_t micros = m_startMicros + *offset;
        // Past this bound the seconds would not fit a TimeStamp.
        if (micros > LastStampMicros) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the time lies after the year 2106"));
            return;
        }
        uint16_t channel = 0;
        if (!line.bus.empty()) {
            // Bus 0 is refused; a layout without a bus column leaves channel 0, meaning no
            // channel.
            const auto bus = Unsigned(line.bus, 10, 65535);
            if (!bus || *bus == 0) {
                Skip(CANRX_TRANSLATABLE("LogFormat", "the bus is not a number from 1 to 65535"));
                return;
            }
            channel = static_cast<uint16_t>(*bus);
        }

        const std::string_view type = line.type;
        bool fd = false, bitRateSwitch = false, remote = false;
        // Error frames are handled before the type checks, in either layout: an event record with
        // the Error kind in the identifier bytes.
        if (type == "ER" || type == "Error") {
            LogRecord& record = out.emplace_back();
            record.channel = channel;
            record.telegram.SetTime(StampOf(micros));
            record.telegram.SetInfo(RxInfo::EventRecord);
            record.telegram[RxTelegram::IdentifierOffset] = static_cast<uint8_t>(EntryKind::Error);
            record.telegram[RxTelegram::IdentifierOffset + 1] = 0xFF;
            Took(channel);
            return;
        }
        if (m_layout == Layout::V2) {
            // FE is a CAN FD frame without bit rate switch; the error state itself is not
            // recorded.
            fd = type == "FD" || type == "FB" || type == "FE" || type == "BI";
            bitRateSwitch = type == "FB" || type == "BI";
            remote = type == "RR";
            // Other 2.x types are counted as passed over rather than as damage.
            if (!fd && !remote && type != "DT") {
                m_report.Pass(StatusLines);
                return;
            }
        } else if (type != "Rx" && type != "Tx") {
            m_report.Pass(StatusLines);
            return;
        }
        // Tx marks the frame self-received, whether it comes from the 1.x type or the 2.x
        // direction column.
        const bool sent = type == "Tx" || line.direction == "Tx";

        // A status line of version 1.0 has the identifier FFFFFFFF.
        if (m_layout == Layout::V1_0 && line.identifier == "FFFFFFFF") {
            m_report.Pass(StatusLines);
            return;
        }
        const auto identifier = Unsigned(line.identifier, 16, 0xFFFFFFFF);
        // Extended is decided by digit count, not value: "00000300" is extended, and "0800" fails
        // because it exceeds 0x7FF.
        const bool extended = line.identifier.size() > 4;
        if (!identifier || *identifier > (extended ? 0x1FFFFFFFu : 0x7FFu)) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the identifier is not a hexadecimal number of its range"));
            return;
        }

        // A length code up to 15 or a data length up to 64 is needed. A column that is present but
        // invalid fails even when the other column is valid.
        std::optional<uint64_t> dlc = line.dlc.empty() ? std::nullopt : Unsigned(line.dlc, 10, 15);
        std::optional<uint64_t> length = line.length.empty() ? std::nullopt : Unsigned(line.length, 10, 64);
        if ((!line.dlc.empty() && !dlc) || (!line.length.empty() && !length) || (!dlc && !length)) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the length is out of range"));
            return;
        }
        // With only a data length, CAN FD looks up its code, e.g. 20 bytes, while a classic frame
        // clamps the code at 15.
        if (!dlc) {
            const auto code = fd ? FdLengthCode(*length) : std::optional<uint8_t>(std::min<uint64_t>(*length, 15));
            if (!code) {
                Skip(CANRX_TRANSLATABLE("LogFormat", "the length is out of range"));
                return;
            }
            dlc = *code;
        }
        // In 1.x a remote frame shows "RTR" where the data would start.
        if (m_layout != Layout::V2 && f[line.dataAt] == "RTR")
            remote = true;
        // The data-length column wins. Otherwise a classic code caps at 8 bytes (12 gives 8), and
        // a CAN FD code goes through the table.
        const std::size_t bytes = remote ? 0
                                : length ? static_cast<std::size_t>(*length)
                                : fd     ? DlcToByteCount(static_cast<uint8_t>(*dlc))
                                         : std::min<std::size_t>(*dlc, 8);
        // Every data byte must have its own field in the line.
        if (bytes > (fd ? 64u : 8u) || line.dataAt + bytes > f.count) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the line has fewer data bytes than its length says"));
            return;
        }
        LogRecord& record = out.emplace_back();
        record.channel = channel;
        RxTelegram& telegram = record.telegram;
        telegram.SetTime(StampOf(micros));
        uint16_t info = static_cast<uint16_t>(*dlc);
        if (extended)
            info |= RxInfo::Extended;
        if (sent)
            info |= RxInfo::SelfReceived;
        if (remote)
            info |= RxInfo::Remote;
        if (fd)
            info |= RxInfo::CanFd | (bitRateSwitch ? RxInfo::BitRateSwitch : 0);
        telegram.SetInfo(info);
        telegram.SetIdentifier(static_cast<uint32_t>(*identifier));
        uint8_t* data = telegram.Data().data();
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::string_view field = f[line.dataAt + i];
            // Each byte is at most two hex digits; on a bad one the half-built record is removed,
            // so no partial record stays in `out`.
            const auto byte = field.size() <= 2 ? Unsigned(field, 16, 255) : std::nullopt;
            if (!byte) {
                out.pop_back();
                Skip(CANRX_TRANSLATABLE("LogFormat", "the line has fewer data bytes than its length says"));
                return;
            }
            data[i] = static_cast<uint8_t>(*byte);
        }
        Took(channel);
    }

    void Took(uint16_t channel)
    {
        ++m_report.recordCount;
        // SawChannel is called only when the channel differs from the previous record's, so a run
        // on one bus reports it once; channel 0 is not reported.
        if (channel && channel != m_lastChannel) {
            m_report.SawChannel(channel);
            m_lastChannel = channel;
        }
    }

    LogTextLines m_lines;
    LogReadReport m_report;
    Layout m_layout = Layout::V1_0;
    std::string m_columns;
    uint64_t m_startMicros = 0;
    uint16_t m_lastChannel = 0;
};

bool DetectTextTrace(std::span<const uint8_t> head)
{
    return StartsLikeTextTrace(head);
}

// "1)" and a time: a message line of version 1.x; a number, a time and a type: of 2.x.
bool IsMessageLine(std::string_view line)
{
    const Fields<3> f(line);
    if (f[0].size() >= 2 && f[0].back() == ')')
        return Unsigned(f[0].substr(0, f[0].size() - 1), 10, ~0ull) && DecimalMicros(f[1], ~0ull / 1'000'000, false);
    // A 2.x message line is a number, a time and a two-letter type such as DT.
    return Unsigned(f[0], 10, ~0ull) && DecimalMicros(f[1], ~0ull / 1'000'000, false) && f[2].size() == 2;
}

} // namespace

bool StartsLikeTextTrace(std::span<const uint8_t> head)
{
    // Only the first LogHeadSize bytes are examined.
    std::string_view text(reinterpret_cast<const char*>(head.data()), std::min(head.size(), LogHeadSize));
    bool comments = false;
    while (!text.empty()) {
        const auto lineEnd = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, lineEnd));
        if (StartsWithNoCase(line, ";$FILEVERSION="))
            return true;
        if (!line.empty() && line.front() == ';') {
            // The comment block of version 1.0 opens with a row of hashes.
            if (!comments && line.starts_with(";###"))
                return true;
            comments = true;
        } else if (!line.empty()) {
            // The first line that is neither blank nor a comment decides the matter.
            return IsMessageLine(line);
        }
        if (lineEnd == std::string_view::npos)
            break;
        text.remove_prefix(lineEnd + 1);
    }
    return false;
}

std::unique_ptr<LogReader> OpenTextTraceReader(const std::filesystem::path& path, Result& result)
{
    auto reader = std::make_unique<TextTraceReader>();
    result = reader->Open(path);
    if (!result)
        return nullptr;
    return reader;
}

std::unique_ptr<LogReader> ReadTextTrace(std::string_view text)
{
    auto reader = std::make_unique<TextTraceReader>();
    reader->OpenText(text);
    return reader;
}

const LogFormat& TextTraceLogFormat()
{
    static const LogFormat format{"TRC", ".trc", DetectTextTrace, OpenTextTraceReader, nullptr};
    return format;
}

} // namespace canrx

#include "AscLog.h"

// The reading half of the ASC log: the header and trigger blocks set the time base and
// the number base, each event line becomes a record or a counted skip.

#include "document/LogLocalTime.h"
#include "document/LogTextFields.h"
#include "document/LogTextLines.h"
#include "platform/Translatable.h"
#include "store/ListEntry.h"

#include <algorithm>
#include <cstring>

namespace canrx {

namespace {

using namespace logtext;

constexpr uint64_t MicrosPerSecond = 1'000'000;
// The last microsecond a time stamp holds.
constexpr uint64_t LastStampMicros = 0xFFFFFFFFull * MicrosPerSecond + 999'999;

// The CAN FD flags of the tools' binary logs, which the flags field of a CANFD line repeats.
constexpr uint32_t FlagRemote = 0x0010;
constexpr uint32_t FlagExtendedDataLength = 0x1000;

// Enough fields for a CAN FD line with 64 data bytes and every trailing field.
constexpr std::size_t MostFields = 96;

const char* const NotAsc = CANRX_TRANSLATABLE("LogFormat", "not a line of an ASC log");
const char* const FewerBytes = CANRX_TRANSLATABLE("LogFormat", "the line has fewer data bytes than its length says");

// What the lines hold that carries no telegram, by kind.
namespace Kind {
const char* const Comment = CANRX_TRANSLATABLE("LogFormat", "comments");
const char* const Start = CANRX_TRANSLATABLE("LogFormat", "the start of the measurement");
const char* const Statistics = CANRX_TRANSLATABLE("LogFormat", "bus statistics");
const char* const Status = CANRX_TRANSLATABLE("LogFormat", "status of the controller");
const char* const TransmitRequest = CANRX_TRANSLATABLE("LogFormat", "transmit requests");
const char* const OtherBus = CANRX_TRANSLATABLE("LogFormat", "records of other buses");
const char* const Event = CANRX_TRANSLATABLE("LogFormat", "other events");
} // namespace Kind

// The first word after the time of the lines of other buses and systems.
bool IsOtherBus(std::string_view word)
{
    static constexpr std::string_view buses[] = {"LIN", "FR", "ETH", "MOST", "AFDX", "KLine", "A429", "J1708", "GPS"};
    for (const std::string_view bus : buses)
        if (EqualsNoCase(word, bus))
            return true;
    return false;
}

TimeStamp StampOf(uint64_t micros)
{
    return {static_cast<uint32_t>(micros / MicrosPerSecond), static_cast<uint16_t>(micros % MicrosPerSecond / 1000),
            static_cast<uint16_t>(micros % 1000)};
}

std::optional<int> MonthOf(std::string_view name)
{
    static constexpr std::string_view english[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i)
        if (EqualsNoCase(name, english[i]))
            return i + 1;
    // The German names the tools write where they differ, in UTF-8 and in Latin-1.
    if (EqualsNoCase(name, "m\xc3\xa4r") || EqualsNoCase(name, "m\xe4r") || EqualsNoCase(name, "mrz"))
        return 3;
    if (EqualsNoCase(name, "mai"))
        return 5;
    if (EqualsNoCase(name, "okt"))
        return 10;
    if (EqualsNoCase(name, "dez"))
        return 12;
    return std::nullopt;
}

bool IsWord(std::string_view text)
{
    return !text.empty() && !IsDigit(text.front());
}

// A length code as the tools write it: hexadecimal ("F"), and decimal in files of
// either base ("15"); the two never read as different codes of 0 to 15.
std::optional<uint64_t> LengthCodeOf(std::string_view text)
{
    const auto hex = Unsigned(text, 16, 15);
    return hex ? hex : Unsigned(text, 10, 15);
}

// "[Weekday] Month Day hh:mm:ss[.fff] [am|pm] Year" in local time, as microseconds since
// 1970 (UTC).
std::optional<uint64_t> AscDateMicros(std::string_view text)
{
    const Fields<8> f(text);
    std::size_t i = IsWord(f[0]) && IsWord(f[1]) ? 1 : 0;
    LocalDateTime date;
    const auto month = MonthOf(f[i++]);
    const auto day = Unsigned(f[i++], 10, 31);
    const std::string_view clock = f[i++];
    const auto firstColon = clock.find(':');
    const auto secondColon = clock.find(':', firstColon + 1);
    if (!month || !day || secondColon == std::string_view::npos)
        return std::nullopt;
    // The hour may come without its leading zero.
    const auto hour = Unsigned(clock.substr(0, firstColon), 10, 23);
    const auto minute = Unsigned(clock.substr(firstColon + 1, secondColon - firstColon - 1), 10, 59);
    const auto secondMicros = DecimalMicros(clock.substr(secondColon + 1), 60, false);
    if (!hour || !minute || !secondMicros)
        return std::nullopt;
    date.month = *month;
    date.day = static_cast<int>(*day);
    date.hour = static_cast<int>(*hour);
    date.minute = static_cast<int>(*minute);
    date.second = static_cast<int>(*secondMicros / MicrosPerSecond);
    if (EqualsNoCase(f[i], "am") || EqualsNoCase(f[i], "pm")) {
        if (date.hour < 1 || date.hour > 12)
            return std::nullopt;
        date.hour = date.hour % 12 + (EqualsNoCase(f[i], "pm") ? 12 : 0);
        ++i;
    }
    const auto year = Unsigned(f[i++], 10, 9999);
    if (!year || i != f.count)
        return std::nullopt;
    date.year = static_cast<int>(*year);
    const auto seconds = LocalToUtcSeconds(date);
    if (!seconds)
        return std::nullopt;
    return static_cast<uint64_t>(*seconds) * MicrosPerSecond + *secondMicros % MicrosPerSecond;
}

struct Identifier {
    uint32_t value = 0;
    bool extended = false;
};

// "123", "18DAF110x": nothing when the text is no identifier at all; `error` set when it
// is one out of range.
std::optional<Identifier> IdentifierOf(std::string_view text, int base, const char*& error)
{
    Identifier id;
    if (!text.empty() && (text.back() == 'x' || text.back() == 'X')) {
        id.extended = true;
        text.remove_suffix(1);
    }
    const auto value = Unsigned(text, base, 0xFFFFFFFFull);
    if (!value)
        return std::nullopt;
    if (id.extended ? *value > 0x1FFFFFFF : *value > 0x7FF) {
        error = id.extended ? CANRX_TRANSLATABLE("LogFormat", "an extended identifier is at most 1FFFFFFF")
                            : CANRX_TRANSLATABLE("LogFormat", "a standard identifier is at most 7FF");
        return std::nullopt;
    }
    id.value = static_cast<uint32_t>(*value);
    return id;
}

std::optional<uint8_t> ByteOf(std::string_view text, int base)
{
    if (base == 16 && text.size() == 2) {
        const int high = HexDigit(text[0]);
        const int low = HexDigit(text[1]);
        if ((high | low) < 0)
            return std::nullopt;
        return static_cast<uint8_t>(high << 4 | low);
    }
    if (text.empty() || text.size() > (base == 16 ? 2u : 3u))
        return std::nullopt;
    const auto value = Unsigned(text, base, 255);
    return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
}

// What an ASC reader must know to start again within a log: what the header lines before
// said of numbers and times.
struct AscResumeContext final : LogResumeContext {
    int base = 16;
    bool relative = false;
    uint64_t startMicros = 0;
};

class AscReader final : public LogReader {
public:
    Result Open(const std::filesystem::path& path)
    {
        m_path = path;
        return m_lines.Open(path);
    }
    // At a place a reader of the same log gave: the time of the line before it in `inner`.
    Result OpenAt(const std::filesystem::path& path, const LogResumePoint& point)
    {
        const auto* context = dynamic_cast<const AscResumeContext*>(point.context.get());
        if (!context)
            return Result::Failure(Substituted(Translated("LogFormat", "cannot read %1: %2"),
                                               {path.string(), Translated("LogFormat", "no place of an ASC log")}));
        m_path = path;
        m_base = context->base;
        m_relative = context->relative;
        m_startMicros = context->startMicros;
        m_lastMicros = point.inner;
        m_context = std::static_pointer_cast<const AscResumeContext>(point.context);
        return m_lines.OpenAt(path, point.offset, std::size_t(point.place));
    }

    std::optional<LogResumePoint> ResumePoint() const override
    {
        if (!m_lines.AtLineStart() || !m_lines.Failure())
            return std::nullopt;
        if (!m_context || m_context->base != m_base || m_context->relative != m_relative
            || m_context->startMicros != m_startMicros) {
            auto context = std::make_shared<AscResumeContext>();
            context->base = m_base;
            context->relative = m_relative;
            context->startMicros = m_startMicros;
            m_context = std::move(context);
        }
        return LogResumePoint{m_lines.BytesRead(), m_lastMicros, m_lines.LineNumber(), m_context};
    }
    void OpenText(std::string_view text) { m_lines.OpenText(text); }

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        const std::size_t before = out.size();
        while (out.size() - before < maximum) {
            std::string_view line;
            const LogTextLines::Got got = m_lines.Next(line);
            if (got == LogTextLines::Got::End)
                return out.size() > before;
            if (got == LogTextLines::Got::TooLong)
                Skip(CANRX_TRANSLATABLE("LogFormat", "the line is longer than any line of an ASC log"));
            else
                Line(line, out);
        }
        return true;
    }

    const LogReadReport& Report() const override { return m_report; }

    Result Failure() const override
    {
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
        line = Trimmed(line);
        if (line.empty())
            return;
        if (line.starts_with("//")) {
            m_report.Pass(Kind::Comment);
            return;
        }
        if (IsDigit(line.front())) {
            Event(line, out);
            return;
        }
        if (StartsWithNoCase(line, "date ")) {
            StartAt(line.substr(5));
        } else if (StartsWithNoCase(line, "base ")) {
            const Fields<4> f(line);
            const bool hex = EqualsNoCase(f[1], "hex");
            if (!hex && !EqualsNoCase(f[1], "dec")) {
                Skip(CANRX_TRANSLATABLE("LogFormat", "the base is neither hex nor dec"));
                return;
            }
            m_base = hex ? 16 : 10;
            if (EqualsNoCase(f[2], "timestamps"))
                m_relative = EqualsNoCase(f[3], "relative");
        } else if (StartsWithNoCase(line, "begin triggerblock")) {
            const std::string_view date = Trimmed(line.substr(18));
            if (!date.empty())
                StartAt(date);
            m_lastMicros = m_startMicros;
        } else if (!StartsWithNoCase(line, "end triggerblock") && !StartsWithNoCase(line, "internal events logged")
                   && !StartsWithNoCase(line, "no internal events logged")) {
            Skip(NotAsc);
        }
    }

    void StartAt(std::string_view date)
    {
        const auto micros = AscDateMicros(date);
        if (!micros) {
            // The times of the lines after it then count from the date before.
            Skip(CANRX_TRANSLATABLE("LogFormat", "the date is not a date from 1970 to 2106"));
            return;
        }
        m_startMicros = m_lastMicros = *micros;
    }

    void Event(std::string_view line, std::vector<LogRecord>& out)
    {
        const Fields<MostFields> f(line);
        const auto offset = DecimalMicros(f[0], 999'999'999'999, true);
        if (!offset) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the line does not start with a time in seconds"));
            return;
        }
        const uint64_t micros = (m_relative ? m_lastMicros : m_startMicros) + *offset;
        if (micros > LastStampMicros) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the time lies after the year 2106"));
            return;
        }
        m_lastMicros = micros;
        if (EqualsNoCase(f[1], "CANFD")) {
            FdFrame(f, micros, out);
            return;
        }
        if (!IsDigit(f[1].empty() ? ' ' : f[1].front())) {
            m_report.Pass(EqualsNoCase(f[1], "Start")                                     ? Kind::Start
                          : EqualsNoCase(f[1], "CAN") && StartsWithNoCase(f[3], "Status") ? Kind::Status
                          : IsOtherBus(f[1])                                              ? Kind::OtherBus
                                                                                          : Kind::Event);
            return;
        }
        const auto channel = Channel(f[1]);
        if (!channel)
            return;
        if (EqualsNoCase(f[2], "ErrorFrame")) {
            ErrorFrame(f, 3, micros, *channel, out);
            return;
        }
        const char* error = nullptr;
        auto id = IdentifierOf(f[2], m_base, error);
        std::size_t at = 3;
        if (!id || !IsDirection(f[3])) [[unlikely]] {
            if (!SymbolicFrame(f, id, at, error))
                return;
        }
        bool sent = false;
        if (!Direction(f[at], sent))
            return;
        const bool remote = EqualsNoCase(f[at + 1], "r");
        if (!remote && !EqualsNoCase(f[at + 1], "d")) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the frame is marked neither d (data) nor r (remote)"));
            return;
        }
        // A remote frame's length code is optional; trailing fields may follow either way.
        const auto dlc = LengthCodeOf(f[at + 2]);
        if (!dlc && !remote) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the length code is not a number from 0 to 15"));
            return;
        }
        const std::size_t bytes = remote ? 0 : std::min<std::size_t>(*dlc, 8);
        LogRecord& record = Frame(out, micros, *channel, *id, sent);
        RxTelegram& telegram = record.telegram;
        telegram.SetInfo(static_cast<uint16_t>(telegram.Info() | (remote ? RxInfo::Remote : 0) | dlc.value_or(0)));
        if (!ReadBytes(f, at + 3, bytes, telegram.Data().data())) {
            out.pop_back();
            Skip(FewerBytes);
            return;
        }
        Took(*channel);
    }

    // "<id> <name> <dir>", or "<name> <dir>" with "ID = <decimal>" among the trailing
    // fields, as the tools write a frame when they show symbolic names; false after
    // reporting a line that is no frame of these forms. Apart from the common form, so that
    // reading that one stays as fast as it was.
    [[gnu::noinline]] bool SymbolicFrame(const Fields<MostFields>& f, std::optional<Identifier>& id, std::size_t& at,
                                         const char*& error)
    {
        const bool directionThird = IsDirection(f[3]);
        at = !directionThird && IsDirection(f[4]) ? 4 : 3;
        if (!id && !error && directionThird)
            id = TrailingIdentifier(f, error);
        if (id && (directionThird || at == 4))
            return true;
        if (error)
            Skip(error);
        else if (StartsWithNoCase(f[2], "Statistic"))
            m_report.Pass(Kind::Statistics);
        else if (StartsWithNoCase(f[2], "ChipStat") || StartsWithNoCase(f[2], "Status"))
            m_report.Pass(Kind::Status);
        else if (IsDirection(f[at]))
            Skip(CANRX_TRANSLATABLE("LogFormat", "the frame names neither its identifier nor a symbol with \"ID =\""));
        else if (id)
            Skip(CANRX_TRANSLATABLE("LogFormat", "the direction is neither Rx nor Tx"));
        else
            m_report.Pass(Kind::Event);
        return false;
    }

    // "ID = 291" or "ID = 417001744x" after the data of a line that shows a symbol.
    std::optional<Identifier> TrailingIdentifier(const Fields<MostFields>& f, const char*& error) const
    {
        for (std::size_t i = 3; i + 2 < f.count; ++i)
            if (f[i] == "ID" && f[i + 1] == "=")
                return IdentifierOf(f[i + 2], 10, error);
        return std::nullopt;
    }

    // CANFD <channel> <Rx|Tx> <id> [<name>] <brs> <esi> <dlc> <length> <data> [<duration>
    // <bit count> <flags> <crc> <four bit timings>]: the tools' versions write 0, 6, 7 or
    // 8 fields after the data, so the data are counted by the decimal length alone.
    [[gnu::noinline]] void FdFrame(const Fields<MostFields>& f, uint64_t micros, std::vector<LogRecord>& out)
    {
        const auto channel = Channel(f[2]);
        if (!channel)
            return;
        if (EqualsNoCase(f[3], "ErrorFrame") || EqualsNoCase(f[4], "ErrorFrame")) {
            ErrorFrame(f, EqualsNoCase(f[3], "ErrorFrame") ? 4 : 5, micros, *channel, out);
            return;
        }
        bool sent = false;
        if (!Direction(f[3], sent))
            return;
        const char* error = nullptr;
        const auto id = IdentifierOf(f[4], m_base, error);
        if (!id) {
            Skip(error ? error : CANRX_TRANSLATABLE("LogFormat", "the identifier is not a number"));
            return;
        }
        std::size_t i = 5;
        if (f[i] != "0" && f[i] != "1")
            ++i;  // the symbolic name
        if ((f[i] != "0" && f[i] != "1") || (f[i + 1] != "0" && f[i + 1] != "1")) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the bit rate switch and the error state are not 0 or 1"));
            return;
        }
        const bool bitRateSwitch = f[i] == "1";
        const bool errorState = f[i + 1] == "1";
        const auto code = LengthCodeOf(f[i + 2]);
        const auto length = Unsigned(f[i + 3], 10, 64);
        if (!code || !length) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the length code or the data length is out of range"));
            return;
        }
        const std::size_t dataAt = i + 4;
        // The flags word of the current layout (eight trailing fields) tells a classic frame
        // carried in this form, which holds what its length code says.
        std::optional<uint64_t> flags;
        if (f.count >= dataAt + *length + 8 && f.count < MostFields)
            flags = Unsigned(f[dataAt + *length + 2], 16, 0xFFFFFFFF);
        const bool remote = flags && !(*flags & FlagExtendedDataLength) && (*flags & FlagRemote) && *length == 0;
        const bool classic = flags && !(*flags & FlagExtendedDataLength)
                          && *length == (remote ? 0 : std::min<uint64_t>(*code, 8));
        // Otherwise the length code is at least the one of the data length: a longer code
        // reads the bytes the line holds and zeros after them.
        uint8_t dlc = static_cast<uint8_t>(*code);
        if (!classic) {
            uint8_t least = 0;
            while (DlcToByteCount(least) < *length)
                ++least;
            dlc = std::max(dlc, least);
        }
        LogRecord& record = Frame(out, micros, *channel, *id, sent);
        RxTelegram& telegram = record.telegram;
        uint16_t info = static_cast<uint16_t>(telegram.Info() | dlc);
        if (remote)
            info |= RxInfo::Remote;
        if (!classic)
            info |= RxInfo::CanFd | (bitRateSwitch ? RxInfo::BitRateSwitch : 0);
        telegram.SetInfo(info);
        record.errorState = !classic && errorState;
        if (!ReadBytes(f, dataAt, *length, telegram.Data().data())) {
            out.pop_back();
            Skip(FewerBytes);
            return;
        }
        Took(*channel);
    }

    // "ErrorFrame" and what follows it from field `rest` on; "ECC: 10100010" gives the
    // code capture byte.
    void ErrorFrame(const Fields<MostFields>& f, std::size_t rest, uint64_t micros, uint16_t channel,
                    std::vector<LogRecord>& out)
    {
        uint8_t code = 0xFF;
        for (std::size_t i = rest; i + 1 < f.count; ++i) {
            if (f[i] != "ECC:" || f[i + 1].size() != 8)
                continue;
            const auto bits = Unsigned(f[i + 1], 2, 255);
            if (bits)
                code = static_cast<uint8_t>(*bits);
        }
        LogRecord& record = out.emplace_back();
        record.channel = channel;
        record.telegram.SetTime(StampOf(micros));
        record.telegram.SetInfo(RxInfo::EventRecord);
        record.telegram[RxTelegram::IdentifierOffset] = static_cast<uint8_t>(EntryKind::Error);
        record.telegram[RxTelegram::IdentifierOffset + 1] = code;
        Took(channel);
    }

    LogRecord& Frame(std::vector<LogRecord>& out, uint64_t micros, uint16_t channel, Identifier id, bool sent)
    {
        LogRecord& record = out.emplace_back();
        record.channel = channel;
        record.telegram.SetTime(StampOf(micros));
        record.telegram.SetInfo(
            static_cast<uint16_t>((id.extended ? RxInfo::Extended : 0) | (sent ? RxInfo::SelfReceived : 0)));
        record.telegram.SetIdentifier(id.value);
        return record;
    }

    bool ReadBytes(const Fields<MostFields>& f, std::size_t at, std::size_t count, uint8_t* data) const
    {
        if (count > 0 && at + count > f.count)
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            const auto byte = ByteOf(f[at + i], m_base);
            if (!byte)
                return false;
            data[i] = *byte;
        }
        return true;
    }

    std::optional<uint16_t> Channel(std::string_view text)
    {
        const auto channel = Unsigned(text, 10, 65535);
        if (!channel || *channel == 0) {
            Skip(CANRX_TRANSLATABLE("LogFormat", "the channel is not a number from 1 to 65535"));
            return std::nullopt;
        }
        return static_cast<uint16_t>(*channel);
    }

    static bool IsDirection(std::string_view text)
    {
        return EqualsNoCase(text, "Rx") || EqualsNoCase(text, "Tx") || EqualsNoCase(text, "TxRq");
    }

    // A transmit request is the sender's wish, not a frame on the bus.
    bool Direction(std::string_view text, bool& sent)
    {
        sent = EqualsNoCase(text, "Tx");
        if (sent || EqualsNoCase(text, "Rx"))
            return true;
        if (EqualsNoCase(text, "TxRq"))
            m_report.Pass(Kind::TransmitRequest);
        else
            Skip(CANRX_TRANSLATABLE("LogFormat", "the direction is neither Rx nor Tx"));
        return false;
    }

    void Took(uint16_t channel)
    {
        ++m_report.recordCount;
        if (channel != m_lastChannel) {
            m_report.SawChannel(channel);
            m_lastChannel = channel;
        }
    }

    std::filesystem::path m_path;
    LogTextLines m_lines;
    LogReadReport m_report;
    int m_base = 16;
    bool m_relative = false;
    uint64_t m_startMicros = 0;
    uint64_t m_lastMicros = 0;
    uint16_t m_lastChannel = 0;
    // The header's settings as the last place to start again knew them; shared by the
    // places until a line changes them.
    mutable std::shared_ptr<const AscResumeContext> m_context;
};

std::string_view AsText(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool DetectAsc(std::span<const uint8_t> head)
{
    return StartsLikeAsc(head);
}

} // namespace

bool StartsLikeAsc(std::span<const uint8_t> head)
{
    std::string_view text = AsText(head.first(std::min(head.size(), LogHeadSize)));
    while (!text.empty()) {
        const auto lineEnd = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, lineEnd));
        if (!line.empty() && !line.starts_with("//"))
            return StartsWithNoCase(line, "date ") || StartsWithNoCase(line, "base hex")
                || StartsWithNoCase(line, "base dec") || StartsWithNoCase(line, "internal events logged")
                || StartsWithNoCase(line, "no internal events logged")
                || StartsWithNoCase(line, "begin triggerblock");
        if (lineEnd == std::string_view::npos)
            break;
        text.remove_prefix(lineEnd + 1);
    }
    return false;
}

std::unique_ptr<LogReader> OpenAscReader(const std::filesystem::path& path, Result& result)
{
    auto reader = std::make_unique<AscReader>();
    result = reader->Open(path);
    if (!result)
        return nullptr;
    return reader;
}

std::unique_ptr<LogReader> OpenAscReaderAt(const std::filesystem::path& path, const LogResumePoint& point,
                                           Result& result)
{
    auto reader = std::make_unique<AscReader>();
    result = reader->OpenAt(path, point);
    if (!result)
        return nullptr;
    return reader;
}

std::unique_ptr<LogReader> ReadAscText(std::string_view text)
{
    auto reader = std::make_unique<AscReader>();
    reader->OpenText(text);
    return reader;
}

const LogFormat& AscLogFormat()
{
    static const LogFormat format = [] {
        LogFormat asc{"ASC", ".asc", DetectAsc, OpenAscReader, OpenAscWriter};
        asc.openReaderAt = OpenAscReaderAt;
        return asc;
    }();
    return format;
}

} // namespace canrx

/*
 * Turns log records into ASC text. Write skips every record that is neither a message nor an error
 * frame. The first record it keeps writes the header, dated at that record's millisecond. Each
 * kept record then becomes one line, set in place in the buffer m_out, and the buffer goes to the
 * file whenever it fills past PieceSize. Line times are offsets from that start. Finish closes the
 * trigger block and flushes. If any record was earlier than the start, StartAtEarliest reads the
 * file back and writes it again with every time shifted, so that none is negative.
 */
#include "AscLog.h"

// The writing half of the ASC log: the header and one trigger block, then one line per
// frame and error frame in the column layout the tools write.

#include "document/LogFileOutput.h"
#include "document/LogLocalTime.h"
#include "document/LogTextFields.h"
#include "store/ListEntry.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace canrx {

namespace {

constexpr uint64_t MicrosPerSecond = 1'000'000;
constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr uint32_t FlagExtendedDataLength = 0x1000;
constexpr uint32_t FlagBitRateSwitch = 0x2000;
constexpr uint32_t FlagErrorState = 0x4000;

// Writes the digits with no padding, most significant first, by gathering them in reverse. Zero
// gives "0" because the loop body runs once, and 20 places hold the largest uint64_t.
char* PutDecimal(char* p, uint64_t value)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        *p++ = digits[--n];
    return p;
}

// Two characters for each value 0..99 at index 2*value, so PutDigits writes two digits per
// division by 100. For example, 42 sits at 84 and 85 as '4','2'.
constexpr std::array<char, 200> DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The two uppercase hex digits of each byte at index 2*byte. For example, 0x3C is "3C" at 120.
constexpr std::array<char, 512> HexPairs = [] {
    std::array<char, 512> pairs{};
    for (std::size_t i = 0; i < 256; ++i) {
        pairs[2 * i] = HexDigits[i >> 4];
        pairs[2 * i + 1] = HexDigits[i & 0xF];
    }
    return pairs;
}();

// The last `count` decimal digits of `value`, with leading zeros.
char* PutDigits(char* p, uint64_t value, int count)
{
    // Fills from the right end and drops digits above `count`. For count 3 and value 1234, pair 34
    // goes to p[1..2], then i is 1 and '2' goes to p[0], giving "234".
    int i = count;
    for (; i >= 2; i -= 2) {
        std::memcpy(p + i - 2, &DigitPairs[value % 100 * 2], 2);
        value /= 100;
    }
    if (i == 1)
        p[0] = static_cast<char>('0' + value % 10);
    return p + count;
}

// Zero counts as one digit.
int DecimalDigitCount(uint64_t value)
{
    int count = 1;
    for (; value >= 10; value /= 10)
        ++count;
    return count;
}

// A line's time in seconds with six decimals, right-aligned in the tools' 11 columns.
char* PutTime(char* p, uint64_t micros, bool negative)
{
    const uint64_t seconds = micros / MicrosPerSecond;
    const int wholeDigits = DecimalDigitCount(seconds);
    // The 7 is the point and six decimals. For 3 s, width is 8, so three blanks give "
    // 3.000000". Whole parts of four or more digits get no padding and the field grows past 11.
    const int width = (negative ? 1 : 0) + wholeDigits + 7;
    if (width < 11) {
        std::memset(p, ' ', static_cast<std::size_t>(11 - width));
        p += 11 - width;
    }
    if (negative)
        *p++ = '-';
    p = PutDigits(p, seconds, wholeDigits);
    *p++ = '.';
    return PutDigits(p, micros % MicrosPerSecond, 6);
}

// Uppercase with no leading zeros; zero gives "0".
char* PutHex(char* p, uint32_t value)
{
    char digits[8];
    int n = 0;
    do {
        digits[n++] = HexDigits[value & 0xF];
        value >>= 4;
    } while (value);
    while (n)
        *p++ = digits[--n];
    return p;
}

// Right-aligns [start, p) in a field of `width`; returns the field's end.
char* AlignRight(char* start, char* p, std::size_t width)
{
    // memmove because the text and its new place overlap. Text as long as the field or longer is
    // left where it is.
    const auto length = static_cast<std::size_t>(p - start);
    if (length >= width)
        return p;
    std::memmove(start + (width - length), start, length);
    std::memset(start, ' ', width - length);
    return start + width;
}


// Copies no terminator; the caller tracks the end through the returned pointer.
char* PutText(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// "Sun Dec 13 07:06:27.123 pm 2026" for a time in microseconds (UTC), in local time.
std::string AscDate(uint64_t micros)
{
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Local time from whole seconds; the milliseconds are taken from `micros` below.
    const LocalDateTime local = UtcToLocal(static_cast<int64_t>(micros / MicrosPerSecond));
    // Hours 0 and 12 become 12 and 13 becomes 1, so midnight reads "12 ... am" and 13:00 reads "01
    // ... pm".
    const int hour12 = local.hour % 12 == 0 ? 12 : local.hour % 12;
    char text[64];
    char* p = text;
    p = PutText(p, days[WeekDay(local)]);
    *p++ = ' ';
    // Month 1 maps to index 0, "Jan".
    p = PutText(p, months[(local.month - 1) % 12]);
    *p++ = ' ';
    p = PutDigits(p, static_cast<uint64_t>(local.day), 2);
    *p++ = ' ';
    p = PutDigits(p, static_cast<uint64_t>(hour12), 2);
    *p++ = ':';
    p = PutDigits(p, static_cast<uint64_t>(local.minute), 2);
    *p++ = ':';
    p = PutDigits(p, static_cast<uint64_t>(local.second), 2);
    *p++ = '.';
    p = PutDigits(p, micros % MicrosPerSecond / 1000, 3);
    p = PutText(p, local.hour < 12 ? " am " : " pm ");
    p = PutDigits(p, static_cast<uint64_t>(local.year), 4);
    return std::string(text, p);
}

// The ASC LogWriter. Its state is the output buffer and its fill, the start fixed by the first
// kept record, and the earliest time seen, which Finish compares against the start.
class AscWriter final : public LogWriter {
public:
    // Text is handed to the file once this much has gathered.
    static constexpr std::size_t PieceSize = 1 << 20;
    // 11 + "CANFD" 3 + 4 + 9 + 34 + 6 + 3 + 64 * 3 + the trailing fields: below 400.
    static constexpr std::size_t LineRoom = 400;

    // The path is kept for StartAtEarliest. The buffer has LineRoom beyond PieceSize, so a line
    // started below PieceSize always fits.
    Result Open(const std::filesystem::path& path)
    {
        m_path = path;
        // Lines are set in place, never through a string's append.
        m_out.resize(PieceSize + LineRoom);
        return LogFileOutput::Open(path, m_file);
    }

    Result Write(std::span<const LogRecord> records) override
    {
        for (const LogRecord& record : records) {
            const RxTelegram& telegram = record.telegram;
            const EntryKind kind = telegram.Kind();
            // Other kinds are counted for LeftOutCount and written nowhere.
            if (kind != EntryKind::Message && kind != EntryKind::Error) {
                ++m_leftOut;
                continue;
            }
            const TimeStamp time = telegram.Time();
            // A record without a time takes the previous kept record's time, or 0 before any.
            const uint64_t micros = time.IsNoTime() ? m_lastMicros : time.TotalMicros();
            // Start runs before the first line so the header precedes it.
            if (!m_started)
                Start(micros);
            m_lastMicros = micros;
            m_earliestMicros = std::min(m_earliestMicros, micros);
            // The unsigned difference wraps and the cast makes it negative for a record earlier
            // than the start. With start 5 000 000 and record 4 999 000, the offset is -1000.
            Line(record, static_cast<int64_t>(micros - m_startMicros));
            // Checked after each line: fill was below PieceSize before the line, and a line is
            // shorter than LineRoom, so the buffer is never overrun.
            if (m_fill >= PieceSize) {
                if (Result passed = m_file.Write(Gathered()); !passed)
                    return passed;
                m_fill = 0;
            }
        }
        return Result::Success();
    }

    Result Finish() override
    {
        // A log with no kept record still gets a header, dated now, and the closing line.
        if (!m_started) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            Start(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        }
        Put("End TriggerBlock\n");
        if (Result passed = m_file.Write(Gathered()); !passed)
            return passed;
        m_fill = 0;
        // m_earliestMicros stays at UINT64_MAX until a record is kept, so only an earlier record
        // triggers the rewrite.
        if (m_earliestMicros < m_startMicros)
            return StartAtEarliest();
        return m_file.Finish();
    }

    std::size_t LeftOutCount() const override { return m_leftOut; }

private:
    // The lines count from the first record's millisecond, the finest a date names.
    void Start(uint64_t micros)
    {
        m_started = true;
        // Cut to the millisecond: 12 345 678 becomes 12 345 000, and that record's line reads
        // 0.000678.
        m_startMicros = micros - micros % 1000;
        Put(Header(m_startMicros));
    }

    // Below PieceSize whenever anything but a line is put.
    void Put(std::string_view text)
    {
        std::memcpy(m_out.data() + m_fill, text.data(), text.size());
        m_fill += text.size();
    }

    std::string_view Gathered() const { return {m_out.data(), m_fill}; }

    // The same date is written on the "date" line and on the trigger block line.
    static std::string Header(uint64_t startMicros)
    {
        const std::string date = AscDate(startMicros);
        return "date " + date + "\nbase hex  timestamps absolute\nno internal events logged\nBegin Triggerblock " + date
             + "\n";
    }

    // A record earlier than the first one (logs merged, a log that goes back) was written
    // before the start, with a negative time: the file is written again from the earliest
    // record's millisecond, each line's time moved by the same amount, so that no time
    // changes. Logs in order never come here.
    Result StartAtEarliest()
    {
        // For example, start 5 000 000 and earliest 4 999 500 give a new start of 4 999 000 and a
        // shift of 1000. A line at -0.000500 becomes 0.000500, and one at 0.001000 becomes
        // 0.002000.
        const uint64_t start = m_earliestMicros - m_earliestMicros % 1000;
        const uint64_t shift = m_startMicros - start;
        // A second output on the same path, filled while m_file's text is read back.
        LogFileOutput again;
        if (Result opened = LogFileOutput::Open(m_path, again); !opened)
            return opened;
        std::string line;      // a line split between two pieces
        std::string text = Header(start);
        // Old header lines up to and including "Begin Triggerblock" are dropped, since `text`
        // already begins with the new header.
        bool header = true;    // the old header's lines are still to come
        Result written = Result::Success();
        const auto rewrite = [&](std::string_view whole) {
            if (header) {
                header = !logtext::StartsWithNoCase(whole, "Begin Triggerblock");
                return;
            }
            // The time is the first word after leading blanks; both positions are clamped for a
            // line that is blank or has no later blank.
            const std::size_t at = std::min(whole.find_first_not_of(' '), whole.size());
            const std::size_t end = std::min(whole.find(' ', at), whole.size());
            const std::string_view time = whole.substr(at, end - at);
            const bool negative = time.starts_with('-');
            const auto micros = logtext::DecimalMicros(time.substr(negative ? 1 : 0), ~0ull / 1'000'000, true);
            // A line whose first word is no time, such as the closing line, is copied unchanged.
            if (!micros) {
                text.append(whole);
                text += '\n';
                return;
            }
            char field[32];
            // The shifted time is set again in the 11 columns, and the rest of the line is kept
            // from after the old time.
            text.append(field, PutTime(field, negative ? shift - *micros : shift + *micros, false));
            text.append(whole.substr(end));
            text += '\n';
        };
        // A line that runs across two pieces is joined in `line`. The file ends with a newline, so
        // nothing is left there at the end.
        const Result read = m_file.ReadBack([&](std::span<const uint8_t> piece) {
            std::string_view bytes(reinterpret_cast<const char*>(piece.data()), piece.size());
            for (std::size_t lineEnd; (lineEnd = bytes.find('\n')) != std::string_view::npos;) {
                if (line.empty()) {
                    rewrite(bytes.substr(0, lineEnd));
                } else {
                    line.append(bytes.substr(0, lineEnd));
                    rewrite(line);
                    line.clear();
                }
                bytes.remove_prefix(lineEnd + 1);
            }
            line.append(bytes);
            // Text goes out once it reaches PieceSize. A failed write is kept in `written`, and
            // returning false stops the reading.
            if (text.size() >= PieceSize) {
                written = again.Write(text);
                text.clear();
            }
            return written.Ok();
        });
        if (!read)
            return read;
        if (!written)
            return written;
        if (Result passed = again.Write(text); !passed)
            return passed;
        return again.Finish();
    }

    // `offset` from the start is negative for a record before it, until StartAtEarliest.
    void Line(const LogRecord& record, int64_t signedOffset)
    {
        // The magnitude is written with the sign passed to PutTime separately.
        const uint64_t offset = static_cast<uint64_t>(signedOffset < 0 ? -signedOffset : signedOffset);
        const RxTelegram& telegram = record.telegram;
        const uint16_t info = telegram.Info();
        // Channel 0 is written as 1.
        const uint16_t channel = record.channel ? record.channel : 1;
        char* const line = m_out.data() + m_fill;
        char* p = PutTime(line, offset, signedOffset < 0);
        *p++ = ' ';
        // An error frame prints channel and "ErrorFrame". Unless the byte after the identifier
        // offset is 0xFF, that byte follows as eight bits, most significant first: 0x1A gives
        // "00011010".
        if (info & RxInfo::EventRecord) {
            p = PutDecimal(p, channel);
            p = PutText(p, "  ErrorFrame");
            const uint8_t code = telegram[RxTelegram::IdentifierOffset + 1];
            if (code != 0xFF) {
                p = PutText(p, " ECC: ");
                for (int bit = 7; bit >= 0; --bit)
                    *p++ = (code >> bit) & 1 ? '1' : '0';
            }
        } else if (info & RxInfo::CanFd) {
            FdFrame(p, record, channel);
        } else {
            ClassicFrame(p, record, channel);
        }
        *p++ = '\n';
        // The line was set in place at m_fill, so only the fill moves on.
        m_fill += static_cast<std::size_t>(p - line);
    }

    static char* Identifier(char* p, const RxTelegram& telegram)
    {
        p = PutHex(p, telegram.Identifier());
        // Extended identifiers end in 'x'.
        if (telegram.IsExtended())
            *p++ = 'x';
        return p;
    }

    // Each byte is written as a blank and two uppercase hex digits.
    static char* Bytes(char* p, const uint8_t* data, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            *p++ = ' ';
            std::memcpy(p, &HexPairs[data[i] * 2u], 2);
            p += 2;
        }
        return p;
    }

    // "1  123             Rx   d 8 11 22 33 44 55 66 77 88"
    static void ClassicFrame(char*& p, const LogRecord& record, uint16_t channel)
    {
        const RxTelegram& telegram = record.telegram;
        const uint16_t info = telegram.Info();
        const auto dlc = static_cast<uint8_t>(info & RxInfo::DlcMask);
        p = PutDecimal(p, channel);
        *p++ = ' ';
        *p++ = ' ';
        std::memset(p, ' ', 15);
        // The identifier takes at least 15 columns; a longer one pushes the rest of the line
        // along.
        p = std::max(Identifier(p, telegram), p + 15);
        p = PutText(p, (info & RxInfo::SelfReceived) ? " Tx  " : " Rx  ");
        *p++ = ' ';
        *p++ = (info & RxInfo::Remote) ? 'r' : 'd';
        *p++ = ' ';
        *p++ = HexDigits[dlc];
        // Remote frames show no data, and a classic frame shows at most 8 bytes whatever its code.
        if (!(info & RxInfo::Remote))
            p = Bytes(p, telegram.Data().data(), std::min<std::size_t>(dlc, 8));
    }

    // "CANFD   1 Rx   18DAF110x  <name>  1 0 9 12 <data>        0    0     3000 ..."
    static void FdFrame(char*& p, const LogRecord& record, uint16_t channel)
    {
        const RxTelegram& telegram = record.telegram;
        const uint16_t info = telegram.Info();
        const auto dlc = static_cast<uint8_t>(info & RxInfo::DlcMask);
        // The FD byte count comes from the length code; both are written, the code as one hex
        // digit.
        const std::size_t length = DlcToByteCount(dlc);
        const bool bitRateSwitch = info & RxInfo::BitRateSwitch;
        p = PutText(p, "CANFD ");
        char* field = p;
        p = AlignRight(field, PutDecimal(p, channel), 3);
        p = PutText(p, (info & RxInfo::SelfReceived) ? " Tx   " : " Rx   ");
        field = p;
        p = AlignRight(field, Identifier(p, telegram), 9);
        // No symbolic name: the field of blanks the tools leave.
        std::memset(p, ' ', 34);
        p += 34;
        *p++ = bitRateSwitch ? '1' : '0';
        *p++ = ' ';
        *p++ = record.errorState ? '1' : '0';
        *p++ = ' ';
        *p++ = HexDigits[dlc];
        *p++ = ' ';
        field = p;
        p = AlignRight(field, PutDecimal(p, length), 2);
        p = Bytes(p, telegram.Data().data(), length);
        // Message duration, bit count, flags, CRC and the four bit timings.
        p = PutText(p, "        0    0 ");
        field = p;
        // EDL is always set, with BRS and ESI added. For example, a switched frame with no error
        // state gives "3000", right-aligned in 8 columns.
        p = AlignRight(field,
                       PutHex(p, FlagExtendedDataLength | (bitRateSwitch ? FlagBitRateSwitch : 0)
                                     | (record.errorState ? FlagErrorState : 0)),
                       8);
        p = PutText(p, "        0        0        0        0        0");
    }

    std::filesystem::path m_path;
    LogFileOutput m_file;
    std::string m_out;      // PieceSize and the room of a line, filled up to m_fill
    std::size_t m_fill = 0;
    bool m_started = false;
    uint64_t m_startMicros = 0;
    uint64_t m_lastMicros = 0;
    // UINT64_MAX until a record is kept, so the first one always lowers it.
    uint64_t m_earliestMicros = UINT64_MAX;
    std::size_t m_leftOut = 0;
};

} // namespace

// On a failed Open it returns null, with the failure left in `result`.
std::unique_ptr<LogWriter> OpenAscWriter(const std::filesystem::path& path, Result& result)
{
    auto writer = std::make_unique<AscWriter>();
    result = writer->Open(path);
    if (!result)
        return nullptr;
    return writer;
}

} // namespace canrx

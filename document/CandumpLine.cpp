/*
 * Parses candump text lines into RxTelegram records and tells candump logs apart from other files
 * by their first bytes. ParseCandumpLineInto trims the line, sorts out blank and comment lines,
 * reads the parenthesized time stamp into the record, skips the interface name, reads an optional
 * R or T direction mark and hands the frame text to ParseFrame. ParseFrame reads the identifier
 * and then takes one of four shapes: error frame (built by FromKernelErrorFrame), remote frame,
 * CAN FD frame with its flags digit, or classic frame with an optional _F length code. ReadData
 * turns the hexadecimal pairs into bytes. Every failure leaves a translatable reason in `error`.
 * StartsLikeCandump judges only the shape of the first telegram line, through
 * LooksLikeCandumpLine.
 */
#include "document/CandumpLine.h"

#include "document/LogFormat.h"
#include "platform/Translatable.h"
#include "store/KernelErrorFrame.h"
#include "store/ListEntry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace canrx {

namespace {

// The bit of an eight-digit identifier that marks a kernel error frame rather than a CAN frame.
constexpr uint32_t ErrorFlag = KernelError::Flag;
namespace ErrorClass = KernelError::Class;
namespace ControllerError = KernelError::Controller;
// Bits of the flags digit after "##": "##1" sets bit rate switch, "##2" the error state, "##3"
// both.
constexpr uint8_t FdBitRateSwitch = 0x01;
constexpr uint8_t FdErrorState = 0x02;

// Built at compile time: each byte value maps to its hexadecimal digit, any other character to -1,
// so Hex is a single lookup for both cases.
constexpr std::array<int8_t, 256> HexValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<int8_t>(c - 'A' + 10);
    return values;
}();

inline int Hex(char c)
{
    // Through unsigned char, so characters above 127 index 128 to 255 instead of a negative
    // position.
    return HexValues[static_cast<unsigned char>(c)];
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the data bytes (pairs of hexadecimal digits, optionally separated by dots) of
// [p, end) into `out`; the count, or nothing when the text is not data of at most `most`.
std::optional<std::size_t> ReadData(const char* p, const char* end, uint8_t* out, std::size_t most,
                                    const char*& error)
{
    std::size_t count = 0;
    while (p < end) {
        // Dots may stand anywhere and are skipped, so "11.22" and "1122" both give two bytes.
        if (*p == '.') {
            ++p;
            continue;
        }
        const int high = Hex(*p);
        // A lone final digit gets -1 for its partner and fails as an odd count of digits.
        const int low = p + 1 < end ? Hex(p[1]) : -1;
        if (high < 0 || low < 0) {
            error = CANRX_TRANSLATABLE("CandumpLog", "the data are not pairs of hexadecimal digits");
            return std::nullopt;
        }
        // Checked before writing, so `out` is never written past `most` bytes; the message depends
        // on whether the limit is the classic 8 or the CAN FD 64.
        if (count == most) {
            error = most == 8 ? CANRX_TRANSLATABLE("CandumpLog", "a CAN frame holds at most 8 data bytes")
                              : CANRX_TRANSLATABLE("CandumpLog", "a CAN FD frame holds at most 64 data bytes");
            return std::nullopt;
        }
        out[count++] = static_cast<uint8_t>(high << 4 | low);
        p += 2;
    }
    return count;
}

// The frame part "ID#..." of a line; `errorState` takes a CAN FD frame's ESI flag.
bool ParseFrame(const char* p, const char* end, RxTelegram& record, const char*& error, bool* errorState = nullptr)
{
    const char* const badIdentifier = CANRX_TRANSLATABLE(
        "CandumpLog", "the identifier is not three (standard) or eight (extended) hexadecimal digits followed by #");
    uint32_t identifier = 0;
    const char* idStart = p;
    for (; p < end && *p != '#'; ++p) {
        const int digit = Hex(*p);
        // A ninth digit is rejected before it is shifted in, so the 32-bit identifier never
        // overflows.
        if (digit < 0 || p - idStart >= 8) {
            error = badIdentifier;
            return false;
        }
        identifier = identifier << 4 | static_cast<uint32_t>(digit);
    }
    const auto digits = p - idStart;
    // One to three digits make a standard identifier, exactly eight an extended one; "123#" is
    // standard, "0000007B#" extended even though its value fits in 11 bits, and four to seven
    // digits are bad.
    if (p == end || digits == 0 || (digits > 3 && digits != 8)) {
        error = badIdentifier;
        return false;
    }
    ++p;
    const bool extended = digits == 8;
    if (!extended && identifier > 0x7FF) {
        error = CANRX_TRANSLATABLE("CandumpLog", "a standard identifier is at most 7FF");
        return false;
    }
    if (extended && (identifier & ErrorFlag)) {
        if (identifier > 0x3FFFFFFF) {
            error = CANRX_TRANSLATABLE("CandumpLog", "an error frame's identifier has no bits above the error flag");
            return false;
        }
        KernelErrorFrame frame;
        frame.classes = identifier & ~ErrorFlag;
        const auto count = ReadData(p, end, frame.data.data(), 8, error);
        if (!count)
            return false;
        // FromKernelErrorFrame builds a fresh record, so the time stamp already parsed is kept
        // aside and put back.
        const TimeStamp time = record.Time();
        record = FromKernelErrorFrame(frame);
        record.SetTime(time);
        return true;
    }
    if (identifier > 0x1FFFFFFF) {
        error = CANRX_TRANSLATABLE("CandumpLog", "an extended identifier is at most 1FFFFFFF");
        return false;
    }
    uint16_t info = extended ? RxInfo::Extended : 0;
    uint8_t dlc = 0;
    std::size_t most = 8;
    // After R only nothing or one digit 0 to 8 may follow: "123#R" gives length code 0, "123#R5"
    // gives 5, "123#R10" is bad. A remote frame carries no data.
    if (p < end && (*p == 'R' || *p == 'r')) {
        ++p;
        if (p < end && (p + 1 != end || !IsDigit(*p) || *p > '8')) {
            error = CANRX_TRANSLATABLE("CandumpLog", "a remote frame is ID#R, or ID#R and a length of 0 to 8");
            return false;
        }
        info |= RxInfo::Remote;
        if (p < end)
            dlc = static_cast<uint8_t>(*p - '0');
        record.SetInfo(info | dlc);
        record.SetIdentifier(identifier);
        return true;
    }
    // "##F": the second # and the flags digit are both skipped, and up to 64 data bytes are
    // allowed.
    if (p < end && *p == '#') {
        if (p + 1 >= end || Hex(p[1]) < 0) {
            error = CANRX_TRANSLATABLE("CandumpLog", "a CAN FD frame is ID##F and the data, F the flags digit");
            return false;
        }
        info |= RxInfo::CanFd;
        if (Hex(p[1]) & FdBitRateSwitch)
            info |= RxInfo::BitRateSwitch;
        // Written only for CAN FD frames; otherwise the caller's flag is left as it was.
        if (errorState)
            *errorState = Hex(p[1]) & FdErrorState;
        p += 2;
        most = 64;
    }
    record.SetInfo(info);
    record.SetIdentifier(identifier);
    // "_F": the length code 9 to F of a classic frame of 8 bytes, as candump -8 shows it.
    std::optional<uint8_t> lengthCode;
    // Only for classic frames: in "123#1122334455667788_C" the length code is 12 and the end moves
    // back before the underscore; a non-hexadecimal last character gives -1 and fails like a code
    // below 9.
    if (!(info & RxInfo::CanFd) && end - p >= 2 && end[-2] == '_') {
        const int code = Hex(end[-1]);
        if (code < 9) {
            error = CANRX_TRANSLATABLE("CandumpLog", "a length code after _ is 9 to F, of a frame of 8 data bytes");
            return false;
        }
        lengthCode = static_cast<uint8_t>(code);
        end -= 2;
    }
    const auto count = ReadData(p, end, record.Data().data(), most, error);
    if (!count)
        return false;
    if (lengthCode) {
        // A length code of 9 to F is only kept for exactly 8 data bytes.
        if (*count != 8) {
            error = CANRX_TRANSLATABLE("CandumpLog", "a length code after _ is 9 to F, of a frame of 8 data bytes");
            return false;
        }
        record.SetInfo(static_cast<uint16_t>(info | *lengthCode));
        return true;
    }
    // The byte count becomes the length code; a count FdLengthCode has no code for is refused with
    // the list of valid sizes.
    const auto code = FdLengthCode(*count);
    if (!code) {
        error =
            CANRX_TRANSLATABLE("CandumpLog", "a CAN FD frame holds 0 to 8, 12, 16, 20, 24, 32, 48 or 64 data bytes");
        return false;
    }
    record.SetInfo(static_cast<uint16_t>(info | *code));
    return true;
}

} // namespace

CandumpLineKind ParseCandumpLineInto(std::string_view line, RxTelegram& record, const char*& error,
                                     std::string_view* interfaceName, bool* errorState)
{
    const char* p = line.data();
    const char* end = p + line.size();
    // Trailing carriage returns and blanks are dropped, so lines of CRLF files parse like LF
    // lines.
    while (end > p && (end[-1] == '\r' || IsBlank(end[-1])))
        --end;
    while (p < end && IsBlank(*p))
        ++p;
    if (p == end)
        return CandumpLineKind::Blank;
    if (*p == '#')
        return CandumpLineKind::Comment;

    const char* const badTime =
        CANRX_TRANSLATABLE("CandumpLog", "the line does not start with the time stamp (seconds.microseconds)");
    if (*p != '(') {
        error = badTime;
        return CandumpLineKind::Bad;
    }
    ++p;
    uint64_t seconds = 0;
    const char* digitsStart = p;
    // At most 11 digits are read, which fit a uint64_t; a twelfth digit leaves p on a digit
    // instead of the dot, so the line is bad.
    for (; p < end && IsDigit(*p) && p - digitsStart < 11; ++p)
        seconds = seconds * 10 + static_cast<uint64_t>(*p - '0');
    if (p == digitsStart || p == end || *p != '.') {
        error = badTime;
        return CandumpLineKind::Bad;
    }
    if (seconds > 0xFFFFFFFFu) {
        error = CANRX_TRANSLATABLE("CandumpLog", "the time stamp lies after the year 2106");
        return CandumpLineKind::Bad;
    }
    ++p;
    // Digits past the sixth (nanoseconds) are below what the store keeps.
    uint32_t micros = 0;
    digitsStart = p;
    // Up to nine fraction digits are accepted, only the first six kept.
    for (; p < end && IsDigit(*p); ++p)
        if (p - digitsStart < 6)
            micros = micros * 10 + static_cast<uint32_t>(*p - '0');
    const auto fraction = p - digitsStart;
    if (fraction == 0 || fraction > 9 || p == end || *p != ')') {
        error = badTime;
        return CandumpLineKind::Bad;
    }
    // Fewer than six digits are scaled: "(12.5)" reads 5, becomes 500000 µs, so 500 ms and 0 µs.
    for (auto i = fraction; i < 6; ++i)
        micros *= 10;
    ++p;
    // The microseconds are split into milliseconds and the rest: 123456 gives 123 ms and 456 µs.
    record.SetTime({static_cast<uint32_t>(seconds), static_cast<uint16_t>(micros / 1000),
                    static_cast<uint16_t>(micros % 1000)});

    // The interface: any name, not kept.
    const char* interfaceStart = p;
    while (p < end && IsBlank(*p))
        ++p;
    const char* nameStart = p;
    while (p < end && !IsBlank(*p))
        ++p;
    // The name must be separated from ")" by a blank, be non-empty and be followed by more text,
    // the frame.
    if (p == nameStart || nameStart == interfaceStart || p == end) {
        error = CANRX_TRANSLATABLE("CandumpLog", "the time stamp is not followed by an interface name and the frame");
        return CandumpLineKind::Bad;
    }
    if (interfaceName)
        *interfaceName = std::string_view(nameStart, static_cast<std::size_t>(p - nameStart));
    while (p < end && IsBlank(*p))
        ++p;
    const char* frameStart = p;
    while (p < end && !IsBlank(*p))
        ++p;
    const char* frameEnd = p;
    while (p < end && IsBlank(*p))
        ++p;
    bool transmitted = false;
    if (p < end) {
        // Anything after the frame must be a single direction character; two words or "TX" make
        // the line bad.
        if (p + 1 != end || (*p != 'R' && *p != 'r' && *p != 'T' && *p != 't')) {
            error = CANRX_TRANSLATABLE("CandumpLog", "after the frame only a direction mark, R or T, may follow");
            return CandumpLineKind::Bad;
        }
        transmitted = *p == 'T' || *p == 't';
    }
    if (!ParseFrame(frameStart, frameEnd, record, error, errorState))
        return CandumpLineKind::Bad;
    // Event records such as error frames take no direction, so a T mark on them is ignored.
    if (transmitted && !(record.Info() & RxInfo::EventRecord))
        record.SetInfo(record.Info() | RxInfo::SelfReceived);
    return CandumpLineKind::Frame;
}


CandumpLineKind ParseCandumpLine(std::string_view line, RxTelegram& record, const char*& error)
{
    // ParseCandumpLineInto only overwrites the fields it parses; resetting first keeps nothing
    // from the previous line.
    record = RxTelegram();
    return ParseCandumpLineInto(line, record, error);
}

bool ParseCandumpFrame(std::string_view frame, RxTelegram& record, const char*& error)
{
    // The frame alone, with no time stamp or interface; the record's time stays that of a default
    // record.
    record = RxTelegram();
    return ParseFrame(frame.data(), frame.data() + frame.size(), record, error);
}


namespace {

// Whether a line has the shape of a candump line: a time stamp in parentheses, an
// interface name and a frame. Whether the frame is good is the reader's question, so a
// log whose first lines are damaged is still a candump log with bad lines.
bool LooksLikeCandumpLine(std::string_view line)
{
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line[at] != '(')
        return false;
    const std::size_t close = line.find(')', at);
    // At least three characters between the parentheses, the shortest stamp being like "(1.2)".
    if (close == std::string_view::npos || close - at < 4)
        return false;
    const std::string_view stamp = line.substr(at + 1, close - at - 1);
    const std::size_t dot = stamp.find('.');
    // Looser than the parser: several dots pass here, and the reader then rejects the line.
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == stamp.size()
        || stamp.find_first_not_of("0123456789.") != std::string_view::npos)
        return false;
    std::string_view rest = line.substr(close + 1);
    const std::size_t name = rest.find_first_not_of(" \t");
    // Position 0 means no blank follows ")", which the parser also rejects.
    if (name == 0 || name == std::string_view::npos)
        return false;
    rest.remove_prefix(name);
    const std::size_t gap = rest.find_first_of(" \t");
    // The name must be followed by a blank and then some text that is not only blanks or a
    // carriage return.
    return gap != std::string_view::npos && rest.find_first_not_of(" \t\r", gap) != std::string_view::npos;
}

} // namespace

bool StartsLikeCandump(std::span<const uint8_t> head)
{
    // The head may end within a line: only whole lines count, and the first that is
    // neither blank nor a comment decides.
    std::string_view text = CandumpText(head);
    // A head of exactly LogHeadSize bytes may be cut inside a line, so everything after the last
    // newline is dropped; with no newline at all nothing remains and the result is false.
    if (head.size() == LogHeadSize)
        text = text.substr(0, text.rfind('\n') == std::string_view::npos ? 0 : text.rfind('\n') + 1);
    bool sawComment = false;
    while (!text.empty()) {
        const auto lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && line[first] != '#')
            return LooksLikeCandumpLine(line);
        sawComment = sawComment || first != std::string_view::npos;
        if (lineEnd == std::string_view::npos)
            break;
        text.remove_prefix(lineEnd + 1);
    }
    // A whole file of comments (and blank lines) is a log that recorded no telegram, not an
    // unknown file; a file of nothing at all says nothing of what it is.
    return sawComment && head.size() < LogHeadSize;
}

RxTelegram FromKernelErrorFrame(const KernelErrorFrame& frame)
{
    RxTelegram record;
    record.SetInfo(RxInfo::EventRecord);
    // Bus off is checked first, so a frame reporting both bus off and a controller overflow counts
    // as BusOff.
    if (frame.classes & ErrorClass::BusOff) {
        // Byte 10 of an event record holds its entry kind; for errors, byte 11 holds the error
        // code.
        record[10] = static_cast<uint8_t>(EntryKind::BusOff);
        return record;
    }
    if ((frame.classes & ErrorClass::Controller)
        && (frame.data[1] & (ControllerError::RxOverflow | ControllerError::TxOverflow))) {
        record[10] = static_cast<uint8_t>(EntryKind::Overrun);
        return record;
    }
    record[10] = static_cast<uint8_t>(EntryKind::Error);
    // A line that reports no bus error (a controller state alone) still stands for an
    // error frame; it gets the code for "none recorded".
    const uint8_t code = ErrorCodeOfKernelError(frame.classes, frame.data).value_or(0xFF);
    record[11] = code;
    return record;
}

} // namespace canrx

/*
 * Turns one TransportMessage into a text line, a CSV row or a JSON object, all built from the same
 * fields. MessageTimeText gives the shared time, and the helpers in the anonymous namespace escape
 * strings for each format (Quoted for CSV, JsonString for JSON), join frame numbers and flatten
 * the payload hex. MessageRecordHeader names the CSV columns in the order MessageRecord writes
 * them, so the two change together. Nothing is kept between calls.
 */
#include "protocols/MessageRecords.h"

#include "protocols/PayloadText.h"
#include "protocols/TransportErrors.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace canrx {

namespace {

std::string Quoted(const std::string& text)
{
    // Text is quoted only when it holds a comma, quote or line break, and each inner quote is
    // doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string JsonString(const std::string& text)
{
    std::string json = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    return json + "\"";
}

std::string FrameNumbers(const TransportMessage& message)
{
    std::string numbers;
    // Frame numbers are joined by single spaces, such as 3 4 5. The result is empty when the
    // message lists no frames.
    for (const uint32_t number : message.frames)
        numbers += (numbers.empty() ? "" : " ") + std::to_string(number);
    return numbers;
}

std::string PayloadHex(const TransportMessage& message)
{
    std::string hex = HexBytes(message.payload);
    // HexBytes puts a space between bytes, but CSV and JSON carry the payload as one run, such as
    // 0102FF.
    std::erase(hex, ' ');
    return hex;
}

// A cut message's CSV row says what it left out beside its error, as the text line does.
std::string ErrorAndCut(const TransportMessage& message)
{
    if (!message.IsCut())
        return message.errorText;
    return message.errorText.empty() ? CutText(message) : message.errorText + "; " + CutText(message);
}

} // namespace

std::string MessageTimeText(const TimeStamp& time)
{
    if (time.IsNoTime())
        return "-";
    // "%u.%06u" without snprintf: one per message of a long log.
    char text[24];
    // The seconds are written in decimal. The microseconds are then filled from the last digit
    // backward with leading zeros, so 5 microseconds give .000005.
    char* end = std::to_chars(text, text + 10, time.seconds).ptr;
    *end++ = '.';
    uint32_t micros = time.SubSecondMicros();
    for (int digit = 5; digit >= 0; --digit, micros /= 10)
        end[digit] = static_cast<char>('0' + micros % 10);
    return std::string(text, end + 6);
}

std::string MessageRecordHeader(MessageRecordFormat format)
{
    if (format != MessageRecordFormat::Csv)
        return {};
    return "time,channel,protocol,source,target,name,length,payload,decoded,error,frames";
}

std::string MessageRecord(const TransportMessage& message, MessageRecordFormat format)
{
    const std::string time = MessageTimeText(message.time);
    switch (format) {
    case MessageRecordFormat::Text: {
        // Appended into one buffer: a long log prints hundreds of thousands of these.
        const auto orDash = [](const std::string& text) { return text.empty() ? std::string_view("-") : std::string_view(text); };
        std::string line;
        line.reserve(80 + message.name.size() + message.payload.size() * 3 + message.decoded.size());
        line.append(time).append("  ").append(std::to_string(message.channel)).append("  ");
        // An empty source, target or name prints as "-", so every field keeps its place in the
        // line.
        line.append(ProtocolName(message.protocol)).append("  ").append(orDash(message.source)).append(" -> ");
        line.append(orDash(message.target)).append("  ").append(orDash(message.name)).append("  [");
        line.append(std::to_string(message.length)).append("] ");
        AppendHexBytes(line, message.payload);
        if (!message.decoded.empty())
            line += "  " + message.decoded;
        if (message.IsError())
            line += "  ERROR: " + message.errorText;
        if (message.IsCut())
            line += "  CUT: " + CutText(message);
        return line;
    }
    case MessageRecordFormat::Csv:
        // The column order must match MessageRecordHeader. An error and a cut share the error
        // column.
        return time + "," + std::to_string(message.channel) + "," + ProtocolName(message.protocol) + "," +
               Quoted(message.source) + "," + Quoted(message.target) + "," + Quoted(message.name) + "," +
               std::to_string(message.length) + "," + PayloadHex(message) + "," + Quoted(message.decoded) + "," +
               Quoted(ErrorAndCut(message)) + "," + FrameNumbers(message);
    case MessageRecordFormat::Json: {
        std::string frames;
        for (const uint32_t number : message.frames)
            frames += (frames.empty() ? "" : ",") + std::to_string(number);
        // In JSON the time is a bare number, or null when there is no time. The error is null
        // unless the message is an error, and the cut key appears only on a cut message. The
        // protocol is written with ProtocolKeyword, not the display name the other formats use.
        return "{\"time\":" + (message.time.IsNoTime() ? std::string("null") : time) +
               ",\"channel\":" + std::to_string(message.channel) + ",\"protocol\":\"" + ProtocolKeyword(message.protocol) +
               "\",\"source\":" + JsonString(message.source) + ",\"target\":" + JsonString(message.target) +
               ",\"name\":" + JsonString(message.name) + ",\"length\":" + std::to_string(message.length) +
               ",\"payload\":\"" + PayloadHex(message) + "\",\"decoded\":" + JsonString(message.decoded) +
               ",\"error\":" + (message.IsError() ? JsonString(message.errorText) : std::string("null")) +
               ",\"frames\":[" + frames + "]" +
               (message.IsCut() ? ",\"cut\":" + JsonString(CutText(message)) : std::string()) + "}";
    }
    }
    // Reached only for a format value outside the three cases, which gives an empty record.
    return {};
}

} // namespace canrx

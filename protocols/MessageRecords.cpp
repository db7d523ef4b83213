#include "protocols/MessageRecords.h"

#include "protocols/PayloadText.h"
#include "protocols/TransportErrors.h"

#include <cstdio>

namespace canrx {

namespace {

std::string Quoted(const std::string& text)
{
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
    for (const uint32_t number : message.frames)
        numbers += (numbers.empty() ? "" : " ") + std::to_string(number);
    return numbers;
}

std::string PayloadHex(const TransportMessage& message)
{
    std::string hex = HexBytes(message.payload);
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
    char text[32];
    std::snprintf(text, sizeof text, "%u.%06u", time.seconds, time.SubSecondMicros());
    return text;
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
        std::string line = time + "  " + std::to_string(message.channel) + "  " + ProtocolName(message.protocol) + "  " +
                           (message.source.empty() ? "-" : message.source) + " -> " +
                           (message.target.empty() ? "-" : message.target) + "  " +
                           (message.name.empty() ? "-" : message.name) + "  [" + std::to_string(message.length) + "] " +
                           HexBytes(message.payload);
        if (!message.decoded.empty())
            line += "  " + message.decoded;
        if (message.IsError())
            line += "  ERROR: " + message.errorText;
        if (message.IsCut())
            line += "  CUT: " + CutText(message);
        return line;
    }
    case MessageRecordFormat::Csv:
        return time + "," + std::to_string(message.channel) + "," + ProtocolName(message.protocol) + "," +
               Quoted(message.source) + "," + Quoted(message.target) + "," + Quoted(message.name) + "," +
               std::to_string(message.length) + "," + PayloadHex(message) + "," + Quoted(message.decoded) + "," +
               Quoted(ErrorAndCut(message)) + "," + FrameNumbers(message);
    case MessageRecordFormat::Json: {
        std::string frames;
        for (const uint32_t number : message.frames)
            frames += (frames.empty() ? "" : ",") + std::to_string(number);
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
    return {};
}

} // namespace canrx

/*
 * Turns the DBC model back into statement texts and, the other way, finds which message, signal or
 * attribute a statement's text is about. SubjectOf tokenizes only the first words of one statement
 * and records its keyword, the part of a message it belongs to, and the offsets and lengths of the
 * identifier and signal name within the text. MessageStatements, HeadStatements and
 * NetworkComments build statements from the model through QuotedText, NumberText and the local
 * helpers. lineEnd is the line break used between a message's signals, inside quoted texts and in
 * NS_. A message's statements come in a fixed order, each tagged with its MessagePart: definition,
 * transmitters, comments, cycle time, value descriptions, value types and multiplexor ranges.
 */
#include "symbols/DbcStatementText.h"

#include "symbols/DbcTokenizer.h"

#include <charconv>

namespace canrx::dbc {

namespace {

// Nothing for a token that is not a number or does not start with a uint32_t, e.g. 4294967296 or
// -1.
std::optional<uint32_t> IdentifierOf(const Token& token)
{
    uint32_t id = 0;
    if (token.kind != TokenKind::Number
        || std::from_chars(token.text.data(), token.text.data() + token.text.size(), id).ec != std::errc())
        return std::nullopt;
    return id;
}

// Keys are written signed, so a key read from 18446744073709551615 comes back as -1, the same
// 64-bit pattern.
std::string ValueKeyText(int64_t value)
{
    return std::to_string(value);
}

// The leading space is included, so None adds nothing; a multiplexed signal with value 3 gives "
// m3", a multiplexed multiplexor " m3M".
std::string MuxIndicator(const DbcSignal& signal)
{
    switch (signal.mux) {
    case MuxRole::None: return {};
    case MuxRole::Multiplexor: return " M";
    case MuxRole::Multiplexed: return " m" + std::to_string(signal.muxValue);
    case MuxRole::MultiplexedMultiplexor: return " m" + std::to_string(signal.muxValue) + "M";
    }
    return {};
}

// Tools mark a missing node with this name, and some readers need a word in its place.
constexpr std::string_view NoNode = "Vector__XXX";

// An empty list writes Vector__XXX so that the statement keeps a node word; {A, B} with "," gives
// "A,B".
std::string NodeList(const std::vector<std::string>& nodes, std::string_view separator)
{
    if (nodes.empty())
        return std::string(NoNode);
    std::string list;
    for (const auto& node : nodes)
        list += (list.empty() ? "" : std::string(separator)) + node;
    return list;
}

// Each pair becomes " key "text"", so {0, off} and {1, on} give ' 0 "off" 1 "on"'; callers append
// the closing " ;".
std::string ValueDescriptions(const std::vector<std::pair<int64_t, std::string>>& values, std::string_view lineEnd)
{
    std::string text;
    for (const auto& [value, description] : values)
        text += " " + ValueKeyText(value) + " " + QuotedText(description, lineEnd);
    return text;
}

} // namespace

StatementSubject SubjectOf(std::string_view statement)
{
    DbcTokenizer tokens(statement);
    std::vector<Token> words;
    // The words that name a subject stand within the first seven.
    for (int i = 0; i < 7; ++i) {
        Token token = tokens.Next();
        if (token.kind == TokenKind::End)
            break;
        words.push_back(token);
    }
    StatementSubject subject;
    if (words.empty())
        return subject;
    // Positions past the words read give one shared default Token, so the branches below can ask
    // any position without a size check.
    const auto word = [&](std::size_t i) -> const Token& {
        static const Token end;
        return i < words.size() ? words[i] : end;
    };
    subject.keyword = std::string(words[0].text);
    const auto messageAt = [&](std::size_t i) {
        subject.messageId = IdentifierOf(word(i));
        if (subject.messageId) {
            subject.idOffset = word(i).offset;
            subject.idLength = word(i).text.size();
        }
    };
    // A signal name is recorded only together with a message identifier, so a VAL_ on an
    // environment variable records neither.
    const auto signalAt = [&](std::size_t i) {
        if (word(i).kind != TokenKind::Name || !subject.messageId)
            return;
        subject.signalName = std::string(word(i).text);
        subject.signalOffset = word(i).offset;
        subject.signalLength = word(i).text.size();
    };
    const std::string_view keyword = words[0].text;
    if (keyword == "BO_") {
        subject.part = MessagePart::Definition;
        messageAt(1);
    } else if (keyword == "CM_" && (word(1).IsName("BO_") || word(1).IsName("SG_"))) {
        subject.part = MessagePart::Comment;
        messageAt(2);
        if (word(1).IsName("SG_"))
            signalAt(3);
    } else if (keyword == "VAL_" || keyword == "SIG_VALTYPE_" || keyword == "SG_MUL_VAL_") {
        subject.part = keyword == "VAL_" ? MessagePart::Values
                       : keyword == "SIG_VALTYPE_" ? MessagePart::ValueType : MessagePart::MuxValues;
        messageAt(1);
        signalAt(2);
    } else if (keyword == "BO_TX_BU_") {
        subject.part = MessagePart::Transmitters;
        messageAt(1);
    } else if (keyword == "BA_" || keyword == "BA_DEF_" || keyword == "BA_DEF_DEF_") {
        // A BA_DEF_ with an object type has its name third: 'BA_DEF_ BO_ "GenMsgCycleTime" INT 0
        // 65535;' has the name at 2, while BA_ and BA_DEF_DEF_ have it at 1.
        const std::size_t nameAt = keyword == "BA_DEF_" && word(1).kind == TokenKind::Name ? 2 : 1;
        if (word(nameAt).kind == TokenKind::Text)
            subject.attributeName = DbcTokenizer::TextValue(word(nameAt));
        // Only the cycle-time attribute on a message gets a part; any other BA_ keeps its
        // identifier and signal but stays MessagePart::None.
        if (keyword == "BA_" && word(2).IsName("BO_")) {
            messageAt(3);
            if (subject.attributeName == CycleTimeAttributeName)
                subject.part = MessagePart::CycleTime;
        } else if (keyword == "BA_" && word(2).IsName("SG_")) {
            messageAt(3);
            signalAt(4);
        }
    } else if (keyword == "BA_REL_") {
        // The layout is BA_REL_ "name" BU_SG_REL_ node SG_ identifier signal, or BA_REL_ "name"
        // BU_BO_REL_ node identifier.
        if (word(2).IsName("BU_SG_REL_") && word(4).IsName("SG_")) {
            messageAt(5);
            signalAt(6);
        } else if (word(2).IsName("BU_BO_REL_")) {
            messageAt(4);
        }
    } else if (keyword == "SIG_GROUP_") {
        messageAt(1);
    }
    if (subject.part != MessagePart::None && !subject.messageId)
        subject.part = MessagePart::None;  // a value description of an environment variable, say
    return subject;
}

// A message line with a leading space, e.g. ' SG_ Speed m1 : 8|16@1+ (0.1,0) [0|6553.5] "km/h"
// ECU'. The unit is always quoted with "\n" as its line end, whatever lineEnd the caller uses.
std::string SignalStatement(const DbcSignal& signal)
{
    return " SG_ " + signal.name + MuxIndicator(signal) + " : " + std::to_string(signal.startBit) + "|"
           + std::to_string(signal.length) + "@" + (signal.motorola ? "0" : "1") + (signal.isSigned ? "-" : "+") + " ("
           + NumberText(signal.factor) + "," + NumberText(signal.offset) + ") [" + NumberText(signal.minimum) + "|"
           + NumberText(signal.maximum) + "] " + QuotedText(signal.unit, "\n") + " " + NodeList(signal.receivers, ",");
}

std::string CycleTimeDefinition()
{
    return "BA_DEF_ BO_ \"" + std::string(CycleTimeAttributeName) + "\" INT 0 65535;";
}

// "C:\dir" stays as it is, "end\" becomes "end\\", a quote becomes \", and a newline becomes
// lineEnd.
std::string QuotedText(std::string_view text, std::string_view lineEnd)
{
    // A backslash is doubled only where the reader would otherwise take it for an
    // escape, so that readers that know no escapes read the same text.
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted += "\\\"";
        else if (c == '\\' && (i + 1 == text.size() || text[i + 1] == '"' || text[i + 1] == '\\'))
            quoted += "\\\\";
        else if (c == '\n')
            quoted += lineEnd;
        else
            quoted += c;
    }
    return quoted + "\"";
}

// std::to_chars without a format gives the shortest text that reads back to the same double, e.g.
// 0.1 as "0.1" and 1.0 as "1"; 32 characters hold any such text.
std::string NumberText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A statement is made only for what differs from nothing: cycle time 0, value type 0, and empty
// comments, value lists, transmitters and ranges are not written. An empty sender is written as
// Vector__XXX, and the signals are joined into the definition with lineEnd.
std::vector<DbcStatementTexts> MessageStatements(const DbcMessage& message, std::string_view lineEnd)
{
    std::vector<DbcStatementTexts> statements;
    const std::string id = std::to_string(message.id);
    std::string definition = "BO_ " + id + " " + message.name + ": " + std::to_string(message.size) + " "
                             + (message.sender.empty() ? std::string(NoNode) : message.sender);
    for (const auto& signal : message.signals)
        definition += std::string(lineEnd) + SignalStatement(signal);
    statements.push_back({MessagePart::Definition, std::move(definition)});
    if (!message.transmitters.empty())
        statements.push_back({MessagePart::Transmitters, "BO_TX_BU_ " + id + " : " + NodeList(message.transmitters, ",") + ";"});
    if (!message.comment.empty())
        statements.push_back({MessagePart::Comment, "CM_ BO_ " + id + " " + QuotedText(message.comment, lineEnd) + ";"});
    for (const auto& signal : message.signals)
        if (!signal.comment.empty())
            statements.push_back(
                {MessagePart::Comment, "CM_ SG_ " + id + " " + signal.name + " " + QuotedText(signal.comment, lineEnd) + ";"});
    if (message.cycleTime != 0)
        statements.push_back({MessagePart::CycleTime, "BA_ \"" + std::string(CycleTimeAttributeName) + "\" BO_ " + id + " "
                                                          + std::to_string(message.cycleTime) + ";"});
    for (const auto& signal : message.signals)
        if (!signal.values.empty())
            statements.push_back(
                {MessagePart::Values, "VAL_ " + id + " " + signal.name + ValueDescriptions(signal.values, lineEnd) + " ;"});
    for (const auto& signal : message.signals)
        if (signal.valueType != 0)
            statements.push_back({MessagePart::ValueType,
                                  "SIG_VALTYPE_ " + id + " " + signal.name + " : " + std::to_string(signal.valueType) + ";"});
    for (const auto& signal : message.signals) {
        if (signal.muxRanges.empty())
            continue;
        std::string ranges;
        // Ranges {1,3} and {5,5} give " 1-3, 5-5".
        for (const auto& [low, high] : signal.muxRanges)
            ranges += (ranges.empty() ? " " : ", ") + std::to_string(low) + "-" + std::to_string(high);
        statements.push_back({MessagePart::MuxValues, "SG_MUL_VAL_ " + id + " " + signal.name + " " + signal.muxSwitch + ranges + ";"});
    }
    return statements;
}

// NS_ is always written with the same fixed keyword list and BS_ always empty. Nodes follow "BU_:"
// separated by spaces, e.g. "BU_: A B"; an empty list leaves "BU_:" alone. Each value table
// becomes one VAL_TABLE_ statement.
std::vector<std::string> HeadStatements(const DbcModel& model, std::string_view lineEnd)
{
    const std::string end(lineEnd);
    std::string newSymbols = "NS_ :";
    for (const char* keyword : {"NS_DESC_", "CM_", "BA_DEF_", "BA_", "VAL_", "BA_DEF_DEF_", "VAL_TABLE_", "SIG_GROUP_",
                                "SIG_VALTYPE_", "BO_TX_BU_", "BA_DEF_REL_", "BA_REL_", "BA_DEF_DEF_REL_", "SG_MUL_VAL_"})
        newSymbols += end + "\t" + keyword;
    std::vector<std::string> statements = {"VERSION " + QuotedText(model.version, lineEnd), newSymbols, "BS_:",
                                           "BU_:" + std::string(model.nodes.empty() ? "" : " ")};
    // The comparison is by address, so only the last element omits the space, even when a name
    // occurs twice.
    for (const auto& node : model.nodes)
        statements.back() += node + (&node == &model.nodes.back() ? "" : " ");
    for (const auto& table : model.valueTables)
        statements.push_back("VAL_TABLE_ " + table.name + ValueDescriptions(table.values, lineEnd) + " ;");
    return statements;
}

// The file comment comes first, followed by the node comments in the model's order.
std::vector<std::string> NetworkComments(const DbcModel& model, std::string_view lineEnd)
{
    std::vector<std::string> statements;
    if (!model.fileComment.empty())
        statements.push_back("CM_ " + QuotedText(model.fileComment, lineEnd) + ";");
    for (const auto& [node, comment] : model.nodeComments)
        statements.push_back("CM_ BU_ " + node + " " + QuotedText(comment, lineEnd) + ";");
    return statements;
}

} // namespace canrx::dbc

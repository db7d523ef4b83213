// The attributes that have a place in the model: a message's cycle time, and the two
// that flag J1939 parameter groups. A file declares a J1939 network by its ProtocolType;
// each message's VFrameFormat (an enumeration whose labels the file defines, so a value
// is read through its label) names it a parameter group or a plain extended frame.
// Every other attribute, definition and default is skipped with a warning.

#include "symbols/DbcStatementParser.h"

#include <cmath>
#include <limits>

namespace canrx::dbc {

namespace {

constexpr std::string_view CycleTimeAttribute = "GenMsgCycleTime";
constexpr std::string_view ProtocolTypeAttribute = "ProtocolType";
constexpr std::string_view FrameFormatAttribute = "VFrameFormat";
constexpr std::string_view J1939Protocol = "J1939";
constexpr std::string_view J1939FrameFormat = "J1939PG";
// Bit 31 of a DBC message identifier marks a 29-bit frame; ApplyJ1939Flags passes over messages
// without it.
constexpr uint32_t DbcExtendedFlag = 0x80000000u;

bool IsName(const Token& token, std::string_view name)
{
    return token.kind == TokenKind::Text && token.text == name;
}

// Frame formats that say a 29-bit message is no parameter group.
bool IsPlainExtendedFormat(std::string_view label)
{
    return label == "ExtendedCAN" || label == "ExtendedCAN_FD";
}

// Warning passed to SkipUnused for every attribute statement ParseAttribute does not read; the
// macro leaves the text unchanged.
const char* const OtherAttributes = CANRX_TRANSLATABLE("DbcParser", "attributes other than the cycle time "
                                                                    "(GenMsgCycleTime) and the J1939 flags "
                                                                    "(ProtocolType, VFrameFormat) are not used");

} // namespace

void DbcStatementParser::ParseAttribute(const Token& keyword)
{
    // Files hold thousands of other attributes: only these names look further.
    const Token& name = m_tokens.Peek();
    // Dispatch peeks two tokens without consuming any, so a statement that matches no case reaches
    // SkipUnused whole. Cycle time and frame format are kept only at message level (BO_).
    if (IsName(name, CycleTimeAttribute) && m_tokens.PeekSecond().IsName("BO_"))
        return ParseCycleTime();
    if (IsName(name, FrameFormatAttribute) && m_tokens.PeekSecond().IsName("BO_"))
        return ParseFrameFormat();
    if (IsName(name, ProtocolTypeAttribute) && m_tokens.PeekSecond().kind == TokenKind::Text) {
        m_tokens.Next();
        m_protocolType = DbcTokenizer::TextValue(m_tokens.Next());
        return EndStatement();
    }
    SkipUnused(keyword, keyword.text, OtherAttributes);
}

void DbcStatementParser::ParseCycleTime()
{
    m_tokens.Next();
    m_tokens.Next();
    const Token id = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
    const Token time = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the cycle time"));
    EndStatement();
    // The statement is read to its end before the lookup, so an unknown identifier still leaves
    // the tokens at the next statement.
    DbcMessage* message = MessageById(
        id, CANRX_TRANSLATABLE("DbcParser", "cycle time for message %1, which the file does not define, ignored"));
    const auto value = NumberValue<double>(time, CANRX_TRANSLATABLE("DbcParser", "the cycle time"));
    if (!message)
        return;
    // Bounds are checked before rounding so the cast cannot overflow: 100.4 becomes 100, while -5
    // or 5e12 only warns and leaves the message's cycle time as it was.
    if (!value || *value < 0 || *value > std::numeric_limits<uint32_t>::max()) {
        Warn("cycle time", time.line,
             Substituted(Translated("DbcParser", "message %1 has the cycle time %2, which is not a number of "
                                                 "milliseconds; ignored"),
                         {message->name, EscapeControlCharacters(time.text)}));
        return;
    }
    message->cycleTime = static_cast<uint32_t>(std::lround(*value));
    // Marks the message, by its position in m_model.messages, so that ApplyDefaultCycleTime fills
    // in only the others.
    m_cycleTimeGiven[static_cast<std::size_t>(message - m_model.messages.data())] = true;
}

// BA_ "VFrameFormat" BO_ <message> <value>;
void DbcStatementParser::ParseFrameFormat()
{
    m_tokens.Next();
    m_tokens.Next();
    const Token id = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
    const FrameFormatValue value = ReadFrameFormat();
    EndStatement();
    // Kept unresolved; ApplyJ1939Flags turns it into a label through FrameFormatLabel. A later
    // statement for the same message replaces it.
    if (DbcMessage* message = MessageById(
            id, CANRX_TRANSLATABLE("DbcParser", "frame format for message %1, which the file does not define, ignored")))
        m_frameFormats[static_cast<std::size_t>(message - m_model.messages.data())] = value;
}

DbcStatementParser::FrameFormatValue DbcStatementParser::ReadFrameFormat()
{
    const char* const what = CANRX_TRANSLATABLE("DbcParser", "the frame format");
    const Token value = m_tokens.Next();
    FrameFormatValue format;
    format.line = value.line;
    // A number is an index into the enumeration's labels; one NumberValue cannot read becomes the
    // maximum and so fails the range test later. A text is the label itself.
    if (value.kind == TokenKind::Number)
        format.index = NumberValue<uint64_t>(value, what).value_or(std::numeric_limits<uint64_t>::max());
    else if (value.kind == TokenKind::Text)
        format.label = DbcTokenizer::TextValue(value);
    else
        FailExpected(value, what);
    format.written = EscapeControlCharacters(value.text);
    return format;
}

// BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG",...;
void DbcStatementParser::ParseAttributeDefinition(const Token& keyword)
{
    const char* const otherDefinitions = CANRX_TRANSLATABLE("DbcParser", "attribute definitions are not used");
    // Only the BO_ VFrameFormat definition is read, and only as an enumeration; any other is
    // skipped as unused.
    if (!m_tokens.Peek().IsName("BO_") || !IsName(m_tokens.PeekSecond(), FrameFormatAttribute))
        return SkipUnused(keyword, keyword.text, otherDefinitions);
    m_tokens.Next();
    m_tokens.Next();
    if (!m_tokens.Peek().IsName("ENUM"))
        return SkipUnused(keyword, keyword.text, otherDefinitions);
    m_tokens.Next();
    // The grammar allows an empty list; tools leave a comma after the last label.
    std::vector<std::string> labels;
    // After a comma the loop stops at the first token that is not text, so "A","B",; reads two
    // labels, and an empty list reads none.
    while (m_tokens.Peek().kind == TokenKind::Text) {
        labels.push_back(DbcTokenizer::TextValue(m_tokens.Next()));
        if (!AcceptMark(','))
            break;
    }
    EndStatement();
    // A later definition replaces the earlier labels rather than adding to them.
    m_frameFormatLabels = std::move(labels);
}

void DbcStatementParser::ParseAttributeDefault(const Token& keyword)
{
    const Token& name = m_tokens.Peek();
    if (IsName(name, FrameFormatAttribute)) {
        m_tokens.Next();
        m_defaultFrameFormat = ReadFrameFormat();
        return EndStatement();
    }
    if (IsName(name, ProtocolTypeAttribute) && m_tokens.PeekSecond().kind == TokenKind::Text) {
        m_tokens.Next();
        m_defaultProtocolType = DbcTokenizer::TextValue(m_tokens.Next());
        return EndStatement();
    }
    if (!IsName(name, CycleTimeAttribute))
        return SkipUnused(keyword, keyword.text,
                          CANRX_TRANSLATABLE("DbcParser", "defaults of attributes other than the cycle time "
                                                          "(GenMsgCycleTime) and the J1939 flags (ProtocolType, "
                                                          "VFrameFormat) are not used"));
    m_tokens.Next();
    const Token time = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the cycle time"));
    EndStatement();
    const auto value = NumberValue<double>(time, CANRX_TRANSLATABLE("DbcParser", "the cycle time"));
    // Unlike ParseCycleTime, this gives no warning for an unusable default and leaves
    // m_defaultCycleTime as it was.
    if (value && *value >= 0 && *value <= std::numeric_limits<uint32_t>::max())
        m_defaultCycleTime = static_cast<uint32_t>(std::lround(*value));
}

void DbcStatementParser::ApplyDefaultCycleTime()
{
    if (!m_defaultCycleTime)
        return;
    for (std::size_t i = 0; i < m_model.messages.size(); ++i)
        if (!m_cycleTimeGiven[i])
            m_model.messages[i].cycleTime = *m_defaultCycleTime;
}

std::optional<std::string> DbcStatementParser::FrameFormatLabel(const FrameFormatValue& value)
{
    // Without an index the value was written as text and is its own label. With the labels
    // StandardCAN, ExtendedCAN, reserved, J1939PG, index 3 gives J1939PG.
    if (!value.index)
        return value.label;
    if (*value.index < m_frameFormatLabels.size())
        return m_frameFormatLabels[*value.index];
    Warn("frame format", value.line,
         Substituted(Translated("DbcParser", "the frame format %1 is not among the values VFrameFormat is defined "
                                             "with (BA_DEF_); ignored"),
                     {value.written}));
    return std::nullopt;
}

// A 29-bit message is a parameter group when its frame format (its own, else the
// default) says so, and in a J1939 network unless that format is a plain extended one.
void DbcStatementParser::ApplyJ1939Flags()
{
    // A ProtocolType given by BA_ wins over its BA_DEF_DEF_ default; with neither, the network is
    // not J1939.
    const bool j1939Network = m_protocolType.value_or(m_defaultProtocolType.value_or("")) == J1939Protocol;
    // With no J1939 network and no frame format at all, the flags stay as the model has them.
    if (!j1939Network && !m_defaultFrameFormat && m_frameFormats.empty())
        return;
    // Resolved once, so an unknown default index warns once rather than for each message.
    const std::optional<std::string> defaultLabel =
        m_defaultFrameFormat ? FrameFormatLabel(*m_defaultFrameFormat) : std::nullopt;
    for (std::size_t i = 0; i < m_model.messages.size(); ++i) {
        DbcMessage& message = m_model.messages[i];
        std::optional<std::string> label = defaultLabel;
        // A message's own format replaces the default only when it resolves; an unknown index
        // falls back to the default label.
        if (const auto own = m_frameFormats.find(i); own != m_frameFormats.end())
            if (auto ownLabel = FrameFormatLabel(own->second))
                label = std::move(ownLabel);
        // Labels are resolved before this test, so a bad frame format on an 11-bit message still
        // warns.
        if ((message.id & DbcExtendedFlag) == 0)
            continue;
        // In a J1939 network a 29-bit message labelled ExtendedCAN is no group, while one labelled
        // StandardCAN or with no label is; outside J1939 only J1939PG makes a group.
        message.j1939Group = label == J1939FrameFormat || (j1939Network && !(label && IsPlainExtendedFormat(*label)));
    }
}

} // namespace canrx::dbc

// The statements that refer to messages and signals defined before them, and the word
// by word reading the statements share.

#include "symbols/DbcStatementParser.h"

#include <cmath>
#include <limits>

namespace canrx::dbc {

// Every parse error ends here: the token's line and the column the tokenizer computes for it
// become the SyntaxError that ParseDbc throws.
void DbcStatementParser::Fail(const Token& at, std::string what) const
{
    throw SyntaxError{at.line, m_tokens.Column(at), std::move(what)};
}

// Describes the offending token for an error message. The end of the file is named in words, and
// any quoted text, closed or not, shows as a lone double quote. Anything else is quoted with
// control characters escaped and cut to 40 characters, so a 50-character name shows its first 40
// followed by "...".
std::string DbcStatementParser::Found(const Token& token) const
{
    switch (token.kind) {
    case TokenKind::End: return Translated("DbcParser", "the end of the file");
    case TokenKind::Text:
    case TokenKind::UnclosedText: return "'\"'";
    default: {
        constexpr std::size_t shown = 40;
        std::string text = EscapeControlCharacters(token.text.substr(0, shown));
        return "'" + text + (token.text.size() > shown ? "...'" : "'");
    }
    }
}

// `what` is a marked text that is translated here, so callers pass the untranslated literal.
void DbcStatementParser::FailExpected(const Token& found, const char* what) const
{
    Fail(found, Substituted(Translated("DbcParser", "expected %1, found %2"), {Translated("DbcParser", what), Found(found)}));
}

// Consumes the next token whatever it is; only a Name is returned, and anything else fails with
// `what` as the thing expected.
Token DbcStatementParser::ExpectName(const char* what)
{
    const Token token = m_tokens.Next();
    if (token.kind != TokenKind::Name)
        FailExpected(token, what);
    return token;
}

// The token is returned unconverted; callers read it with NumberValue or ValueKey, so the range
// they need decides what counts as too large.
Token DbcStatementParser::ExpectNumber(const char* what)
{
    const Token token = m_tokens.Next();
    if (token.kind != TokenKind::Number)
        FailExpected(token, what);
    return token;
}

std::string DbcStatementParser::ExpectText(const char* what)
{
    const Token token = m_tokens.Next();
    // An unclosed text gets its own message before the general one; otherwise it would be reported
    // as "found '"'", since Found shows every text that way.
    if (token.kind == TokenKind::UnclosedText)
        Fail(token, Substituted(Translated("DbcParser", "%1 is not closed by a double quote"), {Translated("DbcParser", what)}));
    if (token.kind != TokenKind::Text)
        Fail(token, Substituted(Translated("DbcParser", "expected %1 in double quotes, found %2"),
                                {Translated("DbcParser", what), Found(token)}));
    return DbcTokenizer::TextValue(token);
}

// Optional punctuation: the mark is consumed only when it is next, and any other token is left for
// the caller.
bool DbcStatementParser::AcceptMark(char mark)
{
    if (!m_tokens.Peek().IsMark(mark))
        return false;
    m_tokens.Next();
    return true;
}

void DbcStatementParser::ExpectMark(char mark)
{
    const Token token = m_tokens.Next();
    if (!token.IsMark(mark))
        Fail(token, Substituted(Translated("DbcParser", "expected %1, found %2"), {std::string("'") + mark + "'", Found(token)}));
}

// A missing ";" is tolerated only when the next token opens a line or is the end of the file. For
// example, a VAL_ statement followed by a line starting with CM_ ends there, but a further word on
// the same line fails as "expected ';'". Nothing is consumed when the ";" is missing.
void DbcStatementParser::EndStatement()
{
    const Token& next = m_tokens.Peek();
    if (next.IsMark(';')) {
        m_tokens.Next();
        return;
    }
    if (next.kind != TokenKind::End && !next.opensLine)
        Fail(next, Substituted(Translated("DbcParser", "expected %1, found %2"), {"';'", Found(next)}));
}

// Integers are tried as int64_t first and then, when not negative, as uint64_t with the bit
// pattern kept, so 18446744073709551615 becomes -1. A number with a point or an exponent counts
// only when it is whole and within [-2^63, 2^63): 3.0 gives 3, while 2.5 gives the warning and
// nothing.
std::optional<int64_t> DbcStatementParser::ValueKey(const Token& number)
{
    const char* const what = CANRX_TRANSLATABLE("DbcParser", "a value");
    if (number.text.find_first_of(".eE") == std::string_view::npos) {
        if (const auto value = NumberValue<int64_t>(number, what))
            return value;
        // A negative text would not parse as unsigned, and NumberValue would then fail with a
        // syntax error. A negative value beyond int64_t therefore goes straight to the warning.
        if (number.text[0] != '-')
            if (const auto value = NumberValue<uint64_t>(number, what))
                return static_cast<int64_t>(*value);
    } else if (const auto value = NumberValue<double>(number, what);
               value && std::trunc(*value) == *value && *value >= -0x1p63 && *value < 0x1p63) {
        return static_cast<int64_t>(*value);
    }
    Warn("value key", number.line,
         Substituted(Translated("DbcParser", "the value %1 is not a whole number of at most 64 bits; its text is left out"),
                     {EscapeControlCharacters(number.text)}));
    return std::nullopt;
}

// An identifier is found through m_messageIndex, which points at that identifier's last
// definition. A message that was left out yields null without a warning. An undefined or
// over-large identifier yields null with the warning `unknown`, whose text also serves as the
// warning's kind.
DbcMessage* DbcStatementParser::MessageById(const Token& id, const char* unknown)
{
    const auto value = NumberValue<uint64_t>(id, CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
    if (value) {
        if (const auto found = m_messageIndex.find(*value); found != m_messageIndex.end())
            return &m_model.messages[found->second];
        if (m_droppedMessages.count(*value) != 0)
            return nullptr;
    }
    Warn(unknown, id.line, Substituted(Translated("DbcParser", unknown), {EscapeControlCharacters(id.text)}));
    return nullptr;
}

// The lookup is the same as in MessageById, followed by FindSignal for the first signal of that
// name. One warning on the signal name's line covers both an undefined message and an undefined
// signal, while a message that was left out again gives null silently.
DbcSignal* DbcStatementParser::SignalOf(const Token& id, const Token& name, const char* unknown)
{
    const auto value = NumberValue<uint64_t>(id, CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
    if (value && m_droppedMessages.count(*value) != 0)
        return nullptr;
    const auto found = value ? m_messageIndex.find(*value) : m_messageIndex.end();
    DbcSignal* signal = found == m_messageIndex.end() ? nullptr : m_model.messages[found->second].FindSignal(name.text);
    if (!signal)
        Warn(unknown, name.line, Substituted(Translated("DbcParser", unknown), {name.text, EscapeControlCharacters(id.text)}));
    return signal;
}

// The token after CM_ chooses the target: bare text is the file comment, and BU_, BO_ or SG_ name
// a node, message or signal. EV_, any other name or a bare number skips the statement, and
// anything else fails. The comment text is read before its target is looked up, so the whole
// statement is consumed even when the target is undefined.
void DbcStatementParser::ParseComment(const Token& keyword)
{
    const char* const commentWhat = CANRX_TRANSLATABLE("DbcParser", "the comment");
    const Token target = m_tokens.Next();
    if (target.kind == TokenKind::UnclosedText)
        Fail(target, Substituted(Translated("DbcParser", "%1 is not closed by a double quote"), {Translated("DbcParser", commentWhat)}));
    if (target.kind == TokenKind::Text) {
        // Several file comments are joined, so "a" and then "b" give "a\nb".
        if (!m_model.fileComment.empty())
            m_model.fileComment += '\n';
        m_model.fileComment += DbcTokenizer::TextValue(target);
    } else if (target.IsName("BU_")) {
        std::string node(ExpectName(CANRX_TRANSLATABLE("DbcParser", "the node name")).text);
        // Node comments are kept in file order, duplicates included, and are not checked against
        // the BU_ list.
        m_model.nodeComments.emplace_back(std::move(node), ExpectText(commentWhat));
    } else if (target.IsName("BO_")) {
        const Token id = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
        std::string text = ExpectText(commentWhat);
        // A later comment on the same message, or in the SG_ branch on the same signal, replaces
        // the earlier one.
        if (DbcMessage* message = MessageById(
                id, CANRX_TRANSLATABLE("DbcParser", "comment for message %1, which the file does not define, ignored")))
            message->comment = std::move(text);
    } else if (target.IsName("SG_")) {
        const Token id = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
        const Token name = ExpectName(CANRX_TRANSLATABLE("DbcParser", "the signal name"));
        std::string text = ExpectText(commentWhat);
        if (DbcSignal* signal = SignalOf(id, name, CANRX_TRANSLATABLE("DbcParser", "comment for signal %1 of message %2, "
                                                                                   "which the file does not define, ignored")))
            signal->comment = std::move(text);
    } else if (target.IsName("EV_")) {
        // The return skips EndStatement, because the skip has already consumed the rest of the
        // statement.
        SkipUnused(keyword, "CM_ EV_", CANRX_TRANSLATABLE("DbcParser", "comments on environment variables are not used"));
        return;
    } else if (target.kind == TokenKind::Name) {
        SkipUnused(keyword, "CM_ ?", CANRX_TRANSLATABLE("DbcParser", "comments on objects other than nodes, messages "
                                                                     "and signals are not used"));
        return;
    } else if (target.kind == TokenKind::Number) {
        // Some tools write "CM_ 145 "text";": a number where BO_ or SG_ and the identifier belong.
        SkipUnused(keyword, "CM_ number", CANRX_TRANSLATABLE("DbcParser", "a comment on a bare number names no node, "
                                                                          "message or signal"));
        return;
    } else {
        FailExpected(target, CANRX_TRANSLATABLE("DbcParser", "BU_, BO_, SG_, EV_ or a comment in double quotes"));
    }
    EndStatement();
}

// A VAL_ whose first word is not a number names an environment variable. The descriptions and the
// ";" are read before the signal is looked up, so an undefined target still consumes its
// statement. A later VAL_ for the same signal replaces the earlier list and its line.
void DbcStatementParser::ParseSignalValues(const Token& keyword)
{
    if (m_tokens.Peek().kind != TokenKind::Number)
        return SkipUnused(keyword, "VAL_ EV_",
                          CANRX_TRANSLATABLE("DbcParser", "value descriptions of environment variables are not used"));
    const Token id = m_tokens.Next();
    const Token name = ExpectName(CANRX_TRANSLATABLE("DbcParser", "the signal name"));
    ValueDescriptions values = ParseValueDescriptions();
    EndStatement();
    if (DbcSignal* signal = SignalOf(id, name, CANRX_TRANSLATABLE("DbcParser", "value descriptions for signal %1 of "
                                                                               "message %2, which the file does not "
                                                                               "define, ignored"))) {
        signal->values = std::move(values);
        signal->valuesLine = keyword.line;
    }
}

void DbcStatementParser::ParseValueType(const Token& keyword)
{
    const Token id = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
    const Token name = ExpectName(CANRX_TRANSLATABLE("DbcParser", "the signal name"));
    // The ":" between the signal and the type is optional.
    AcceptMark(':');
    const char* const typeWhat = CANRX_TRANSLATABLE("DbcParser", "the value type (0, 1 or 2)");
    const auto type = NumberValue<uint64_t>(ExpectNumber(typeWhat), typeWhat);
    EndStatement();
    if (DbcSignal* signal = SignalOf(id, name, CANRX_TRANSLATABLE("DbcParser", "value type for signal %1 of message %2, "
                                                                               "which the file does not define, ignored"))) {
        // A type too large for 64 bits is stored as the largest uint64_t rather than dropped. It
        // then matches none of 0, 1 or 2, and in particular not the 0 of an integer signal.
        signal->valueType = type.value_or(std::numeric_limits<uint64_t>::max());
        signal->valueTypeLine = keyword.line;
    }
}

// SG_MUL_VAL_ <message> <signal> <multiplexor> <from>-<to>, ... ;
void DbcStatementParser::ParseMuxValues(const Token& keyword)
{
    // Every range is read before anything is looked up. A range whose start exceeds its end, or
    // whose bound lies beyond 64 bits, is dropped, and rangesInOrder records this so that one
    // warning follows once the target is known.
    const Token id = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
    const Token name = ExpectName(CANRX_TRANSLATABLE("DbcParser", "the signal name"));
    const Token muxSwitch = ExpectName(CANRX_TRANSLATABLE("DbcParser", "the multiplexor's name"));
    const char* const rangeWhat = CANRX_TRANSLATABLE("DbcParser", "a range of multiplexor values (from-to)");
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    bool rangesInOrder = true;
    do {
        const auto from = NumberValue<uint64_t>(ExpectNumber(rangeWhat), rangeWhat);
        // "1-3" reads as 1, '-', 3; "1 -3" as 1 and -3.
        Token to = m_tokens.Next();
        // A same-line token other than "-" or a negative number fails; a negative number loses its
        // sign on this copy of the token, so "-3" is read as 3.
        if (to.IsMark('-'))
            to = ExpectNumber(rangeWhat);
        else if (to.kind == TokenKind::Number && to.text[0] == '-')
            to.text.remove_prefix(1);
        else
            FailExpected(to, rangeWhat);
        // For example, "5-2" gives from 5 and last 2, so it is not stored and rangesInOrder
        // becomes false.
        const auto last = NumberValue<uint64_t>(to, rangeWhat);
        if (from && last && *from <= *last)
            ranges.emplace_back(*from, *last);
        else
            rangesInOrder = false;
    } while (AcceptMark(','));
    EndStatement();

    DbcSignal* signal = SignalOf(id, name, CANRX_TRANSLATABLE("DbcParser", "multiplexor values for signal %1 of message "
                                                                           "%2, which the file does not define, ignored"));
    if (!signal)
        return;
    // SignalOf found the signal, so this identifier parsed and is in m_messageIndex: at() finds
    // it, and rangeWhat is never shown.
    DbcMessage& message = m_model.messages[m_messageIndex.at(*NumberValue<uint64_t>(id, rangeWhat))];
    const DbcSignal* multiplexor = message.FindSignal(muxSwitch.text);
    // The switch must be a signal of the same message that is a multiplexor, either "M" or
    // "m<value>M". A signal already tied to one switch by an earlier SG_MUL_VAL_ may not name
    // another. Either failure drops all of this statement's ranges.
    if (!multiplexor || multiplexor->mux == MuxRole::None || multiplexor->mux == MuxRole::Multiplexed
        || (!signal->muxSwitch.empty() && signal->muxSwitch != muxSwitch.text)) {
        Warn("mux switch", keyword.line,
             Substituted(Translated("DbcParser", "signal %1 of message %2 depends on %3, which is no multiplexor of the "
                                                 "message or not the one named before; ignored"),
                         {signal->name, message.name, muxSwitch.text}));
        return;
    }
    // This warning comes only once the switch is accepted; the ranges that were in order are still
    // kept.
    if (!rangesInOrder)
        Warn("mux range", keyword.line,
             Substituted(Translated("DbcParser", "signal %1 of message %2 has a multiplexor range that is empty or beyond "
                                                 "64 bits; that range is ignored"),
                         {signal->name, message.name}));
    signal->muxSwitch = muxSwitch.text;
    // Ranges are appended, so several SG_MUL_VAL_ statements for one signal add up: "1-2" and then
    // "5-5" keep both.
    signal->muxRanges.insert(signal->muxRanges.end(), ranges.begin(), ranges.end());
    signal->muxRangesLine = keyword.line;
}

// BO_TX_BU_ <message> : <node>, <node> ... ;
void DbcStatementParser::ParseTransmitters(const Token&)
{
    // Node names are read until a token that is not a name or is a keyword, so a statement missing
    // its ";" stops at the next statement's keyword. Commas between names are optional. The nodes
    // are appended to those of earlier BO_TX_BU_ statements, without checking them against BU_.
    const Token id = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
    AcceptMark(':');
    std::vector<std::string> nodes;
    while (m_tokens.Peek().kind == TokenKind::Name && !IsKeyword(m_tokens.Peek().text)) {
        nodes.emplace_back(m_tokens.Next().text);
        AcceptMark(',');
    }
    EndStatement();
    if (DbcMessage* message = MessageById(
            id, CANRX_TRANSLATABLE("DbcParser", "transmitters for message %1, which the file does not define, ignored")))
        message->transmitters.insert(message->transmitters.end(), nodes.begin(), nodes.end());
}

} // namespace canrx::dbc

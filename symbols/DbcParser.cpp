/*
 * Parses DBC text into a DbcModel. ParseDbc recodes the text to UTF-8, then DbcStatementParser
 * reads one statement per keyword, dispatching on a keyword table, and finishes by applying
 * default cycle times and J1939 flags over the whole model. A syntax error ends the parse as a
 * SyntaxError, which ParseDbcText turns into a failure naming the line and column. Content the
 * model cannot hold, such as oversized messages or misplaced signals, is dropped with a warning
 * instead, and warnings of one kind are collected together. Keywords declared in the NS_ list but
 * not understood are skipped with a warning, while unknown undeclared ones are syntax errors.
 */
#include "symbols/DbcParser.h"

#include "platform/TextCodec.h"
#include "platform/Translatable.h"
#include "symbols/DbcStatementParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace canrx::dbc {

namespace {

// One value per statement kind handled; Unused covers every keyword that is recognized but skipped
// with a warning.
enum class Statement {
    Version, NewSymbols, BitTiming, Nodes, ValueTable, Message, Transmitters, Comment, Attribute,
    AttributeDefinition, AttributeDefault, SignalValues, ValueType, MuxValues, Signal, Unused
};

struct StatementKind {
    Statement statement;
    const char* whyNotUsed = nullptr;  // for Unused: a marked text of the context "DbcParser"
};

const std::unordered_map<std::string_view, StatementKind>& Keywords()
{
    // Built once on first use. Lookup is by the exact keyword, so prefixes such as BA_DEF_ and
    // BA_DEF_DEF_, or SG_ and SG_MUL_VAL_, never clash.
    static const std::unordered_map<std::string_view, StatementKind> keywords = {
        {"VERSION", {Statement::Version}},
        {"NS_", {Statement::NewSymbols}},
        {"BS_", {Statement::BitTiming}},
        {"BU_", {Statement::Nodes}},
        {"VAL_TABLE_", {Statement::ValueTable}},
        {"BO_", {Statement::Message}},
        {"SG_", {Statement::Signal}},
        {"BO_TX_BU_", {Statement::Transmitters}},
        {"CM_", {Statement::Comment}},
        {"BA_", {Statement::Attribute}},
        {"BA_DEF_DEF_", {Statement::AttributeDefault}},
        {"VAL_", {Statement::SignalValues}},
        {"SIG_VALTYPE_", {Statement::ValueType}},
        {"SG_MUL_VAL_", {Statement::MuxValues}},
        {"BA_DEF_", {Statement::AttributeDefinition}},
        {"BA_DEF_REL_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "relation attributes are not used")}},
        {"BA_DEF_DEF_REL_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "relation attributes are not used")}},
        {"BA_REL_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "relation attributes are not used")}},
        {"BA_DEF_SGTYPE_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "signal types are not used")}},
        {"BA_SGTYPE_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "signal types are not used")}},
        {"SGTYPE_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "signal types are not used")}},
        {"SGTYPE_VAL_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "signal types are not used")}},
        {"SIG_TYPE_REF_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "signal types are not used")}},
        {"SIGTYPE_VALTYPE_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "signal types are not used")}},
        {"SIG_GROUP_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "signal groups are not used")}},
        {"EV_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "environment variables are not used")}},
        {"ENVVAR_DATA_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "environment variables are not used")}},
        {"EV_DATA_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "environment variables are not used")}},
        {"CAT_DEF_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "categories are not used")}},
        {"CAT_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "categories are not used")}},
        {"FILTER", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "filters are not used")}},
        {"BU_SG_REL_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "node relations are not used")}},
        {"BU_EV_REL_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "node relations are not used")}},
        {"BU_BO_REL_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "node relations are not used")}},
        {"NS_DESC_", {Statement::Unused, CANRX_TRANSLATABLE("DbcParser", "keyword descriptions are not used")}},
    };
    return keywords;
}

// The pseudo message in which DBC editors keep the signals that belong to no message.
constexpr uint64_t IndependentSignalsId = 0xC0000000u;
// No frame carries more than 64 data bytes; larger messages are dropped and every signal must lie
// within them.
constexpr uint64_t MaxDataBytes = 64;

// Whether every bit of the signal lies within 64 data bytes. A Motorola signal runs from
// its start bit, the most significant, down to bit 0 of its byte and on from bit 7 of
// the next byte.
bool FitsInFrame(uint64_t startBit, uint64_t length, bool motorola)
{
    // Zero-length and over-64-bit signals never fit, nor does any start bit at or past bit 512.
    if (startBit >= MaxDataBytes * 8 || length == 0 || length > 64)
        return false;
    if (!motorola)
        return startBit + length <= MaxDataBytes * 8;
    // The bits from the start bit down to bit 0 of its byte: start bit 20 leaves 5 (bits 20 to
    // 16).
    const uint64_t bitsInFirstByte = startBit % 8 + 1;
    if (length <= bitsInFirstByte)
        return true;
    // The remaining bits fill whole bytes after the start byte, and the last byte reached must be
    // below 64: start 20, length 12 leaves 7 bits, one more byte, ending in byte 3; start 511,
    // length 9 needs byte 64 and fails.
    return startBit / 8 + (length - bitsInFirstByte + 7) / 8 < MaxDataBytes;
}

// The indicator after a signal's name: "M", "m<value>" or "m<value>M".
std::optional<MuxRole> MuxIndicator(std::string_view indicator, uint64_t& value, bool& valueInRange)
{
    // Set up front, so that indicators without a number leave it true.
    valueInRange = true;
    if (indicator == "M")
        return MuxRole::Multiplexor;
    // A lone "m" is refused here; the caller tells "m" and "mM" apart itself.
    if (indicator.size() < 2 || indicator[0] != 'm')
        return std::nullopt;
    const bool alsoMultiplexor = indicator.back() == 'M';
    // The digits sit between the 'm' and an optional trailing 'M': "m12M" (size 4, minus 2) and
    // "m12" (size 3, minus 1) both give "12"; "mM" gives none and is refused.
    const std::string_view digits = indicator.substr(1, indicator.size() - (alsoMultiplexor ? 2 : 1));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // A number too large for 64 bits still yields a role, but valueInRange turns false, so the
    // signal is later dropped with a warning rather than failing the parse.
    valueInRange = std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc();
    return alsoMultiplexor ? MuxRole::MultiplexedMultiplexor : MuxRole::Multiplexed;
}

} // namespace

DbcModel ParseDbc(std::string_view text, Warnings& warnings)
{
    // storage keeps any recoded text alive for the whole parse, since the parser reads through the
    // returned view.
    std::string storage;
    return DbcStatementParser(DbcTextAsUtf8(text, storage), warnings).Parse();
}

Result ParseDbcText(std::string_view text, DbcModel& model, Warnings& warnings)
{
    try {
        // The model is assigned only when the parse completes, so a syntax error leaves the
        // caller's model untouched; warnings added before the error stay in the caller's
        // collection.
        model = ParseDbc(text, warnings);
    } catch (const SyntaxError& error) {
        return Result::Failure(Substituted(Translated("DbcParser", "line %1, column %2: %3"),
                                           {std::to_string(error.line), std::to_string(error.column), error.what}));
    }
    return Result::Success();
}

void AppendWarningTexts(const Warnings& warnings, std::vector<std::string>& texts)
{
    // Sorting pointers leaves the warnings themselves in place; stable_sort keeps warnings of the
    // same line in the order they were added.
    std::vector<const Warning*> sorted;
    for (const auto& warning : warnings)
        sorted.push_back(&warning);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Warning* a, const Warning* b) { return a->line < b->line; });
    const std::string lineFormat = Translated("DbcParser", "line %1: %2");
    for (const Warning* warning : sorted)
        texts.push_back(Substituted(lineFormat, {std::to_string(warning->line), warning->text}));
}

DbcModel DbcStatementParser::Parse()
{
    // lastKeyword caches the previous statement's table entry, so long runs of one keyword, such
    // as many BA_ lines, skip the hash lookup. Its start entry matters only when the first keyword
    // is unknown, and then the comparison below fails anyway.
    auto lastKeyword = Keywords().begin();
    for (;;) {
        const Token keyword = m_tokens.Next();
        if (keyword.kind == TokenKind::End)
            break;
        if (keyword.kind != TokenKind::Name)
            FailExpected(keyword, CANRX_TRANSLATABLE("DbcParser", "a keyword"));
        // Every statement's start offset is recorded before its body is read, including statements
        // that are skipped.
        m_model.statementOffsets.push_back(keyword.offset);
        // Runs of one statement (a file's attribute lines) skip even the hash.
        if (keyword.text != lastKeyword->first)
            if (const auto found = Keywords().find(keyword.text); found != Keywords().end())
                lastKeyword = found;
        // An unknown word leaves lastKeyword on the previous entry, whose text differs, so found
        // becomes end().
        const auto found = keyword.text == lastKeyword->first ? lastKeyword : Keywords().end();
        if (found == Keywords().end()) {
            // Words named in the NS_ list are skipped with a warning; any other unknown word ends
            // the parse.
            if (m_declaredKeywords.count(std::string(keyword.text)) == 0)
                Fail(keyword, Substituted(Translated("DbcParser", "unknown keyword %1"), {EscapeControlCharacters(keyword.text)}));
            Skip(keyword, CANRX_TRANSLATABLE("DbcParser", "the file declares this keyword, but its meaning is unknown"));
            continue;
        }
        switch (found->second.statement) {
        case Statement::Version:
            m_model.version = ExpectText(CANRX_TRANSLATABLE("DbcParser", "the version text"));
            EndStatement();
            break;
        case Statement::NewSymbols: ParseNewSymbols(); break;
        case Statement::BitTiming:
            // The bus speed, obsolete: not a warning's worth.
            m_tokens.SkipStatement([this](std::string_view word, bool atColumnOne) { return OpensStatement(word, atColumnOne); });
            break;
        case Statement::Nodes: ParseNodes(); break;
        case Statement::ValueTable: {
            DbcValueTable table;
            table.line = keyword.line;
            table.name = ExpectName(CANRX_TRANSLATABLE("DbcParser", "the value table's name")).text;
            table.values = ParseValueDescriptions();
            m_model.valueTables.push_back(std::move(table));
            EndStatement();
            break;
        }
        case Statement::Message: ParseMessage(keyword); break;
        // SG_ is read only inside ParseMessage, so one met here ends the parse as a syntax error.
        case Statement::Signal: Fail(keyword, Translated("DbcParser", "a signal (SG_) outside a message"));
        case Statement::Transmitters: ParseTransmitters(keyword); break;
        case Statement::Comment: ParseComment(keyword); break;
        case Statement::Attribute: ParseAttribute(keyword); break;
        case Statement::AttributeDefinition: ParseAttributeDefinition(keyword); break;
        case Statement::AttributeDefault: ParseAttributeDefault(keyword); break;
        case Statement::SignalValues: ParseSignalValues(keyword); break;
        case Statement::ValueType: ParseValueType(keyword); break;
        case Statement::MuxValues: ParseMuxValues(keyword); break;
        case Statement::Unused: Skip(keyword, found->second.whyNotUsed); break;
        }
    }
    // Applied once the whole file is read, when every message and attribute is in the model.
    ApplyDefaultCycleTime();
    ApplyJ1939Flags();
    return std::move(m_model);
}

bool DbcStatementParser::IsKeyword(std::string_view word) const
{
    // The declared set is searched with a std::string key, so the emptiness check avoids building
    // one in the common case of no declared keywords.
    return Keywords().count(word) != 0 || (!m_declaredKeywords.empty() && m_declaredKeywords.count(std::string(word)) != 0);
}

// Where a ";" is missing, the next statement starts with its keyword on a line of its
// own. BU_, BO_, SG_ and EV_ also name objects inside statements ("CM_ BO_ 100 ..."), so
// they open a statement only at the line's very start.
bool DbcStatementParser::OpensStatement(std::string_view word, bool atColumnOne) const
{
    if (word == "BU_" || word == "BO_" || word == "SG_" || word == "EV_")
        return atColumnOne;
    return IsKeyword(word);
}

void DbcStatementParser::Skip(const Token& keyword, const char* whyNotUsed)
{
    SkipUnused(keyword, keyword.text, whyNotUsed);
}

void DbcStatementParser::SkipUnused(const Token& keyword, std::string_view kind, const char* whyNotUsed)
{
    // Skipped statements of one keyword share a warning: the first text serves for a single case,
    // the second when several occur. Substituting "%1" for itself leaves the placeholder in place,
    // so the warning collection can fill in the count.
    m_warnings.AddOfKind(kind, keyword.line, [&] {
        const std::string name(EscapeControlCharacters(keyword.text));
        const std::string why = Translated("DbcParser", whyNotUsed);
        return Warnings::Texts{
            Substituted(Translated("DbcParser", "%1 statement skipped: %2"), {name, why}),
            Substituted(Translated("DbcParser", "%1 %2 statements skipped (%3), the first on this line"),
                        {"%1", name, why})};
    });
    // SkipStatement stops at the statement's end or at the next statement's keyword, as judged by
    // OpensStatement; it fails only on an unclosed string, which is a syntax error.
    if (!m_tokens.SkipStatement([this](std::string_view word, bool atColumnOne) { return OpensStatement(word, atColumnOne); }))
        Fail(m_tokens.Peek(), Translated("DbcParser", "this text is not closed by a double quote"));
}

void DbcStatementParser::Warn(std::string_view kind, std::size_t line, std::string text)
{
    m_warnings.AddOfKind(kind, line, [&] {
        // The second text, used when several cases occur, takes the count as %1 and the first
        // case's text as %2.
        return Warnings::Texts{std::move(text), Translated("DbcParser", "%2 (%1 such cases, the first on this line)")};
    });
}

// The keywords the file uses, one after another: their list ends with a word that
// begins a statement (one followed by anything but another word: "BS_:", "BO_ 100"), or,
// where the list is indented, with the first word at a line's start.
void DbcStatementParser::ParseNewSymbols()
{
    // The colon after NS_ is taken when present.
    AcceptMark(':');
    bool indented = false;
    for (bool first = true;; first = false) {
        const Token& word = m_tokens.Peek();
        if (word.kind != TokenKind::Name)
            return;
        // A word is at a line's start only when it opens its line in column one.
        const bool atLineStart = word.opensLine && word.offset == word.lineStart;
        // The first word sets the layout: in an indented list, the first word back in column one
        // ends it.
        if (first)
            indented = !atLineStart;
        else if (indented && atLineStart)
            return;
        const Token after = m_tokens.PeekSecond();
        if (after.kind != TokenKind::Name && after.kind != TokenKind::End)
            return;
        // Only words missing from the keyword table are recorded, so standard keywords keep their
        // own meaning.
        if (Keywords().count(word.text) == 0)
            m_declaredKeywords.emplace(word.text);
        m_tokens.Next();
    }
}

void DbcStatementParser::ParseNodes()
{
    // Node names may be separated by blanks or commas; a keyword or any other token ends the list.
    AcceptMark(':');
    for (;;) {
        const Token& node = m_tokens.Peek();
        if (node.kind == TokenKind::Name && !IsKeyword(node.text))
            m_model.nodes.emplace_back(m_tokens.Next().text);
        else if (!AcceptMark(','))
            break;
    }
    EndStatement();
}

DbcStatementParser::ValueDescriptions DbcStatementParser::ParseValueDescriptions()
{
    ValueDescriptions values;
    while (m_tokens.Peek().kind == TokenKind::Number) {
        // An entry whose number ValueKey rejects is still read through its text, so the token
        // stream stays aligned, then dropped.
        const std::optional<int64_t> value = ValueKey(m_tokens.Next());
        std::string text = ExpectText(CANRX_TRANSLATABLE("DbcParser", "the value's text"));
        if (value)
            values.emplace_back(*value, std::move(text));
    }
    return values;
}

void DbcStatementParser::ParseMessage(const Token& keyword)
{
    DbcMessage message;
    message.line = keyword.line;
    const Token idToken = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
    // An identifier beyond 32 bits does not stop the parse: id 0 stands in while the whole
    // statement, signals included, is read, and the message is then left out.
    const auto id = NumberValue<uint32_t>(idToken, CANRX_TRANSLATABLE("DbcParser", "the message identifier"));
    message.id = id.value_or(0);
    message.name = ExpectName(CANRX_TRANSLATABLE("DbcParser", "the message name")).text;
    ExpectMark(':');
    const Token sizeToken = ExpectNumber(CANRX_TRANSLATABLE("DbcParser", "the message size"));
    const auto size = NumberValue<uint64_t>(sizeToken, CANRX_TRANSLATABLE("DbcParser", "the message size"));
    // An unrepresentable size becomes the largest value, so the size check below drops the
    // message.
    message.size = size.value_or(std::numeric_limits<uint64_t>::max());
    // The sender is optional; a keyword such as the first signal's SG_ is never taken for its
    // name.
    if (const Token& sender = m_tokens.Peek(); sender.kind == TokenKind::Name && !IsKeyword(sender.text))
        message.sender = m_tokens.Next().text;
    // Signals follow until a token other than SG_; a signal that is refused is left out while the
    // message stays.
    while (m_tokens.Peek().IsName("SG_")) {
        const Token signalKeyword = m_tokens.Next();
        if (auto signal = ParseSignal(signalKeyword, message))
            message.signals.push_back(std::move(*signal));
    }
    EndStatement();

    if (!id) {
        Warn("message identifier", message.line,
             Substituted(Translated("DbcParser", "message %1 has the identifier %2, which does not fit in 32 bits; left out"),
                         {message.name, idToken.text}));
        return;
    }
    // The independent-signals pseudo message is dropped without a warning, and oversized messages
    // are dropped with one. Both are marked dropped, and erasing the index means a message with
    // the same identifier read earlier is no longer found through it.
    if (message.id == IndependentSignalsId || message.size > MaxDataBytes) {
        if (message.id != IndependentSignalsId)
            Warn("message size", message.line,
                 Substituted(Translated("DbcParser", "message %1 has %2 data bytes; a frame holds at most 64; left out"),
                             {message.name, sizeToken.text}));
        m_droppedMessages.insert(message.id);
        m_messageIndex.erase(message.id);
        return;
    }
    // A later valid message with the same identifier takes over the index entry (the earlier one
    // stays in the list) and loses the dropped mark.
    m_droppedMessages.erase(message.id);
    m_messageIndex[message.id] = m_model.messages.size();
    m_model.messages.push_back(std::move(message));
    // One flag per kept message, parallel to m_model.messages, starting false.
    m_cycleTimeGiven.push_back(false);
}

std::optional<DbcSignal> DbcStatementParser::ParseSignal(const Token& keyword, const DbcMessage& message)
{
    DbcSignal signal;
    signal.line = keyword.line;
    signal.name = ExpectName(CANRX_TRANSLATABLE("DbcParser", "the signal name")).text;
    // Collects every number out of range, so the whole signal is read before it is refused with
    // one warning instead of a syntax error.
    bool numbersInRange = true;
    bool withoutMuxValue = false;
    if (const Token& indicator = m_tokens.Peek(); !indicator.IsMark(':')) {
        const Token read = ExpectName(CANRX_TRANSLATABLE("DbcParser", "':' or a multiplexor indicator"));
        bool valueInRange = true;
        const auto role = MuxIndicator(read.text, signal.muxValue, valueInRange);
        // "m" and "mM" without a value are accepted here and reported once the signal is read; any
        // other word that is no indicator is a syntax error.
        if (read.text == "m" || read.text == "mM")
            withoutMuxValue = true;
        else if (!role)
            Fail(read, Substituted(Translated("DbcParser", "expected ':' or a multiplexor indicator (M, m<value>, "
                                                           "m<value>M), found '%1'"),
                                   {EscapeControlCharacters(read.text)}));
        // For "m" and "mM" the role is empty, so the signal counts as multiplexed; it is dropped
        // below anyway.
        signal.mux = role.value_or(MuxRole::Multiplexed);
        numbersInRange = valueInRange;
    }
    ExpectMark(':');
    const auto readNumber = [&](const char* what) -> Token { return ExpectNumber(what); };
    const auto unsignedValue = [&](const Token& token, const char* what) {
        const auto value = NumberValue<uint64_t>(token, what);
        numbersInRange = numbersInRange && value.has_value();
        return value.value_or(0);
    };
    const auto realValue = [&](const Token& token, const char* what) {
        const auto value = NumberValue<double>(token, what);
        numbersInRange = numbersInRange && value.has_value();
        return value.value_or(0.0);
    };
    const char* const startWhat = CANRX_TRANSLATABLE("DbcParser", "the start bit");
    const char* const lengthWhat = CANRX_TRANSLATABLE("DbcParser", "the signal length");
    signal.startBit = unsignedValue(readNumber(startWhat), startWhat);
    ExpectMark('|');
    signal.length = unsignedValue(readNumber(lengthWhat), lengthWhat);
    ExpectMark('@');
    const Token order = m_tokens.Next();
    // The byte order must be the token "0" or "1" exactly; "01" is refused.
    if (order.kind != TokenKind::Number || (order.text != "0" && order.text != "1"))
        FailExpected(order, CANRX_TRANSLATABLE("DbcParser", "0 (Motorola) or 1 (Intel) for the byte order"));
    signal.motorola = order.text == "0";
    const Token sign = m_tokens.Next();
    if (!sign.IsMark('+') && !sign.IsMark('-'))
        FailExpected(sign, CANRX_TRANSLATABLE("DbcParser", "'+' (unsigned) or '-' (signed) after the byte order"));
    signal.isSigned = sign.IsMark('-');
    const char* const whats[] = {CANRX_TRANSLATABLE("DbcParser", "the factor"), CANRX_TRANSLATABLE("DbcParser", "the offset"),
                                 CANRX_TRANSLATABLE("DbcParser", "the minimum"), CANRX_TRANSLATABLE("DbcParser", "the maximum")};
    ExpectMark('(');
    signal.factor = realValue(readNumber(whats[0]), whats[0]);
    ExpectMark(',');
    signal.offset = realValue(readNumber(whats[1]), whats[1]);
    ExpectMark(')');
    ExpectMark('[');
    signal.minimum = realValue(readNumber(whats[2]), whats[2]);
    ExpectMark('|');
    signal.maximum = realValue(readNumber(whats[3]), whats[3]);
    ExpectMark(']');
    signal.unit = ExpectText(CANRX_TRANSLATABLE("DbcParser", "the unit"));
    // The receivers, apart by commas or blanks. The first may stand on a line of its
    // own; after that a new line holds the next statement unless a comma continues.
    for (;;) {
        const Token& receiver = m_tokens.Peek();
        // A name on a new line is taken only as the first receiver; any further one on a new line
        // needs a comma before it.
        if (receiver.kind == TokenKind::Name && !IsKeyword(receiver.text)
            && (signal.receivers.empty() || !receiver.opensLine))
            signal.receivers.emplace_back(m_tokens.Next().text);
        else if (AcceptMark(','))
            signal.receivers.emplace_back(ExpectName(CANRX_TRANSLATABLE("DbcParser", "a receiving node")).text);
        else
            break;
    }

    // These checks run only after the whole signal is consumed, so the token stream stays aligned
    // whichever check drops it; the first check that fails gives the warning.
    if (withoutMuxValue) {
        Warn("mux indicator", signal.line,
             Substituted(Translated("DbcParser", "signal %1 of message %2 is multiplexed (m) without the multiplexor "
                                                 "value it shows under; left out"),
                         {signal.name, message.name}));
        return std::nullopt;
    }
    if (!numbersInRange) {
        Warn("signal number", signal.line,
             Substituted(Translated("DbcParser", "signal %1 of message %2 has a number beyond its range; left out"),
                         {signal.name, message.name}));
        return std::nullopt;
    }
    // An Intel signal at start bit 505 with length 10 would end past bit 511, so it is left out
    // here.
    if (!FitsInFrame(signal.startBit, signal.length, signal.motorola)) {
        Warn("signal placement", signal.line,
             Substituted(Translated("DbcParser", "signal %1 of message %2 (start bit %3, %4 bits) does not lie within "
                                                 "64 data bytes and 1 to 64 bits; left out"),
                         {signal.name, message.name, std::to_string(signal.startBit), std::to_string(signal.length)}));
        return std::nullopt;
    }
    return signal;
}

} // namespace canrx::dbc

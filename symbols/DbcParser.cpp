#include "symbols/DbcParser.h"

#include "platform/TextCodec.h"
#include "platform/Translatable.h"

#include <charconv>
#include <limits>
#include <unordered_map>

namespace canrx::dbc {

namespace {


// Statements a symbol file has no place for, with the words a warning names them by
// (marked texts of the context "DbcFile").
const std::unordered_map<std::string_view, const char*>& UnconvertedStatements()
{
    static const std::unordered_map<std::string_view, const char*> statements = {
        {"SG_MUL_VAL_", CANRX_TRANSLATABLE("DbcFile", "extended multiplexing (SG_MUL_VAL_)")},
        {"SIG_GROUP_", CANRX_TRANSLATABLE("DbcFile", "signal group (SIG_GROUP_)")},
        {"BA_DEF_", CANRX_TRANSLATABLE("DbcFile", "attribute definition (BA_DEF_)")},
        {"BA_DEF_DEF_", CANRX_TRANSLATABLE("DbcFile", "attribute default (BA_DEF_DEF_)")},
        {"BA_", CANRX_TRANSLATABLE("DbcFile", "attribute (BA_)")},
        {"BA_DEF_REL_", CANRX_TRANSLATABLE("DbcFile", "relation attribute definition (BA_DEF_REL_)")},
        {"BA_DEF_DEF_REL_", CANRX_TRANSLATABLE("DbcFile", "relation attribute default (BA_DEF_DEF_REL_)")},
        {"BA_REL_", CANRX_TRANSLATABLE("DbcFile", "relation attribute (BA_REL_)")},
        {"BA_DEF_SGTYPE_", CANRX_TRANSLATABLE("DbcFile", "signal type attribute definition (BA_DEF_SGTYPE_)")},
        {"BA_SGTYPE_", CANRX_TRANSLATABLE("DbcFile", "signal type attribute (BA_SGTYPE_)")},
        {"EV_", CANRX_TRANSLATABLE("DbcFile", "environment variable (EV_)")},
        {"ENVVAR_DATA_", CANRX_TRANSLATABLE("DbcFile", "environment variable data (ENVVAR_DATA_)")},
        {"EV_DATA_", CANRX_TRANSLATABLE("DbcFile", "environment variable data (EV_DATA_)")},
        {"SGTYPE_", CANRX_TRANSLATABLE("DbcFile", "signal type (SGTYPE_)")},
        {"SGTYPE_VAL_", CANRX_TRANSLATABLE("DbcFile", "signal type value descriptions (SGTYPE_VAL_)")},
        {"SIG_TYPE_REF_", CANRX_TRANSLATABLE("DbcFile", "signal type reference (SIG_TYPE_REF_)")},
        {"SIGTYPE_VALTYPE_", CANRX_TRANSLATABLE("DbcFile", "signal type value type (SIGTYPE_VALTYPE_)")},
        {"CAT_DEF_", CANRX_TRANSLATABLE("DbcFile", "category definition (CAT_DEF_)")},
        {"CAT_", CANRX_TRANSLATABLE("DbcFile", "category (CAT_)")},
        {"FILTER", CANRX_TRANSLATABLE("DbcFile", "filter (FILTER)")},
        {"BU_SG_REL_", CANRX_TRANSLATABLE("DbcFile", "node relation (BU_SG_REL_)")},
        {"BU_EV_REL_", CANRX_TRANSLATABLE("DbcFile", "node relation (BU_EV_REL_)")},
        {"BU_BO_REL_", CANRX_TRANSLATABLE("DbcFile", "node relation (BU_BO_REL_)")},
    };
    return statements;
}

bool IsNameCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 0x80;
}

bool IsNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

class DbcParser {
public:
    DbcParser(std::string_view text, Warnings& warnings) : m_text(text), m_warnings(warnings) {}

    // Throws SyntaxError.
    DbcModel Parse()
    {
        for (;;) {
            SkipBlanks();
            if (AtEnd())
                break;
            const std::size_t line = m_line;
            const std::size_t column = Column();
            const std::string_view keyword = Identifier(CANRX_TRANSLATABLE("DbcFile", "a keyword"));
            if (keyword == "VERSION") {
                String(CANRX_TRANSLATABLE("DbcFile", "the version text"));
            } else if (keyword == "NS_") {
                ParseNewSymbols();
            } else if (keyword == "BS_" || keyword == "BU_") {
                Expect(':');
                SkipLine();
            } else if (keyword == "VAL_TABLE_") {
                const std::string_view name = Identifier(CANRX_TRANSLATABLE("DbcFile", "the value table's name"));
                DbcValueTable table{line, std::string(name), ValueDescriptions()};
                m_model.valueTables.push_back(std::move(table));
            } else if (keyword == "BO_") {
                ParseMessage(line);
            } else if (keyword == "BO_TX_BU_") {
                // Further senders: a symbol file names no nodes at all.
                SkipStatement(line, column);
            } else if (keyword == "CM_") {
                ParseComment(line);
            } else if (keyword == "VAL_") {
                ParseValueDescriptions(line);
            } else if (keyword == "SIG_VALTYPE_") {
                ParseValueType(line);
            } else if (const auto unconverted = UnconvertedStatements().find(keyword);
                       unconverted != UnconvertedStatements().end()) {
                AddWarning(m_warnings, line,
                           Substituted(Translated("DbcFile", "%1 left out: a symbol file cannot hold it"),
                                       {Translated("DbcFile", unconverted->second)}));
                SkipStatement(line, column);
            } else if (keyword == "SG_") {
                FailAt(line, column, Translated("DbcFile", "a signal (SG_) outside a message"));
            } else {
                FailAt(line, column, Substituted(Translated("DbcFile", "unknown keyword %1"), {keyword}));
            }
        }
        return std::move(m_model);
    }

private:
    // Scanning.

    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    std::size_t Column() const { return m_pos - m_lineStart + 1; }

    void Advance()
    {
        if (m_text[m_pos] == '\n') {
            ++m_line;
            m_lineStart = m_pos + 1;
        }
        ++m_pos;
    }

    void SkipBlanks()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n'))
            Advance();
    }

    void SkipLine()
    {
        while (!AtEnd() && Peek() != '\n')
            ++m_pos;
    }

    [[noreturn]] void FailAt(std::size_t line, std::size_t column, std::string what) const
    {
        throw SyntaxError{line, column, std::move(what)};
    }

    // What stands where the parser is, for an error that says what it expected instead.
    std::string Found() const
    {
        return AtEnd() ? Translated("DbcFile", "the end of the file")
                       : "'" + EscapeControlCharacters(std::string_view(&m_text[m_pos], 1)) + "'";
    }

    // `what` is a marked text of the context "DbcFile", as are the other `what`s below.
    [[noreturn]] void Fail(const char* what) const { FailExpecting(Translated("DbcFile", what)); }

    [[noreturn]] void FailExpecting(const std::string& expected) const
    {
        FailAt(m_line, Column(), Substituted(Translated("DbcFile", "expected %1, found %2"), {expected, Found()}));
    }

    bool Accept(char c)
    {
        SkipBlanks();
        if (Peek() != c || AtEnd())
            return false;
        ++m_pos;
        return true;
    }

    void Expect(char c)
    {
        if (!Accept(c))
            FailExpecting(std::string("'") + c + "'");
    }

    std::string_view Run(bool (*belongs)(char))
    {
        SkipBlanks();
        const std::size_t start = m_pos;
        while (!AtEnd() && belongs(Peek()))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    std::string_view Identifier(const char* what)
    {
        const std::string_view name = Run(IsNameCharacter);
        if (name.empty())
            Fail(what);
        return name;
    }

    // The characters of a number, and where they start for an error about them.
    std::string_view NumberText(const char* what, std::size_t& column)
    {
        SkipBlanks();
        column = Column();
        std::string_view text = Run(IsNumberCharacter);
        if (text.empty())
            Fail(what);
        if (text.size() > 1 && text[0] == '+')
            text.remove_prefix(1);
        return text;
    }

    template <typename Number>
    Number ParseNumber(const char* what)
    {
        std::size_t column = 0;
        const std::string_view text = NumberText(what, column);
        Number value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            FailAt(m_line, column,
                   Substituted(Translated("DbcFile", "expected %1, found \"%2\""),
                               {Translated("DbcFile", what), EscapeControlCharacters(text)}));
        return value;
    }

    uint64_t Unsigned(const char* what) { return ParseNumber<uint64_t>(what); }
    int64_t Signed(const char* what) { return ParseNumber<int64_t>(what); }
    double Number(const char* what) { return ParseNumber<double>(what); }

    // A quoted text, which may run over several lines; \" and \\ stand for " and \.
    std::string String(const char* what)
    {
        SkipBlanks();
        if (Peek() != '"' || AtEnd())
            FailAt(m_line, Column(),
                   Substituted(Translated("DbcFile", "expected %1 in double quotes, found %2"),
                               {Translated("DbcFile", what), Found()}));
        const std::size_t line = m_line;
        const std::size_t column = Column();
        ++m_pos;
        std::string text;
        for (;;) {
            if (AtEnd())
                FailAt(line, column,
                       Substituted(Translated("DbcFile", "%1 is not closed by a double quote"),
                                   {Translated("DbcFile", what)}));
            const char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                return text;
            }
            if (c == '\\' && m_pos + 1 < m_text.size() && (m_text[m_pos + 1] == '"' || m_text[m_pos + 1] == '\\')) {
                text += m_text[m_pos + 1];
                m_pos += 2;
                continue;
            }
            if (c != '\r')
                text += c;
            Advance();
        }
    }

    // Up to and including the ';' that ends the statement, stepping over quoted texts.
    void SkipStatement(std::size_t line, std::size_t column)
    {
        for (;;) {
            SkipBlanks();
            if (AtEnd())
                FailAt(line, column, Translated("DbcFile", "the statement that starts here does not end with ';'"));
            if (Peek() == '"')
                String(CANRX_TRANSLATABLE("DbcFile", "a text"));
            else if (Peek() == ';') {
                ++m_pos;
                return;
            } else
                ++m_pos;
        }
    }

    // Statements.

    // The list of keywords the file uses, one per indented line; it ends with the first
    // word at the start of a line.
    void ParseNewSymbols()
    {
        Expect(':');
        for (;;) {
            SkipBlanks();
            if (AtEnd() || m_pos == m_lineStart)
                return;
            const std::size_t start = m_pos;
            const std::string_view symbol = Identifier(CANRX_TRANSLATABLE("DbcFile", "a keyword"));
            if (symbol == "BS_" || symbol == "BU_" || symbol == "BO_") {
                m_pos = start;
                return;
            }
        }
    }

    std::vector<std::pair<int64_t, std::string>> ValueDescriptions()
    {
        std::vector<std::pair<int64_t, std::string>> values;
        while (!Accept(';')) {
            const int64_t value = Signed(CANRX_TRANSLATABLE("DbcFile", "a value or ';'"));
            values.emplace_back(value, String(CANRX_TRANSLATABLE("DbcFile", "the value's text")));
        }
        return values;
    }

    void ParseMessage(std::size_t line)
    {
        DbcMessage message;
        message.line = line;
        const uint64_t id = Unsigned(CANRX_TRANSLATABLE("DbcFile", "the message identifier"));
        if (id > std::numeric_limits<uint32_t>::max())
            FailAt(m_line, Column(), Translated("DbcFile", "the message identifier does not fit in 32 bits"));
        message.id = static_cast<uint32_t>(id);
        message.name = Identifier(CANRX_TRANSLATABLE("DbcFile", "the message name"));
        Expect(':');
        message.size = Unsigned(CANRX_TRANSLATABLE("DbcFile", "the message size"));
        SkipLine();  // the sender
        for (;;) {
            SkipBlanks();
            if (m_text.substr(m_pos, 3) != "SG_" || (m_pos + 3 < m_text.size() && IsNameCharacter(m_text[m_pos + 3])))
                break;
            const std::size_t signalLine = m_line;
            m_pos += 3;
            message.signals.push_back(ParseSignal(signalLine));
        }
        m_messageIndex[message.id] = m_model.messages.size();
        m_model.messages.push_back(std::move(message));
    }

    DbcSignal ParseSignal(std::size_t line)
    {
        DbcSignal signal;
        signal.line = line;
        signal.name = Identifier(CANRX_TRANSLATABLE("DbcFile", "the signal name"));
        SkipBlanks();
        if (Peek() != ':') {
            const std::size_t column = Column();
            const std::string_view indicator = Identifier(CANRX_TRANSLATABLE("DbcFile", "':' or a multiplexer indicator"));
            signal.mux = ParseMuxIndicator(indicator, signal.muxValue);
            if (signal.mux == MuxRole::None)
                FailAt(m_line, column,
                       Substituted(Translated("DbcFile",
                                              "expected ':' or a multiplexer indicator (M, m<value>), found \"%1\""),
                                   {EscapeControlCharacters(indicator)}));
        }
        Expect(':');
        signal.startBit = Unsigned(CANRX_TRANSLATABLE("DbcFile", "the start bit"));
        Expect('|');
        signal.length = Unsigned(CANRX_TRANSLATABLE("DbcFile", "the signal length"));
        Expect('@');
        SkipBlanks();
        if (Peek() != '0' && Peek() != '1')
            Fail(CANRX_TRANSLATABLE("DbcFile", "0 (Motorola) or 1 (Intel) for the byte order"));
        signal.motorola = Peek() == '0';
        ++m_pos;
        if (Peek() != '+' && Peek() != '-')
            Fail(CANRX_TRANSLATABLE("DbcFile", "'+' (unsigned) or '-' (signed) after the byte order"));
        signal.isSigned = Peek() == '-';
        ++m_pos;
        Expect('(');
        signal.factor = Number(CANRX_TRANSLATABLE("DbcFile", "the factor"));
        Expect(',');
        signal.offset = Number(CANRX_TRANSLATABLE("DbcFile", "the offset"));
        Expect(')');
        Expect('[');
        signal.minimum = Number(CANRX_TRANSLATABLE("DbcFile", "the minimum"));
        Expect('|');
        signal.maximum = Number(CANRX_TRANSLATABLE("DbcFile", "the maximum"));
        Expect(']');
        signal.unit = String(CANRX_TRANSLATABLE("DbcFile", "the unit"));
        SkipLine();  // the receivers
        return signal;
    }

    static MuxRole ParseMuxIndicator(std::string_view indicator, uint64_t& value)
    {
        if (indicator == "M")
            return MuxRole::Multiplexor;
        if (indicator.size() < 2 || indicator[0] != 'm')
            return MuxRole::None;
        const bool alsoMultiplexor = indicator.back() == 'M';
        const std::string_view digits = indicator.substr(1, indicator.size() - (alsoMultiplexor ? 2 : 1));
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            return MuxRole::None;
        return alsoMultiplexor ? MuxRole::MultiplexedMultiplexor : MuxRole::Multiplexed;
    }

    DbcMessage* FindMessage(uint64_t id)
    {
        const auto found = m_messageIndex.find(id);
        return found == m_messageIndex.end() ? nullptr : &m_model.messages[found->second];
    }

    // `unknown` is the warning when the file does not define the signal, a marked text of
    // the context "DbcFile": %1 the signal's name, %2 the message identifier.
    DbcSignal* FindSignal(std::size_t line, uint64_t messageId, std::string_view signalName, const char* unknown)
    {
        DbcMessage* message = FindMessage(messageId);
        DbcSignal* signal = message ? message->FindSignal(signalName) : nullptr;
        if (!signal)
            AddWarning(m_warnings, line,
                       Substituted(Translated("DbcFile", unknown), {signalName, std::to_string(messageId)}));
        return signal;
    }

    void ParseComment(std::size_t line)
    {
        SkipBlanks();
        if (Peek() == '"') {
            m_model.fileComment += String(CANRX_TRANSLATABLE("DbcFile", "the comment"));
            Expect(';');
            return;
        }
        const std::string_view target = Identifier(CANRX_TRANSLATABLE("DbcFile", "BU_, BO_, SG_, EV_ or a comment"));
        if (target == "BU_") {
            std::string node(Identifier(CANRX_TRANSLATABLE("DbcFile", "the node name")));
            m_model.nodeComments.emplace_back(std::move(node), String(CANRX_TRANSLATABLE("DbcFile", "the comment")));
        } else if (target == "BO_") {
            const uint64_t id = Unsigned(CANRX_TRANSLATABLE("DbcFile", "the message identifier"));
            std::string text = String(CANRX_TRANSLATABLE("DbcFile", "the comment"));
            if (DbcMessage* message = FindMessage(id))
                message->comment = std::move(text);
            else
                AddWarning(m_warnings, line,
                           Substituted(Translated("DbcFile",
                                                  "comment for message %1, which the file does not define, ignored"),
                                       {std::to_string(id)}));
        } else if (target == "SG_") {
            const uint64_t id = Unsigned(CANRX_TRANSLATABLE("DbcFile", "the message identifier"));
            const std::string_view name = Identifier(CANRX_TRANSLATABLE("DbcFile", "the signal name"));
            std::string text = String(CANRX_TRANSLATABLE("DbcFile", "the comment"));
            if (DbcSignal* signal = FindSignal(line, id, name,
                                               CANRX_TRANSLATABLE("DbcFile", "comment for signal %1 of message %2, which "
                                                                             "the file does not define, ignored")))
                signal->comment = std::move(text);
        } else if (target == "EV_") {
            Identifier(CANRX_TRANSLATABLE("DbcFile", "the environment variable's name"));
            String(CANRX_TRANSLATABLE("DbcFile", "the comment"));
            AddWarning(m_warnings, line,
                       Translated("DbcFile", "comment on an environment variable left out: a symbol file cannot hold it"));
        } else {
            FailAt(m_line, Column() - target.size(),
                   Translated("DbcFile", "expected BU_, BO_, SG_, EV_ or a comment after CM_"));
        }
        Expect(';');
    }

    void ParseValueDescriptions(std::size_t line)
    {
        SkipBlanks();
        if (!(Peek() >= '0' && Peek() <= '9')) {
            Identifier(CANRX_TRANSLATABLE("DbcFile", "a message identifier or an environment variable's name"));
            ValueDescriptions();
            AddWarning(m_warnings, line,
                       Translated("DbcFile",
                                  "value descriptions of an environment variable left out: a symbol file cannot hold them"));
            return;
        }
        const uint64_t id = Unsigned(CANRX_TRANSLATABLE("DbcFile", "the message identifier"));
        const std::string_view name = Identifier(CANRX_TRANSLATABLE("DbcFile", "the signal name"));
        auto values = ValueDescriptions();
        if (DbcSignal* signal = FindSignal(
                line, id, name,
                CANRX_TRANSLATABLE("DbcFile", "value descriptions for signal %1 of message %2, "
                                              "which the file does not define, ignored"))) {
            signal->values = std::move(values);
            signal->valuesLine = line;
        }
    }

    void ParseValueType(std::size_t line)
    {
        const uint64_t id = Unsigned(CANRX_TRANSLATABLE("DbcFile", "the message identifier"));
        const std::string_view name = Identifier(CANRX_TRANSLATABLE("DbcFile", "the signal name"));
        Accept(':');
        const uint64_t type = Unsigned(CANRX_TRANSLATABLE("DbcFile", "the value type (0, 1 or 2)"));
        Expect(';');
        if (DbcSignal* signal = FindSignal(line, id, name,
                                         CANRX_TRANSLATABLE("DbcFile", "value type for signal %1 of message %2, which the "
                                                                       "file does not define, ignored"))) {
            signal->valueType = type;
            signal->valueTypeLine = line;
        }
    }

    std::string_view m_text;
    Warnings& m_warnings;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
    std::size_t m_lineStart = 0;
    DbcModel m_model;
    std::unordered_map<uint64_t, std::size_t> m_messageIndex;  // identifier -> its last definition
};

} // namespace

DbcModel ParseDbc(std::string_view text, Warnings& warnings)
{
    return DbcParser(text, warnings).Parse();
}

} // namespace canrx::dbc

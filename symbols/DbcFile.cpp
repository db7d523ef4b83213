// DBC text is read in two passes. The parser turns the statements into plain records
// (messages with their signals, value tables, comments), attaching comments, value
// descriptions and value types to the signals they name; the builder then maps those
// records onto symbol records, which needs the whole file: a signal's value
// descriptions and value type come long after its message.

#include "symbols/DbcFile.h"

#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"
#include "platform/Translatable.h"
#include "symbols/SymbolFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace canrx {

namespace {

// The pseudo message in which DBC editors keep signals that belong to no message.
constexpr uint32_t IndependentSignalsId = 0xC0000000u;
constexpr uint32_t DbcExtendedFlag = 0x80000000u;
// Start bits and lengths reach the decoder through the first 8 data bytes only.
constexpr uint64_t DecodedBits = 64;

enum class MuxRole { None, Multiplexor, Multiplexed, MultiplexedMultiplexor };

struct DbcSignal {
    std::size_t line = 0;
    std::string name;
    MuxRole mux = MuxRole::None;
    uint64_t muxValue = 0;
    uint64_t startBit = 0;
    uint64_t length = 0;
    bool motorola = false;
    bool isSigned = false;
    double factor = 1.0;
    double offset = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::string unit;
    uint64_t valueType = 0;  // SIG_VALTYPE_: 0 integer, 1 float, 2 double
    std::size_t valueTypeLine = 0;
    std::vector<std::pair<int64_t, std::string>> values;  // VAL_
    std::size_t valuesLine = 0;
    std::string comment;
};

struct DbcMessage {
    std::size_t line = 0;
    uint32_t id = 0;  // as the file gives it: bit 31 marks an extended identifier
    std::string name;
    uint64_t size = 0;
    std::vector<DbcSignal> signals;
    std::string comment;

    DbcSignal* FindSignal(std::string_view signalName)
    {
        for (auto& signal : signals)
            if (signal.name == signalName)
                return &signal;
        return nullptr;
    }
};

struct DbcValueTable {
    std::size_t line = 0;
    std::string name;
    std::vector<std::pair<int64_t, std::string>> values;
};

struct DbcModel {
    std::vector<DbcMessage> messages;
    std::vector<DbcValueTable> valueTables;
    std::string fileComment;
    std::vector<std::pair<std::string, std::string>> nodeComments;
};

struct SyntaxError {
    std::size_t line;
    std::size_t column;
    std::string what;
};

// Warnings are gathered by both passes and handed out in line order.
struct Warning {
    std::size_t line;
    std::string text;
};
using Warnings = std::vector<Warning>;

void AddWarning(Warnings& warnings, std::size_t line, std::string text)
{
    warnings.push_back({line, std::move(text)});
}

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

// Digits after the point in the shortest fixed-point text that reads back as the value.
int FractionDigits(double value)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return std::numeric_limits<int>::max();
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string NumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Maps the parsed records onto symbol records.
class SymbolBuilder {
public:
    explicit SymbolBuilder(Warnings& warnings) : m_warnings(warnings) {}

    void Build(const DbcModel& model, SymbolDatabase& database, SymbolFileSideData& sideData)
    {
        for (const auto& table : model.valueTables) {
            const auto entries = EnumEntries(table.values, table.line);
            m_tableByEntries.emplace(entries, table.name);
            m_tableNames.insert(table.name);
            m_sideData.enumTables.push_back({table.name, entries});
        }

        std::vector<std::pair<uint32_t, SymbolMessage>> messages;
        std::unordered_map<uint32_t, std::size_t> lineOfKey;
        for (const auto& dbcMessage : model.messages) {
            if (dbcMessage.id == IndependentSignalsId) {
                if (!dbcMessage.signals.empty())
                    AddWarning(m_warnings, dbcMessage.line,
                               Substituted(Translated("DbcFile", "the signals of %1, which belong to no message, left out"),
                                           {dbcMessage.name}));
                continue;
            }
            const uint32_t key = MakeMessageKey(dbcMessage.id, (dbcMessage.id & DbcExtendedFlag) != 0);
            if (const auto earlier = lineOfKey.find(key); earlier != lineOfKey.end())
                AddWarning(m_warnings, dbcMessage.line,
                           Substituted(Translated("DbcFile",
                                                  "message %1 replaces the one on line %2 with the same identifier"),
                                       {dbcMessage.name, std::to_string(earlier->second)}));
            if ((dbcMessage.id & DbcExtendedFlag) == 0 && dbcMessage.id > 0x7FF)
                AddWarning(m_warnings, dbcMessage.line,
                           Substituted(Translated("DbcFile", "message %1 has a standard identifier beyond 0x7FF, which "
                                                             "no frame carries; set bit 31 of its identifier for an "
                                                             "extended one"),
                                       {dbcMessage.name}));
            lineOfKey[key] = dbcMessage.line;
            messages.emplace_back(key, BuildMessage(dbcMessage));
        }

        for (const auto& signal : m_signals)
            database.AddSignal(signal.id, signal);
        for (auto& [key, message] : messages)
            database.SetMessage(key, std::move(message));
        m_sideData.description = Description(model);
        sideData = std::move(m_sideData);
    }

private:
    SymbolMessage BuildMessage(const DbcMessage& dbcMessage)
    {
        SymbolMessage message;
        message.name = dbcMessage.name;
        message.dlc = static_cast<uint8_t>(std::min<uint64_t>(dbcMessage.size, 255));
        const bool hasMultiplexor = std::any_of(dbcMessage.signals.begin(), dbcMessage.signals.end(),
                                                [](const DbcSignal& s) { return s.mux == MuxRole::Multiplexor; });
        bool multiplexorPlaced = false;
        for (const auto& dbcSignal : dbcMessage.signals) {
            const auto startBit = Place(dbcSignal);
            if (!startBit)
                continue;
            auto signal = BuildSignal(dbcSignal);
            if (!signal)
                continue;
            SymbolSignalRef ref{0, *startBit, SignalKind::Plain, 0};
            if (dbcSignal.mux == MuxRole::Multiplexor) {
                if (multiplexorPlaced)
                    Warn(dbcSignal, CANRX_TRANSLATABLE("DbcFile", "signal %1 is a second multiplexor of its message; "
                                                                  "it converts as a plain signal"));
                else
                    ref.kind = SignalKind::Multiplexor;
                multiplexorPlaced = true;
            } else if (dbcSignal.mux != MuxRole::None) {
                if (!hasMultiplexor) {
                    Warn(dbcSignal, CANRX_TRANSLATABLE("DbcFile", "signal %1 is multiplexed in a message without "
                                                                  "multiplexor (M); left out"));
                    continue;
                }
                if (dbcSignal.muxValue > std::numeric_limits<uint32_t>::max()) {
                    Warn(dbcSignal,
                         CANRX_TRANSLATABLE("DbcFile", "signal %1 has a multiplexor value beyond 32 bits; left out"));
                    continue;
                }
                if (dbcSignal.mux == MuxRole::MultiplexedMultiplexor)
                    Warn(dbcSignal, CANRX_TRANSLATABLE("DbcFile", "signal %1 is a multiplexed multiplexor; it converts as "
                                                                  "a multiplexed signal, and the signals it selects need "
                                                                  "extended multiplexing, which a symbol file cannot hold"));
                ref.kind = SignalKind::Multiplexed;
                ref.multiplexValue = static_cast<uint32_t>(dbcSignal.muxValue);
            }
            ref.signalId = SignalId(std::move(*signal), dbcSignal, dbcMessage.name);
            message.signalRefs.push_back(ref);
        }
        return message;
    }

    // `format` is a marked text of the context "DbcFile": %1 the signal's name, %2 and %3
    // `first` and `second`.
    void Warn(const DbcSignal& signal, const char* format, std::string_view first = {}, std::string_view second = {})
    {
        AddWarning(m_warnings, signal.line, Substituted(Translated("DbcFile", format), {signal.name, first, second}));
    }

    // Start bit in the symbol file's numbering. Intel signals keep theirs: both count the
    // least significant bit from bit 0 of byte 0 up. A Motorola start bit names the most
    // significant bit (bit 7 of a byte is its most significant); a big-endian symbol
    // signal starts at the lowest bit of its most significant byte and takes the low bits
    // of that byte followed by whole bytes, so only signals that end at bit 0 of a byte
    // (or stay within one byte) have an exact form.
    std::optional<uint8_t> Place(const DbcSignal& signal)
    {
        if (signal.length == 0 || signal.length > 64) {
            Warn(signal, CANRX_TRANSLATABLE("DbcFile", "signal %1 has %2 bits; a symbol file holds 1 to 64; left out"),
                 std::to_string(signal.length));
            return std::nullopt;
        }
        const auto beyond = [&] {
            Warn(signal, CANRX_TRANSLATABLE("DbcFile", "signal %1 lies beyond the first 8 data bytes, which are all a "
                                                       "symbol file decodes; left out"));
            return std::nullopt;
        };
        if (!signal.motorola) {
            if (signal.startBit + signal.length > DecodedBits)
                return beyond();
            return static_cast<uint8_t>(signal.startBit);
        }
        const uint64_t msbByte = signal.startBit / 8;
        const uint64_t bitsInFirstByte = signal.startBit % 8 + 1;
        if (signal.length <= bitsInFirstByte) {
            if (msbByte >= 8)
                return beyond();
            return static_cast<uint8_t>(signal.startBit - (signal.length - 1));
        }
        const uint64_t rest = signal.length - bitsInFirstByte;
        if (rest % 8 != 0) {
            Warn(signal,
                 CANRX_TRANSLATABLE("DbcFile", "signal %1 is a Motorola signal whose least significant bit is bit %2 "
                                               "of byte %3; a symbol file's big-endian signals end at bit 0 of a byte; "
                                               "left out"),
                 std::to_string(8 - rest % 8), std::to_string(msbByte + rest / 8 + 1));
            return std::nullopt;
        }
        if (msbByte + rest / 8 >= 8)
            return beyond();
        return static_cast<uint8_t>(msbByte * 8);
    }

    std::optional<SymbolSignal> BuildSignal(const DbcSignal& dbcSignal)
    {
        SymbolSignal signal;
        signal.name = dbcSignal.name;
        signal.length = static_cast<uint8_t>(dbcSignal.length);
        signal.byteOrder = dbcSignal.motorola ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
        signal.dataType = dbcSignal.isSigned ? DataType::Signed : DataType::Unsigned;
        if (dbcSignal.valueType == 1 || dbcSignal.valueType == 2) {
            const bool isFloat = dbcSignal.valueType == 1;
            if (dbcSignal.length != (isFloat ? 32u : 64u)) {
                const char* const format =
                    isFloat ? CANRX_TRANSLATABLE("DbcFile", "signal %1 is a float of %2 bits instead of 32; left out")
                            : CANRX_TRANSLATABLE("DbcFile", "signal %1 is a double of %2 bits instead of 64; left out");
                AddWarning(m_warnings, dbcSignal.valueTypeLine,
                           Substituted(Translated("DbcFile", format), {dbcSignal.name, std::to_string(dbcSignal.length)}));
                return std::nullopt;
            }
            signal.dataType = isFloat ? DataType::Float : DataType::Double;
        } else if (dbcSignal.valueType != 0) {
            AddWarning(m_warnings, dbcSignal.valueTypeLine,
                       Substituted(Translated("DbcFile",
                                              "signal %1 has the unknown value type %2; it converts as an integer"),
                                   {dbcSignal.name, std::to_string(dbcSignal.valueType)}));
        }
        signal.scale = dbcSignal.factor;
        signal.offset = dbcSignal.offset;
        signal.unit = dbcSignal.unit;
        SetDecimalPlaces(signal, dbcSignal);
        SetRange(signal, dbcSignal);
        if (!dbcSignal.values.empty()) {
            signal.enumValues = EnumEntries(dbcSignal.values, dbcSignal.valuesLine);
            signal.enumName = EnumTableName(signal.enumValues, dbcSignal.name);
            signal.formatType = FormatType::Enumeration;
            if (dbcSignal.length > 32)
                AddWarning(m_warnings, dbcSignal.valuesLine,
                           Substituted(Translated("DbcFile", "value descriptions of signal %1 are kept but not shown: a "
                                                             "symbol file shows them for signals of up to 32 bits"),
                                       {dbcSignal.name}));
        }
        return signal;
    }

    // The scale is written with the decimal places the values are shown with, so they
    // must be enough to write the factor exactly; the offset's digits are shown too.
    void SetDecimalPlaces(SymbolSignal& signal, const DbcSignal& dbcSignal)
    {
        const int offsetDigits = FractionDigits(dbcSignal.offset);
        int places = std::max(FractionDigits(dbcSignal.factor), offsetDigits);
        if (places > DecimalPlacesMask) {
            Warn(dbcSignal, CANRX_TRANSLATABLE("DbcFile", "signal %1 has a factor or offset with more than 31 decimal "
                                                          "places; it is rounded to 31"));
            places = DecimalPlacesMask;
        }
        if (offsetDigits > 6)
            Warn(dbcSignal,
                 CANRX_TRANSLATABLE("DbcFile",
                                    "signal %1 has the offset %2, which a symbol file keeps with 6 decimal places"),
                 NumberText(dbcSignal.offset));
        signal.decimals = static_cast<uint8_t>(places);
    }

    // A range of [0|0] means none is given: the whole raw range then applies. The
    // automatic range assumes a positive factor; a negative one gets its range written.
    void SetRange(SymbolSignal& signal, const DbcSignal& dbcSignal)
    {
        const bool given = dbcSignal.minimum != 0.0 || dbcSignal.maximum != 0.0;
        if (given && dbcSignal.minimum <= dbcSignal.maximum) {
            signal.minimum = dbcSignal.minimum;
            signal.maximum = dbcSignal.maximum;
            return;
        }
        if (given)
            Warn(dbcSignal,
                 CANRX_TRANSLATABLE("DbcFile", "signal %1 has the empty range [%2|%3]; the whole raw range applies"),
                 NumberText(dbcSignal.minimum), NumberText(dbcSignal.maximum));
        signal.decimals |= AutomaticRangeFlag;
        signal.ApplyAutomaticRange();
        if (signal.minimum > signal.maximum) {
            std::swap(signal.minimum, signal.maximum);
            signal.decimals &= static_cast<uint8_t>(~AutomaticRangeFlag);
        }
    }

    std::map<uint32_t, std::string> EnumEntries(const std::vector<std::pair<int64_t, std::string>>& values,
                                                std::size_t line)
    {
        std::map<uint32_t, std::string> entries;
        for (const auto& [value, text] : values) {
            // Negative values meet the low 32 bits of a sign-extended raw value.
            if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max()) {
                AddWarning(m_warnings, line,
                           Substituted(Translated("DbcFile", "value description %1 lies beyond 32 bits, which a symbol file "
                                                             "cannot hold; left out"),
                                       {std::to_string(value)}));
                continue;
            }
            entries[static_cast<uint32_t>(value)] = text;
        }
        return entries;
    }

    // A value table with these entries, or a new one named after the signal.
    std::string EnumTableName(const std::map<uint32_t, std::string>& entries, const std::string& signalName)
    {
        if (const auto found = m_tableByEntries.find(entries); found != m_tableByEntries.end())
            return found->second;
        const std::string name = UnusedName(signalName, m_tableNames);
        m_tableByEntries.emplace(entries, name);
        m_tableNames.insert(name);
        m_sideData.enumTables.push_back({name, entries});
        return name;
    }

    static std::string UnusedName(const std::string& wanted, const std::unordered_set<std::string>& used)
    {
        std::string name = wanted;
        for (int suffix = 2; used.count(name) != 0; ++suffix)
            name = wanted + "_" + std::to_string(suffix);
        return name;
    }

    // Symbol files share signals between messages by name. A DBC signal that matches an
    // earlier one of the same name in every property shares its record; one that differs
    // gets the message's name appended.
    uint32_t SignalId(SymbolSignal signal, const DbcSignal& dbcSignal, const std::string& messageName)
    {
        auto& sameName = m_signalsByDbcName[dbcSignal.name];
        for (const std::size_t index : sameName) {
            SymbolSignal candidate = m_signals[index];
            candidate.id = signal.id;
            candidate.name = signal.name;
            if (candidate == signal)
                return m_signals[index].id;
        }
        if (!sameName.empty() || m_signalNames.count(signal.name) != 0) {
            signal.name = UnusedName(dbcSignal.name + "_" + messageName, m_signalNames);
            Warn(dbcSignal,
                 CANRX_TRANSLATABLE("DbcFile", "signal %1 differs from an earlier signal of that name; it is named %2"),
                 signal.name);
        }
        signal.id = static_cast<uint32_t>(m_signals.size() + 1);
        m_signalNames.insert(signal.name);
        sameName.push_back(m_signals.size());
        m_signals.push_back(std::move(signal));
        return m_signals.back().id;
    }

    // A symbol file has one description: the file's comment followed by the comments of
    // nodes, messages and signals, one per line, each led by what it describes.
    static std::string Description(const DbcModel& model)
    {
        std::string text = model.fileComment;
        const auto add = [&text](const std::string& subject, const std::string& comment) {
            if (!text.empty())
                text += '\n';
            text += subject + ": " + comment;
        };
        for (const auto& [node, comment] : model.nodeComments)
            add("Node " + node, comment);
        for (const auto& message : model.messages) {
            if (!message.comment.empty())
                add(message.name, message.comment);
            for (const auto& signal : message.signals)
                if (!signal.comment.empty())
                    add(message.name + "." + signal.name, signal.comment);
        }
        std::string lines;
        lines.reserve(text.size());
        for (const char c : text) {
            if (c == '\n')
                lines += '\r';
            lines += c;
        }
        return lines;
    }

    Warnings& m_warnings;
    SymbolFileSideData m_sideData;
    std::vector<SymbolSignal> m_signals;  // ids 1, 2, 3, ... in this order
    std::unordered_map<std::string, std::vector<std::size_t>> m_signalsByDbcName;
    std::unordered_set<std::string> m_signalNames;
    std::map<std::map<uint32_t, std::string>, std::string> m_tableByEntries;
    std::unordered_set<std::string> m_tableNames;
};

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (NextCodePoint(text, i) < 0)
            return false;
    }
    return true;
}

} // namespace

Result ConvertDbc(std::string_view text, SymbolDatabase& database, SymbolFileSideData& sideData,
                  std::vector<std::string>& warnings)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    std::string latin1Converted;
    if (!IsValidUtf8(text)) {
        latin1Converted = Latin1ToUtf8(text);
        text = latin1Converted;
    }

    Warnings found;
    DbcModel model;
    try {
        model = DbcParser(text, found).Parse();
    } catch (const SyntaxError& error) {
        return Result::Failure(Substituted(Translated("DbcFile", "line %1, column %2: %3"),
                                           {std::to_string(error.line), std::to_string(error.column), error.what}));
    }
    SymbolBuilder(found).Build(model, database, sideData);
    std::stable_sort(found.begin(), found.end(), [](const Warning& a, const Warning& b) { return a.line < b.line; });
    const std::string lineFormat = Translated("DbcFile", "line %1: %2");
    for (const auto& warning : found)
        warnings.push_back(Substituted(lineFormat, {std::to_string(warning.line), warning.text}));
    return Result::Success();
}

Result ConvertDbcFile(const std::filesystem::path& dbcFile, const std::filesystem::path& symbolFile,
                      std::vector<std::string>& warnings)
{
    const WholeFile file = ReadWholeFile(dbcFile);
    if (!file.result)
        return file.result;
    if (IsSameFile(dbcFile, symbolFile))
        return Result::Failure(Substituted(
            Translated("DbcFile", "%1: this is the DBC file itself; the symbol file needs another name"),
            {symbolFile.string()}));

    const FixedLocaleFormat locale;
    SymbolDatabase database(locale);
    SymbolFileSideData sideData;
    std::vector<std::string> found;
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    if (Result converted = ConvertDbc(text, database, sideData, found); !converted)
        return Result::Failure(dbcFile.string() + ": " + converted.Message());
    if (Result written = WriteSymbolFile(symbolFile, database, sideData, std::time(nullptr)); !written)
        return written;
    warnings.insert(warnings.end(), found.begin(), found.end());
    return Result::Success();
}

} // namespace canrx

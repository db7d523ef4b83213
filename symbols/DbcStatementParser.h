#pragma once
// The parser behind ParseDbc, shared by its source files: DbcParser.cpp reads the
// statements that define things (nodes, value tables, messages and their signals),
// DbcReferences.cpp the statements that refer to them (comments, value descriptions,
// value types, multiplexor ranges, further transmitters), DbcAttributes.cpp the
// attributes, their definitions and defaults.

#include "platform/TextCodec.h"
#include "platform/Translatable.h"
#include "symbols/DbcParser.h"
#include "symbols/DbcTokenizer.h"

#include <charconv>
#include <cmath>
#include <type_traits>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace canrx::dbc {

// Marked texts of the context "DbcParser" below: `what` names what was expected.
class DbcStatementParser {
public:
    DbcStatementParser(std::string_view utf8Text, Warnings& warnings) : m_tokens(utf8Text), m_warnings(warnings) {}

    DbcModel Parse();

private:
    using ValueDescriptions = std::vector<std::pair<int64_t, std::string>>;

    // Errors: SyntaxError at the token.
    [[noreturn]] void Fail(const Token& at, std::string what) const;
    [[noreturn]] void FailExpected(const Token& found, const char* what) const;
    std::string Found(const Token& token) const;

    Token ExpectName(const char* what);
    Token ExpectNumber(const char* what);
    std::string ExpectText(const char* what);
    void ExpectMark(char mark);
    bool AcceptMark(char mark);
    // The ";" that ends a statement, which may be missing where the next statement opens
    // a line or the file ends.
    void EndStatement();
    // Nothing when the number lies outside the type's range; fails on a number of another form.
    template <typename Number>
    std::optional<Number> NumberValue(const Token& number, const char* what) const;
    // Any number that is whole; nothing (and a warning) when it lies beyond 64 bits.
    std::optional<int64_t> ValueKey(const Token& number);

    bool IsKeyword(std::string_view word) const;
    bool OpensStatement(std::string_view word, bool atColumnOne) const;
    // Skips the statement whose keyword was read, with one warning per keyword.
    void Skip(const Token& keyword, const char* whyNotUsed);
    void SkipUnused(const Token& keyword, std::string_view kind, const char* whyNotUsed);

    void Warn(std::string_view kind, std::size_t line, std::string text);

    // Defining statements (DbcParser.cpp).
    void ParseNewSymbols();
    void ParseNodes();
    ValueDescriptions ParseValueDescriptions();
    void ParseMessage(const Token& keyword);
    std::optional<DbcSignal> ParseSignal(const Token& keyword, const DbcMessage& message);

    // Referring statements (DbcReferences.cpp).
    void ParseComment(const Token& keyword);
    void ParseSignalValues(const Token& keyword);
    void ParseValueType(const Token& keyword);
    void ParseMuxValues(const Token& keyword);
    void ParseTransmitters(const Token& keyword);

    // Attributes (DbcAttributes.cpp).
    // A VFrameFormat value as written: an index into the labels BA_DEF_ gives, or a label.
    struct FrameFormatValue {
        std::optional<uint64_t> index;
        std::string label;
        std::string written;
        std::size_t line = 0;
    };
    void ParseAttribute(const Token& keyword);
    void ParseCycleTime();
    void ParseFrameFormat();
    FrameFormatValue ReadFrameFormat();
    void ParseAttributeDefinition(const Token& keyword);
    void ParseAttributeDefault(const Token& keyword);
    void ApplyDefaultCycleTime();
    // Nothing, with a warning, for an index beyond the labels.
    std::optional<std::string> FrameFormatLabel(const FrameFormatValue& value);
    void ApplyJ1939Flags();

    // The message of that identifier, reading it from the number token; null, with a
    // warning `unknown` (a marked text: %1 the identifier) when the file defines none.
    DbcMessage* MessageById(const Token& id, const char* unknown);
    // The signal of that message; null with the warning `unknown` (%1 the signal, %2 the
    // message identifier) when there is none.
    DbcSignal* SignalOf(const Token& id, const Token& name, const char* unknown);

    DbcTokenizer m_tokens;
    Warnings& m_warnings;
    DbcModel m_model;
    std::unordered_map<uint64_t, std::size_t> m_messageIndex;  // identifier -> its last definition
    std::unordered_set<uint64_t> m_droppedMessages;  // identifiers of messages left out, referred to silently
    std::unordered_set<std::string> m_declaredKeywords;  // NS_ words this parser does not know
    std::vector<bool> m_cycleTimeGiven;  // per message
    std::optional<uint32_t> m_defaultCycleTime;
    std::vector<std::string> m_frameFormatLabels;  // VFrameFormat's enumeration
    std::optional<FrameFormatValue> m_defaultFrameFormat;
    std::unordered_map<std::size_t, FrameFormatValue> m_frameFormats;  // by the message's place
    std::optional<std::string> m_protocolType;
    std::optional<std::string> m_defaultProtocolType;
};

template <typename Number>
std::optional<Number> DbcStatementParser::NumberValue(const Token& number, const char* what) const
{
    std::string_view text = number.text;
    if (text.size() > 1 && text[0] == '+')
        text.remove_prefix(1);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size() || (error != std::errc() && error != std::errc::result_out_of_range))
        Fail(number, Substituted(Translated("DbcParser", "expected %1, found '%2'"),
                                 {Translated("DbcParser", what), EscapeControlCharacters(number.text)}));
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

} // namespace canrx::dbc

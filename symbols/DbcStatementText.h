#pragma once
// The text of the DBC statements the writer makes from a model (a message with its
// signals, and what refers to them), and what a statement of a file is about, read from
// its words, so that an edit replaces exactly the statements of what was edited.

#include "symbols/DbcParser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace canrx::dbc {

// The statements a message's definition is written as. The writer makes these anew when
// the message changes; every other statement of the file is kept as written.
enum class MessagePart { None, Definition, Comment, Values, ValueType, MuxValues, Transmitters, CycleTime };

struct StatementSubject {
    std::string keyword;  // empty for the blanks before the first statement
    MessagePart part = MessagePart::None;
    std::optional<uint32_t> messageId;  // the message the statement names, if any
    std::string signalName;             // the signal it names, if any
    // Where the message identifier and the signal name stand in the statement's text, so
    // that a statement that only refers to them (an attribute's value, a signal group)
    // follows a new identifier or name; npos where there is none.
    std::size_t idOffset = std::string_view::npos;
    std::size_t idLength = 0;
    std::size_t signalOffset = std::string_view::npos;
    std::size_t signalLength = 0;
    std::string attributeName;  // BA_, BA_DEF_, BA_DEF_DEF_: the attribute's name
};

// `statement` from its keyword to its end, as UTF-8.
StatementSubject SubjectOf(std::string_view statement);

// The attribute that carries a message's cycle time, and its definition where a file
// lacks one.
inline constexpr std::string_view CycleTimeAttributeName = "GenMsgCycleTime";
std::string CycleTimeDefinition();

// Statement texts without their final line end; line breaks inside them (between a
// message and its signals, inside comments) are `lineEnd`.
struct DbcStatementTexts {
    MessagePart part;
    std::string text;
};
std::vector<DbcStatementTexts> MessageStatements(const DbcMessage& message, std::string_view lineEnd);

// A signal's line in its message's definition: ` SG_ name : 20|10@1+ (1,0) [0|1023] "" Vector__XXX`.
std::string SignalStatement(const DbcSignal& signal);

std::string QuotedText(std::string_view text, std::string_view lineEnd);
// The shortest text that reads back as the same double.
std::string NumberText(double value);

// The statements of a file's head, for a file written from a model alone: VERSION, NS_
// with the keywords this writer uses, BS_, BU_ and the value tables.
std::vector<std::string> HeadStatements(const DbcModel& model, std::string_view lineEnd);
// The file's comment and the nodes' comments.
std::vector<std::string> NetworkComments(const DbcModel& model, std::string_view lineEnd);

} // namespace canrx::dbc

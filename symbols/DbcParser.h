#pragma once
// A DBC file as plain records: messages with their signals, value tables, nodes and
// comments, with the comments, value descriptions, value types, multiplexor ranges and
// cycle times attached to what they name. The builders of symbol databases and of the
// .symx conversion start from this model, and the DBC writer writes it back. Code built
// with Qt's keywords cannot include it ("signals" is a macro there): DbcFileEdits.h is
// its way in.

#include "symbols/DbcWarnings.h"

#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace canrx::dbc {

// The indicator after a signal's name: none, "M", "m<value>", "m<value>M".
enum class MuxRole { None, Multiplexor, Multiplexed, MultiplexedMultiplexor };

// Numbers are range-checked as they are read: a signal's start bit and length place it
// within 64 data bytes (start bit 0 to 511, length 1 to 64, every bit inside), a
// message's size is 0 to 64 bytes; what breaks this is left out with a warning.

struct DbcSignal {
    std::size_t line = 0;
    std::string name;
    MuxRole mux = MuxRole::None;
    uint64_t muxValue = 0;
    uint64_t startBit = 0;  // DBC numbering: Intel the least, Motorola the most significant bit
    uint64_t length = 0;
    bool motorola = false;
    bool isSigned = false;
    double factor = 1.0;
    double offset = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::string unit;  // exactly as quoted
    std::vector<std::string> receivers;
    uint64_t valueType = 0;  // SIG_VALTYPE_: 0 integer, 1 float, 2 double
    std::size_t valueTypeLine = 0;
    // VAL_: raw value -> text. A value above the signed 64-bit range keeps its 64-bit
    // pattern (18446744073709551615 is -1), which is what a raw value compares with.
    std::vector<std::pair<int64_t, std::string>> values;
    std::size_t valuesLine = 0;
    std::string comment;
    // Extended multiplexing (SG_MUL_VAL_): the multiplexor this signal depends on and the
    // inclusive ranges of its values under which the signal is present. Empty ranges:
    // simple multiplexing, muxValue alone (multiplexed under the message's one
    // multiplexor "M"). The switch is a signal of the same message.
    std::string muxSwitch;
    std::vector<std::pair<uint64_t, uint64_t>> muxRanges;
    std::size_t muxRangesLine = 0;
};

struct DbcMessage {
    std::size_t line = 0;
    uint32_t id = 0;  // as the file gives it: bit 31 marks an extended identifier
    std::string name;
    uint64_t size = 0;  // bytes, 0 to 64
    std::vector<DbcSignal> signals;
    std::string comment;
    std::string sender;          // the transmitting node, empty or "Vector__XXX" for none
    uint32_t cycleTime = 0;      // ms, from the GenMsgCycleTime attribute (or its default); 0 when absent
    // A J1939 parameter group, 29-bit identifiers only: its VFrameFormat (or that
    // attribute's default) is J1939PG, or the file's ProtocolType is J1939 and the frame
    // format is not a plain extended one.
    bool j1939Group = false;
    std::vector<std::string> transmitters;  // BO_TX_BU_: further transmitting nodes

    // The first signal of that name. Signals appended since the last call are indexed
    // first, so that looking up every signal of a message costs linear time. Code that
    // removes, reorders or renames signals after a look-up clears the index first
    // (m_signalIndex.clear(), m_indexed = 0).
    DbcSignal* FindSignal(std::string_view signalName)
    {
        for (; m_indexed < signals.size(); ++m_indexed)
            m_signalIndex.emplace(signals[m_indexed].name, m_indexed);
        const auto found = m_signalIndex.find(signalName);
        return found == m_signalIndex.end() ? nullptr : &signals[found->second];
    }

    // FindSignal's index: name -> first signal, over signals[0, m_indexed).
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> m_signalIndex;
    std::size_t m_indexed = 0;
};

struct DbcValueTable {
    std::size_t line = 0;
    std::string name;
    std::vector<std::pair<int64_t, std::string>> values;
};

struct DbcModel {
    std::string version;  // VERSION
    std::vector<std::string> nodes;  // BU_
    std::vector<DbcMessage> messages;  // in file order; the pseudo message of unplaced signals is not among them
    std::vector<DbcValueTable> valueTables;
    std::string fileComment;
    std::vector<std::pair<std::string, std::string>> nodeComments;
    // Where each statement of the text read begins (its keyword), in file order, the
    // statements not used included; a message's statement holds its signals. The writer
    // keeps a file's statements from here.
    std::vector<std::size_t> statementOffsets;
};

struct SyntaxError {
    std::size_t line;
    std::size_t column;
    std::string what;
};

// Reads the text of a DBC file (UTF-8, or Windows-1252 where bytes are not UTF-8) as
// tools write it: statements may run over lines and lack their closing ";" at a line's
// end, and a statement that ends without ";" at the end of the file is accepted.
// Statements without a place in the model (attributes other than the cycle time and
// the J1939 flags, environment variables, signal types and groups, categories, filters, and keywords the
// file declares in NS_ but the parser does not know) are skipped with one warning per
// kind. Two forms that tools write although the grammar has no place for them are
// skipped with a warning naming their line: a comment on a bare number ("CM_ 145
// "text";") and a signal multiplexed by "m" without a value. Anything else the grammar
// does not allow, including a statement cut off by the end of the file, throws
// SyntaxError.
DbcModel ParseDbc(std::string_view text, Warnings& warnings);

// ParseDbc with a syntax error as the failure "line L, column C: what" in the user's
// language, for the readers that report rather than throw.
Result ParseDbcText(std::string_view text, DbcModel& model, Warnings& warnings);
// The warnings in line order, each "line N: what" in the user's language.
void AppendWarningTexts(const Warnings& warnings, std::vector<std::string>& texts);

} // namespace canrx::dbc

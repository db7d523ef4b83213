#pragma once
// The first pass over a DBC file: its statements as plain records (messages with their
// signals, value tables, comments), with comments, value descriptions and value types
// attached to the signals they name. The second pass (DbcFile) maps the records onto
// symbol records. Only the DBC code uses this header.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace canrx::dbc {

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
    // Extended multiplexing (SG_MUL_VAL_): the multiplexor this signal depends on and the
    // inclusive ranges of its values under which the signal is present. Empty ranges:
    // simple multiplexing, muxValue alone (multiplexed under the message's one
    // multiplexor "M").
    std::string muxSwitch;
    std::vector<std::pair<uint64_t, uint64_t>> muxRanges;
};

struct DbcMessage {
    std::size_t line = 0;
    uint32_t id = 0;  // as the file gives it: bit 31 marks an extended identifier
    std::string name;
    uint64_t size = 0;
    std::vector<DbcSignal> signals;
    std::string comment;
    std::string sender;          // the transmitting node, empty or "Vector__XXX" for none
    uint32_t cycleTime = 0;      // ms, from the GenMsgCycleTime attribute; 0 when absent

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

inline void AddWarning(Warnings& warnings, std::size_t line, std::string text)
{
    warnings.push_back({line, std::move(text)});
}

// Statements a symbol file has no place for are skipped with a warning; anything the
// grammar does not allow throws SyntaxError.
DbcModel ParseDbc(std::string_view text, Warnings& warnings);

} // namespace canrx::dbc

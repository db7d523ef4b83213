#pragma once
// Conditions over decoded signals, as the user types them:
//
//     EngineSpeed > 3000 and Gear == "D"
//     abs(SteeringAngle) >= 90 or not (Brake == 0)
//     (Torque * 2 + 5) / Speed < 1.5
//
// Grammar (keywords and function names in any case; signal names as the symbol file
// spells them, optionally qualified as Message.Signal):
//     condition  := or
//     or         := and { ("or" | "||") and }
//     and        := not { ("and" | "&&") not }
//     not        := ("not" | "!") not | comparison
//     comparison := sum [ ("==" | "=" | "!=" | "<>" | "<" | "<=" | ">" | ">=") sum ]
//     sum        := product { ("+" | "-") product }
//     product    := unary { ("*" | "/" | "%") unary }
//     unary      := "-" unary | primary
//     primary    := number | "text" | signal | function "(" condition ")" | "(" condition ")"
//     function   := abs | min | max (two arguments, comma-separated) | round | floor | ceil
// Numbers are decimal (3000, -1.5, 1e3) or hexadecimal (0x1F). A text compares only with
// ==/!= against a signal that has value texts; it matches the text of the signal's raw
// value.
//
// A telegram meets the condition when it is true for that telegram. A signal the
// telegram does not carry (another message, a multiplexed placement that is absent, a
// telegram too short) has no value, and so has any arithmetic on it: a comparison with
// no value is unknown, "and" and "or" follow three-valued logic (false and unknown is
// false, true or unknown is true) and unknown never matches. Division by zero and NaN
// (a float signal's) give no value either.

#include "store/TelegramCondition.h"
#include "symbols/SymbolDatabaseSet.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace canrx {

struct ExpressionError {
    enum class Kind { Syntax, UnknownSignal, TypeMismatch, DivisionByZero, BadNumber };

    Kind kind = Kind::Syntax;
    std::size_t position = 0;  // 0-based offset in the text where the fault starts
    std::string signal;        // UnknownSignal: the name as written
    std::string message;       // English, names the position (1-based column) and the fault

    friend bool operator==(const ExpressionError&, const ExpressionError&) = default;
};

class CompiledExpression;  // the evaluation tree, private to Expression.cpp

// A parsed condition bound to the signals of a set of symbol databases. It keeps
// pointers to the set and into its databases: the set must outlive it, and it is
// compiled again whenever a database changes or is replaced.
class SignalCondition final : public TelegramCondition {
public:
    // Parses and binds. Errors: syntax (with position), an unknown signal (named), a
    // text compared with a signal that has no value texts or used in arithmetic, a
    // constant division by zero, a number that does not fit a double.
    static std::variant<SignalCondition, ExpressionError> Compile(std::string_view text,
                                                                  const SymbolDatabaseSet& databases);

    SignalCondition(SignalCondition&&) noexcept;
    SignalCondition& operator=(SignalCondition&&) noexcept;
    ~SignalCondition() override;

    // True only when the condition is true for the telegram (unknown is false).
    bool Matches(const ListEntry& telegram) const override;
    // True, false, or nothing when unknown.
    std::optional<bool> Evaluate(const ListEntry& telegram) const;

    const std::string& Text() const { return m_text; }
    // The signal names it reads, as written, each once.
    const std::vector<std::string>& SignalNames() const { return m_signalNames; }
    // Message keys of messages that carry at least one of its signals, in any database:
    // other telegrams never meet it, so a search may pass them over unread.
    const std::vector<uint32_t>& MessageKeys() const { return m_messageKeys; }

private:
    SignalCondition();

    std::string m_text;
    std::vector<std::string> m_signalNames;
    std::vector<uint32_t> m_messageKeys;
    std::unique_ptr<CompiledExpression> m_compiled;
};

// The error text as the CLI and the window show it: "column 12: unknown signal
// \"EngineSped\"".
std::string ExpressionErrorText(const ExpressionError& error);

} // namespace canrx

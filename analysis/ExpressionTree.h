#pragma once
// The parsed form of a signal condition: a flat list of nodes, children before their
// parent, the last node the root. Types are checked while parsing, so evaluation never
// meets a text in arithmetic or a number where a truth value belongs.

#include "analysis/Expression.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace canrx::expression {

enum class NodeKind {
    Number, Signal,
    Negate, Add, Subtract, Multiply, Divide, Modulo,
    Abs, Min, Max, Round, Floor, Ceil,
    Compare, CompareText,
    Not, And, Or,
};

enum class ValueType { Number, Text, Truth };
enum class Comparison { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct Node {
    NodeKind kind = NodeKind::Number;
    ValueType type = ValueType::Number;
    std::size_t position = 0;
    double number = 0.0;         // Number
    std::size_t signal = 0;      // Signal, CompareText: index into the bound signals
    std::string text;            // CompareText: the text compared with
    Comparison comparison = Comparison::Equal;
    int left = -1;               // operand nodes; -1 when unused
    int right = -1;
};

// What the parser needs to know of a name: its index among the bound signals, and
// whether any of its placements has value texts (so it may be compared with a text).
struct SignalInfo {
    std::size_t index = 0;
    bool hasTexts = false;
};
using SignalResolver = std::function<std::optional<SignalInfo>(std::string_view name)>;

struct ParsedCondition {
    std::vector<Node> nodes;
};

std::variant<ParsedCondition, ExpressionError> Parse(std::string_view text, const SignalResolver& resolve);

} // namespace canrx::expression

/*
 * Parses the tokens from Tokenize into a flat vector of Nodes by recursive descent, with one
 * method per grammar level from ParseOr down to ParsePrimary; each method returns the index of the
 * node it built or passed on. Types are checked as nodes are built: each node is a Number, a Text
 * or a Truth, and each operator calls Expect on its operands, so a misuse fails at the operand's
 * position. Signal names go through the caller's SignalResolver, which gives an index and whether
 * the signal has value texts. A fault is thrown as ParseFault and caught in Parse, so the first
 * fault found is the one returned. Descend limits nested calls and Add limits subtree height, so
 * neither the parse nor a recursive walk of the tree can grow without bound.
 */
#include "analysis/ExpressionLexer.h"
#include "analysis/ExpressionTree.h"
#include "platform/Translatable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace canrx::expression {

namespace {

using Kind = ExpressionError::Kind;

// A fault found deep in the descent travels up as this and leaves Parse as a value.
struct ParseFault {
    ExpressionError error;
};

struct FunctionName {
    std::string_view name;
    NodeKind kind;
    int arguments;
};

// ParseCall reads a second, comma-separated argument only when arguments is 2.
constexpr FunctionName Functions[] = {
    {"abs", NodeKind::Abs, 1},     {"min", NodeKind::Min, 2},     {"max", NodeKind::Max, 2},
    {"round", NodeKind::Round, 1}, {"floor", NodeKind::Floor, 1}, {"ceil", NodeKind::Ceil, 1},
};

// Fills %2 in the type-mismatch messages with what an operand turned out to be.
std::string TypeName(ValueType type)
{
    switch (type) {
    case ValueType::Number:
        return Translated("SignalCondition", "a number");
    case ValueType::Text:
        return Translated("SignalCondition", "a text");
    case ValueType::Truth:
        return Translated("SignalCondition", "a condition");
    }
    return "";
}

class Parser {
public:
    Parser(std::vector<Token> tokens, const SignalResolver& resolve) : m_tokens(std::move(tokens)), m_resolve(resolve) {}

    ParsedCondition Run()
    {
        const int root = ParseOr();
        // Any token left over other than End could not be attached, as in "a == 1 b", which stops
        // at "b".
        if (Peek().kind != TokenKind::End)
            Fail(Kind::Syntax, Peek().position, Text(CANRX_TRANSLATABLE("SignalCondition", "expected an operator or the end, found %1"), {Describe(Peek())}));
        // The root must be a condition, so "Speed + 1" on its own is rejected. The message uses
        // only %2, so an empty %1 is passed.
        Expect(root, ValueType::Truth, "the whole expression must be a condition, such as a comparison, not %2", "");
        return {std::move(m_nodes)};
    }

private:
    [[noreturn]] void Fail(Kind kind, std::size_t position, std::string what)
    {
        throw ParseFault{MakeError(kind, position, std::move(what))};
    }

    const Token& Peek() const { return m_tokens[m_at]; }
    // Take never moves past the last token, which is End, so reading on at the end keeps returning
    // End instead of leaving the vector. Parse makes sure the list is never empty.
    const Token& Take() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
    bool Accept(TokenKind kind)
    {
        if (Peek().kind != kind)
            return false;
        Take();
        return true;
    }

    // `why` names the operator as %1 and what it was given as %2.
    void Expect(int node, ValueType type, const char* why, std::string_view what)
    {
        // The error uses the operand's own position, so it points at the wrong operand rather than
        // at the operator.
        const Node& n = m_nodes[static_cast<std::size_t>(node)];
        if (n.type != type)
            Fail(Kind::TypeMismatch, n.position, Text(why, {what, TypeName(n.type)}));
    }

    // Every recursive path of the descent (parentheses, "not", "-", function calls) comes
    // through here: a pasted wall of any of them must not exhaust the stack.
    void Descend(std::size_t position)
    {
        // m_depth goes back down on each normal return from a Descend caller. After a throw the
        // count no longer matters, because the Parser is discarded.
        if (++m_depth > MaxDepth)
            Fail(Kind::Syntax, position, Text(CANRX_TRANSLATABLE("SignalCondition", "the condition nests too deeply")));
    }

    // The evaluation walks the tree recursively, and a chain of operators ("a + a + ...")
    // builds a tree as deep as it is long without any descent here: its height is
    // limited too.
    int Add(Node node)
    {
        // A leaf has height 1; a child index of -1 means there is no child. For "a + b + c", a and
        // b have height 1, "a + b" has height 2 and "+ c" has height 3, so a chain of n operators
        // has height n + 1.
        int height = 1;
        for (const int child : {node.left, node.right})
            if (child >= 0)
                height = std::max(height, m_heights[static_cast<std::size_t>(child)] + 1);
        if (height > MaxHeight)
            Fail(Kind::Syntax, node.position, Text(CANRX_TRANSLATABLE("SignalCondition", "the condition nests too deeply")));
        m_nodes.push_back(std::move(node));
        m_heights.push_back(height);
        return static_cast<int>(m_nodes.size() - 1);
    }

    int ParseOr()
    {
        // ParseOr is the entry point both for the whole condition and for each parenthesised
        // group, so each "(" costs one depth level here.
        Descend(Peek().position);
        int left = ParseAnd();
        while (Peek().kind == TokenKind::Or) {
            const Token op = Take();
            const int right = ParseAnd();
            // The loop makes "or" left-associative: "a or b or c" is built as (a or b) or c.
            left = Logical(NodeKind::Or, op, left, right);
        }
        --m_depth;
        return left;
    }

    int ParseAnd()
    {
        int left = ParseNot();
        while (Peek().kind == TokenKind::And) {
            const Token op = Take();
            const int right = ParseNot();
            left = Logical(NodeKind::And, op, left, right);
        }
        return left;
    }

    int Logical(NodeKind kind, const Token& op, int left, int right)
    {
        // %1 is the operator as written, "or" or "||" (or "and" / "&&"), and both operands are
        // checked against the same message.
        const char* why = CANRX_TRANSLATABLE("SignalCondition", "\"%1\" joins conditions, not %2");
        Expect(left, ValueType::Truth, why, op.text);
        Expect(right, ValueType::Truth, why, op.text);
        return Add(Node{.kind = kind, .type = ValueType::Truth, .position = op.position, .left = left, .right = right});
    }

    int ParseNot()
    {
        if (Peek().kind == TokenKind::Not) {
            const Token op = Take();
            // "not not x" recurses, and each "not" holds one depth level until its operand is
            // parsed.
            Descend(op.position);
            const int operand = ParseNot();
            --m_depth;
            Expect(operand, ValueType::Truth, CANRX_TRANSLATABLE("SignalCondition", "\"%1\" takes a condition, not %2"),
                   op.text);
            return Add(Node{.kind = NodeKind::Not, .type = ValueType::Truth, .position = op.position, .left = operand});
        }
        return ParseComparison();
    }

    static std::optional<Comparison> ComparisonOf(TokenKind kind)
    {
        switch (kind) {
        case TokenKind::Equal:
            return Comparison::Equal;
        case TokenKind::NotEqual:
            return Comparison::NotEqual;
        case TokenKind::Less:
            return Comparison::Less;
        case TokenKind::LessEqual:
            return Comparison::LessEqual;
        case TokenKind::Greater:
            return Comparison::Greater;
        case TokenKind::GreaterEqual:
            return Comparison::GreaterEqual;
        default:
            return std::nullopt;
        }
    }

    int ParseComparison()
    {
        const int left = ParseSum();
        const auto comparison = ComparisonOf(Peek().kind);
        // Without a comparison operator the sum is returned as it is; its type is checked by
        // whoever uses it.
        if (!comparison)
            return left;
        const Token op = Take();
        const int right = ParseSum();
        // A second comparison operator is caught here, so "1 < x < 5" gets the hint to use "and"
        // instead of the general "expected an operator or the end".
        if (ComparisonOf(Peek().kind))
            Fail(Kind::Syntax, Peek().position, Text(CANRX_TRANSLATABLE("SignalCondition", "comparisons do not chain: join them with \"and\"")));
        // l and r point into m_nodes and are only read before the next Add, which may move the
        // vector's storage.
        const Node& l = m_nodes[static_cast<std::size_t>(left)];
        const Node& r = m_nodes[static_cast<std::size_t>(right)];
        // If either side is a text, TextComparison decides. Two texts, such as "\"a\" == \"b\"",
        // fail there because neither side is a signal.
        if (l.type == ValueType::Text || r.type == ValueType::Text)
            return TextComparison(op, *comparison, left, right);
        const char* why = CANRX_TRANSLATABLE("SignalCondition", "\"%1\" compares numbers, not %2");
        Expect(left, ValueType::Number, why, op.text);
        Expect(right, ValueType::Number, why, op.text);
        return Add(Node{.kind = NodeKind::Compare, .type = ValueType::Truth, .position = op.position,
                        .comparison = *comparison, .left = left, .right = right});
    }

    int TextComparison(const Token& op, Comparison comparison, int left, int right)
    {
        const bool textLeft = m_nodes[static_cast<std::size_t>(left)].type == ValueType::Text;
        // The text may stand on either side, as in Gear == "D" or "D" == Gear.
        const Node& text = m_nodes[static_cast<std::size_t>(textLeft ? left : right)];
        const Node& other = m_nodes[static_cast<std::size_t>(textLeft ? right : left)];
        if (comparison != Comparison::Equal && comparison != Comparison::NotEqual)
            Fail(Kind::TypeMismatch, op.position, Text(CANRX_TRANSLATABLE("SignalCondition", "a text can only be compared with \"==\" or \"!=\"")));
        // Only a bare signal is accepted, so abs(Gear) == "D" fails and names "a number".
        if (other.kind != NodeKind::Signal)
            Fail(Kind::TypeMismatch, other.position,
                 Text(CANRX_TRANSLATABLE("SignalCondition", "a text compares with a signal's value text, not with %1"), {TypeName(other.type)}));
        // SignalNode has already recorded the entry for this signal index when it built the node
        // for `other`.
        if (!m_hasTexts[other.signal])
            Fail(Kind::TypeMismatch, text.position,
                 Text(CANRX_TRANSLATABLE("SignalCondition", "the signal \"%1\" has no value texts to compare \"%2\" with"), {m_names[other.signal], text.text}));
        // The CompareText node holds the signal index and the text directly instead of referring
        // to the two operand nodes.
        return Add(Node{.kind = NodeKind::CompareText, .type = ValueType::Truth, .position = op.position,
                        .signal = other.signal, .text = text.text, .comparison = comparison});
    }

    int ParseSum()
    {
        int left = ParseProduct();
        for (;;) {
            const TokenKind kind = Peek().kind;
            if (kind != TokenKind::Plus && kind != TokenKind::Minus)
                return left;
            const Token op = Take();
            const int right = ParseProduct();
            // Chains are left-associative: "10 - 3 - 2" is (10 - 3) - 2 = 5.
            left = Arithmetic(kind == TokenKind::Plus ? NodeKind::Add : NodeKind::Subtract, op, left, right);
        }
    }

    int ParseProduct()
    {
        int left = ParseUnary();
        for (;;) {
            const TokenKind kind = Peek().kind;
            NodeKind nodeKind;
            if (kind == TokenKind::Star)
                nodeKind = NodeKind::Multiply;
            else if (kind == TokenKind::Slash)
                nodeKind = NodeKind::Divide;
            else if (kind == TokenKind::Percent)
                nodeKind = NodeKind::Modulo;
            else
                return left;
            const Token op = Take();
            const int right = ParseUnary();
            left = Arithmetic(nodeKind, op, left, right);
        }
    }

    int Arithmetic(NodeKind kind, const Token& op, int left, int right)
    {
        const char* why = CANRX_TRANSLATABLE("SignalCondition", "\"%1\" calculates with numbers, not %2");
        Expect(left, ValueType::Number, why, op.text);
        Expect(right, ValueType::Number, why, op.text);
        const Node& divisor = m_nodes[static_cast<std::size_t>(right)];
        // Only a literal zero divisor is caught here, including "-0" because ParseUnary folds it
        // into the literal. "x / (1 - 1)" passes here and gives no value when it is evaluated, and
        // "x % 0" is caught like "/".
        if ((kind == NodeKind::Divide || kind == NodeKind::Modulo) && divisor.kind == NodeKind::Number &&
            divisor.number == 0.0)
            Fail(Kind::DivisionByZero, divisor.position, Text(CANRX_TRANSLATABLE("SignalCondition", "division by zero")));
        return Add(Node{.kind = kind, .type = ValueType::Number, .position = op.position, .left = left, .right = right});
    }

    int ParseUnary()
    {
        if (Peek().kind == TokenKind::Minus) {
            const Token op = Take();
            // Each "-" in "- - x" holds one depth level.
            Descend(op.position);
            const int operand = ParseUnary();
            --m_depth;
            Expect(operand, ValueType::Number, CANRX_TRANSLATABLE("SignalCondition", "\"%1\" takes a number, not %2"),
                   "-");
            Node& n = m_nodes[static_cast<std::size_t>(operand)];
            // "-5" becomes a single Number node holding -5, placed at the minus sign. "- -5" folds
            // twice, back to 5.
            if (n.kind == NodeKind::Number) {
                // A negative literal stays a literal, so "x / -0" is still found constant.
                n.number = -n.number;
                n.position = op.position;
                return operand;
            }
            return Add(Node{.kind = NodeKind::Negate, .type = ValueType::Number, .position = op.position, .left = operand});
        }
        return ParsePrimary();
    }

    int ParsePrimary()
    {
        // Take consumes whatever token is there, so at the end the default case reports "found the
        // end of the condition".
        const Token token = Take();
        switch (token.kind) {
        case TokenKind::Number:
            return Add(Node{.kind = NodeKind::Number, .type = ValueType::Number, .position = token.position,
                            .number = token.number});
        case TokenKind::Text:
            // Only a comparison with a signal takes it; ParseComparison turns it into one.
            return Add(Node{.kind = NodeKind::Number, .type = ValueType::Text, .position = token.position,
                            .text = token.text});
        case TokenKind::LeftParen: {
            // ParseOr does the Descend for this parenthesis. The inner node is returned as it is,
            // so no node is made for the parentheses.
            const int inner = ParseOr();
            if (!Accept(TokenKind::RightParen))
                Fail(Kind::Syntax, Peek().position, Text(CANRX_TRANSLATABLE("SignalCondition", "expected \")\", found %1"), {Describe(Peek())}));
            return inner;
        }
        case TokenKind::Name:
            // A name directly followed by "(" is a call; otherwise it is a signal, even if it is
            // spelled like a function.
            if (Peek().kind == TokenKind::LeftParen)
                return ParseCall(token);
            return SignalNode(token);
        default:
            Fail(Kind::Syntax, token.position, Text(CANRX_TRANSLATABLE("SignalCondition", "expected a signal, a number or \"(\", found %1"), {Describe(token)}));
        }
    }

    int ParseCall(const Token& name)
    {
        const FunctionName* function = nullptr;
        // The match ignores case. The names are all different, so at most one entry matches.
        for (const FunctionName& candidate : Functions) {
            if (EqualsIgnoringCase(candidate.name, name.text))
                function = &candidate;
        }
        if (!function)
            Fail(Kind::Syntax, name.position,
                 Text(CANRX_TRANSLATABLE("SignalCondition", "unknown function \"%1\" (known: abs, min, max, round, floor, ceil)"), {name.text}));
        // Consumes the "(" that ParsePrimary only looked at.
        Take();  // "("
        Descend(name.position);
        const char* why = CANRX_TRANSLATABLE("SignalCondition", "%1() takes numbers, not %2");
        // Arguments are read as sums, so only arithmetic is taken inside the parentheses; anything
        // else stops at the closing-parenthesis check.
        const int first = ParseSum();
        Expect(first, ValueType::Number, why, function->name);
        int second = -1;
        if (function->arguments == 2) {
            if (!Accept(TokenKind::Comma))
                Fail(Kind::Syntax, Peek().position, Text(CANRX_TRANSLATABLE("SignalCondition", "%1() takes two arguments"), {function->name}));
            second = ParseSum();
            Expect(second, ValueType::Number, why, function->name);
        }
        if (!Accept(TokenKind::RightParen))
            Fail(Kind::Syntax, Peek().position, Text(CANRX_TRANSLATABLE("SignalCondition", "expected \")\", found %1"), {Describe(Peek())}));
        --m_depth;
        // For a one-argument function, second stays -1, which Add treats as having no right child.
        return Add(Node{.kind = function->kind, .type = ValueType::Number, .position = name.position, .left = first,
                        .right = second});
    }

    int SignalNode(const Token& name)
    {
        // The resolver gives no value for a name it does not know. The error then keeps the name
        // as written in its signal field.
        const auto info = m_resolve(name.text);
        if (!info) {
            ExpressionError error = MakeError(Kind::UnknownSignal, name.position, Text(CANRX_TRANSLATABLE("SignalCondition", "unknown signal \"%1\""), {name.text}));
            error.signal = name.text;
            throw ParseFault{std::move(error)};
        }
        // The per-index tables grow when needed to reach the resolver's index. Reading the same
        // signal again overwrites its entry, and m_names keeps the spelling used last.
        if (m_hasTexts.size() <= info->index) {
            m_hasTexts.resize(info->index + 1, false);
            m_names.resize(info->index + 1);
        }
        m_hasTexts[info->index] = info->hasTexts;
        m_names[info->index] = name.text;
        return Add(Node{.kind = NodeKind::Signal, .type = ValueType::Number, .position = name.position, .signal = info->index});
    }

    // MaxDepth limits nested descent calls; MaxHeight limits the height of any subtree built by
    // Add.
    static constexpr int MaxDepth = 200;
    static constexpr int MaxHeight = 2000;

    std::vector<Token> m_tokens;
    std::size_t m_at = 0;
    int m_depth = 0;
    const SignalResolver& m_resolve;
    std::vector<Node> m_nodes;
    std::vector<int> m_heights;  // of each node's subtree
    std::vector<bool> m_hasTexts;
    std::vector<std::string> m_names;
};

} // namespace

// Text that is empty or only whitespace yields just the End token and is rejected before any
// parsing.
std::variant<ParsedCondition, ExpressionError> Parse(std::string_view text, const SignalResolver& resolve)
{
    auto tokens = Tokenize(text);
    if (auto* error = std::get_if<ExpressionError>(&tokens))
        return *error;
    if (std::get<std::vector<Token>>(tokens).size() == 1)
        return MakeError(Kind::Syntax, 0, Text(CANRX_TRANSLATABLE("SignalCondition", "the condition is empty")));
    try {
        // The tokens are moved into the Parser; any ParseFault thrown during Run becomes the
        // returned error.
        return Parser(std::move(std::get<std::vector<Token>>(tokens)), resolve).Run();
    } catch (const ParseFault& fault) {
        return fault.error;
    }
}

} // namespace canrx::expression

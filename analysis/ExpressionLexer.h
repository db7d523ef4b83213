#pragma once
// The words of a signal condition (analysis/Expression.h): numbers, texts in double
// quotes, names, operators and parentheses, each with where it starts.

#include "analysis/Expression.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace canrx::expression {

enum class TokenKind {
    Number, Text, Name,
    Plus, Minus, Star, Slash, Percent,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    And, Or, Not,
    LeftParen, RightParen, Comma,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::size_t position = 0;
    std::size_t length = 0;
    std::string text;    // Name: as written; Text: without quotes, escapes resolved
    double number = 0.0;
};

// The tokens, ending with one End token; or the first fault.
std::variant<std::vector<Token>, ExpressionError> Tokenize(std::string_view text);

// A description of a token for messages: "end of the condition", "\")\"", "name \"x\"".
std::string Describe(const Token& token);

ExpressionError MakeError(ExpressionError::Kind kind, std::size_t position, std::string what);

// The messages' translation context.
inline constexpr const char* Context = "SignalCondition";
// A message in the user's language with %1, %2 ... filled in; `english` is marked with
// CANRX_TRANSLATABLE under Context where it is written.
std::string Text(const char* english, std::initializer_list<std::string_view> arguments = {});

// Keywords and function names are read whatever their case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

} // namespace canrx::expression

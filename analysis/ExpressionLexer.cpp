#include "analysis/ExpressionLexer.h"

#include "platform/Translatable.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace canrx::expression {

namespace {

bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNamePart(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

struct Operator {
    std::string_view spelling;
    TokenKind kind;
};

// Longest spellings first, so "<=" is not read as "<" and "=".
constexpr Operator Operators[] = {
    {"==", TokenKind::Equal},     {"!=", TokenKind::NotEqual}, {"<>", TokenKind::NotEqual},
    {"<=", TokenKind::LessEqual}, {">=", TokenKind::GreaterEqual}, {"&&", TokenKind::And},
    {"||", TokenKind::Or},        {"=", TokenKind::Equal},     {"<", TokenKind::Less},
    {">", TokenKind::Greater},    {"!", TokenKind::Not},       {"+", TokenKind::Plus},
    {"-", TokenKind::Minus},      {"*", TokenKind::Star},      {"/", TokenKind::Slash},
    {"%", TokenKind::Percent},    {"(", TokenKind::LeftParen}, {")", TokenKind::RightParen},
    {",", TokenKind::Comma},
};

std::variant<Token, ExpressionError> ReadNumber(std::string_view text, std::size_t at)
{
    Token token;
    token.kind = TokenKind::Number;
    token.position = at;
    std::size_t end = at;
    const bool hex = text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
    if (hex) {
        end = at + 2;
        while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end == at + 2)
            return MakeError(ExpressionError::Kind::BadNumber, at, Text(CANRX_TRANSLATABLE("SignalCondition", "a hexadecimal number needs digits after \"0x\"")));
    } else {
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end < text.size() && text[end] == '.') {
            ++end;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
        }
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            std::size_t exponent = end + 1;
            if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
                ++exponent;
            if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
                end = exponent;
                while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                    ++end;
            }
        }
    }
    if (end < text.size() && IsNamePart(text[end]) && text[end] != '.')
        return MakeError(ExpressionError::Kind::BadNumber, at,
                         Text(CANRX_TRANSLATABLE("SignalCondition", "\"%1\" is not a number"), {text.substr(at, end + 1 - at)}));
    const std::string digits(text.substr(at, end - at));
    errno = 0;
    char* parsedEnd = nullptr;
    token.number = hex ? static_cast<double>(std::strtoull(digits.c_str() + 2, &parsedEnd, 16))
                       : std::strtod(digits.c_str(), &parsedEnd);
    if (errno == ERANGE || !std::isfinite(token.number))
        return MakeError(ExpressionError::Kind::BadNumber, at, Text(CANRX_TRANSLATABLE("SignalCondition", "the number %1 is too large"), {digits}));
    token.length = end - at;
    return token;
}

std::variant<Token, ExpressionError> ReadText(std::string_view text, std::size_t at)
{
    Token token;
    token.kind = TokenKind::Text;
    token.position = at;
    std::size_t i = at + 1;
    while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        token.text += text[i];
        ++i;
    }
    if (i >= text.size())
        return MakeError(ExpressionError::Kind::Syntax, at, Text(CANRX_TRANSLATABLE("SignalCondition", "the text has no closing quote")));
    token.length = i + 1 - at;
    return token;
}

} // namespace

std::string Text(const char* english, std::initializer_list<std::string_view> arguments)
{
    return Substituted(Translated(Context, english), arguments);
}

ExpressionError MakeError(ExpressionError::Kind kind, std::size_t position, std::string what)
{
    ExpressionError error;
    error.kind = kind;
    error.position = position;
    error.message = std::move(what);
    return error;
}

std::variant<std::vector<Token>, ExpressionError> Tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1])))) {
            auto number = ReadNumber(text, at);
            if (auto* error = std::get_if<ExpressionError>(&number))
                return *error;
            tokens.push_back(std::get<Token>(number));
            at += tokens.back().length;
            continue;
        }
        if (c == '"') {
            auto quoted = ReadText(text, at);
            if (auto* error = std::get_if<ExpressionError>(&quoted))
                return *error;
            tokens.push_back(std::get<Token>(quoted));
            at += tokens.back().length;
            continue;
        }
        if (IsNameStart(c)) {
            std::size_t end = at + 1;
            while (end < text.size() && IsNamePart(text[end]))
                ++end;
            Token token;
            token.position = at;
            token.length = end - at;
            token.text = std::string(text.substr(at, end - at));
            if (EqualsIgnoringCase(token.text, "and"))
                token.kind = TokenKind::And;
            else if (EqualsIgnoringCase(token.text, "or"))
                token.kind = TokenKind::Or;
            else if (EqualsIgnoringCase(token.text, "not"))
                token.kind = TokenKind::Not;
            else
                token.kind = TokenKind::Name;
            tokens.push_back(std::move(token));
            at = end;
            continue;
        }
        bool matched = false;
        for (const Operator& op : Operators) {
            if (text.substr(at, op.spelling.size()) == op.spelling) {
                Token token;
                token.kind = op.kind;
                token.position = at;
                token.length = op.spelling.size();
                token.text = std::string(op.spelling);
                tokens.push_back(std::move(token));
                at += op.spelling.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            return MakeError(ExpressionError::Kind::Syntax, at,
                             Text(CANRX_TRANSLATABLE("SignalCondition", "unexpected character \"%1\""), {std::string_view(&text[at], 1)}));
    }
    Token end;
    end.kind = TokenKind::End;
    end.position = text.size();
    tokens.push_back(std::move(end));
    return tokens;
}

std::string Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::End:
        return Text(CANRX_TRANSLATABLE("SignalCondition", "the end of the condition"));
    case TokenKind::Number:
        return Text(CANRX_TRANSLATABLE("SignalCondition", "a number"));
    case TokenKind::Text:
        return Text(CANRX_TRANSLATABLE("SignalCondition", "a text"));
    default:
        return "\"" + token.text + "\"";
    }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace canrx::expression

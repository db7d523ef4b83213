/*
 * Turns the text of a signal condition into a flat list of tokens that ends with one End token,
 * and stops at the first fault with an ExpressionError that holds the byte offset where the fault
 * starts. Tokenize scans from left to right, skips whitespace and chooses a reader by the first
 * character: a digit (or a dot followed by a digit) goes to ReadNumber, a double quote to
 * ReadText, a letter or underscore to a name scan that also spots the and/or/not keywords, and
 * anything else to the operator table. Each reader returns a Token whose length tells Tokenize how
 * far to move on. Messages go through Text, which looks up the English under the SignalCondition
 * context and fills in %1.
 */
#include "analysis/ExpressionLexer.h"

#include "platform/Translatable.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace canrx::expression {

namespace {

bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNamePart(char c)
{
    // The dot counts as part of a name, so a qualified Message.Signal is read as one Name token.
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

// Reads a decimal or a 0x hexadecimal literal from `at`. A decimal number is digits, then an
// optional fraction, then an exponent that is taken only when digits follow the "e" (after an
// optional sign). For "1e" the number stops at "1", and the check below then rejects the whole
// "1e".
std::variant<Token, ExpressionError> ReadNumber(std::string_view text, std::size_t at)
{
    Token token;
    token.kind = TokenKind::Number;
    token.position = at;
    std::size_t end = at;
    // The size test comes first so that text[at + 1] is only read when it exists.
    const bool hex = text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
    if (hex) {
        end = at + 2;
        while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // "0x" with no hexadecimal digit after it, as in "0x" or "0xg", is rejected here.
        if (end == at + 2)
            return MakeError(ExpressionError::Kind::BadNumber, at, Text(CANRX_TRANSLATABLE("SignalCondition", "a hexadecimal number needs digits after \"0x\"")));
    } else {
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // A dot with no digits after it still belongs to the number, so "3." reads as 3.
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
    // A letter, digit or underscore straight after the number means input such as "12abc" or
    // "0x1FG". The message quotes the number up to and including that one character. A dot is left
    // out here, so "1.2.3" ends the number at "1.2" and ".3" starts the next token.
    if (end < text.size() && IsNamePart(text[end]) && text[end] != '.')
        return MakeError(ExpressionError::Kind::BadNumber, at,
                         Text(CANRX_TRANSLATABLE("SignalCondition", "\"%1\" is not a number"), {text.substr(at, end + 1 - at)}));
    // A copy is made because strtod and strtoull need a NUL-terminated string, which a string_view
    // does not promise.
    const std::string digits(text.substr(at, end - at));
    errno = 0;
    char* parsedEnd = nullptr;
    // The hexadecimal digits are read past the "0x". A value beyond 64 bits makes strtoull return
    // its maximum with ERANGE set, and that maximum, about 1.8e19, fails the check below.
    token.number = hex ? static_cast<double>(std::strtoull(digits.c_str() + 2, &parsedEnd, 16))
                       : std::strtod(digits.c_str(), &parsedEnd);
    // On overflow strtod gives an infinite value (for example "1e400"). Underflow also sets ERANGE
    // but leaves a tiny value, so the magnitude test sends only overflow to this error.
    if (!std::isfinite(token.number) || (errno == ERANGE && std::fabs(token.number) > 1.0))
        return MakeError(ExpressionError::Kind::BadNumber, at, Text(CANRX_TRANSLATABLE("SignalCondition", "the number %1 is too large"), {digits}));
    // Below the smallest double a written number that is not zero would silently become
    // 0 (a subnormal result, also reported as ERANGE, keeps its value and is taken).
    if (token.number == 0.0 && digits.find_first_of("123456789", hex ? 2 : 0) < digits.find_first_of("eE"))
        return MakeError(ExpressionError::Kind::BadNumber, at,
                         Text(CANRX_TRANSLATABLE("SignalCondition", "the number %1 is too close to zero to be told from 0: write 0"), {digits}));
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
    // Running off the end means there is no closing quote; the error points at the opening quote.
    // A backslash that is the last character is kept and still ends up here.
    if (i >= text.size())
        return MakeError(ExpressionError::Kind::Syntax, at, Text(CANRX_TRANSLATABLE("SignalCondition", "the text has no closing quote")));
    token.length = i + 1 - at;
    return token;
}

// The length of the UTF-8 character at `at` (1 for ASCII), or 0 when the bytes there are
// no well-formed UTF-8 character (a lone lead or continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    // Lead bytes C0 and C1 are not accepted because they could only start overlong two-byte forms.
    // For example, "é" (C3 A9) has length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be at least A0 (otherwise the form is overlong). After ED
        // it is at most 9F, which keeps out the surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 the second byte must be at least 90 (otherwise the form is overlong). After F4
        // it is at most 8F, which keeps the character at or below U+10FFFF. Lead bytes F5 and
        // above, and bare continuation bytes, fall to the 0 below.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is malformed.
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(at + i);
        // Only the second byte uses the narrowed range; any later byte may be any continuation
        // byte from 80 to BF.
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// Writes a byte as "0x" and two uppercase hexadecimal digits (byte 255 gives "0xFF"), for bytes
// that cannot be shown as a character.
std::string ByteText(char c)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string Text(const char* english, std::initializer_list<std::string_view> arguments)
{
    return Substituted(Translated(Context, english), arguments);
}

// The signal field is left empty; the parser fills it in for an unknown signal.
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
        // A dot starts a number only when a digit follows, so ".5" reads as 0.5. A lone "." falls
        // through to the operator table, matches nothing and is reported.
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
        // Only "and", "or" and "not" become keywords, in any case ("AND", "Or"). Function names
        // such as abs stay Name tokens for the parser.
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
        // The first match in table order wins. For "a<>b", at "<" the entries "==" and "!=" fail
        // and "<>" matches, giving NotEqual.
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
        if (!matched) {
            // A character that matches nothing is quoted whole when it is well-formed UTF-8, such
            // as "°" (C2 B0). A malformed byte cannot be shown, so it is named by its value.
            const std::size_t length = Utf8SequenceLength(text, at);
            if (length == 0)
                return MakeError(ExpressionError::Kind::Syntax, at,
                                 Text(CANRX_TRANSLATABLE("SignalCondition", "unexpected byte %1, which is no UTF-8 character"), {ByteText(text[at])}));
            return MakeError(ExpressionError::Kind::Syntax, at,
                             Text(CANRX_TRANSLATABLE("SignalCondition", "unexpected character \"%1\""), {text.substr(at, length)}));
        }
    }
    // The End token sits at text.size(), so a fault "at the end" points just past the last
    // character. Parse takes a list holding only this token as an empty condition.
    Token end;
    end.kind = TokenKind::End;
    end.position = text.size();
    tokens.push_back(std::move(end));
    return tokens;
}

// Numbers, texts and the end are described by their kind. Names and operators are described by
// their text in quotes, such as "\")\"".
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
    // Texts of different lengths differ at once; otherwise each pair of bytes is compared after
    // std::tolower.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace canrx::expression

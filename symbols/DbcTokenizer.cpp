/*
 * Converts raw DBC bytes to UTF-8 text and splits that text into tokens. DbcTextAsUtf8 passes
 * valid UTF-8 through and widens each stray byte to its Windows-1252 character, recording in
 * DbcTextConversion where the text grew so that ByteOffset can map a UTF-8 offset back to the
 * file's bytes; Utf8ToWindows1252 goes the other way. DbcTokenizer reads that text through one
 * State (position, line, line start, whether the line has a token yet), which Peek saves before
 * scanning so that Rewind and PeekSecond can restore it. SkipStatement, SkipToStatementMark and
 * SkipText move the same State past unneeded text while still counting lines.
 */
#include "symbols/DbcTokenizer.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace canrx::dbc {

namespace {

// Windows-1252's characters at 0x80 to 0x9F; the five it leaves undefined keep their
// control code, as Windows itself maps them.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Windows1252(unsigned char byte)
{
    // Only bytes 0x80 to 0x9F go through the table; every other byte, 0xA0 to 0xFF included, is
    // the code point of the same value, so 0xE9 becomes U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : byte;
}

// Where the first byte that is not valid UTF-8 stands, or the size.
std::size_t FirstInvalidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        // Eight bytes are tested at a time: when none of them has its high bit set, all are ASCII
        // and are passed in one step. memcpy avoids an unaligned read.
        if (i + 8 <= text.size()) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        // The start is kept in `at` so that the returned position is the sequence's first byte,
        // whatever NextCodePoint has done to i.
        const std::size_t at = i;
        if (NextCodePoint(text, i) < 0)
            return at;
    }
    return text.size();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || IsDigit(c) || u == '_' || u >= 0x80;
}

} // namespace

std::string_view DbcTextAsUtf8(std::string_view bytes, std::string& storage)
{
    DbcTextConversion conversion;
    return DbcTextAsUtf8(bytes, storage, conversion);
}

std::string_view DbcTextAsUtf8(std::string_view bytes, std::string& storage, DbcTextConversion& conversion)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    // Reset so that a reused conversion carries nothing over from an earlier call.
    conversion = {};
    if (bytes.substr(0, byteOrderMark.size()) == byteOrderMark) {
        bytes.remove_prefix(byteOrderMark.size());
        conversion.byteOrderMark = byteOrderMark.size();
    }
    std::size_t invalid = FirstInvalidUtf8(bytes);
    // When everything is valid, the result views the caller's bytes (without the mark) and storage
    // is left untouched, so those bytes must outlive the result.
    if (invalid == bytes.size())
        return bytes;
    storage.clear();
    storage.reserve(bytes.size() + bytes.size() / 16);
    storage.append(bytes.substr(0, invalid));
    std::size_t i = invalid;
    while (i < bytes.size()) {
        const std::size_t at = i;
        if (static_cast<unsigned char>(bytes[i]) < 0x80 || NextCodePoint(bytes, i) >= 0) {
            // std::max guarantees a step of at least one byte for an ASCII byte, where
            // NextCodePoint is not called.
            i = std::max(i, at + 1);
            storage.append(bytes.substr(at, i - at));
        } else {
            i = at + 1;
            const std::size_t start = storage.size();
            AppendUtf8(storage, Windows1252(static_cast<unsigned char>(bytes[at])));
            // widened keeps a running total: each entry adds the character's UTF-8 length minus
            // its one source byte. For example, 0xE9 written as two bytes adds 1, and a second
            // such byte later brings the total to 2.
            const std::size_t before = conversion.widened.empty() ? 0 : conversion.widened.back().second;
            conversion.widened.emplace_back(start, before + storage.size() - start - 1);
        }
    }
    return storage;
}

std::size_t DbcTextConversion::ByteOffset(std::size_t utf8Offset) const
{
    // lower_bound finds the first widening that starts at or after the offset. The one before it
    // lies wholly before the offset, so its running total is subtracted. With widened {(5,1)},
    // offset 10 maps to byte 9 and offset 5 to byte 5; the dropped byte order mark is then added
    // back.
    const auto after = std::lower_bound(widened.begin(), widened.end(), utf8Offset,
                                        [](const auto& widening, std::size_t offset) { return widening.first < offset; });
    return byteOrderMark + utf8Offset - (after == widened.begin() ? 0 : std::prev(after)->second);
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const int32_t codePoint = NextCodePoint(utf8, i);
        if (codePoint < 0)
            return std::nullopt;
        // Code points below 0x80 and from 0xA0 to 0xFF are the same single byte; the rest must be
        // found in the table.
        if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
            bytes += static_cast<char>(codePoint);
            continue;
        }
        const auto high = std::find(Windows1252High.begin(), Windows1252High.end(), static_cast<char16_t>(codePoint));
        // Without the check for values above 0xFFFF, the char16_t cast at the search could
        // truncate a larger code point into a false match.
        if (codePoint > 0xFFFF || high == Windows1252High.end())
            return std::nullopt;
        bytes += static_cast<char>(0x80 + (high - Windows1252High.begin()));
    }
    return bytes;
}

std::size_t DbcTokenizer::Column(const Token& token) const
{
    const std::string_view before = m_text.substr(token.lineStart, token.offset - token.lineStart);
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the others counts each
    // character once.
    return 1 + static_cast<std::size_t>(std::count_if(before.begin(), before.end(), [](char c) {
               return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
           }));
}

std::string DbcTokenizer::TextValue(const Token& token)
{
    std::string value;
    value.reserve(token.text.size());
    for (std::size_t i = 0; i < token.text.size(); ++i) {
        const char c = token.text[i];
        if (c == '\\' && i + 1 < token.text.size() && (token.text[i + 1] == '"' || token.text[i + 1] == '\\'))
            value += token.text[++i];
        else if (c != '\r')
            value += c;
    }
    return value;
}

void DbcTokenizer::NewLineAt(std::size_t pos)
{
    ++m_state.line;
    // The next token is flagged as opening a line until Scan clears lineOpen.
    m_state.lineStart = pos + 1;
    m_state.lineOpen = true;
}

bool DbcTokenizer::SkipText()
{
    std::size_t pos = m_state.pos + 1;
    for (;;) {
        const void* quote = std::memchr(m_text.data() + pos, '"', m_text.size() - pos);
        if (!quote)
            return false;
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(quote) - m_text.data());
        std::size_t backslashes = 0;
        // Counts the backslashes directly before the quote: an odd count escapes it and the search
        // goes on after it. In a\" the quote is escaped; in a\\" it closes the text.
        while (end - backslashes > pos && m_text[end - backslashes - 1] == '\\')
            ++backslashes;
        // Line breaks inside a text still advance the line count.
        for (std::size_t i = pos; i < end; ++i)
            if (m_text[i] == '\n')
                NewLineAt(i);
        pos = end + 1;
        if (backslashes % 2 == 0) {
            m_state.pos = pos;
            return true;
        }
    }
}

char DbcTokenizer::SkipToStatementMark()
{
    while (m_state.pos < m_text.size()) {
        const char c = m_text[m_state.pos];
        // The ';' is left in place; SkipStatement steps over it.
        if (c == ';')
            return ';';
        if (c == '\n') {
            NewLineAt(m_state.pos);
            ++m_state.pos;
            return '\n';
        }
        if (c == '"') {
            // The state is saved because SkipText may already have counted lines before failing.
            // Restoring it leaves pos on the opening quote, so the next scan yields that
            // UnclosedText.
            const State opening = m_state;
            if (!SkipText()) {
                m_state = opening;
                return '"';
            }
            continue;
        }
        ++m_state.pos;
    }
    return '\0';
}

void DbcTokenizer::Rewind()
{
    // m_beforePeek is where Peek began its scan, before any blanks it skipped.
    if (m_peeked) {
        m_state = m_beforePeek;
        m_peeked = false;
    }
}

Token DbcTokenizer::Scan()
{
    std::size_t& pos = m_state.pos;
    while (pos < m_text.size() && IsBlank(m_text[pos])) {
        if (m_text[pos] == '\n')
            NewLineAt(pos);
        ++pos;
    }
    Token token;
    token.offset = pos;
    token.line = m_state.line;
    token.lineStart = m_state.lineStart;
    // Only the first token after a line break gets opensLine.
    token.opensLine = m_state.lineOpen;
    m_state.lineOpen = false;
    // At the end, the token keeps the default kind End with empty text.
    if (pos >= m_text.size())
        return token;

    const char c = m_text[pos];
    const auto take = [&](TokenKind kind, std::size_t end) {
        token.kind = kind;
        token.text = m_text.substr(token.offset, end - token.offset);
        pos = end;
        return token;
    };
    const auto at = [&](std::size_t i) { return i < m_text.size() ? m_text[i] : '\0'; };

    if (c == '"') {
        if (!SkipText())
            return take(TokenKind::UnclosedText, token.offset + 1);
        m_state.lineOpen = false;  // a text over several lines ends on the line of what follows
        token.kind = TokenKind::Text;
        // pos stands after the closing quote, so subtracting 2 leaves out both quotes.
        token.text = m_text.substr(token.offset + 1, pos - token.offset - 2);
        return token;
    }
    // A sign belongs to a number only where it cannot separate two ("0-3" in a range).
    const bool signedNumber = (c == '-' || c == '+') && (IsDigit(at(pos + 1)) || (at(pos + 1) == '.' && IsDigit(at(pos + 2))))
                              && (pos == 0 || !IsNameCharacter(m_text[pos - 1]));
    if (IsDigit(c) || signedNumber || (c == '.' && IsDigit(at(pos + 1)))) {
        std::size_t end = pos + (signedNumber ? 1 : 0);
        while (IsDigit(at(end)))
            ++end;
        // The fraction is optional: "1." is a number.
        if (at(end) == '.')
            for (++end; IsDigit(at(end));)
                ++end;
        // An exponent counts only when a digit, or a sign and a digit, follows the e. The step of
        // 2 passes the e and that sign or first digit, so "2e-3" ends after the 3, while in "1e"
        // the e is left unread.
        if ((at(end) == 'e' || at(end) == 'E')
            && (IsDigit(at(end + 1)) || ((at(end + 1) == '-' || at(end + 1) == '+') && IsDigit(at(end + 2))))) {
            end += 2;
            while (IsDigit(at(end)))
                ++end;
        }
        // An unsigned number followed by a name character, as in "3x", falls through and is
        // scanned as the name "3x"; a signed number never does.
        if (signedNumber || !IsNameCharacter(at(end)))
            return take(TokenKind::Number, end);
        // A name that starts with a digit.
    }
    if (IsNameCharacter(c)) {
        std::size_t end = pos + 1;
        while (IsNameCharacter(at(end)))
            ++end;
        return take(TokenKind::Name, end);
    }
    // One character, whole even where it is more than one byte.
    std::size_t end = pos + 1;
    // UTF-8 continuation bytes are joined to their lead byte.
    while ((static_cast<unsigned char>(at(end)) & 0xC0) == 0x80)
        ++end;
    return take(TokenKind::Mark, end);
}

} // namespace canrx::dbc

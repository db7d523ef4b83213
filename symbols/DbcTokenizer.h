#pragma once
// The words of a DBC file: names, numbers, quoted texts and single punctuation marks,
// each with the line it stands on and whether it opens its line. Line breaks are blanks
// like any other, so statements may run over several lines; the parser uses "opens its
// line" to end a statement whose ";" is missing.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

namespace canrx::dbc {

// DBC text as UTF-8: without a byte order mark, and with every byte that is not part of
// valid UTF-8 read as the Windows-1252 character it stands for (files written on Windows
// mix the two). `storage` holds the text when it had to change.
std::string_view DbcTextAsUtf8(std::string_view bytes, std::string& storage);

// Where DbcTextAsUtf8 changed the text, so that a place in the UTF-8 text can be found
// in the file's bytes again: the byte order mark it dropped and, for each byte it read
// as Windows-1252, where its character starts in the UTF-8 text and how many bytes longer
// the text is up to and with that character.
struct DbcTextConversion {
    std::size_t byteOrderMark = 0;
    std::vector<std::pair<std::size_t, std::size_t>> widened;  // UTF-8 offset, extra bytes so far

    bool Windows1252() const { return !widened.empty(); }
    // The offset in the file's bytes of an offset in the UTF-8 text.
    std::size_t ByteOffset(std::size_t utf8Offset) const;
};
std::string_view DbcTextAsUtf8(std::string_view bytes, std::string& storage, DbcTextConversion& conversion);

// UTF-8 text as Windows-1252 bytes; nothing when a character has no place there.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

enum class TokenKind { Name, Number, Text, UnclosedText, Mark, End };

struct Token {
    TokenKind kind = TokenKind::End;
    // Name, number or mark as written; a text's characters between its quotes, its
    // escapes not yet undone (TextValue does that).
    std::string_view text;
    std::size_t offset = 0;     // of its first byte in the text
    std::size_t line = 1;
    std::size_t lineStart = 0;  // offset of its line's first byte
    bool opensLine = false;     // only blanks before it on its line

    bool IsMark(char mark) const { return kind == TokenKind::Mark && text.size() == 1 && text[0] == mark; }
    bool IsName(std::string_view name) const { return kind == TokenKind::Name && text == name; }
};

class DbcTokenizer {
public:
    explicit DbcTokenizer(std::string_view utf8Text) : m_text(utf8Text) {}

    const Token& Peek()
    {
        if (!m_peeked) {
            m_beforePeek = m_state;
            m_next = Scan();
            m_peeked = true;
        }
        return m_next;
    }

    Token Next()
    {
        Peek();
        m_peeked = false;
        return m_next;
    }

    // The token after the next one.
    Token PeekSecond()
    {
        Peek();
        const State afterNext = m_state;
        const Token second = Scan();
        m_state = afterNext;
        return second;
    }

    // Characters (not bytes) from the start of the token's line, counting from 1.
    std::size_t Column(const Token& token) const;

    // A text token's characters with \" and \\ undone and carriage returns left out.
    static std::string TextValue(const Token& token);

    // Skips the rest of a statement whose words are not needed: up to and including its
    // ";", or up to a word that opens a line and for which `opensStatement(word,
    // atColumnOne)` holds, or to the end. Quoted texts are stepped over whole. Fast: the
    // lines of a file of attributes mostly take this way. False when a quoted text does
    // not close: the next token is then that text, of the kind UnclosedText.
    template <typename OpensStatement>
    bool SkipStatement(OpensStatement&& opensStatement)
    {
        Rewind();
        for (;;) {
            const char found = SkipToStatementMark();
            if (found == ';') {
                ++m_state.pos;
                return true;
            }
            if (found == '"')
                return false;
            if (found == '\0')
                return true;
            const State lineStart = m_state;
            const Token word = Scan();
            m_state = lineStart;
            if (word.kind == TokenKind::Name && opensStatement(word.text, word.offset == word.lineStart))
                return true;
        }
    }

private:
    struct State {
        std::size_t pos = 0;
        std::size_t line = 1;
        std::size_t lineStart = 0;
        bool lineOpen = true;  // no token yet on the current line
    };

    Token Scan();
    // Back to before a peeked token, for a scan of its own.
    void Rewind();
    // Moves over quoted texts to the next ';' (returning ';') or line start (returning
    // '\n'), or to the end ('\0'); to the opening quote of a text that does not close ('"').
    char SkipToStatementMark();
    // From an opening quote to after the closing one; false when the text never closes.
    bool SkipText();
    void NewLineAt(std::size_t pos);

    std::string_view m_text;
    State m_state;
    State m_beforePeek;
    Token m_next;
    bool m_peeked = false;
};

} // namespace canrx::dbc

/*
 * Pulls XML events from a text one tag at a time, without building a tree or reporting character
 * data. Next finds the next '<', skips comments, CDATA, processing instructions and a document
 * type, and hands start and end tags to ReadStartTag and ReadEndTag. These keep a stack of open
 * element names, so that end tags are matched and a self-closing tag yields a separate end event
 * on the next call. Attribute values stay raw, as views into the text, and XmlAttributeValue
 * decodes their references on demand. The first failure sticks, and XmlDocumentText prepares the
 * text by dropping a UTF-8 mark or converting 16- and 32-bit units to UTF-8.
 */
#include "XmlScanner.h"

#include "platform/Translatable.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace canrx {

namespace {

bool IsSpace(char c)
{
    // Only these four whitespace characters count; any other control character ends a name or
    // makes a tag malformed.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// As pugixml takes names: letters, '_', ':' and every byte of a multi-byte character
// start one; digits, '-' and '.' may follow.
bool StartsName(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are taken without checking that they form valid UTF-8.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool ContinuesName(char c)
{
    return StartsName(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

void AppendUtf8(std::string& out, uint32_t code)
{
    // Chooses one to four bytes by range: U+00E9 gives C3 A9, and U+20AC gives E2 82 AC.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // Callers pass at most 0x10FFFF, so four bytes suffice.
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The replacement of the reference at the start of `text` ("&lt;", "&#65;") and its
// length; 0 when it is none, and it then stays as written.
std::size_t Reference(std::string_view text, std::string& out)
{
    // Only the five predefined entities are known; any other named reference is left as written.
    static constexpr std::pair<std::string_view, char> named[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    for (const auto& [name, c] : named) {
        if (text.starts_with(name)) {
            out += c;
            return name.size();
        }
    }
    if (!text.starts_with("&#"))
        return 0;
    // Only a lowercase 'x' marks hexadecimal. "&#X41;" is read as decimal, stops at 'X' with no
    // digits, and stays as written.
    const bool hex = text.size() > 2 && (text[2] == 'x');
    uint32_t code = 0;
    std::size_t at = hex ? 3 : 2;
    const std::size_t digits = at;
    // At most 8 digits are read, which keeps the code within 32 bits. A longer number has no ';'
    // where reading stops, so it is left as written.
    for (; at < text.size() && at < digits + 8; ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    // A reference needs a digit, a closing ';' and a code within Unicode's range. "&#65;" gives
    // 'A' and length 5, "&#x41;" gives length 6, and "&#;" and "&#65" give 0.
    if (at == digits || at >= text.size() || text[at] != ';' || code > 0x10FFFF)
        return 0;
    AppendUtf8(out, code);
    return at + 1;
}

// Causes are read by users, in their language, after "malformed XML at offset N: ".
std::string Text(const char* english, std::string_view name = {})
{
    // The English text is looked up in the translation table, and %1 is replaced by the name,
    // which is empty when none is given.
    return Substituted(Translated("XmlScanner", english), {name});
}

} // namespace

// A scanner starting at 0 reads the whole document; one starting at a later offset ends as soon as
// the element that starts there is closed.
XmlScanner::XmlScanner(std::string_view text, std::size_t from) : m_text(text), m_at(from), m_wholeDocument(from == 0) {}

XmlScanner::Event XmlScanner::Fail(std::size_t offset, std::string cause)
{
    // Failure is sticky: every later Next returns Error, and the offset and cause are kept for the
    // message.
    m_failed = true;
    m_tagOffset = offset;
    m_cause = std::move(cause);
    return Event::Error;
}

XmlScanner::Event XmlScanner::Next()
{
    if (m_failed)
        return Event::Error;
    // Attribute views belong to the last start tag only.
    m_attributes.clear();
    // A self-closing tag is reported as a start tag and then, on this next call, as its end tag,
    // which pops its name.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = m_open.back();
        m_open.pop_back();
        return Event::EndTag;
    }
    for (;;) {
        // Checked before searching, so that text after the element is never looked at, even when
        // it is malformed.
        if (!m_wholeDocument && m_sawElement && m_open.empty())
            return Event::End;  // the element read from `from` is complete
        // Character data between tags is skipped unseen.
        const std::size_t lt = m_text.find('<', m_at);
        if (lt == std::string_view::npos) {
            m_at = m_text.size();
            // Reaching the end with elements still open names the innermost one; a text with no
            // element at all fails as well.
            if (!m_open.empty())
                return Fail(m_text.size(), Text(CANRX_TRANSLATABLE("XmlScanner", "an element is not closed: %1"), m_open.back()));
            if (!m_sawElement)
                return Fail(m_text.size(), Text(CANRX_TRANSLATABLE("XmlScanner", "no element")));
            return Event::End;
        }
        m_at = lt;
        m_tagOffset = lt;
        const std::string_view rest = m_text.substr(lt);
        if (rest.starts_with("<!--")) {
            if (!SkipPast(4, "-->"))
                return Fail(lt, Text(CANRX_TRANSLATABLE("XmlScanner", "a comment is not closed")));
        } else if (rest.starts_with("<![CDATA[")) {
            // CDATA is allowed only inside an element, and its content is skipped whole, whatever
            // it holds.
            if (m_open.empty())
                return Fail(lt, Text(CANRX_TRANSLATABLE("XmlScanner", "a CDATA section is not closed or outside an element")));
            if (!SkipPast(9, "]]>"))
                return Fail(lt, Text(CANRX_TRANSLATABLE("XmlScanner", "a CDATA section is not closed or outside an element")));
        } else if (rest.starts_with("<!DOCTYPE")) {
            // A document type must come before the first element and outside any element; finding
            // its end is left to SkipDocumentType.
            if (!m_open.empty() || m_sawElement || !SkipDocumentType())
                return Fail(lt, Text(CANRX_TRANSLATABLE("XmlScanner", "a document type declaration is misplaced or not closed")));
        } else if (rest.starts_with("<?")) {
            if (!SkipPast(2, "?>"))
                return Fail(lt, Text(CANRX_TRANSLATABLE("XmlScanner", "a processing instruction is not closed")));
        } else if (rest.starts_with("</")) {
            return ReadEndTag();
        } else {
            // Anything else after '<', including "<!" forms not listed above, is read as a start
            // tag and fails for lack of a name.
            return ReadStartTag();
        }
    }
}

XmlScanner::Event XmlScanner::ReadStartTag()
{
    const std::size_t tag = m_at;
    ++m_at;
    m_name = ReadName();
    if (m_name.empty())
        return Fail(tag, Text(CANRX_TRANSLATABLE("XmlScanner", "a tag without a name")));
    for (;;) {
        const std::size_t before = m_at;
        SkipSpace();
        // Running out of text inside a tag is a failure at the tag's own offset.
        if (m_at >= m_text.size())
            return Fail(tag, Text(CANRX_TRANSLATABLE("XmlScanner", "a malformed start tag: %1"), m_name));
        const char c = m_text[m_at];
        if (c == '>' || c == '/') {
            // A '/' must be followed directly by '>'.
            if (c == '/' && (m_at + 1 >= m_text.size() || m_text[m_at + 1] != '>'))
                return Fail(m_at, Text(CANRX_TRANSLATABLE("XmlScanner", "a malformed start tag: %1"), m_name));
            m_at += c == '/' ? 2 : 1;
            // The name is pushed for a self-closing tag too, so that the pending end event has a
            // name to pop.
            m_open.push_back(m_name);
            m_pendingEnd = c == '/';
            m_sawElement = true;
            m_tagOffset = tag;
            return Event::StartTag;
        }
        // Nothing was skipped since the name or the previous value. Attributes must be separated
        // by whitespace, so <a b='1'c='2'> fails at c.
        if (before == m_at)
            return Fail(m_at, Text(CANRX_TRANSLATABLE("XmlScanner", "a malformed attribute in %1"), m_name));
        const std::size_t nameAt = m_at;
        const std::string_view name = ReadName();
        if (name.empty())
            return Fail(nameAt, Text(CANRX_TRANSLATABLE("XmlScanner", "a malformed attribute in %1"), m_name));
        SkipSpace();
        if (m_at >= m_text.size() || m_text[m_at] != '=')
            return Fail(m_at, Text(CANRX_TRANSLATABLE("XmlScanner", "a malformed attribute in %1"), m_name));
        ++m_at;
        SkipSpace();
        const char quote = m_at < m_text.size() ? m_text[m_at] : '\0';
        if (quote != '"' && quote != '\'')
            return Fail(m_at, Text(CANRX_TRANSLATABLE("XmlScanner", "a malformed attribute in %1"), m_name));
        // The value runs to the next matching quote, so the other quote and '>' may stand inside
        // it. No reference is decoded here.
        const std::size_t close = m_text.find(quote, m_at + 1);
        if (close == std::string_view::npos)
            return Fail(m_at, Text(CANRX_TRANSLATABLE("XmlScanner", "a malformed attribute in %1"), m_name));
        // Duplicate attribute names are all kept, in order.
        m_attributes.push_back({name, m_text.substr(m_at + 1, close - m_at - 1)});
        m_at = close + 1;
    }
}

XmlScanner::Event XmlScanner::ReadEndTag()
{
    const std::size_t tag = m_at;
    m_at += 2;
    const std::size_t nameAt = m_at;
    m_name = ReadName();
    // Whitespace is allowed between the name and the '>' of an end tag, as in "</a >".
    SkipSpace();
    if (m_name.empty() || m_at >= m_text.size() || m_text[m_at] != '>')
        return Fail(nameAt, Text(CANRX_TRANSLATABLE("XmlScanner", "a malformed end tag")));
    // An end tag must close the innermost open element, so "<a><b></a>" fails at the a of "</a>".
    if (m_open.empty() || m_open.back() != m_name)
        return Fail(nameAt, Text(CANRX_TRANSLATABLE("XmlScanner", "an end tag that does not match its start tag: %1"), m_name));
    ++m_at;
    m_open.pop_back();
    m_tagOffset = tag;
    return Event::EndTag;
}

std::string_view XmlScanner::ReadName()
{
    const std::size_t start = m_at;
    // An empty view means no name starts here; every caller treats that as a failure.
    if (m_at < m_text.size() && StartsName(m_text[m_at])) {
        ++m_at;
        while (m_at < m_text.size() && ContinuesName(m_text[m_at]))
            ++m_at;
    }
    return m_text.substr(start, m_at - start);
}

void XmlScanner::SkipSpace()
{
    while (m_at < m_text.size() && IsSpace(m_text[m_at]))
        ++m_at;
}

bool XmlScanner::SkipPast(std::size_t opener, std::string_view terminator)
{
    // The search begins after the opener, so "<!-->" is not taken as a closed comment and "<?>" is
    // not taken as a closed instruction.
    const std::size_t end = m_text.find(terminator, m_at + opener);
    if (end == std::string_view::npos)
        return false;
    m_at = end + terminator.size();
    return true;
}

// The internal subset may hold declarations, comments and quoted text with any of
// '<', '>', '[' and ']' in them.
bool XmlScanner::SkipDocumentType()
{
    std::size_t brackets = 0;
    // The search starts after "<!DOCTYPE". In <!DOCTYPE r [<!ENTITY e "a>b">]> the quoted '>' is
    // jumped over, the entity's '>' falls inside brackets, and only the last '>' ends the
    // declaration.
    for (std::size_t at = m_at + 9; at < m_text.size(); ++at) {
        const char c = m_text[at];
        if (c == '"' || c == '\'') {
            at = m_text.find(c, at + 1);
            if (at == std::string_view::npos)
                return false;
        } else if (m_text.substr(at).starts_with("<!--")) {
            at = m_text.find("-->", at + 4);
            if (at == std::string_view::npos)
                return false;
            // Leaves at on the comment's closing '>', so that the loop's increment steps past it.
            at += 2;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']' && brackets > 0) {
            // A stray ']' at depth 0 is ignored rather than counted below zero.
            --brackets;
        } else if (c == '>' && brackets == 0) {
            m_at = at + 1;
            return true;
        }
    }
    return false;
}

std::string_view XmlAttributeValue(std::string_view rawValue, std::string& scratch)
{
    std::size_t amp = rawValue.find('&');
    // Without an '&' the raw view itself is returned, and scratch is left untouched.
    if (amp == std::string_view::npos)
        return rawValue;
    // Otherwise the result is built in scratch, and the view returned refers to it, valid until
    // the caller reuses scratch.
    scratch.assign(rawValue.substr(0, amp));
    while (amp < rawValue.size()) {
        const std::size_t used = Reference(rawValue.substr(amp), scratch);
        if (used == 0) {
            // An '&' that starts no known reference is kept literally: "a&amp;b&x" becomes
            // "a&b&x".
            scratch += '&';
            ++amp;
        } else {
            amp += used;
        }
        const std::size_t next = rawValue.find('&', amp);
        const std::size_t end = next == std::string_view::npos ? rawValue.size() : next;
        scratch.append(rawValue.substr(amp, end - amp));
        amp = end;
    }
    return scratch;
}

std::string_view XmlDocumentText(std::span<const uint8_t> bytes, std::string& converted)
{
    const auto starts = [&](std::initializer_list<uint8_t> head) {
        return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
    };
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A UTF-8 mark is only dropped; the rest is viewed as it stands, without copying.
    if (starts({0xEF, 0xBB, 0xBF}))
        return all.substr(3);
    // Code units of 2 or 4 bytes in either order, told by the mark or by a leading '<'.
    std::size_t unit = 0;
    bool bigEndian = false;
    std::size_t skip = 0;
    // The four-byte forms are tested first because FF FE 00 00 also begins with the two-byte
    // little-endian mark FF FE. A leading '<' without a mark leaves skip at 0, so the '<' is
    // converted too.
    if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, 0x3C})) {
        unit = 4, bigEndian = true, skip = bytes[3] == 0xFF ? 4 : 0;
    } else if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x3C, 0x00, 0x00, 0x00})) {
        unit = 4, skip = bytes[0] == 0xFF ? 4 : 0;
    } else if (starts({0xFE, 0xFF}) || starts({0x00, 0x3C})) {
        unit = 2, bigEndian = true, skip = bytes[0] == 0xFE ? 2 : 0;
    } else if (starts({0xFF, 0xFE}) || starts({0x3C, 0x00})) {
        unit = 2, skip = bytes[0] == 0xFF ? 2 : 0;
    }
    // With no mark and no wide '<', the bytes are taken unchanged as UTF-8 or single-byte text.
    if (unit == 0)
        return all;
    converted.clear();
    // Reserves one byte per unit; characters above 0x7F make the string grow past that.
    converted.reserve((bytes.size() - skip) / unit);
    auto read = [&](std::size_t at) {
        uint32_t value = 0;
        for (std::size_t i = 0; i < unit; ++i)
            value |= uint32_t(bytes[at + i]) << (8 * (bigEndian ? unit - 1 - i : i));
        return value;
    };
    // A trailing partial unit is dropped.
    for (std::size_t at = skip; at + unit <= bytes.size(); at += unit) {
        uint32_t code = read(at);
        // A high surrogate followed by a low one is joined: D83D DE00 gives 0x1F600. An unpaired
        // surrogate is passed on as it is.
        if (unit == 2 && code >= 0xD800 && code < 0xDC00 && at + 2 * unit <= bytes.size()) {
            const uint32_t low = read(at + unit);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += unit;
            }
        }
        // Values beyond Unicode's range, possible only with 32-bit units, become U+FFFD.
        AppendUtf8(converted, code > 0x10FFFF ? 0xFFFD : code);
    }
    // The view refers to converted, which the caller must keep alive for as long as the text is
    // used.
    return converted;
}

} // namespace canrx

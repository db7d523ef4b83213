#pragma once
// A pull reader over the text of an XML document that hands out its start and end tags
// with their attributes and passes over everything else (text, comments, CDATA,
// processing instructions, the document type). It builds no tree: a DOM costs 64 bytes
// a node, twelve times the size of a list of `<E/>` entries, where this costs the text
// and one name per open element, kept on a heap stack, so that nesting as deep as the
// input likes costs no call stack. Non-validating, and as forgiving as pugixml: text
// and further elements beside the document element are passed over; unknown entities
// stay as they are written.
//
// The text is UTF-8 or any ASCII-compatible single-byte encoding (the tester's lists are
// Latin-1); only ASCII names are ever compared.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

class XmlScanner {
public:
    enum class Event {
        StartTag,  // Name() and Attributes() hold the tag; a `<x/>` is followed by its EndTag
        EndTag,    // Name() is the element closed
        End,       // the document is complete
        Error,     // Offset() and Cause() say where and why; Next() stays at Error
    };
    struct Attribute {
        std::string_view name;
        std::string_view rawValue;  // as written between the quotes, entities not yet replaced
    };

    // Reads from `from`, which is the start of the text or of a tag within it; the text
    // must outlive the scanner. Read from inside a document, End comes when the tags
    // opened since `from` are closed.
    explicit XmlScanner(std::string_view text, std::size_t from = 0);

    Event Next();

    std::string_view Name() const { return m_name; }
    const std::vector<Attribute>& Attributes() const { return m_attributes; }
    // Elements open after the event: a start tag counts itself, an end tag no longer.
    std::size_t Depth() const { return m_open.size(); }
    // Where the tag just read begins (its `<`), or where the error lies.
    std::size_t Offset() const { return m_tagOffset; }
    // How far into the text the scanner has read.
    std::size_t Position() const { return m_at; }
    // Why reading stopped, in English; empty unless the last event was Error.
    const std::string& Cause() const { return m_cause; }

private:
    Event Fail(std::size_t offset, std::string cause);
    Event ReadStartTag();
    Event ReadEndTag();
    // Past the terminator of the construct that starts with `opener` characters here.
    bool SkipPast(std::size_t opener, std::string_view terminator);
    bool SkipDocumentType();
    void SkipSpace();
    std::string_view ReadName();

    std::string_view m_text;
    std::size_t m_at = 0;
    std::size_t m_tagOffset = 0;
    bool m_wholeDocument = true;  // else one element, read from a tag within the text
    bool m_sawElement = false;
    bool m_pendingEnd = false;  // a `<x/>` still owes its EndTag
    bool m_failed = false;
    std::string_view m_name;
    std::vector<Attribute> m_attributes;
    std::vector<std::string_view> m_open;
    std::string m_cause;
};

// An attribute's value with the five named entities and character references replaced;
// `scratch` holds the result when anything was, the view points into the text otherwise.
std::string_view XmlAttributeValue(std::string_view rawValue, std::string& scratch);

// The document as UTF-8 or the single-byte text it is: a UTF-8 byte-order mark is left
// out, and UTF-16 and UTF-32 (by their mark, or by the `<` they start with) are
// converted into `converted`. The view points into `bytes` or `converted`.
std::string_view XmlDocumentText(std::span<const uint8_t> bytes, std::string& converted);

} // namespace canrx

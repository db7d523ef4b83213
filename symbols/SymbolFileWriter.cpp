// Writing a symbol file: declaration, root attributes, then Description, Enums, Signals
// (sorted by name regardless of case), Messages (sorted by identifier, standard before
// extended) and Watchlists, one element per line, indented by nesting, empty elements in
// the short form " />", nothing after the root's end tag.

#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "symbols/FileNumbers.h"
#include "platform/TextCodec.h"
#include "symbols/SymbolFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace canrx {

namespace {

// Collects the document as the file holds it, ISO-8859-1, while pugixml writes it out,
// so that the text is not held a second time in UTF-8. A character split between two
// chunks waits for its rest.
class Latin1Writer final : public pugi::xml_writer {
public:
    // pugixml hands its output over in chunks that can end inside a UTF-8 sequence. The last lead
    // byte, at most three bytes back, is held back when its sequence needs more bytes than have
    // arrived: a chunk ending in 0xC3 keeps 0xC3 (needs 2, has 1), while one ending in 0xC3 0xA9
    // is converted whole.
    void write(const void* data, size_t size) override
    {
        m_pending.append(static_cast<const char*>(data), size);
        std::size_t complete = m_pending.size();
        for (std::size_t back = 1; back <= 3 && back <= m_pending.size(); ++back) {
            const auto byte = static_cast<unsigned char>(m_pending[m_pending.size() - back]);
            // Continuation bytes are stepped over. Three of them with no lead byte end the loop
            // with everything counted complete, as for a finished four-byte sequence.
            if ((byte & 0xC0) == 0x80)
                continue;
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (length > back)
                complete = m_pending.size() - back;
            break;
        }
        text += Utf8XmlToLatin1(std::string_view(m_pending).substr(0, complete));
        m_pending.erase(0, complete);
    }

    // Converts whatever is still held, complete or not. It must follow the last write of each save
    // or print, or the tail is missing from text.
    void Finish()
    {
        text += Utf8XmlToLatin1(m_pending);
        m_pending.clear();
    }

    // SymbolFileText cuts and extends this between writes; later writes append after its edits.
    std::string text;

private:
    std::string m_pending;
};

// Stands in the document for the enumeration tables, which are written one at a time
// in its place: a file of many value tables is not held as a document as well.
constexpr std::string_view EnumsPlaceholder = "canrx-enumeration-tables";

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

// Carriage return and line feed become the two-character texts \r and \n; every other byte is
// copied. A CR LF pair therefore turns two bytes into four.
std::string EscapeDescription(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == '\r')
            result += "\\r";
        else if (c == '\n')
            result += "\\n";
        else
            result += c;
    }
    return result;
}

std::string DateText(int64_t utcSeconds)
{
    const LocalDateTime date = UtcDateTime(utcSeconds);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", date.month, date.day, date.year);
    return buffer;
}

// Each section resets the range to its own item count. A null progress is ignored here and in
// Step.
void StartSection(SymbolFileProgress* progress, std::size_t items)
{
    if (progress)
        progress->SetRange(items);
}

void Step(SymbolFileProgress* progress)
{
    if (progress)
        progress->Step();
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    // Bytes pass through unsigned char because tolower on a negative value is undefined. Names
    // equal but for case compare equal, so the stable sort keeps their database order.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

// The tables, each as an element of its own document, as the whole document would show
// them at `depth`.
void WriteEnums(Latin1Writer& writer, const std::vector<SymbolEnumTable>& tables, unsigned depth,
                SymbolFileProgress* progress)
{
    // Each table is built and printed as its own small document, freed before the next. Printing
    // at depth gives the Enum lines the tabs they would have under Enums. Entries appear as
    // N<value> attributes in ascending value order, from the map.
    StartSection(progress, tables.size());
    for (const auto& table : tables) {
        pugi::xml_document document;
        pugi::xml_node item = document.append_child("Enum");
        item.append_attribute("Name") = table.name.c_str();
        for (const auto& [value, text] : table.entries)
            item.append_attribute(("N" + std::to_string(value)).c_str()) = text.c_str();
        item.print(writer, "\t", pugi::format_indent, pugi::encoding_utf8, depth);
        Step(progress);
    }
    writer.Finish();
}

const char* EndianWord(int32_t byteOrder)
{
    // Any value but BigEndian is written as Little; DataTypeWord and FormatTypeWord likewise fall
    // back to Unsigned and Dec.
    return byteOrder == ByteOrder::BigEndian ? "Big" : "Little";
}

const char* DataTypeWord(int32_t dataType)
{
    switch (dataType) {
    case DataType::Signed: return "Signed";
    case DataType::Float: return "Float";
    case DataType::Double: return "Double";
    default: return "Unsigned";
    }
}

const char* FormatTypeWord(int32_t formatType)
{
    switch (formatType) {
    case FormatType::Hexadecimal: return "Hex";
    case FormatType::Enumeration: return "Enum";
    default: return "Dec";
    }
}

void WriteSignals(pugi::xml_node parent, const SymbolDatabase& database, SymbolFileProgress* progress)
{
    std::vector<const SymbolSignal*> sorted;
    for (const auto& signal : database.Signals())
        sorted.push_back(&signal);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SymbolSignal* a, const SymbolSignal* b) { return LessIgnoringCase(a->name, b->name); });

    pugi::xml_node section = parent.append_child("Signals");
    StartSection(progress, sorted.size());
    for (const SymbolSignal* signal : sorted) {
        pugi::xml_node item = section.append_child("Signal");
        item.append_attribute("Name") = signal->name.c_str();
        item.append_attribute("Length") = std::to_string(signal->length).c_str();
        item.append_attribute("Endian") = EndianWord(signal->byteOrder);
        item.append_attribute("DataType") = DataTypeWord(signal->dataType);
        item.append_attribute("FormatType") = FormatTypeWord(signal->formatType);
        item.append_attribute("Scale") = FixedText(signal->scale, signal->DecimalPlaces()).c_str();
        item.append_attribute("Offset") = TrimmedFixed(signal->offset).c_str();
        // With the automatic-range bit set, Min and Max are left out; ApplyAutomaticRange derives
        // them from length, data type, scale and offset.
        if (!signal->AutomaticRange()) {
            item.append_attribute("Min") = TrimmedFixed(signal->minimum).c_str();
            item.append_attribute("Max") = TrimmedFixed(signal->maximum).c_str();
        }
        if (!signal->unit.empty())
            item.append_attribute("Unit") = signal->unit.c_str();
        if (!signal->enumName.empty())
            item.append_attribute("Enum") = signal->enumName.c_str();
        Step(progress);
    }
}

void WriteMessages(pugi::xml_node parent, const SymbolDatabase& database, SymbolFileProgress* progress)
{
    std::vector<const SymbolMessage*> sorted;
    for (const auto& message : database.Messages())
        sorted.push_back(&message);
    // Standard before extended for equal identifiers: the flag is the key's top bit.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SymbolMessage* a, const SymbolMessage* b) {
        // Keys 0x80000100 and 0x00000100 give (0x100, 0x80000000) and (0x100, 0), so the standard
        // message sorts first.
        const auto order = [](uint32_t key) { return std::pair(key & IdentifierMask, key & ExtendedKeyFlag); };
        return order(a->key) < order(b->key);
    });

    pugi::xml_node section = parent.append_child("Messages");
    StartSection(progress, sorted.size());
    for (const SymbolMessage* message : sorted) {
        const bool extended = (message->key & ExtendedKeyFlag) != 0;
        pugi::xml_node item = section.append_child("Message");
        item.append_attribute("Name") = message->name.c_str();
        // Hex of width 3 for standard and 8 for extended identifiers, without the flag.
        item.append_attribute("ID") = HexText(message->key & IdentifierMask, extended ? 8 : 3).c_str();
        item.append_attribute("Ext") = TrueFalse(extended);
        item.append_attribute("DLC") = std::to_string(message->dlc).c_str();
        if (message->colour != NoMessageColour)
            item.append_attribute("Color") = HexText(message->colour, 8).c_str();
        if (message->singleLine != 0)
            item.append_attribute("SingleLine") = "True";
        // Placements whose signal id is not found are dropped. A multiplexor gets MPX, a
        // multiplexed placement MPXvalue, a plain one neither. Only startBit is written, not
        // dbcStartBit or the multiplex slots.
        for (const auto& ref : message->signalRefs) {
            const SymbolSignal* signal = database.FindSignal(ref.signalId);
            if (!signal)
                continue;
            pugi::xml_node child = item.append_child("MSignal");
            child.append_attribute("Name") = signal->name.c_str();
            child.append_attribute("Start") = std::to_string(ref.startBit).c_str();
            if (ref.kind == SignalKind::Multiplexor)
                child.append_attribute("MPX") = "True";
            else if (ref.kind == SignalKind::Multiplexed)
                child.append_attribute("MPXvalue") = std::to_string(ref.multiplexValue).c_str();
        }
        Step(progress);
    }
}

void WriteWatchlists(pugi::xml_node parent, const SymbolDatabase& database,
                     const std::vector<SymbolWatchlist>& watchlists, SymbolFileProgress* progress)
{
    pugi::xml_node section = parent.append_child("Watchlists");
    StartSection(progress, watchlists.size());
    for (const auto& watchlist : watchlists) {
        pugi::xml_node item = section.append_child("Watchlist");
        item.append_attribute("Name") = watchlist.name.c_str();
        item.append_attribute("Visible") = TrueFalse(watchlist.visible);
        pugi::xml_node messageNode;
        // Starts empty, so the first item always opens a WMessage, even for key 0.
        std::optional<uint32_t> currentKey;
        for (const auto& watched : watchlist.items) {
            const SymbolMessage* message = database.FindMessage(watched.messageKey);
            const SymbolSignal* signal = database.FindSignal(watched.signalId);
            if (!message || !signal)
                continue;
            // Only consecutive items of one message share a WMessage; a message that comes back
            // later opens a second one. Skipped items leave currentKey alone, so they do not split
            // a group.
            if (currentKey != watched.messageKey) {
                messageNode = item.append_child("WMessage");
                messageNode.append_attribute("Name") = message->name.c_str();
                currentKey = watched.messageKey;
            }
            pugi::xml_node signalNode = messageNode.append_child("WSignal");
            signalNode.append_attribute("Name") = signal->name.c_str();
            signalNode.append_attribute("Visible") = TrueFalse(watched.visible);
        }
        Step(progress);
    }
}

} // namespace

std::string SymbolFileText(const SymbolDatabase& database, const SymbolFileSideData& sideData, int64_t savedAtUtc,
                           SymbolFileProgress* progress)
{
    pugi::xml_document document;
    // ISO-8859-1 matches what Latin1Writer produces. format_no_declaration at save only stops
    // pugixml adding its own declaration; this node is still written.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "ISO-8859-1";
    declaration.append_attribute("standalone") = "yes";

    pugi::xml_node root = document.append_child("Symbolfile");
    root.append_attribute("Type") = "CAN";
    root.append_attribute("Program") = "Tessaly";
    root.append_attribute("Manufacturer") = "TESKA mbH";
    root.append_attribute("Date") = DateText(savedAtUtc).c_str();
    root.append_attribute("Version") = "1.0";

    pugi::xml_node description = root.append_child("Description");
    if (!sideData.description.empty())
        description.text() = EscapeDescription(sideData.description).c_str();
    pugi::xml_node enums = root.append_child("Enums");
    // With tables, a comment holds their place and their progress section runs last, during the
    // splice below. Without tables, a zero-item section is reported here.
    if (!sideData.enumTables.empty())
        enums.append_child(pugi::node_comment).set_value(std::string(EnumsPlaceholder).c_str());
    else
        StartSection(progress, 0);
    WriteSignals(root, database, progress);
    WriteMessages(root, database, progress);
    WriteWatchlists(root, database, sideData.watchlists, progress);

    Latin1Writer writer;
    document.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    writer.Finish();
    document.reset();
    std::string& text = writer.text;
    // Under format_indent, pugixml ends the comment's line with a newline, so this matches the
    // whole line after its tabs.
    const std::string placeholder = "<!--" + std::string(EnumsPlaceholder) + "-->\n";
    if (const auto at = text.find(placeholder); at != std::string::npos) {
        // At the start of the comment's line, at - lineStart counts its tabs, one per level. Under
        // Enums under Symbolfile that is 2, so the Enum lines print at depth 2.
        const auto lineStart = text.rfind('\n', at) + 1;
        // The lines from </Enums> on are set aside. The text is cut back before the comment's
        // tabs, the tables are appended through the writer, and then those lines are restored.
        std::string rest = text.substr(at + placeholder.size());
        text.resize(lineStart);
        WriteEnums(writer, sideData.enumTables, static_cast<unsigned>(at - lineStart), progress);
        text += rest;
    }
    // format_indent ends the last line with a newline; cutting after the root's end tag leaves
    // nothing behind it.
    constexpr std::string_view endTag = "</Symbolfile>";
    const auto end = text.find(endTag);
    if (end != std::string::npos)
        text.resize(end + endTag.size());
    // text refers to the writer's member, so std::move is what keeps the return from copying it.
    return std::move(text);
}

Result WriteSymbolFile(const std::filesystem::path& path, const SymbolDatabase& database,
                       const SymbolFileSideData& sideData, int64_t savedAtUtc, SymbolFileProgress* progress)
{
    const std::string text = SymbolFileText(database, sideData, savedAtUtc, progress);
    return ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace canrx

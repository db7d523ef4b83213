// Reading a symbol file. Sections are found by name anywhere in the document and always
// processed in the order Description, Enums, Signals, Messages, Watchlists, because each
// resolves names defined by the ones before it.

#include "symbols/FileNumbers.h"
#include "platform/FileIo.h"
#include "platform/TextCodec.h"
#include "platform/Translatable.h"
#include "symbols/SymbolFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

namespace canrx {

namespace {

// The comparison is exact and case-sensitive: "true" and "1" both count as false.
bool IsTrue(const pugi::xml_attribute& attribute)
{
    return std::strcmp(attribute.value(), "True") == 0;
}

bool NameIs(const pugi::xml_attribute& attribute, const char* name)
{
    return std::strcmp(attribute.name(), name) == 0;
}

// Files declared as UTF-8 (or starting with its byte order mark) are read as such;
// everything else is the format's ISO-8859-1.
std::string ToUtf8(std::string_view bytes)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // A byte order mark means UTF-8 and is stripped before the text is parsed.
    if (bytes.substr(0, bom.size()) == bom)
        return std::string(bytes.substr(bom.size()));
    if (bytes.substr(0, 5) == "<?xml") {
        // The declaration is lowercased up to "?>", or the whole text if "?>" never appears. Only
        // forms with no spaces around "=" match, so encoding = "UTF-8" is decoded as Latin-1.
        std::string declaration(bytes.substr(0, bytes.find("?>")));
        std::transform(declaration.begin(), declaration.end(), declaration.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const char* form : {"encoding=\"utf-8\"", "encoding='utf-8'", "encoding=\"utf8\"", "encoding='utf8'"})
            if (declaration.find(form) != std::string::npos)
                return std::string(bytes);
    }
    return Latin1ToUtf8(bytes);
}

pugi::xml_node FindSection(const pugi::xml_document& document, const char* name)
{
    // The search goes through the whole tree in document order, so the first element with that
    // name counts at any depth. A null node comes back when there is none.
    return document.find_node([name](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
    });
}

// Every element child of a section is an item, whatever its name.
template <typename Handler>
void ForEachItem(const pugi::xml_node& section, SymbolFileProgress* progress, Handler handle)
{
    // The range counts every child node, including text and comments, and each one gets a Step, so
    // the progress reaches its range even though only elements are handled.
    if (progress)
        progress->SetRange(static_cast<std::size_t>(
            std::distance(section.children().begin(), section.children().end())));
    for (const pugi::xml_node& item : section.children()) {
        if (item.type() == pugi::node_element)
            handle(item);
        if (progress)
            progress->Step();
    }
}

// Only a backslash followed by "r" or "n" becomes a carriage return or a line feed. Other
// backslashes, a trailing one included, stay as they are, so there is no way to write a literal
// backslash-n.
std::string UnescapeDescription(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
            result += text[i + 1] == 'r' ? '\r' : '\n';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Joins only the element's own text and CDATA children; the text of nested elements is ignored.
std::string ElementText(const pugi::xml_node& element)
{
    std::string text;
    for (const pugi::xml_node& child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

// "N" followed by an unsigned decimal number that fits 32 bits.
bool EnumEntryValue(const char* name, uint32_t& value)
{
    // A bare "N" is refused; "N007" gives 7.
    if (name[0] != 'N' || name[1] == '\0')
        return false;
    uint64_t number = 0;
    for (const char* digit = name + 1; *digit; ++digit) {
        if (*digit < '0' || *digit > '9')
            return false;
        number = number * 10 + static_cast<uint64_t>(*digit - '0');
        // The limit is checked after each digit, so "N4294967296" is refused before the number can
        // grow further.
        if (number > 0xFFFFFFFFu)
            return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

// Attributes that are neither "Name" nor a valid entry name are ignored. A value given twice keeps
// its last text.
SymbolEnumTable ReadEnumTable(const pugi::xml_node& item)
{
    SymbolEnumTable table;
    for (const pugi::xml_attribute& attribute : item.attributes()) {
        uint32_t value = 0;
        if (NameIs(attribute, "Name"))
            table.name = attribute.value();
        else if (EnumEntryValue(attribute.name(), value))
            table.entries[value] = attribute.value();
    }
    return table;
}

// Characters after the last "." of a number text, the decimal places a scale is shown with.
uint8_t DecimalPlacesOf(std::string_view text)
{
    // For example, "0.001" gives 3, while "1" and "1e-3" give 0.
    const auto point = text.rfind('.');
    const std::size_t places = point == std::string_view::npos ? 0 : text.size() - point - 1;
    // A count above 31 wraps around; for example, 33 places give 1.
    return static_cast<uint8_t>(places % 32);
}

SymbolSignal ReadSignal(const pugi::xml_node& item, uint32_t id, const std::vector<SymbolEnumTable>& enumTables)
{
    SymbolSignal signal;
    signal.id = id;
    // The flag stays set unless a Min or Max attribute appears. Scale replaces only the
    // decimal-places bits.
    signal.decimals = AutomaticRangeFlag;
    for (const pugi::xml_attribute& attribute : item.attributes()) {
        const std::string_view value = attribute.value();
        if (NameIs(attribute, "Name")) {
            signal.name = value;
        } else if (NameIs(attribute, "Length")) {
            // The length is truncated to 8 bits. Unknown Endian, DataType or FormatType texts
            // leave those fields at their defaults.
            signal.length = static_cast<uint8_t>(ParseDecimalInteger(value));
        } else if (NameIs(attribute, "Endian")) {
            if (value == "Little")
                signal.byteOrder = ByteOrder::LittleEndian;
            else if (value == "Big")
                signal.byteOrder = ByteOrder::BigEndian;
        } else if (NameIs(attribute, "DataType")) {
            if (value == "Signed")
                signal.dataType = DataType::Signed;
            else if (value == "Unsigned")
                signal.dataType = DataType::Unsigned;
            else if (value == "Float")
                signal.dataType = DataType::Float;
            else if (value == "Double")
                signal.dataType = DataType::Double;
        } else if (NameIs(attribute, "FormatType")) {
            if (value == "Dec")
                signal.formatType = FormatType::Decimal;
            else if (value == "Hex")
                signal.formatType = FormatType::Hexadecimal;
            else if (value == "Enum")
                signal.formatType = FormatType::Enumeration;
        } else if (NameIs(attribute, "Scale")) {
            signal.scale = ParseDouble(value);
            signal.decimals = static_cast<uint8_t>((signal.decimals & ~DecimalPlacesMask) | DecimalPlacesOf(value));
        } else if (NameIs(attribute, "Offset")) {
            signal.offset = ParseDouble(value);
        } else if (NameIs(attribute, "Min")) {
            signal.minimum = ParseDouble(value);
            signal.decimals &= static_cast<uint8_t>(~AutomaticRangeFlag);
        } else if (NameIs(attribute, "Max")) {
            signal.maximum = ParseDouble(value);
            signal.decimals &= static_cast<uint8_t>(~AutomaticRangeFlag);
        } else if (NameIs(attribute, "Unit")) {
            signal.unit = value;
        } else if (NameIs(attribute, "Enum")) {
            signal.enumName = value;
            // Takes the first enumeration table with that name, read from the Enums section. An
            // unknown name keeps enumName but leaves the values empty.
            const auto table = std::find_if(enumTables.begin(), enumTables.end(),
                                            [&](const SymbolEnumTable& candidate) { return candidate.name == value; });
            signal.enumValues = table == enumTables.end() ? std::map<uint32_t, std::string>{} : table->entries;
        }
    }
    if (signal.AutomaticRange())
        signal.ApplyAutomaticRange();
    return signal;
}

// Name to id of the first signal with that name, in table order.
using NameIndex = std::unordered_map<std::string, uint32_t>;

// try_emplace keeps the first id for each name, so later signals with a repeated name can never be
// referenced by name.
NameIndex SignalNames(const SymbolDatabase& database)
{
    NameIndex names;
    for (const auto& signal : database.Signals())
        names.try_emplace(signal.name, signal.id);
    return names;
}

NameIndex MessageNames(const SymbolDatabase& database)
{
    NameIndex names;
    for (const auto& message : database.Messages())
        names.try_emplace(message.name, message.key);
    return names;
}

std::optional<SymbolSignalRef> ReadReference(const pugi::xml_node& item, const NameIndex& signalNames)
{
    SymbolSignalRef ref;
    bool named = false;
    for (const pugi::xml_attribute& attribute : item.attributes()) {
        // When "Name" appears more than once, the last one decides whether the reference is kept.
        if (NameIs(attribute, "Name")) {
            const auto found = signalNames.find(attribute.value());
            named = found != signalNames.end();
            if (named)
                ref.signalId = found->second;
        } else if (NameIs(attribute, "Start")) {
            ref.startBit = static_cast<uint8_t>(ParseDecimalInteger(attribute.value()));
        } else if (NameIs(attribute, "MPX")) {
            // When both MPX="True" and MPXvalue appear, the attribute that comes later decides the
            // kind.
            if (IsTrue(attribute))
                ref.kind = SignalKind::Multiplexor;
        } else if (NameIs(attribute, "MPXvalue")) {
            ref.kind = SignalKind::Multiplexed;
            ref.multiplexValue = ParseUnsignedAnyBase(attribute.value());
        }
    }
    // A reference naming no known signal is dropped from its message.
    if (!named)
        return std::nullopt;
    return ref;
}

// Nothing when the element has no "ID".
std::optional<SymbolMessage> ReadMessage(const pugi::xml_node& item, const NameIndex& signalNames)
{
    SymbolMessage message;
    bool hasIdentifier = false;
    for (const pugi::xml_attribute& attribute : item.attributes()) {
        if (NameIs(attribute, "Name")) {
            message.name = attribute.value();
        } else if (NameIs(attribute, "ID")) {
            // The identifier is parsed as hexadecimal and masked; an "ID" coming after "Ext"
            // resets the extended mark.
            message.key = ParseHexadecimal(attribute.value()) & IdentifierMask;
            hasIdentifier = true;
        } else if (NameIs(attribute, "Ext")) {
            // Only an identifier read before it can be marked extended.
            if (hasIdentifier)
                message.key = IsTrue(attribute) ? (message.key | ExtendedKeyFlag) : (message.key & ~ExtendedKeyFlag);
        } else if (NameIs(attribute, "DLC")) {
            message.dlc = static_cast<uint8_t>(ParseDecimalInteger(attribute.value()));
        } else if (NameIs(attribute, "Color")) {
            message.colour = ParseHexadecimal(attribute.value());
        } else if (NameIs(attribute, "SingleLine")) {
            message.singleLine = IsTrue(attribute) ? 1 : 0;
        }
    }
    for (const pugi::xml_node& child : item.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (auto ref = ReadReference(child, signalNames))
            message.signalRefs.push_back(*ref);
    }
    if (!hasIdentifier)
        return std::nullopt;
    return message;
}

bool MessageReferences(const SymbolMessage& message, uint32_t signalId)
{
    return std::any_of(message.signalRefs.begin(), message.signalRefs.end(),
                       [signalId](const SymbolSignalRef& ref) { return ref.signalId == signalId; });
}

SymbolWatchlist ReadWatchlist(const pugi::xml_node& item, uint32_t id, const SymbolDatabase& database,
                             const NameIndex& messageNames, const NameIndex& signalNames)
{
    SymbolWatchlist watchlist;
    watchlist.id = id;
    for (const pugi::xml_attribute& attribute : item.attributes()) {
        if (NameIs(attribute, "Name"))
            watchlist.name = attribute.value();
        else if (NameIs(attribute, "Visible"))
            watchlist.visible = IsTrue(attribute);
    }
    // A watchlist item survives only if its message name is known, its signal name is known, and
    // that message references that signal.
    for (const pugi::xml_node& messageNode : item.children()) {
        if (messageNode.type() != pugi::node_element)
            continue;
        const auto messageFound = messageNames.find(messageNode.attribute("Name").value());
        if (messageFound == messageNames.end())
            continue;
        const SymbolMessage* message = database.FindMessage(messageFound->second);
        for (const pugi::xml_node& signalNode : messageNode.children()) {
            if (signalNode.type() != pugi::node_element)
                continue;
            const auto signalFound = signalNames.find(signalNode.attribute("Name").value());
            if (signalFound == signalNames.end() || !message || !MessageReferences(*message, signalFound->second))
                continue;
            const pugi::xml_attribute visible = signalNode.attribute("Visible");
            // A signal with no "Visible" attribute counts as visible.
            watchlist.items.push_back({messageFound->second, signalFound->second, !visible || IsTrue(visible)});
        }
    }
    return watchlist;
}

Result Missing(const char* section)
{
    return Result::Failure(Substituted(Translated("SymbolFile", "the section \"%1\" is missing"), {section}));
}

} // namespace

Result ReadSymbolText(std::string_view bytes, SymbolDatabase& database, SymbolFileSideData& sideData,
                      SymbolFileProgress* progress)
{
    // Parsed where it lies: names and values point into the text instead of a copy of it.
    std::string text = ToUtf8(bytes);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    // An XML error returns before any section is stored.
    if (!parsed)
        return Result::Failure(Substituted(Translated("SymbolFile", "not a valid XML document: %1 at offset %2"),
                                           {parsed.description(), std::to_string(parsed.offset)}));

    // Description, Enums, Signals and Messages are required. A missing one returns at that point,
    // and the data stored by the sections before it stays.
    const pugi::xml_node description = FindSection(document, "Description");
    if (!description)
        return Missing("Description");
    sideData.description = UnescapeDescription(ElementText(description));

    const pugi::xml_node enums = FindSection(document, "Enums");
    if (!enums)
        return Missing("Enums");
    ForEachItem(enums, progress, [&](const pugi::xml_node& item) { sideData.enumTables.push_back(ReadEnumTable(item)); });

    const pugi::xml_node signalSection = FindSection(document, "Signals");
    if (!signalSection)
        return Missing("Signals");
    // Signals get consecutive ids starting at the database's next free id, in document order.
    uint32_t nextId = database.NextSignalId();
    ForEachItem(signalSection, progress, [&](const pugi::xml_node& item) {
        const uint32_t id = nextId++;
        database.AddSignal(id, ReadSignal(item, id, sideData.enumTables));
    });

    const pugi::xml_node messageSection = FindSection(document, "Messages");
    if (!messageSection)
        return Missing("Messages");
    // The index is built after every signal has been added, so each message can resolve any signal
    // name.
    const NameIndex signalNames = SignalNames(database);
    ForEachItem(messageSection, progress, [&](const pugi::xml_node& item) {
        if (auto message = ReadMessage(item, signalNames))
            database.SetMessage(message->key, std::move(*message));
    });

    // Watchlists are optional; without them the read still succeeds.
    const pugi::xml_node watchlists = FindSection(document, "Watchlists");
    if (!watchlists)
        return Result::Success();
    const NameIndex messageNames = MessageNames(database);
    ForEachItem(watchlists, progress, [&](const pugi::xml_node& item) {
        sideData.watchlists.push_back(
            ReadWatchlist(item, sideData.NextWatchlistId(), database, messageNames, signalNames));
    });
    return Result::Success();
}

Result ReadSymbolFile(const std::filesystem::path& path, SymbolDatabase& database, SymbolFileSideData& sideData,
                      SymbolFileProgress* progress)
{
    // A failure to load the file comes back as ReadWholeFile gave it. Only a parsing failure gets
    // the path in front of it.
    const WholeFile file = ReadWholeFile(path);
    if (!file.result)
        return file.result;
    const std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    const Result result = ReadSymbolText(bytes, database, sideData, progress);
    if (!result)
        return Result::Failure(path.string() + ": " + result.Message());
    return result;
}

} // namespace canrx

#include "XmlReceiveList.h"

#include "platform/FileIo.h"
#include "platform/Translatable.h"

#include <pugixml.hpp>

#include <cstring>
#include <map>

namespace canrx {

namespace {

// The lists are read from attributes only: text, comments and processing instructions
// are not needed. Escapes stay on for names a user may have written with entities.
constexpr unsigned ParseOptions = pugi::parse_minimal | pugi::parse_escapes;

// Conversions stop at the first invalid character; nothing valid gives 0.
uint64_t Decimal(const char* text)
{
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<uint64_t>(*text - '0');
    return value;
}

uint32_t Hex(const char* text)
{
    uint32_t value = 0;
    for (;; ++text) {
        const char c = *text;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return value;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
}

std::optional<EntryKind> KindFromName(std::string_view name)
{
    static const std::map<std::string_view, EntryKind> kinds = {
        {"Message", EntryKind::Message}, {"Overrun", EntryKind::Overrun}, {"Error", EntryKind::Error},
        {"Start", EntryKind::Start},     {"Stopp", EntryKind::Stop},      {"Pause", EntryKind::Pause},
        {"Continue", EntryKind::Continue}, {"BusOff", EntryKind::BusOff},
    };
    const auto it = kinds.find(name);
    if (it == kinds.end())
        return std::nullopt;
    return it->second;
}

void ReadTelegram(const pugi::xml_node& telegram, ListEntry& entry)
{
    bool extendedByLength = false;
    std::optional<bool> extendedByFlag;
    for (const pugi::xml_attribute& attribute : telegram.attributes()) {
        const std::string_view name = attribute.name();
        const char* value = attribute.value();
        if (name == "Identifier") {
            entry.identifier = Hex(value);
            extendedByLength = std::strlen(value) > 5;
        } else if (name == "Ext") {
            extendedByFlag = std::strcmp(value, "1") == 0;
        } else if (name == "RTR") {
            entry.frameType = std::strcmp(value, "1") == 0 ? FrameType::Remote : FrameType::Data;
        } else if (name == "DLC") {
            entry.dlc = static_cast<uint8_t>(Decimal(value));
        } else if (name.size() == 2 && name[0] == 'D' && name[1] >= '1' && name[1] <= '8') {
            entry.data[static_cast<std::size_t>(name[1] - '1')] = static_cast<uint8_t>(Hex(value));
        }
    }
    entry.extended = extendedByFlag.value_or(extendedByLength) ? 1 : 0;
}

TimeStamp MillisecondsStamp(uint64_t ms, int64_t correctionSeconds)
{
    return {static_cast<uint32_t>(static_cast<int64_t>(ms / 1000) + correctionSeconds), static_cast<uint16_t>(ms % 1000),
            0};
}

ListEntry ReadEntry(const pugi::xml_node& node, bool scrollList, uint32_t position, int64_t correctionSeconds,
                     uint32_t windowTextColour, XmlReceiveList& list)
{
    ListEntry entry;
    entry.textColour = windowTextColour;
    std::optional<uint64_t> count;
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        const char* value = attribute.value();
        if (name == "FrameType") {
            if (const auto kind = KindFromName(value))
                entry.kind = *kind;
        } else if (name == "TimeMs") {
            if (std::strcmp(value, "-") != 0)
                entry.time = MillisecondsStamp(Decimal(value), correctionSeconds);
        } else if (name == "DiffTimeMs") {
            if (std::strcmp(value, "-") != 0)
                entry.deltaTime = MillisecondsStamp(Decimal(value), 0);
        } else if (name == "RxCount" || name == "Count") {
            count = Decimal(value);
        } else if (name == "SelfRec" || name == "SelfRecReq") {
            entry.selfReceived = std::strcmp(value, "1") == 0 ? 1 : 0;
        }
    }
    if (entry.kind == EntryKind::Message) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_element) {
                ReadTelegram(child, entry);
                break;
            }
        }
    } else if (entry.kind == EntryKind::Error) {
        entry.errorCode = 0xFF;
    }
    if (scrollList) {
        if (count) {
            entry.number = static_cast<uint32_t>(*count);
            if (entry.kind == EntryKind::Message)
                list.telegramCounter = entry.number;
        }
    } else {
        entry.count = static_cast<uint32_t>(count.value_or(0));
        entry.number = position;
    }
    return entry;
}

pugi::xml_node FirstElementNamed(const pugi::xml_document& document, const char* name)
{
    return document.find_node([name](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
    });
}

XmlReceiveList Read(const pugi::xml_document& document, const pugi::xml_parse_result& parsed, const TimeZoneInfo& zone,
                    uint32_t windowTextColour, const XmlEntrySink* sink)
{
    XmlReceiveList list;
    if (!parsed) {
        list.result = Result::Failure(Substituted(Translated("XmlReceiveList", "malformed XML at offset %1: %2"),
                                                  {std::to_string(parsed.offset), parsed.description()}));
        return list;
    }
    const int64_t correction = int64_t(zone.BiasMinutes()) * 60;
    for (const bool scroll : {true, false}) {
        const char* name = scroll ? "ScrollList" : "OverwriteList";
        const pugi::xml_node listNode = FirstElementNamed(document, name);
        if (!listNode) {
            list.result = Result::Failure(Substituted(Translated("XmlReceiveList", "no element \"%1\""), {name}));
            return list;
        }
        // Counted first: a vector that doubles while the whole DOM is still held briefly
        // holds the entries one and a half times over, which made the peak of a list of
        // a million short entries nearly a third higher.
        std::vector<ListEntry>& entries = scroll ? list.scroll : list.overwrite;
        const std::function<void(const ListEntry&)>* take = sink ? (scroll ? &sink->scroll : &sink->overwrite) : nullptr;
        // Counted first: a vector that doubles while the whole DOM is still held briefly
        // holds the entries one and a half times over.
        if (!take) {
            std::size_t count = 0;
            for (const pugi::xml_node& child : listNode.children())
                count += child.type() == pugi::node_element ? 1 : 0;
            entries.reserve(count);
        }
        uint32_t position = 0;
        for (const pugi::xml_node& child : listNode.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const ListEntry entry = ReadEntry(child, scroll, ++position, correction, windowTextColour, list);
            if (take)
                (*take)(entry);
            else
                entries.push_back(entry);
        }
    }
    return list;
}

} // namespace

XmlReceiveList ReadXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                  uint32_t windowTextColour, const XmlEntrySink* sink)
{
    XmlReceiveList list;
    WholeFile file = ReadWholeFile(path);
    if (!file.result) {
        list.result = file.result;
        return list;
    }
    // Parsed where it lies: the names and values stay in the file's bytes instead of
    // being copied beside them.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(file.bytes.data(), file.bytes.size(), ParseOptions);
    list = Read(document, parsed, zone, windowTextColour, sink);
    if (!list.result)
        list.result = Result::Failure(path.string() + ": " + list.result.Message());
    return list;
}

XmlReceiveList ParseXmlReceiveList(std::string_view text, const TimeZoneInfo& zone, uint32_t windowTextColour)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), ParseOptions);
    return Read(document, parsed, zone, windowTextColour, nullptr);
}

} // namespace canrx

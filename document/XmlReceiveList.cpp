/*
 * Reads a tester's XML receive list into ListEntry rows. The walk's constructor scans the whole
 * document once to reject malformed XML and to note where the first ScrollList and OverwriteList
 * start tags stand. Each list then gets a scanner of its own that begins there and stops when that
 * element closes. Next turns each child element of a list into an entry from its attributes and,
 * for messages, from the telegram attributes of its first child. Read drains the scroll list
 * before the overwrite list and either hands each entry to a sink or collects it; the two public
 * readers wrap it for a file or for a string.
 */
#include "XmlReceiveList.h"

#include "document/XmlScanner.h"
#include "platform/FileIo.h"
#include "platform/Translatable.h"

#include <array>

namespace canrx {

namespace {

constexpr std::string_view ScrollListName = "ScrollList";
constexpr std::string_view OverwriteListName = "OverwriteList";

// Conversions stop at the first invalid character; nothing valid gives 0.
uint64_t Decimal(std::string_view text)
{
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        // There is no overflow check, so very long digit runs wrap modulo 2^64. "12a" gives 12,
        // while "" and "-5" give 0.
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

uint32_t Hex(std::string_view text)
{
    uint32_t value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // Shifting a 32-bit value keeps only the last 8 digits: "1FFFFFFFF" gives 0xFFFFFFFF.
        // "7ff" gives 0x7FF, and "0x1F" stops at 'x' and gives 0.
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

std::optional<EntryKind> KindFromName(std::string_view name)
{
    // These are exact, case-sensitive names as the file spells them, including "Stopp". Any other
    // name gives nullopt, and the caller keeps the entry's default kind.
    static constexpr std::array<std::pair<std::string_view, EntryKind>, 8> kinds = {{
        {"Message", EntryKind::Message}, {"Overrun", EntryKind::Overrun}, {"Error", EntryKind::Error},
        {"Start", EntryKind::Start},     {"Stopp", EntryKind::Stop},      {"Pause", EntryKind::Pause},
        {"Continue", EntryKind::Continue}, {"BusOff", EntryKind::BusOff},
    }};
    for (const auto& [text, kind] : kinds) {
        if (text == name)
            return kind;
    }
    return std::nullopt;
}

void ReadTelegram(const XmlScanner& telegram, std::string& scratch, ListEntry& entry)
{
    bool extendedByLength = false;
    std::optional<bool> extendedByFlag;
    // Attributes may come in any order, so the flag and the length rule are gathered first and
    // combined only after the loop.
    for (const XmlScanner::Attribute& attribute : telegram.Attributes()) {
        const std::string_view name = attribute.name;
        // The decoded value may live in scratch and is overwritten by the next attribute, so each
        // value is used at once.
        const std::string_view value = XmlAttributeValue(attribute.rawValue, scratch);
        if (name == "Identifier") {
            entry.identifier = Hex(value);
            // More than five identifier characters mark an extended frame unless Ext says
            // otherwise: "7FF" is standard, "18FEF100" is extended.
            extendedByLength = value.size() > 5;
        } else if (name == "Ext") {
            // An Ext of anything but "1" forces a standard frame, even with a long identifier.
            extendedByFlag = value == "1";
        } else if (name == "RTR") {
            entry.frameType = value == "1" ? FrameType::Remote : FrameType::Data;
        } else if (name == "DLC") {
            // Values over 255 keep only their low byte.
            entry.dlc = static_cast<uint8_t>(Decimal(value));
        } else if (name.size() == 2 && name[0] == 'D' && name[1] >= '1' && name[1] <= '8') {
            // D1 to D8 fill data[0] to data[7]; other names, such as D0 or D9, are ignored.
            entry.data[static_cast<std::size_t>(name[1] - '1')] = static_cast<uint8_t>(Hex(value));
        }
    }
    entry.extended = extendedByFlag.value_or(extendedByLength) ? 1 : 0;
}

TimeStamp MillisecondsStamp(uint64_t ms, int64_t correctionSeconds)
{
    // The bias correction shifts whole seconds only. For example, 3723456 ms with a correction of
    // 3600 gives 7323 s and 456 ms. The seconds are truncated to 32 bits.
    return {static_cast<uint32_t>(static_cast<int64_t>(ms / 1000) + correctionSeconds), static_cast<uint16_t>(ms % 1000),
            0};
}

// The entry's own attributes; its telegram, the first child element, is read after it.
std::optional<uint64_t> ReadEntryAttributes(const XmlScanner& node, int64_t correctionSeconds, std::string& scratch,
                                            ListEntry& entry)
{
    std::optional<uint64_t> count;
    for (const XmlScanner::Attribute& attribute : node.Attributes()) {
        const std::string_view name = attribute.name;
        const std::string_view value = XmlAttributeValue(attribute.rawValue, scratch);
        if (name == "FrameType") {
            if (const auto kind = KindFromName(value))
                entry.kind = *kind;
        } else if (name == "TimeMs") {
            // A time of "-" means none, and the entry keeps its default stamp.
            if (value != "-")
                entry.time = MillisecondsStamp(Decimal(value), correctionSeconds);
        } else if (name == "DiffTimeMs") {
            if (value != "-")
                entry.deltaTime = MillisecondsStamp(Decimal(value), 0);
        } else if (name == "RxCount" || name == "Count") {
            // Whichever of RxCount and Count comes last wins. Without either the result stays
            // nullopt, so callers can tell 0 from none.
            count = Decimal(value);
        } else if (name == "SelfRec" || name == "SelfRecReq") {
            entry.selfReceived = value == "1" ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// One list element being read: a scanner from its start tag on.
struct XmlReceiveListWalk::List {
    // The scanner starts at the list's start tag, so its reading ends with that element.
    explicit List(std::string_view text, std::size_t offset) : scanner(text, offset) {}
    XmlScanner scanner;
    // Counts the entries read from this list so far; the overwrite list uses it as the 1-based
    // number.
    uint32_t position = 0;
    bool started = false;
    bool done = false;
    // A buffer for decoded attribute values, one per list.
    std::string scratch;
};

// The bias in minutes times 60: a bias of 60 gives a correction of 3600 seconds, added to every
// TimeMs.
XmlReceiveListWalk::XmlReceiveListWalk(std::string_view text, const TimeZoneInfo& zone, uint32_t windowTextColour)
    : m_text(text), m_correction(int64_t(zone.BiasMinutes()) * 60), m_colour(windowTextColour)
{
    // The lists are the first elements of their names in document order, anywhere.
    std::optional<std::size_t> scroll;
    std::optional<std::size_t> overwrite;
    XmlScanner scanner(text);
    // Walking the whole text first means a malformed document fails here, before any entry is
    // handed out, even when the error lies after both lists.
    for (XmlScanner::Event event; (event = scanner.Next()) != XmlScanner::Event::End;) {
        if (event == XmlScanner::Event::Error) {
            m_result = Result::Failure(Substituted(Translated("XmlReceiveList", "malformed XML at offset %1: %2"),
                                                   {std::to_string(scanner.Offset()), scanner.Cause()}));
            return;
        }
        if (event != XmlScanner::Event::StartTag)
            continue;
        // Only the first element of each name counts; later ones, nested or not, are ignored.
        if (!scroll && scanner.Name() == ScrollListName)
            scroll = scanner.Offset();
        else if (!overwrite && scanner.Name() == OverwriteListName)
            overwrite = scanner.Offset();
    }
    // Without a scroll list no list is built, so NextScroll and NextOverwrite both return false.
    if (!scroll) {
        m_result = Result::Failure(Substituted(Translated("XmlReceiveList", "no element \"%1\""), {ScrollListName}));
        return;
    }
    // Built before the overwrite check, so that a missing overwrite list still lets the scroll
    // entries be read while Failure reports it.
    m_scroll = std::make_unique<List>(text, *scroll);
    if (!overwrite) {
        m_result = Result::Failure(Substituted(Translated("XmlReceiveList", "no element \"%1\""), {OverwriteListName}));
        return;
    }
    m_overwrite = std::make_unique<List>(text, *overwrite);
}

XmlReceiveListWalk::~XmlReceiveListWalk() = default;

bool XmlReceiveListWalk::NextScroll(ListEntry& entry)
{
    return Next(m_scroll.get(), true, entry);
}

bool XmlReceiveListWalk::NextOverwrite(ListEntry& entry)
{
    return Next(m_overwrite.get(), false, entry);
}

std::size_t XmlReceiveListWalk::Offset() const
{
    // Reports the position of whichever list is still unfinished, the scroll list first; once both
    // are done it reports the end of the text.
    if (m_scroll && !m_scroll->done)
        return m_scroll->scanner.Position();
    if (m_overwrite && !m_overwrite->done)
        return m_overwrite->scanner.Position();
    return m_text.size();
}

// Every child element of the list is an entry (depth 2 from the list's start tag); a
// "Message" entry's telegram is its first child element (depth 3).
bool XmlReceiveListWalk::Next(List* list, bool scroll, ListEntry& entry)
{
    // A list that is absent after a failed constructor, or already finished, yields no more
    // entries.
    if (!list || list->done)
        return false;
    XmlScanner& scanner = list->scanner;
    using Event = XmlScanner::Event;
    if (!list->started) {
        // The first event of the list's scanner is the list's own start tag. It is consumed once,
        // so that entries sit at depth 2.
        scanner.Next();  // the list's own start tag
        list->started = true;
    }
    for (;;) {
        const Event event = scanner.Next();
        // Depth 0 after an end tag means the list itself closed. A scanner error also just ends
        // the list, since the whole text was already checked.
        if (event == Event::End || event == Event::Error || (event == Event::EndTag && scanner.Depth() == 0)) {
            list->done = true;
            return false;
        }
        // Other events, such as the end tags of earlier entries or their deeper elements, are
        // passed over.
        if (event == Event::StartTag && scanner.Depth() == 2)
            break;
    }
    // The entry is reset, so nothing carries over from the previous one held in the caller's
    // variable.
    entry = ListEntry();
    entry.textColour = m_colour;
    const std::optional<uint64_t> count = ReadEntryAttributes(scanner, m_correction, list->scratch, entry);
    if (entry.kind == EntryKind::Message) {
        // An end tag at depth 1 means this entry closed without a telegram; the entry then keeps
        // its default identifier and data.
        for (Event event = scanner.Next(); !(event == Event::EndTag && scanner.Depth() == 1); event = scanner.Next()) {
            if (event == Event::StartTag && scanner.Depth() == 3) {
                // Only the first child element is read. The rest of the entry is passed over by
                // the next call's search for depth 2.
                ReadTelegram(scanner, list->scratch, entry);
                break;
            }
            if (event == Event::End || event == Event::Error)
                break;
        }
    } else if (entry.kind == EntryKind::Error) {
        // Error entries get 0xFF as their error code, since the file gives none.
        entry.errorCode = 0xFF;
    }
    // Counted for every entry kind, so overwrite numbers are 1-based and have no gaps.
    const uint32_t position = ++list->position;
    if (scroll) {
        if (count) {
            // Scroll entries keep the file's count as their number; without a count the number
            // stays as ListEntry() sets it.
            entry.number = static_cast<uint32_t>(*count);
            if (entry.kind == EntryKind::Message)
                m_telegramCounter = entry.number;
        }
    } else {
        // Overwrite entries carry the count in its own field and are numbered by position: the
        // third entry gets number 3.
        entry.count = static_cast<uint32_t>(count.value_or(0));
        entry.number = position;
    }
    return true;
}

namespace {

XmlReceiveList Read(std::string_view text, const TimeZoneInfo& zone, uint32_t windowTextColour,
                    const XmlEntrySink* sink)
{
    XmlReceiveList list;
    XmlReceiveListWalk walk(text, zone, windowTextColour);
    ListEntry entry;
    // The scroll list is drained before the overwrite list is begun. One entry variable is reused
    // because Next resets it.
    while (walk.NextScroll(entry)) {
        if (sink)
            sink->scroll(entry);
        else
            list.scroll.push_back(entry);
    }
    while (walk.NextOverwrite(entry)) {
        if (sink)
            sink->overwrite(entry);
        else
            list.overwrite.push_back(entry);
    }
    // Taken after both lists, so this is the count of the last Message entry with a count in the
    // whole scroll list.
    list.telegramCounter = walk.TelegramCounter();
    // This is the walk's own result, so a missing overwrite list is reported together with the
    // scroll entries already read or handed on.
    list.result = walk.Failure();
    return list;
}

} // namespace

XmlReceiveList ReadXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                  uint32_t windowTextColour, const XmlEntrySink* sink)
{
    XmlReceiveList list;
    const WholeFile file = ReadWholeFile(path);
    if (!file.result) {
        list.result = file.result;
        return list;
    }
    // converted holds the UTF-8 form of a 16- or 32-bit file. The text that Read sees may view it,
    // so it must live until Read has returned.
    std::string converted;
    list = Read(XmlDocumentText(file.bytes, converted), zone, windowTextColour, sink);
    if (!list.result)
        list.result = Result::Failure(path.string() + ": " + list.result.Message());
    return list;
}

XmlReceiveList ParseXmlReceiveList(std::string_view text, const TimeZoneInfo& zone, uint32_t windowTextColour)
{
    std::string converted;
    // The string's bytes go through the same mark and encoding detection as a file's.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return Read(XmlDocumentText(bytes, converted), zone, windowTextColour, nullptr);
}

} // namespace canrx

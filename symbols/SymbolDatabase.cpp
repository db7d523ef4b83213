/*
 * Holds messages and signals in vectors, reached through position indexes keyed by message key, by
 * J1939 parameter group number and by signal id. A telegram's key first looks for its own message,
 * then for a group message. Messages follow one of two placement rules: the Symx rule reads
 * signals from the first eight data bytes with at most one multiplexor, and the DBC rule goes
 * through DbcMultiplexState and precomputed bit placements. ExpandRows splits a telegram into one
 * row per shown signal and stamps each row's decodeGroup, with subIndex too under the Symx rule.
 * RowText and RowPlacement later use these stamps to find the same placement again, so every
 * routine has to count shown placements the same way.
 */
#include "symbols/SymbolDatabase.h"

#include "symbols/DbcMultiplexState.h"
#include "symbols/ParameterGroups.h"
#include "symbols/SignalExtraction.h"
#include "symbols/SignalText.h"

#include <algorithm>

namespace canrx {

namespace {

// A negative kind is never present. A multiplexed placement is present only when the multiplexor
// was read and equals its value, and any other placement is always present.
bool IsPresent(const SymbolSignalRef& ref, const std::optional<uint32_t>& multiplexorValue)
{
    if (ref.kind < 0)
        return false;
    if (ref.kind == SignalKind::Multiplexed)
        return multiplexorValue && *multiplexorValue == ref.multiplexValue;
    return true;
}

// Whether the signal's bytes lie within the telegram's data length. Computed wider than
// 8 bits so that a start bit near 255 cannot wrap around into a small byte count.
// Reads the telegram's multiplexors for one placement; kept out of line so that the
// common path, whose caller read them once for the whole telegram, stays small.
[[gnu::noinline]] bool ShownBy(const SymbolMessage& message, const SymbolSignalRef& ref,
                               const std::array<uint8_t, 64>& data, unsigned dataBytes)
{
    return DbcMultiplexState(message, data.data(), dataBytes).Shows(ref);
}

// For example, start bit 60 with length 8 gives (60 + 8 + 7) / 8 = 9 bytes, so the signal does not
// fit in an 8-byte telegram.
bool Fits(const SymbolSignalRef& ref, const SymbolSignal& signal, uint8_t dlc)
{
    const unsigned bytesNeeded = (unsigned{ref.startBit} + signal.length + 7) / 8;
    return bytesNeeded <= DlcToByteCount(dlc);
}

// The sort is stable, so placements that share a start bit keep the file's order. ExpandRows and
// PlacementAt both count placements in that order.
void SortReferences(std::vector<SymbolSignalRef>& refs)
{
    std::stable_sort(refs.begin(), refs.end(),
                     [](const SymbolSignalRef& a, const SymbolSignalRef& b) { return a.startBit < b.startBit; });
}

} // namespace

SymbolDatabase::SymbolDatabase(const LocaleFormat& locale) : m_locale(locale)
{
    ResetIndexes();
}

// The indexes are copied along with the vectors they point into, so their positions stay valid;
// only the locale changes.
SymbolDatabase::SymbolDatabase(const SymbolDatabase& other, const LocaleFormat& locale)
    : m_locale(locale),
      m_messages(other.m_messages),
      m_messageIndex(other.m_messageIndex),
      m_groupIndex(other.m_groupIndex),
      m_signals(other.m_signals),
      m_signalIndex(other.m_signalIndex),
      m_disabledMessages(other.m_disabledMessages)
{
}

SymbolDatabase::~SymbolDatabase() = default;

std::unique_ptr<TelegramDecoder> SymbolDatabase::Clone(const LocaleFormat& locale) const
{
    return std::unique_ptr<TelegramDecoder>(new SymbolDatabase(*this, locale));
}

void SymbolDatabase::ResetIndexes()
{
    m_messageIndex.Clear();
    m_groupIndex.Clear();
    m_signalIndex.Clear();
}

void SymbolDatabase::Clear()
{
    m_messages.clear();
    m_signals.clear();
    m_disabledMessages = 0;
    ResetIndexes();
}

std::optional<SymbolMessage> SymbolDatabase::GetMessage(uint32_t key) const
{
    if (const SymbolMessage* message = FindMessage(key))
        return *message;
    return std::nullopt;
}

// The key is written into the record, so a message stored under one key always reports that key.
void SymbolDatabase::SetMessage(uint32_t key, SymbolMessage message)
{
    message.key = key;
    // DBC placements come in their order already, and their multiplexor slots name positions.
    if (message.rule == PlacementRule::Symx)
        SortReferences(message.signalRefs);
    if (message.enabled == 0)
        ++m_disabledMessages;
    // FindOrAdd gives the existing position for a known key, or adds the key at the next free
    // position.
    const auto [position, added] = m_messageIndex.FindOrAdd(key, static_cast<uint32_t>(m_messages.size()));
    if (added) {
        m_messages.push_back(std::move(message));
        IndexGroup(position);
        return;
    }
    SymbolMessage& existing = m_messages[position];
    if (existing.enabled == 0)
        --m_disabledMessages;
    // The group index must be rebuilt if either the old or the new message is a group, since the
    // old one may have a group entry to lose.
    const bool groupsChange = existing.j1939Group || message.j1939Group;
    existing = std::move(message);
    // The index cannot drop an entry; replacing a group is rare (an edit, not a load).
    if (groupsChange)
        RebuildGroupIndex();
}

// Only extended keys get a group entry. FindOrAdd keeps the first position for a group number, so
// an earlier message of the same group stays the one found.
void SymbolDatabase::IndexGroup(uint32_t position)
{
    const SymbolMessage& message = m_messages[position];
    if (message.j1939Group && (message.key & ExtendedKeyFlag) != 0)
        m_groupIndex.FindOrAdd(ParameterGroupNumber(message.key & IdentifierMask), position);
}

void SymbolDatabase::RebuildGroupIndex()
{
    m_groupIndex.Clear();
    for (uint32_t position = 0; position < m_messages.size(); ++position)
        IndexGroup(position);
}

void SymbolDatabase::AddSignal(uint32_t id, SymbolSignal signal)
{
    signal.id = id;
    const auto [position, added] = m_signalIndex.FindOrAdd(id, static_cast<uint32_t>(m_signals.size()));
    if (added)
        m_signals.push_back(std::move(signal));
    else
        m_signals[position] = std::move(signal);
}

// This is a linear scan of all signals; an empty database gives 1.
uint32_t SymbolDatabase::NextSignalId() const
{
    uint32_t highest = 0;
    for (const auto& signal : m_signals)
        highest = std::max(highest, signal.id);
    return highest + 1;
}

const SymbolMessage* SymbolDatabase::FindMessage(uint32_t key) const
{
    const uint32_t position = m_messageIndex.Find(key);
    return position == PositionIndex::None ? nullptr : &m_messages[position];
}

// A standard key never matches a group. An extended key matches the message of its parameter group
// whatever its sender.
const SymbolMessage* SymbolDatabase::GroupMessage(uint32_t key) const
{
    if ((key & ExtendedKeyFlag) == 0)
        return nullptr;
    const uint32_t position = m_groupIndex.Find(ParameterGroupNumber(key & IdentifierMask));
    return position == PositionIndex::None ? nullptr : &m_messages[position];
}

// A message defined for the exact key wins over the group message of its parameter group.
const SymbolMessage* SymbolDatabase::DecodingMessage(uint32_t key) const
{
    if (const SymbolMessage* message = FindMessage(key))
        return message;
    return m_groupIndex.Empty() ? nullptr : GroupMessage(key);
}

// With no group messages, the decoding key is always the telegram's own key, so the lookup is
// skipped.
uint32_t SymbolDatabase::DecodingKey(uint32_t key) const
{
    if (m_groupIndex.Empty())
        return key;
    const SymbolMessage* message = DecodingMessage(key);
    return message ? message->key : key;
}

const SymbolSignal* SymbolDatabase::FindSignal(uint32_t id) const
{
    const uint32_t position = m_signalIndex.Find(id);
    return position == PositionIndex::None ? nullptr : &m_signals[position];
}

// This is a linear scan that returns the first signal with that name.
std::optional<uint32_t> SymbolDatabase::SignalIdByName(std::string_view name) const
{
    for (const auto& signal : m_signals)
        if (signal.name == name)
            return signal.id;
    return std::nullopt;
}

std::optional<uint32_t> SymbolDatabase::MessageKeyByName(std::string_view name) const
{
    for (const auto& message : m_messages)
        if (message.name == name)
            return message.key;
    return std::nullopt;
}

// A disabled message counts as undefined here, so its telegrams get the undefined name and colour.
const SymbolMessage* SymbolDatabase::EnabledMessage(const ListEntry& telegram) const
{
    const SymbolMessage* message = DecodingMessage(MessageKey(telegram));
    return (message && message->enabled != 0) ? message : nullptr;
}

std::string SymbolDatabase::MessageName(const ListEntry& telegram) const
{
    const SymbolMessage* message = EnabledMessage(telegram);
    if (!message)
        return std::string(UndefinedName);
    // A group's telegrams come from many senders; the name tells them apart.
    return message->j1939Group ? NameWithSource(message->name, SourceAddress(telegram.identifier)) : message->name;
}

uint32_t SymbolDatabase::RowColour(const ListEntry& telegram) const
{
    const SymbolMessage* message = EnabledMessage(telegram);
    return message ? message->colour : UndefinedColour;
}

bool SymbolDatabase::IsDecodedMessage(uint32_t key) const
{
    const SymbolMessage* message = DecodingMessage(key);
    return message && message->enabled != 0;
}

// Under the DBC rule this is the value of multiplexor slot 0 read through DbcMultiplexState. Under
// the Symx rule it is the first placement of kind Multiplexor.
std::optional<uint32_t> SymbolDatabase::MultiplexorValue(const ListEntry& telegram) const
{
    const SymbolMessage* message = DecodingMessage(MessageKey(telegram));
    if (!message)
        return std::nullopt;
    if (message->rule == PlacementRule::Dbc) {
        const auto value = DbcMultiplexState(*message, telegram.data.data(), DlcToByteCount(telegram.dlc)).Value(0);
        return value ? std::optional<uint32_t>(static_cast<uint32_t>(*value)) : std::nullopt;
    }
    return MultiplexorValue(*message, DataWord(telegram.data));
}

std::optional<uint32_t> SymbolDatabase::MultiplexorValue(const SymbolMessage& message, uint64_t dataWord) const
{
    const auto multiplexor = std::find_if(message.signalRefs.begin(), message.signalRefs.end(),
                                          [](const SymbolSignalRef& ref) { return ref.kind == SignalKind::Multiplexor; });
    if (multiplexor == message.signalRefs.end())
        return std::nullopt;
    const SymbolSignal* signal = FindSignal(multiplexor->signalId);
    if (!signal)
        return std::nullopt;
    // The extracted value is narrowed to 32 bits for the comparison with a placement's
    // multiplexValue.
    return static_cast<uint32_t>(ExtractUnsigned(dataWord, multiplexor->startBit, signal->length, signal->byteOrder));
}

// Returns false only when no message decodes the telegram; it returns true even when no row was
// added.
bool SymbolDatabase::ExpandRows(const ListEntry& telegram, std::vector<ListEntry>& rows) const
{
    const SymbolMessage* message = DecodingMessage(MessageKey(telegram));
    if (!message)
        return false;

    const auto addRow = [&](uint8_t startBit) {
        ListEntry& row = rows.emplace_back(telegram);
        row.decodeGroup = startBit;
        row.flags |= EntryFlags::DecodingApplied;
    };
    if (message->rule == PlacementRule::Dbc) {
        ExpandDbcRows(*message, telegram, rows);
        return true;
    }
    const std::size_t first = rows.size();
    // A single-line message gives one row stamped with the first placement's start bit, and
    // RowText then joins all shown signals from that bit on.
    if (message->singleLine != 0) {
        if (!message->signalRefs.empty())
            addRow(message->signalRefs.front().startBit);
        return true;
    }
    const auto multiplexorValue = MultiplexorValue(*message, DataWord(telegram.data));
    for (const auto& ref : message->signalRefs) {
        const SymbolSignal* signal = FindSignal(ref.signalId);
        // These are the same three conditions that PlacementAt's shown check applies, so rows and
        // lookups agree on which placements count.
        if (signal && IsPresent(ref, multiplexorValue) && Fits(ref, *signal, telegram.dlc))
            addRow(ref.startBit);
    }
    // References are stored sorted by start bit, so the rows nearly always are too; the
    // stable sort would still allocate and move whole rows.
    const auto byStartBit = [](const ListEntry& a, const ListEntry& b) { return a.decodeGroup < b.decodeGroup; };
    if (!std::is_sorted(rows.begin() + static_cast<long>(first), rows.end(), byStartBit))
        std::stable_sort(rows.begin() + static_cast<long>(first), rows.end(), byStartBit);
    // The row's place among the telegram's rows, as the store numbers them: it tells
    // apart rows of signals that share a start bit.
    for (std::size_t i = first; i < rows.size(); ++i)
        rows[i].subIndex = static_cast<uint16_t>(i - first);
    return true;
}

std::string SymbolDatabase::RowText(const ListEntry& row) const
{
    const SymbolMessage* message = DecodingMessage(MessageKey(row));
    if (!message)
        return "-";
    if (message->rule == PlacementRule::Dbc)
        return DbcRowText(*message, row);
    const uint64_t dataWord = DataWord(row.data);
    const auto multiplexorValue = MultiplexorValue(*message, dataWord);
    const char separator = m_locale.DecimalSeparator();
    std::string text;

    // Example: with position 0, a signal at bit 0 of length 8 moves position to 8. A signal at bit
    // 4 is then skipped, and one at bit 8 is shown.
    if (message->singleLine != 0) {
        unsigned position = row.decodeGroup;
        for (const auto& ref : message->signalRefs) {
            if (!IsPresent(ref, multiplexorValue) || ref.startBit < position)
                continue;
            const SymbolSignal* signal = FindSignal(ref.signalId);
            if (!signal || !Fits(ref, *signal, row.dlc))
                continue;
            if (!text.empty())
                text += " | ";
            AppendSignalText(text, dataWord, *signal, ref.startBit, separator);
            // The position advances by the length alone, not to the signal's end.
            position += signal->length;
        }
        return text;
    }

    // A row whose placement is missing, or whose signal id no longer resolves, shows "-".
    const SymbolSignalRef* ref = PlacementAt(*message, row, multiplexorValue);
    const SymbolSignal* signal = ref ? FindSignal(ref->signalId) : nullptr;
    if (!signal)
        return "-";
    text.reserve(signal->name.size() + 24);
    text += signal->name;
    text += " = ";
    AppendSignalText(text, dataWord, *signal, ref->startBit, separator);
    return text;
}

// With a single present placement at the row's start bit, that placement is returned without
// counting.
const SymbolSignalRef* SymbolDatabase::PlacementAt(const SymbolMessage& message, const ListEntry& row,
                                                   const std::optional<uint32_t>& multiplexorValue) const
{
    const auto& refs = message.signalRefs;
    const auto atStartBit = [&](const SymbolSignalRef& candidate) {
        return candidate.startBit == row.decodeGroup && IsPresent(candidate, multiplexorValue);
    };
    const auto first = std::find_if(refs.begin(), refs.end(), atStartBit);
    if (first == refs.end())
        return nullptr;
    if (std::find_if(first + 1, refs.end(), atStartBit) == refs.end())
        return &*first;
    // Several signals at one start bit: rows follow the placements' order, so the row's
    // place among the telegram's rows picks its own. A row of unknown place shows the
    // first, as one would without the others.
    const auto shown = [&](const SymbolSignalRef& ref) {
        const SymbolSignal* signal = FindSignal(ref.signalId);
        return signal && IsPresent(ref, multiplexorValue) && Fits(ref, *signal, row.dlc);
    };
    std::size_t place = 0;
    for (const SymbolSignalRef& ref : refs) {
        if (ref.startBit > row.decodeGroup)
            break;
        if (!shown(ref))
            continue;
        if (ref.startBit == row.decodeGroup && place == row.subIndex)
            return &ref;
        ++place;
    }
    // The fallback is also taken when subIndex is beyond the shown placements at that bit.
    return &*first;
}

// A single-line row stands for several signals, so it has no one placement.
const SymbolSignalRef* SymbolDatabase::RowPlacement(const ListEntry& row) const
{
    const SymbolMessage* message = DecodingMessage(MessageKey(row));
    if (!message || message->singleLine != 0)
        return nullptr;
    if (message->rule == PlacementRule::Dbc)
        return DbcPlacementAt(*message, row);
    return PlacementAt(*message, row, MultiplexorValue(*message, DataWord(row.data)));
}

std::optional<double> SymbolDatabase::PlacementValue(const SymbolMessage& message, const SymbolSignalRef& ref,
                                                     const SymbolSignal& signal, const std::array<uint8_t, 64>& data,
                                                     uint8_t dlc) const
{
    const auto physical = PlacementPhysical(message, ref, signal, data, dlc);
    return physical ? std::optional<double>(physical->value) : std::nullopt;
}

// Under the DBC rule, a given multiplex state or an unmultiplexed placement lets DbcPlacementShows
// decide. Otherwise the byte count is checked first, so the multiplexors are read only when the
// placement could fit. Returns nothing when the placement is not shown or the value is not valid.
std::optional<PhysicalValue> SymbolDatabase::PlacementPhysical(const SymbolMessage& message, const SymbolSignalRef& ref,
                                                               const SymbolSignal& signal,
                                                               const std::array<uint8_t, 64>& data, uint8_t dlc,
                                                               const DbcMultiplexState* multiplexing) const
{
    if (message.rule == PlacementRule::Dbc) {
        const unsigned dataBytes = DlcToByteCount(dlc);
        // Without the telegram's multiplexing read, a multiplexed placement reads it alone.
        const bool shows = multiplexing || ref.multiplexSlot == NoMultiplexSlot
                               ? DbcPlacementShows(ref, dataBytes, multiplexing)
                               : ref.bits.bytesNeeded <= dataBytes && ShownBy(message, ref, data, dataBytes);
        if (!shows)
            return std::nullopt;
        const PhysicalValue physical = DecodeDbcPhysical(data.data(), signal, ref.bits);
        return physical.valid ? std::optional(physical) : std::nullopt;
    }
    const uint64_t dataWord = DataWord(data);
    // Only a multiplexed placement needs the multiplexor read.
    const std::optional<uint32_t> multiplexor =
        ref.kind == SignalKind::Multiplexed ? MultiplexorValue(message, dataWord) : std::nullopt;
    if (!IsPresent(ref, multiplexor) || !Fits(ref, signal, dlc))
        return std::nullopt;
    const PhysicalValue physical = DecodePhysical(dataWord, signal, ref.startBit);
    return physical.valid ? std::optional(physical) : std::nullopt;
}

// The placement must be shown and its signal id must resolve, as both the row expansion and the
// lookup require.
bool SymbolDatabase::DbcShows(const SymbolSignalRef& ref, const DbcMultiplexState& multiplexing,
                              unsigned dataBytes) const
{
    return DbcPlacementShows(ref, dataBytes, &multiplexing) && FindSignal(ref.signalId);
}

// Example: with three placements and the second one hidden, the rows get decodeGroups 0 and 2 when
// placements are counted by position. Above DbcRowGroups placements they would get 0 and 1, the
// count of shown rows before each.
void SymbolDatabase::ExpandDbcRows(const SymbolMessage& message, const ListEntry& telegram,
                                   std::vector<ListEntry>& rows) const
{
    const unsigned dataBytes = DlcToByteCount(telegram.dlc);
    const DbcMultiplexState multiplexing(message, telegram.data.data(), dataBytes);
    const std::size_t count = message.signalRefs.size();
    const bool byPosition = count <= DbcRowGroups;
    std::size_t shown = 0;
    for (std::size_t position = 0; position < count; ++position) {
        if (!DbcShows(message.signalRefs[position], multiplexing, dataBytes))
            continue;
        // A frame would need more than 256 signals shown at once to get here.
        if (shown == DbcRowGroups)
            break;
        ListEntry& row = rows.emplace_back(telegram);
        row.decodeGroup = static_cast<uint8_t>(byPosition ? position : shown);
        row.flags |= EntryFlags::DecodingApplied;
        ++shown;
    }
}

// This mirrors ExpandDbcRows. With few placements the decodeGroup is the position and is still
// checked for being shown; otherwise the shown placements are counted again against the
// decodeGroup.
const SymbolSignalRef* SymbolDatabase::DbcPlacementAt(const SymbolMessage& message, const ListEntry& row) const
{
    const unsigned dataBytes = DlcToByteCount(row.dlc);
    const DbcMultiplexState multiplexing(message, row.data.data(), dataBytes);
    const std::size_t count = message.signalRefs.size();
    if (count <= DbcRowGroups) {
        const SymbolSignalRef* ref = row.decodeGroup < count ? &message.signalRefs[row.decodeGroup] : nullptr;
        return ref && DbcShows(*ref, multiplexing, dataBytes) ? ref : nullptr;
    }
    std::size_t shown = 0;
    for (const SymbolSignalRef& ref : message.signalRefs) {
        if (!DbcShows(ref, multiplexing, dataBytes))
            continue;
        if (shown == row.decodeGroup)
            return &ref;
        ++shown;
    }
    return nullptr;
}

std::string SymbolDatabase::DbcRowText(const SymbolMessage& message, const ListEntry& row) const
{
    const SymbolSignalRef* ref = DbcPlacementAt(message, row);
    const SymbolSignal* signal = ref ? FindSignal(ref->signalId) : nullptr;
    if (!signal)
        return "-";
    std::string text;
    text.reserve(signal->name.size() + 24);
    text += signal->name;
    text += " = ";
    AppendDbcSignalText(text, row.data.data(), *signal, ref->bits, m_locale.DecimalSeparator());
    return text;
}

// Reads from the data word of the first eight bytes at the given start bit, the Symx way, whatever
// the message's rule.
std::string SymbolDatabase::SignalText(const ListEntry& telegram, const SymbolSignal& signal, uint8_t startBit) const
{
    std::string text;
    AppendSignalText(text, DataWord(telegram.data), signal, startBit, m_locale.DecimalSeparator());
    return text;
}

} // namespace canrx

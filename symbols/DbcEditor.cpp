/*
 * Validates edits to a DBC document and applies them with whole-document undo and redo. Each
 * public edit first runs MessageProblem or SignalProblem and returns the first failure text. These
 * checks cover names, lengths, identifier ranges, duplicates, and bit overlaps between signals
 * that can share a frame. Only when the text is empty does the edit copy m_document, change the
 * copy and pass it to Apply. Apply keeps the old document with its version number on the undo
 * stack, so Undo and Redo swap whole (document, version) pairs, and Modified compares numbers
 * rather than contents.
 */
#include "symbols/DbcEditor.h"

#include "platform/Translatable.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <tuple>

namespace canrx::dbc {

namespace {

// Bit 31 marks an extended identifier; the other bits are the identifier proper, so every range
// check and every text masks the flag off first.
constexpr uint32_t ExtendedFlag = 0x80000000u;

// Translates the source in the "DbcEditor" context, then hands the arguments to Substituted for
// its %1, %2 markers in order.
std::string Text(const char* source, std::initializer_list<std::string_view> arguments = {})
{
    return Substituted(Translated("DbcEditor", source), arguments);
}

std::string NotAName(const std::string& name)
{
    return Text(CANRX_TRANSLATABLE("DbcEditor", "'%1' is not a name: a name is letters, digits and underscores and "
                                                "does not begin with a digit"),
                {name});
}

// Only ASCII letters, digits and underscores pass, and the first character may not be a digit:
// "_1a" is a name, while "1a", "a-b" and "" are not.
bool IsName(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string NoMessage(uint32_t id)
{
    return Text(CANRX_TRANSLATABLE("DbcEditor", "the file has no message with the identifier %1"), {IdentifierText(id)});
}

// The multiplexor a signal's presence depends on and the inclusive ranges of its values;
// no switch when the signal is always present.
struct Presence {
    std::string switchName;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
};

// Unmultiplexed signals and multiplexors get an empty Presence, meaning always present. A signal
// without its own switch falls back to the message's first Multiplexor signal, or "" if there is
// none. A signal without ranges gets its single muxValue as [v, v]; for example, muxValue 3 yields
// {[3, 3]}.
Presence PresenceOf(const DbcMessage& message, const DbcSignal& signal)
{
    if (signal.mux == MuxRole::None || signal.mux == MuxRole::Multiplexor)
        return {};
    Presence presence{signal.muxSwitch, signal.muxRanges};
    if (presence.switchName.empty()) {
        const auto multiplexor = std::find_if(message.signals.begin(), message.signals.end(),
                                              [](const DbcSignal& s) { return s.mux == MuxRole::Multiplexor; });
        presence.switchName = multiplexor == message.signals.end() ? std::string() : multiplexor->name;
    }
    if (presence.ranges.empty())
        presence.ranges.emplace_back(signal.muxValue, signal.muxValue);
    return presence;
}

// Whether both can be present in one frame. Signals under different multiplexors may
// well be, but whether they are depends on the values of both; they are let be.
bool CanCoexist(const Presence& a, const Presence& b)
{
    // An empty range list means the signal is always present, so it meets any other signal.
    if (a.ranges.empty() || b.ranges.empty())
        return true;
    // With different switch names, the pair is reported as never meeting, so SignalProblem skips
    // the overlap check for it.
    if (a.switchName != b.switchName)
        return false;
    // The ranges are inclusive: [2, 5] and [5, 8] share the value 5 and meet, while [2, 4] and [5,
    // 8] do not.
    for (const auto& [lowA, highA] : a.ranges)
        for (const auto& [lowB, highB] : b.ranges)
            if (lowA <= highB && lowB <= highA)
                return true;
    return false;
}

} // namespace

std::string IdentifierText(uint32_t id)
{
    char text[16];
    // A standard identifier prints as three hex digits and an extended one as eight, with the flag
    // masked off. For example, 0x123 gives "0x123" and 0x80000123 gives "0x00000123". Sixteen
    // bytes hold "0x", eight digits and the terminator.
    std::snprintf(text, sizeof text, (id & ExtendedFlag) != 0 ? "0x%08X" : "0x%03X", id & ~ExtendedFlag);
    return text;
}

std::vector<unsigned> SignalBits(const DbcSignal& signal)
{
    std::vector<unsigned> bits;
    auto bit = static_cast<unsigned>(signal.startBit);
    // Intel steps up one bit at a time. Motorola steps down within a byte and, after bit 0, jumps
    // 15 to bit 7 of the next byte. For example, Motorola start 3 with length 6 yields 3, 2, 1, 0,
    // 15, 14.
    for (uint64_t i = 0; i < signal.length; ++i) {
        bits.push_back(bit);
        if (!signal.motorola)
            ++bit;
        else
            bit = bit % 8 == 0 ? bit + 15 : bit - 1;  // on from bit 7 of the next byte
    }
    return bits;
}

bool CanBePresentTogether(const DbcMessage& message, const DbcSignal& a, const DbcSignal& b)
{
    return CanCoexist(PresenceOf(message, a), PresenceOf(message, b));
}

std::string SignalProblem(const DbcMessage& message, const DbcSignal& signal, std::optional<std::size_t> replacing)
{
    if (!IsName(signal.name))
        return NotAName(signal.name);
    // Comparing an index with an empty optional is always unequal, so with no `replacing` every
    // existing signal counts as a name clash.
    for (std::size_t i = 0; i < message.signals.size(); ++i)
        if (i != replacing && message.signals[i].name == signal.name)
            return Text(CANRX_TRANSLATABLE("DbcEditor", "message %1 already has a signal named %2"), {message.name, signal.name});
    // The length is checked before SignalBits runs, so the bit list below never exceeds 64
    // entries.
    if (signal.length < 1 || signal.length > 64)
        return Text(CANRX_TRANSLATABLE("DbcEditor", "a signal has 1 to 64 bits"));
    // Value type 1 must be 32 bits and type 2 must be 64; any other type is not checked here.
    if ((signal.valueType == 1 && signal.length != 32) || (signal.valueType == 2 && signal.length != 64))
        return Text(CANRX_TRANSLATABLE("DbcEditor", "a float signal has 32 bits, a double 64"));
    const std::vector<unsigned> bits = SignalBits(signal);
    // A message of `size` bytes offers bits 0 to size*8-1, so 8 bytes allow up to bit 63, and a
    // 0-byte message refuses every signal.
    if (std::any_of(bits.begin(), bits.end(), [&](unsigned bit) { return bit >= message.size * 8; }))
        return Text(CANRX_TRANSLATABLE("DbcEditor", "signal %1 reaches beyond the data bytes of message %2"),
                    {signal.name, message.name});
    const Presence presence = PresenceOf(message, signal);
    for (std::size_t i = 0; i < message.signals.size(); ++i) {
        const DbcSignal& other = message.signals[i];
        // The signal being replaced is skipped, so the new version never collides with its own old
        // bits.
        if (i == replacing || !CanCoexist(presence, PresenceOf(message, other)))
            continue;
        const std::vector<unsigned> otherBits = SignalBits(other);
        // Only the first shared bit is reported. For example, bit 14 reads as "bit 6 of byte 1".
        for (const unsigned bit : bits)
            if (std::find(otherBits.begin(), otherBits.end(), bit) != otherBits.end())
                return Text(CANRX_TRANSLATABLE("DbcEditor", "signal %1 overlaps signal %2 at bit %3 of byte %4"),
                            {signal.name, other.name, std::to_string(bit % 8), std::to_string(bit / 8)});
    }
    return {};
}

std::string MessageProblem(const DbcDocument& document, const DbcMessage& message, std::optional<uint32_t> replacing)
{
    if (!IsName(message.name))
        return NotAName(message.name);
    if (message.size > 64)
        return Text(CANRX_TRANSLATABLE("DbcEditor", "a message has 0 to 64 data bytes"));
    const bool extended = (message.id & ExtendedFlag) != 0;
    // For example, standard 0x800 is refused, while extended 0x9FFFFFFF masks to 0x1FFFFFFF and
    // passes.
    if ((message.id & ~ExtendedFlag) > (extended ? 0x1FFFFFFFu : 0x7FFu))
        return Text(CANRX_TRANSLATABLE("DbcEditor", "a standard identifier lies from 0x000 to 0x7FF, an extended one "
                                                    "from 0x00000000 to 0x1FFFFFFF"));
    for (const auto& other : document.Model().messages) {
        // The replaced message is skipped, so keeping its own identifier or name is no clash.
        // Identifiers are compared with the flag, so standard 0x123 and extended 0x123 differ.
        if (other.id == replacing)
            continue;
        if (other.id == message.id)
            return Text(CANRX_TRANSLATABLE("DbcEditor", "message %1 already has the identifier %2"),
                        {other.name, IdentifierText(message.id)});
        if (other.name == message.name)
            return Text(CANRX_TRANSLATABLE("DbcEditor", "another message is already named %1"), {message.name});
    }
    // Each signal is checked with its own index as `replacing`, so it is compared only with its
    // siblings.
    for (std::size_t i = 0; i < message.signals.size(); ++i) {
        if (std::string problem = SignalProblem(message, message.signals[i], i); !problem.empty())
            return problem;
    }
    return {};
}

Result DbcEditor::SetMessage(std::optional<uint32_t> replacing, DbcMessage message)
{
    if (std::string problem = MessageProblem(m_document, message, replacing); !problem.empty())
        return Result::Failure(problem);
    // The edit is made on a copy because the current document must stay intact to go onto the undo
    // stack.
    DbcDocument changed = m_document;
    changed.SetMessage(replacing, std::move(message));
    Apply(std::move(changed));
    return Result::Success();
}

Result DbcEditor::RemoveMessage(uint32_t id)
{
    if (!m_document.FindMessage(id))
        return Result::Failure(NoMessage(id));
    DbcDocument changed = m_document;
    changed.RemoveMessage(id);
    Apply(std::move(changed));
    return Result::Success();
}

Result DbcEditor::SetSignal(uint32_t messageId, std::optional<std::size_t> replacing, DbcSignal signal,
                            const DbcMessage* newMessage)
{
    const DbcMessage* existing = m_document.FindMessage(messageId);
    if (!existing && !newMessage)
        return Result::Failure(NoMessage(messageId));
    // Edits a copy of the existing message, or of `newMessage`; the document is untouched until
    // Apply.
    DbcMessage message = existing ? *existing : *newMessage;
    // The identifier always comes from `messageId`, whatever `newMessage` carries.
    message.id = messageId;
    if (std::string problem = SignalProblem(message, signal, replacing); !problem.empty())
        return Result::Failure(problem);
    DbcDocument::SignalRenames renames;
    // A `replacing` index past the end falls through to appending the signal.
    if (replacing && *replacing < message.signals.size()) {
        // A changed name is recorded as an (old, new) pair and passed on to the document's
        // SetMessage.
        if (message.signals[*replacing].name != signal.name)
            renames.emplace_back(message.signals[*replacing].name, signal.name);
        message.signals[*replacing] = std::move(signal);
    } else {
        message.signals.push_back(std::move(signal));
    }
    // A new message is validated as a whole only once the signal is in it. For an existing
    // message, only the signal was checked.
    if (!existing)
        if (std::string problem = MessageProblem(m_document, message, std::nullopt); !problem.empty())
            return Result::Failure(problem);
    DbcDocument changed = m_document;
    changed.SetMessage(existing ? std::optional<uint32_t>(messageId) : std::nullopt, std::move(message), renames);
    Apply(std::move(changed));
    return Result::Success();
}

Result DbcEditor::RemoveSignal(uint32_t messageId, std::size_t index)
{
    const DbcMessage* existing = m_document.FindMessage(messageId);
    // A bad index is refused with the same no-message text as a missing identifier.
    if (!existing || index >= existing->signals.size())
        return Result::Failure(NoMessage(messageId));
    DbcMessage message = *existing;
    // Erasing shifts every later signal's index down by one.
    message.signals.erase(message.signals.begin() + static_cast<std::ptrdiff_t>(index));
    DbcDocument changed = m_document;
    changed.SetMessage(messageId, std::move(message));
    Apply(std::move(changed));
    return Result::Success();
}

void DbcEditor::Apply(DbcDocument changed)
{
    // The outgoing document keeps its own version number, so undoing back to it restores that
    // number.
    m_undo.push_back({std::move(m_document), m_version});
    m_document = std::move(changed);
    // Numbers come from an ever-growing counter, so a new edit never reuses one. For example, save
    // at 2, undo to 1, edit: the new state is 3, not 2, so Modified stays true.
    m_version = ++m_lastVersion;
    // Redo states belong to the abandoned branch of history, so any new edit drops them.
    m_redo.clear();
}

void DbcEditor::Undo()
{
    if (m_undo.empty())
        return;
    m_redo.push_back({std::move(m_document), m_version});
    // The document and its version are restored together, so Modified is right after every undo.
    std::tie(m_document, m_version) = std::move(m_undo.back());
    m_undo.pop_back();
}

void DbcEditor::Redo()
{
    if (m_redo.empty())
        return;
    m_undo.push_back({std::move(m_document), m_version});
    std::tie(m_document, m_version) = std::move(m_redo.back());
    m_redo.pop_back();
}

} // namespace canrx::dbc

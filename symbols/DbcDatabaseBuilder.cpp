/*
 * Turns a parsed DBC model into symbol database entries, one message at a time. For each message,
 * a MessageBuilder places every signal's bits, links multiplexed signals to their multiplexors,
 * settles which of them are kept, hands out multiplexor slots and then assembles the message with
 * its signals. Each step reads what the step before it wrote into the candidates, so the order in
 * Build is required. BuildDbcDatabase numbers signals across the whole database from 1 and warns
 * where messages share a key or signals belong to no message. DbcDecimalPlaces derives how many
 * decimals a factor shows.
 */
#include "symbols/DbcDatabaseBuilder.h"

#include "platform/Translatable.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace canrx {

namespace {

using namespace dbc;

// The pseudo message in which DBC editors keep signals that belong to no message.
constexpr uint32_t IndependentSignalsId = 0xC0000000u;
// The identifier bit that is tested to tell MakeMessageKey whether the message is extended.
constexpr uint32_t DbcExtendedFlag = 0x80000000u;
// Upper bound of DbcDecimalPlaces, and also its answer when the factor cannot be written out.
constexpr int MaxDecimalPlaces = 6;
// A chain deeper than the multiplexors a message can hold could never show a signal.
constexpr std::size_t MaxMultiplexDepth = MaxMultiplexSlots;
// Nodes named so stand for "no node".
constexpr std::string_view NoNode = "Vector__XXX";

// A MultiplexedMultiplexor passes both tests: it switches the signals below it and is switched by
// the one above it.
bool IsMultiplexor(MuxRole role) { return role == MuxRole::Multiplexor || role == MuxRole::MultiplexedMultiplexor; }
bool IsMultiplexed(MuxRole role) { return role == MuxRole::Multiplexed || role == MuxRole::MultiplexedMultiplexor; }

// One signal of a message on its way into the database.
struct Candidate {
    const DbcSignal* signal = nullptr;
    DbcBitPlacement bits;
    int dataType = DataType::Unsigned;
    // An index into m_candidates, or -1 for a signal that depends on none. It is set by
    // LinkMultiplexors.
    std::ptrdiff_t multiplexor = -1;  // candidate it depends on
    // Unknown until ResolveAll runs, and Visiting only while ResolveAll walks a chain. Dropped
    // candidates never reach the assembled message.
    enum class State { Unknown, Visiting, Kept, Dropped } state = State::Unknown;
    uint8_t slot = NoMultiplexSlot;   // a kept multiplexor's slot
};

// Builds one message and is used for a single Build. It holds references to the DBC message and
// the warnings, and m_byName views the signals' names, so the message must outlive the builder.
class MessageBuilder {
public:
    MessageBuilder(const DbcMessage& message, Warnings& warnings) : m_message(message), m_warnings(warnings) {}

    // The message with its placements; the signals, in placement order, in `signals`.
    SymbolMessage Build(std::vector<SymbolSignal>& signals)
    {
        // Order matters: LinkMultiplexors looks names up in the map Place fills, AssignSlots sorts
        // by the depths ResolveAll works out, and Assemble reads the states and slots that both of
        // them set.
        Place();
        LinkMultiplexors();
        ResolveAll();
        AssignSlots();
        return Assemble(signals);
    }

private:
    // `english` is a text marked for translation at the call ("%1" the signal's name).
    void Warn(const DbcSignal& signal, const std::string& english, std::string_view second = {})
    {
        AddWarning(m_warnings, signal.line, Substituted(english, {signal.name, second}));
    }

    // Candidates in start-bit order, the ones that cannot be placed left out.
    void Place()
    {
        std::vector<const DbcSignal*> ordered;
        for (const DbcSignal& signal : m_message.signals)
            ordered.push_back(&signal);
        // Stable, so signals that share a start bit keep the order in which the file lists them.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const DbcSignal* a, const DbcSignal* b) { return a->startBit < b->startBit; });
        for (const DbcSignal* signal : ordered) {
            Candidate candidate;
            candidate.signal = signal;
            // A valueType of 1 is a float and 2 is a double, and each needs its exact length. A
            // float of 16 bits is therefore left out here, before the general length check.
            if (signal->valueType == 1 || signal->valueType == 2) {
                if (signal->length != (signal->valueType == 1 ? 32u : 64u)) {
                    Warn(*signal, Translated("DbcDatabase", "%1: a float signal is 32 bits long and a double one 64; left out"));
                    continue;
                }
                candidate.dataType = signal->valueType == 1 ? DataType::Float : DataType::Double;
            } else {
                candidate.dataType = signal->isSigned ? DataType::Signed : DataType::Unsigned;
            }
            // Integer lengths outside 1 to 64, such as 0 or 65, cannot be decoded.
            if (signal->length < 1 || signal->length > 64) {
                Warn(*signal, Translated("DbcDatabase", "%1: a length of %2 bits cannot be decoded (1 to 64); left out"),
                     std::to_string(signal->length));
                continue;
            }
            // The placement is worked out once here, told whether the value is signed. An empty
            // result means the bits reach past 64 data bytes.
            const auto bits = PlaceDbcSignal(signal->startBit, signal->length, signal->motorola,
                                             candidate.dataType == DataType::Signed);
            if (!bits) {
                Warn(*signal, Translated("DbcDatabase", "%1: its bits lie beyond 64 data bytes; left out"));
                continue;
            }
            candidate.bits = *bits;
            // emplace keeps the first candidate of a name, so a name used twice resolves to the
            // earlier one in start-bit order. The key views the name stored in m_message.
            m_byName.emplace(signal->name, m_candidates.size());
            m_candidates.push_back(candidate);
        }
    }

    // Which multiplexor each multiplexed candidate depends on: the one SG_MUL_VAL_ names,
    // else the message's multiplexor "M".
    void LinkMultiplexors()
    {
        // The first candidate marked as the plain multiplexor "M", in start-bit order, serves
        // every multiplexed signal that names no switch. A MultiplexedMultiplexor is never picked
        // here.
        std::ptrdiff_t simple = -1;
        for (std::size_t i = 0; i < m_candidates.size() && simple < 0; ++i)
            if (m_candidates[i].signal->mux == MuxRole::Multiplexor)
                simple = static_cast<std::ptrdiff_t>(i);
        for (Candidate& candidate : m_candidates) {
            const DbcSignal& signal = *candidate.signal;
            if (!IsMultiplexed(signal.mux))
                continue;
            std::ptrdiff_t multiplexor = simple;
            // A signal with an extended multiplexing entry names its switch. An unknown name
            // leaves -1 and leads to the warning below.
            if (!signal.muxSwitch.empty()) {
                const auto found = m_byName.find(signal.muxSwitch);
                multiplexor = found == m_byName.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
            }
            // The target must itself be a multiplexor. The warning names "M" when the simple
            // multiplexor was the one looked for.
            if (multiplexor < 0 || !IsMultiplexor(m_candidates[static_cast<std::size_t>(multiplexor)].signal->mux)) {
                Warn(signal, Translated("DbcDatabase", "%1: its multiplexor %2 is not a multiplexor of the message; left out"),
                     signal.muxSwitch.empty() ? std::string_view("M") : std::string_view(signal.muxSwitch));
                // Dropped now, so ResolveAll skips it, and any signals that depend on it settle as
                // dropped.
                candidate.state = Candidate::State::Dropped;
                continue;
            }
            candidate.multiplexor = multiplexor;
        }
    }

    // Kept when its multiplexor is kept; a chain that returns to itself or runs deeper
    // than the decoder's multiplexors reach is left out. Each chain is walked up to where
    // the fate is known and then back down, with a list rather than recursion: a file
    // can chain as many signals as it holds, and every candidate is visited once.
    void ResolveAll()
    {
        // Every depth starts at 0. A candidate with no multiplexor keeps 0, one under it gets 1,
        // and so on.
        m_depth.assign(m_candidates.size(), 0);
        m_tooDeep.assign(m_candidates.size(), false);
        std::vector<std::size_t> chain;
        for (std::size_t start = 0; start < m_candidates.size(); ++start) {
            if (m_candidates[start].state != Candidate::State::Unknown)
                continue;
            chain.clear();
            std::size_t at = start;
            // Climb while the next multiplexor up is still Unknown. The climb stops at a root, at
            // a candidate settled in an earlier chain, or at a Visiting one, which can only be in
            // this chain.
            for (;;) {
                m_candidates[at].state = Candidate::State::Visiting;
                chain.push_back(at);
                const std::ptrdiff_t up = m_candidates[at].multiplexor;
                if (up < 0 || m_candidates[static_cast<std::size_t>(up)].state != Candidate::State::Unknown)
                    break;
                at = static_cast<std::size_t>(up);
            }
            const std::ptrdiff_t top = m_candidates[chain.back()].multiplexor;
            // A Visiting target means the chain closed on itself. With A under B and B under A,
            // starting at A gives the chain A, B; B's multiplexor A is Visiting, so A is dropped
            // here and B then settles as dropped below it.
            if (top >= 0 && m_candidates[static_cast<std::size_t>(top)].state == Candidate::State::Visiting) {
                Candidate& loop = m_candidates[static_cast<std::size_t>(top)];
                Warn(*loop.signal, Translated("DbcDatabase", "%1: its multiplexing depends on itself; left out"));
                loop.state = Candidate::State::Dropped;
            }
            // Settled from the top down, so each candidate's multiplexor has its final state and
            // depth before the candidate itself does.
            for (auto link = chain.rbegin(); link != chain.rend(); ++link)
                Settle(*link);
        }
    }

    // The fate of a visited candidate once its multiplexor's is known.
    void Settle(std::size_t index)
    {
        Candidate& candidate = m_candidates[index];
        if (candidate.state == Candidate::State::Dropped)  // where a loop closed
            return;
        // A root is always kept, and its depth stays 0.
        if (candidate.multiplexor < 0) {
            candidate.state = Candidate::State::Kept;
            return;
        }
        const std::size_t above = static_cast<std::size_t>(candidate.multiplexor);
        // Depth counts the multiplexors above a signal. For example, a signal under a multiplexor
        // that is itself under "M" gets depth 2.
        m_depth[index] = m_depth[above] + 1;
        const Candidate::State aboveState = m_candidates[above].state;
        // A candidate is kept only under a kept multiplexor and within MaxMultiplexDepth.
        if (aboveState == Candidate::State::Kept && m_depth[index] <= MaxMultiplexDepth) {
            candidate.state = Candidate::State::Kept;
            return;
        }
        candidate.state = Candidate::State::Dropped;
        // The depth warning goes to the first signal past the limit and, through m_tooDeep, to
        // each signal below it. Those signals get this warning instead of the plain "its
        // multiplexor is left out" one.
        if (m_depth[index] > MaxMultiplexDepth && (aboveState == Candidate::State::Kept || m_tooDeep[above])) {
            m_tooDeep[index] = true;
            // The second text speaks of how many such signals there are and points at the first
            // one's line, for reporting them together.
            m_warnings.AddOfKind("multiplexor depth", candidate.signal->line, [&] {
                return Warnings::Texts{
                    Substituted(Translated("DbcDatabase", "%1: more than %2 multiplexors lie above it; left out"),
                                {candidate.signal->name, std::to_string(MaxMultiplexDepth)}),
                    Translated("DbcDatabase", "%2 (%1 such signals, the first on this line)")};
            });
            return;
        }
        Warn(*candidate.signal, Translated("DbcDatabase", "%1: its multiplexor is left out, so it is too"));
    }

    // Slots in an order where each multiplexor comes after the one it depends on.
    void AssignSlots()
    {
        // Only kept multiplexors take slots, and a MultiplexedMultiplexor counts as one.
        std::vector<std::size_t> multiplexors;
        for (std::size_t i = 0; i < m_candidates.size(); ++i)
            if (m_candidates[i].state == Candidate::State::Kept && IsMultiplexor(m_candidates[i].signal->mux))
                multiplexors.push_back(i);
        // Each multiplexor's depth is one more than that of the multiplexor it depends on, so
        // depth order gives slots to parents first. Stable, so equal depths keep start-bit order.
        std::stable_sort(multiplexors.begin(), multiplexors.end(),
                         [&](std::size_t a, std::size_t b) { return m_depth[a] < m_depth[b]; });
        for (std::size_t i : multiplexors) {
            // Once every slot is taken, each later multiplexor in depth order is dropped.
            if (m_slots.size() == MaxMultiplexSlots) {
                Warn(*m_candidates[i].signal, Translated("DbcDatabase", "%1: a message has at most 64 multiplexors; left out"));
                m_candidates[i].state = Candidate::State::Dropped;
                continue;
            }
            m_candidates[i].slot = static_cast<uint8_t>(m_slots.size());
            m_slots.push_back(i);
        }
        // Signals under a multiplexor that found no slot go with it; depth order (the
        // depths worked out once, not per comparison) makes one pass enough.
        std::vector<std::size_t> order(m_candidates.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return m_depth[a] < m_depth[b]; });
        for (std::size_t i : order) {
            Candidate& candidate = m_candidates[i];
            if (candidate.state == Candidate::State::Kept && candidate.multiplexor >= 0
                && m_candidates[static_cast<std::size_t>(candidate.multiplexor)].state != Candidate::State::Kept)
                candidate.state = Candidate::State::Dropped;
        }
    }

    SymbolMessage Assemble(std::vector<SymbolSignal>& signals)
    {
        SymbolMessage message;
        message.name = m_message.name;
        // The byte count is capped at DbcMaxDataBytes before the narrowing cast.
        message.dlc = static_cast<uint8_t>(std::min<uint64_t>(m_message.size, DbcMaxDataBytes));
        message.rule = PlacementRule::Dbc;
        message.comment = m_message.comment;
        // A sender named with the no-node name is left unset.
        if (m_message.sender != NoNode)
            message.sender = m_message.sender;
        message.cycleTime = m_message.cycleTime;
        message.j1939Group = m_message.j1939Group;

        // Maps a candidate index to its position among the kept signals. signals and signalRefs
        // grow together, so entry i of one matches entry i of the other, which BuildDbcDatabase
        // relies on.
        std::vector<uint32_t> positionOf(m_candidates.size(), 0);
        for (std::size_t i = 0; i < m_candidates.size(); ++i) {
            const Candidate& candidate = m_candidates[i];
            if (candidate.state != Candidate::State::Kept)
                continue;
            positionOf[i] = static_cast<uint32_t>(message.signalRefs.size());
            signals.push_back(MakeSignal(candidate));
            message.signalRefs.push_back(MakeRef(candidate));
        }
        // Listed in slot order, as positions of the multiplexor signals within signalRefs.
        for (std::size_t slot : m_slots)
            if (m_candidates[slot].state == Candidate::State::Kept)
                message.multiplexors.push_back(positionOf[slot]);
        return message;
    }

    // Every signal formats as decimal with the places its factor needs. The length fits eight bits
    // because Place keeps only lengths 1 to 64.
    static SymbolSignal MakeSignal(const Candidate& candidate)
    {
        const DbcSignal& dbcSignal = *candidate.signal;
        SymbolSignal signal;
        signal.name = dbcSignal.name;
        signal.length = static_cast<uint8_t>(dbcSignal.length);
        signal.byteOrder = dbcSignal.motorola ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
        signal.dataType = candidate.dataType;
        signal.formatType = FormatType::Decimal;
        signal.scale = dbcSignal.factor;
        signal.offset = dbcSignal.offset;
        signal.minimum = dbcSignal.minimum;
        signal.maximum = dbcSignal.maximum;
        signal.decimals = static_cast<uint8_t>(DbcDecimalPlaces(dbcSignal.factor));
        signal.unit = dbcSignal.unit;
        signal.comment = dbcSignal.comment;
        for (const auto& [value, text] : dbcSignal.values)
            signal.valueTexts[value] = text;
        return signal;
    }

    // Not static, because it reads the multiplexor's candidate to find that multiplexor's slot.
    SymbolSignalRef MakeRef(const Candidate& candidate) const
    {
        const DbcSignal& signal = *candidate.signal;
        SymbolSignalRef ref;
        ref.dbcStartBit = static_cast<uint16_t>(signal.startBit);
        ref.bits = candidate.bits;
        ref.switchSlot = candidate.slot;
        // Because IsMultiplexed is checked first, a MultiplexedMultiplexor is Multiplexed here,
        // while its own slot still goes in switchSlot.
        ref.kind = IsMultiplexed(signal.mux) ? SignalKind::Multiplexed
                 : signal.mux == MuxRole::Multiplexor ? SignalKind::Multiplexor
                                                      : SignalKind::Plain;
        if (candidate.multiplexor >= 0) {
            ref.multiplexSlot = m_candidates[static_cast<std::size_t>(candidate.multiplexor)].slot;
            // A simple multiplexed signal with muxValue 3 and no ranges gets the single range 3 to
            // 3. multiplexValue is always the low end of the first range.
            if (signal.muxRanges.empty())
                ref.multiplexRanges.push_back({signal.muxValue, signal.muxValue});
            for (const auto& [low, high] : signal.muxRanges)
                ref.multiplexRanges.push_back({low, high});
            ref.multiplexValue = static_cast<uint32_t>(ref.multiplexRanges.front().low);
        }
        return ref;
    }

    const DbcMessage& m_message;
    Warnings& m_warnings;
    std::vector<Candidate> m_candidates;
    std::unordered_map<std::string_view, std::size_t> m_byName;
    std::vector<std::size_t> m_slots;  // candidate of each multiplexor slot
    std::vector<std::size_t> m_depth;  // multiplexors above each candidate, once resolved
    std::vector<bool> m_tooDeep;       // left out for its depth, so are those below it
};

} // namespace

// to_chars in fixed form without a precision writes the shortest text that reads back as the same
// value, so the digits after the point are the places. For example, 0.0625 gives "0.0625" and 4,
// 100 gives "100" and 0, and 1e-7 gives "0.0000001" and 7, capped to 6.
int DbcDecimalPlaces(double factor)
{
    // Fixed form of a large double can run past 300 digits before the point. Should writing still
    // fail, the cap is returned.
    char buffer[512];
    // fabs makes a negative factor give the same places as its positive counterpart.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(factor), std::chars_format::fixed);
    if (result.ec != std::errc())
        return MaxDecimalPlaces;
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto point = text.find('.');
    const std::size_t places = point == std::string_view::npos ? 0 : text.size() - point - 1;
    return static_cast<int>(std::min<std::size_t>(places, MaxDecimalPlaces));
}

void BuildDbcDatabase(const DbcModel& model, SymbolDatabase& database, SymbolFileSideData& sideData,
                      Warnings& warnings)
{
    sideData.description = model.fileComment;
    // Each value table becomes an enum table in the side data, keyed by the value cast to 32 bits.
    for (const DbcValueTable& table : model.valueTables) {
        SymbolEnumTable enumTable{table.name, {}};
        for (const auto& [value, text] : table.values)
            enumTable.entries[static_cast<uint32_t>(value)] = text;
        sideData.enumTables.push_back(std::move(enumTable));
    }

    // Signal ids run on across all messages from 1, so no two signals in the database share one.
    uint32_t nextSignalId = 1;
    std::unordered_map<uint32_t, std::size_t> lineOfKey;
    std::vector<SymbolSignal> signals;
    for (const DbcMessage& dbcMessage : model.messages) {
        // The pseudo message is never built, and a warning is given only when it holds signals.
        if (dbcMessage.id == IndependentSignalsId) {
            if (!dbcMessage.signals.empty())
                AddWarning(warnings, dbcMessage.line,
                           Substituted(Translated("DbcDatabase", "the signals of %1 belong to no message; left out"),
                                       {dbcMessage.name}));
            continue;
        }
        const uint32_t key = MakeMessageKey(dbcMessage.id, (dbcMessage.id & DbcExtendedFlag) != 0);
        // The first line of each key is remembered so that a later message with the same key can
        // name it. The later message is still built and set under that key.
        if (const auto [at, added] = lineOfKey.emplace(key, dbcMessage.line); !added)
            AddWarning(warnings, dbcMessage.line,
                       Substituted(Translated("DbcDatabase", "%1 has the identifier of the message in line %2, "
                                                            "which it replaces"),
                                   {dbcMessage.name, std::to_string(at->second)}));
        // Cleared for each message, so signals[i] matches signalRefs[i] of the message just built.
        signals.clear();
        SymbolMessage message = MessageBuilder(dbcMessage, warnings).Build(signals);
        for (std::size_t i = 0; i < signals.size(); ++i) {
            // The ref gets the id before the signal is moved into the database.
            message.signalRefs[i].signalId = nextSignalId;
            database.AddSignal(nextSignalId++, std::move(signals[i]));
        }
        database.SetMessage(key, std::move(message));
    }
}

} // namespace canrx

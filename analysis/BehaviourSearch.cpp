#include "analysis/BehaviourSearch.h"

#include "platform/Translatable.h"
#include "symbols/DbcPlacement.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <sstream>

namespace canrx {

namespace {

using Identifier = BehaviourRecording::Identifier;
using Packed = BehaviourSearch::Packed;

constexpr unsigned MaxLength = 32;

// Calls visit(startBit, length, flags) for every candidate range of an identifier whose
// telegrams hold up to `bytes` data bytes, in the listed order. Ranges that read the
// same bits the same way are offered once: a Motorola range within one byte is the
// Intel range of those bits, and a one-bit range is neither ordered nor signed.
template <typename Visit>
void ForEachRange(unsigned bytes, Visit visit)
{
    const unsigned bits = 8 * bytes;
    for (unsigned start = 0; start < bits; ++start) {
        for (unsigned length = 1; length <= MaxLength; ++length) {
            for (uint8_t flags = 0; flags < 4; ++flags) {
                const bool motorola = flags & BehaviourSearch::PackedMotorola;
                const bool isSigned = flags & BehaviourSearch::PackedSigned;
                if (length == 1 && flags != 0)
                    continue;
                const auto placement = PlaceDbcSignal(start, length, motorola, isSigned);
                if (!placement || placement->bytesNeeded > bytes)
                    continue;
                if (motorola && start % 8 + 1 >= length)
                    continue;
                visit(static_cast<uint16_t>(start), static_cast<uint8_t>(length), flags);
            }
        }
    }
}

// The telegrams of an identifier within a condition's span, and what they have in
// common: which bits changed at all, and the shortest telegram.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    uint8_t shortest = 0;
    std::array<uint8_t, DbcMaxDataBytes + 8> changedBits{};
};

Span SpanOf(const Identifier& identifier, const BehaviourCondition& condition)
{
    Span span;
    span.begin = static_cast<std::size_t>(
        std::lower_bound(identifier.times.begin(), identifier.times.end(), condition.from) - identifier.times.begin());
    span.end = static_cast<std::size_t>(
        std::upper_bound(identifier.times.begin(), identifier.times.end(), condition.to) - identifier.times.begin());
    if (span.begin >= span.end)
        return span;
    span.shortest = *std::min_element(identifier.byteCounts.begin() + static_cast<std::ptrdiff_t>(span.begin),
                                      identifier.byteCounts.begin() + static_cast<std::ptrdiff_t>(span.end));
    const std::size_t words = identifier.stride / 8;
    std::array<uint64_t, 8> changed{};
    for (std::size_t row = span.begin + 1; row < span.end; ++row) {
        const uint8_t* previous = identifier.Row(row - 1);
        const uint8_t* current = identifier.Row(row);
        for (std::size_t w = 0; w < words; ++w) {
            uint64_t a;
            uint64_t b;
            std::memcpy(&a, previous + 8 * w, 8);
            std::memcpy(&b, current + 8 * w, 8);
            changed[w] |= a ^ b;
        }
    }
    std::memcpy(span.changedBits.data(), changed.data(), identifier.stride);
    return span;
}

int64_t ValueAt(const uint8_t* row, const DbcBitPlacement& placement)
{
    return static_cast<int64_t>(DbcSignedBits(DbcRawBits(row, placement), placement));
}

// Whether a candidate behaved as the condition says within the span.
bool Behaves(const Identifier& identifier, const Span& span, const DbcBitPlacement& placement,
             const BehaviourCondition& condition)
{
    if (span.begin >= span.end || placement.bytesNeeded > span.shortest)
        return false;
    const bool changed = DbcRawBits(span.changedBits.data(), placement) != 0;
    switch (condition.behaviour) {
    case Behaviour::Changed:
        return changed;
    case Behaviour::Unchanged:
        return !changed;
    case Behaviour::Equals:
        return !changed && ValueAt(identifier.Row(span.begin), placement) == condition.value;
    case Behaviour::Increased:
    case Behaviour::Decreased: {
        if (!changed)
            return false;
        const bool up = condition.behaviour == Behaviour::Increased;
        int64_t previous = ValueAt(identifier.Row(span.begin), placement);
        const int64_t first = previous;
        for (std::size_t row = span.begin + 1; row < span.end; ++row) {
            const int64_t value = ValueAt(identifier.Row(row), placement);
            if (up ? value < previous : value > previous)
                return false;
            previous = value;
        }
        return up ? previous > first : previous < first;
    }
    }
    return false;
}

std::string SecondsText(double seconds)
{
    std::ostringstream text;
    text << seconds;
    return text.str();
}

DbcBitPlacement PlacementOf(const Packed& packed)
{
    return *PlaceDbcSignal(packed.startBit, packed.length, packed.flags & BehaviourSearch::PackedMotorola,
                           packed.flags & BehaviourSearch::PackedSigned);
}

CandidateBehaviour BehaviourOf(const Identifier& identifier, const DbcBitPlacement& placement,
                               const BehaviourCondition& condition)
{
    CandidateBehaviour behaviour;
    const Span span = SpanOf(identifier, condition);
    if (span.begin >= span.end)
        return behaviour;
    behaviour.first = ValueAt(identifier.Row(span.begin), placement);
    behaviour.last = ValueAt(identifier.Row(span.end - 1), placement);
    std::array<int64_t, 3> seen{};
    for (std::size_t row = span.begin; row < span.end && behaviour.distinctValues < seen.size(); ++row) {
        const int64_t value = ValueAt(identifier.Row(row), placement);
        if (std::find(seen.begin(), seen.begin() + behaviour.distinctValues, value) == seen.begin() + behaviour.distinctValues)
            seen[behaviour.distinctValues++] = value;
    }
    return behaviour;
}

// Where each bit of a range lies, the least significant first, as DBC numbers bits.
unsigned BitPositions(const Packed& packed, std::array<uint16_t, MaxLength>& positions)
{
    const unsigned length = packed.length;
    if (!(packed.flags & BehaviourSearch::PackedMotorola)) {
        for (unsigned i = 0; i < length; ++i)
            positions[i] = static_cast<uint16_t>(packed.startBit + i);
        return length;
    }
    // Motorola: from the start bit (the most significant) downward, on to bit 7 of the
    // next byte.
    unsigned bit = packed.startBit;
    for (unsigned i = 0; i < length; ++i) {
        positions[length - 1 - i] = static_cast<uint16_t>(bit);
        bit = bit % 8 == 0 ? bit + 15 : bit - 1;
    }
    return length;
}

bool BitSet(const std::array<uint8_t, DbcMaxDataBytes + 8>& bits, unsigned position)
{
    return (bits[position / 8] >> (position % 8)) & 1u;
}

// The bits of a range that changed in some span, from the lowest to the highest, as a
// range of their own: the key all ranges of one finding share. A signed range whose sign
// bit never changed reads as the unsigned one does, offset or not. Nothing when no bit
// changed. `constantBits`: the range's bits that never changed, at its ends or between.
std::optional<uint64_t> ChangedCore(const Packed& packed, const std::array<uint8_t, DbcMaxDataBytes + 8>& changed,
                                    uint8_t& constantBits)
{
    std::array<uint16_t, MaxLength> positions{};
    const unsigned length = BitPositions(packed, positions);
    unsigned low = length;
    unsigned high = 0;
    unsigned changing = 0;
    for (unsigned i = 0; i < length; ++i)
        if (BitSet(changed, positions[i])) {
            low = std::min(low, i);
            high = i;
            ++changing;
        }
    constantBits = static_cast<uint8_t>(length - changing);
    if (low == length)
        return std::nullopt;
    const unsigned coreLength = high - low + 1;
    const bool oneByte = positions[low] / 8 == positions[high] / 8;
    const bool motorola = (packed.flags & BehaviourSearch::PackedMotorola) && !oneByte && coreLength > 1;
    const bool isSigned = (packed.flags & BehaviourSearch::PackedSigned) && high == length - 1 && coreLength > 1;
    // Within one byte either order reads the bits alike; a range is known by its least
    // significant bit then.
    const unsigned start = motorola ? positions[high] : positions[low];
    return (uint64_t(packed.identifier) << 32) | (uint64_t(start) << 16) | (uint64_t(coreLength) << 8)
         | (uint64_t(motorola) << 1) | uint64_t(isSigned);
}

// Distinct values of a range in the spans, from a few hundred telegrams of each span
// spread over it: enough to tell a counter from a flag without reading a long recording
// whole for every finding.
uint32_t DistinctValues(const Identifier& identifier, const DbcBitPlacement& placement,
                        const std::vector<BehaviourCondition>& conditions)
{
    constexpr std::size_t SampledPerSpan = 256;
    std::vector<int64_t> values;
    for (const BehaviourCondition& condition : conditions) {
        const Span span = SpanOf(identifier, condition);
        if (span.begin >= span.end || placement.bytesNeeded > span.shortest)
            continue;
        const std::size_t step = std::max<std::size_t>(1, (span.end - span.begin) / SampledPerSpan);
        for (std::size_t row = span.begin; row < span.end; row += step)
            values.push_back(ValueAt(identifier.Row(row), placement));
    }
    std::sort(values.begin(), values.end());
    return static_cast<uint32_t>(std::unique(values.begin(), values.end()) - values.begin());
}

// 0 for a range starting on a byte, 1 on a nibble, 2 elsewhere (its least significant bit).
int Alignment(const Packed& packed)
{
    std::array<uint16_t, MaxLength> positions{};
    BitPositions(packed, positions);
    return positions[0] % 8 == 0 ? 0 : positions[0] % 4 == 0 ? 1 : 2;
}

} // namespace

BehaviourSearch::BehaviourSearch(const BehaviourRecording& recording) : m_recording(recording)
{
    const auto& identifiers = recording.Identifiers();
    m_identifierOrder.resize(identifiers.size());
    std::iota(m_identifierOrder.begin(), m_identifierOrder.end(), 0u);
    std::sort(m_identifierOrder.begin(), m_identifierOrder.end(),
              [&](uint32_t a, uint32_t b) { return identifiers[a].key < identifiers[b].key; });
}

Result BehaviourSearch::Narrow(const BehaviourCondition& condition)
{
    if (condition.to < condition.from)
        return Result::Failure(Translated("BehaviourSearch", "the span ends before it begins"));
    const auto& identifiers = m_recording.Identifiers();
    Step next;
    if (m_steps.empty()) {
        // Every range of every identifier, generated one identifier at a time so that only
        // the survivors are ever held.
        for (const uint32_t index : m_identifierOrder) {
            const Identifier& identifier = identifiers[index];
            const Span span = SpanOf(identifier, condition);
            if (span.begin >= span.end)
                continue;
            ForEachRange(identifier.maxBytes, [&](uint16_t start, uint8_t length, uint8_t flags) {
                const Packed packed{index, start, length, flags};
                if (Behaves(identifier, span, PlacementOf(packed), condition))
                    next.candidates.push_back(packed);
            });
        }
    } else {
        const std::vector<Packed>& current = m_steps.back().candidates;
        std::size_t at = 0;
        while (at < current.size()) {
            const Identifier& identifier = identifiers[current[at].identifier];
            const Span span = SpanOf(identifier, condition);
            const uint32_t index = current[at].identifier;
            for (; at < current.size() && current[at].identifier == index; ++at) {
                if (Behaves(identifier, span, PlacementOf(current[at]), condition))
                    next.candidates.push_back(current[at]);
            }
        }
    }
    if (next.candidates.empty())
        return Result::Failure(Substituted(
            Translated("BehaviourSearch", "no candidate %1 between %2 s and %3 s; the candidates stay as they were"),
            {BehaviourName(condition), SecondsText(condition.from), SecondsText(condition.to)}));
    next.candidates.shrink_to_fit();
    m_conditions.push_back(condition);
    FindFindings(next);
    m_steps.push_back(std::move(next));
    return Result::Success();
}

void BehaviourSearch::FindFindings(Step& step) const
{
    const auto& identifiers = m_recording.Identifiers();
    std::unordered_map<uint64_t, std::size_t> byCore;
    std::vector<Finding>& findings = step.findings;
    const std::vector<Packed>& ranges = step.candidates;
    std::size_t at = 0;
    while (at < ranges.size()) {
        const uint32_t index = ranges[at].identifier;
        // The bits of the identifier that changed within a span of the conditions, or
        // from one span to another.
        const Identifier& identifier = identifiers[index];
        std::array<uint8_t, DbcMaxDataBytes + 8> changed{};
        const uint8_t* reference = nullptr;
        for (const BehaviourCondition& condition : m_conditions) {
            const Span span = SpanOf(identifier, condition);
            if (span.begin >= span.end)
                continue;
            for (std::size_t i = 0; i < changed.size(); ++i)
                changed[i] |= span.changedBits[i];
            const uint8_t* first = identifier.Row(span.begin);
            if (!reference)
                reference = first;
            for (std::size_t i = 0; i < identifier.stride; ++i)
                changed[i] |= static_cast<uint8_t>(first[i] ^ reference[i]);
        }
        for (; at < ranges.size() && ranges[at].identifier == index; ++at) {
            const Packed& range = ranges[at];
            uint8_t constantBits = 0;
            const std::optional<uint64_t> core = ChangedCore(range, changed, constantBits);
            if (!core) {
                findings.push_back({range, 0, 1, constantBits});
                continue;
            }
            const auto [found, added] = byCore.try_emplace(*core, findings.size());
            if (added) {
                findings.push_back({range, 0, 0, constantBits});
                continue;
            }
            Finding& finding = findings[found->second];
            ++finding.equivalents;
            if (range.length < finding.range.length) {
                finding.range = range;
                finding.constantBits = constantBits;
            }
        }
    }
    for (Finding& finding : findings)
        if (finding.distinctValues == 0)
            finding.distinctValues = DistinctValues(identifiers[finding.range.identifier], PlacementOf(finding.range),
                                                    m_conditions);
    // Ranges were found in identifier, start, length, order and sign order: a stable sort
    // keeps that order among equals.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if (a.distinctValues != b.distinctValues)
            return a.distinctValues > b.distinctValues;
        if (a.constantBits != b.constantBits)
            return a.constantBits < b.constantBits;
        if (const int alignA = Alignment(a.range), alignB = Alignment(b.range); alignA != alignB)
            return alignA < alignB;
        return a.range.length > b.range.length;
    });
    findings.shrink_to_fit();
}

bool BehaviourSearch::Undo()
{
    if (m_steps.empty())
        return false;
    m_steps.pop_back();
    m_conditions.pop_back();
    return true;
}

void BehaviourSearch::Restart()
{
    m_steps.clear();
    m_conditions.clear();
}

std::size_t BehaviourSearch::RangeCount() const
{
    return m_steps.empty() ? CandidateCount() : m_steps.back().candidates.size();
}

std::size_t BehaviourSearch::CandidateCount() const
{
    if (!m_steps.empty())
        return m_steps.back().findings.size();
    std::size_t count = 0;
    for (const Identifier& identifier : m_recording.Identifiers())
        ForEachRange(identifier.maxBytes, [&](uint16_t, uint8_t, uint8_t) { ++count; });
    return count;
}

BitRange BehaviourSearch::RangeOf(const Packed& packed) const
{
    BitRange range;
    range.messageKey = m_recording.Identifiers()[packed.identifier].key;
    range.startBit = packed.startBit;
    range.length = packed.length;
    range.motorola = packed.flags & PackedMotorola;
    range.isSigned = packed.flags & PackedSigned;
    return range;
}

std::vector<BehaviourSearch::Candidate> BehaviourSearch::Candidates(std::size_t limit) const
{
    std::vector<Candidate> listed;
    if (m_steps.empty())
        return listed;
    const std::vector<Finding>& current = m_steps.back().findings;
    const std::size_t count = std::min(limit, current.size());
    listed.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Packed& packed = current[i].range;
        const Identifier& identifier = m_recording.Identifiers()[packed.identifier];
        const DbcBitPlacement placement = PlacementOf(packed);
        Candidate candidate{RangeOf(packed), {}, current[i].equivalents, current[i].distinctValues};
        for (const BehaviourCondition& condition : m_conditions)
            candidate.behaviours.push_back(BehaviourOf(identifier, placement, condition));
        listed.push_back(std::move(candidate));
    }
    return listed;
}

} // namespace canrx

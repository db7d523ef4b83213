#pragma once
// Finding an undocumented signal by what it did: every identifier x bit range (1-32 bits,
// Intel and Motorola, unsigned and signed) of a recording is a candidate, and each
// condition ("between 12.5 s and 14 s it increased") keeps only the candidates that
// behaved so. Conditions narrow in order and can be undone one at a time.
//
// Meanings within a span [from, to] (seconds from the recording's first telegram,
// telegrams of the candidate's identifier in the span only; a span without telegrams of
// the identifier keeps no candidate of it):
//   changed    took more than one value
//   unchanged  one value throughout
//   increased  never went down and ended higher than it began
//   decreased  never went up and ended lower than it began
//   equals N   was N throughout

#include "platform/Result.h"
#include "symbols/DbcFileEdits.h"
#include "symbols/SignalSampler.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace canrx {

// A bit range in DBC terms: start bit as DBC numbers it (Intel: the least significant
// bit; Motorola: the most significant), length, byte order and sign.
struct BitRange {
    uint32_t messageKey = 0;  // bit 31 extended
    uint16_t startBit = 0;
    uint8_t length = 1;
    bool motorola = false;
    bool isSigned = false;

    friend bool operator==(const BitRange&, const BitRange&) = default;
};

// "20|10@1+" (Intel unsigned), "7|12@0-" (Motorola signed).
std::string DbcBitNotation(const BitRange& range);
// The identifier as canrx writes it (3 hex digits, 8 for an extended one) and the range:
// "321 20|10@1+".
std::string CandidateText(const BitRange& range);
// The range as a signal for a DBC file, unscaled, its minimum and maximum those of its bits.
FoundSignal CandidateFoundSignal(const BitRange& range, const std::string& name);
// A DBC signal line for the range: ` SG_ name : 20|10@1+ (1,0) [0|1023] "" Vector__XXX`.
std::string DbcSignalLine(const BitRange& range, const std::string& name);
// The range's value in a telegram of `data` (64 bytes, the rest zero); nothing when the
// telegram is too short to hold it.
std::optional<int64_t> BitRangeValue(const BitRange& range, const uint8_t* data, std::size_t byteCount);

// The name a candidate goes by once plotted or watched: "0x321 20|10@1+".
std::string CandidateSignalName(const BitRange& range);
// The range a CandidateSignalName names; nothing for any other text.
std::optional<BitRange> CandidateOfName(std::string_view name);
// The candidate as a signal of its own, decoded as an unscaled integer, named by
// CandidateSignalName; nothing for a range beyond 64 data bytes.
std::optional<PlottedSignal> CandidateSignal(const BitRange& range);

enum class Behaviour { Changed, Unchanged, Increased, Decreased, Equals };

struct BehaviourCondition {
    double from = 0.0;  // seconds from the recording's first telegram
    double to = 0.0;
    Behaviour behaviour = Behaviour::Changed;
    int64_t value = 0;  // Equals only

    friend bool operator==(const BehaviourCondition&, const BehaviourCondition&) = default;
};

// "changed", "unchanged", "increased", "decreased", "equals 5".
std::string BehaviourName(const BehaviourCondition& condition);

// What a candidate did in one condition's span.
struct CandidateBehaviour {
    int64_t first = 0;
    int64_t last = 0;
    uint32_t distinctValues = 0;  // counted up to a few; 3 means "3 or more"
};

// What a candidate did, beside the condition's name: "12 -> 480" (increased), "7"
// (unchanged), "3 or more values, 0 -> 7" (changed), nothing for "equals N".
std::string CandidateBehaviourText(const BehaviourCondition& condition, const CandidateBehaviour& behaviour);
// The wider ranges a finding stands for: "and 3 wider ranges alike"; nothing for none.
std::string EquivalentRangesText(uint32_t equivalents);

// The telegrams of a recording, grouped by identifier and kept for the search: data
// bytes and times only.
class BehaviourRecording {
public:
    // Telegrams in time order; a telegram earlier than the one before is taken at that
    // one's time. time in seconds of any clock; the first telegram's is 0 for conditions.
    void Add(uint32_t messageKey, double time, std::span<const uint8_t> data);

    // A recording read in spans rather than whole: its identifiers in a fixed order before
    // any telegram, and the time of its first telegram, so that positions and seconds
    // stay those of the whole recording whichever spans are read.
    void Declare(uint32_t messageKey);
    void SetFirstTime(double time);
    // A recording read whole but kept only where conditions will look: a telegram outside
    // their spans is passed, counting for the recording's shape (its identifier's place,
    // longest telegram and the time) as Add would, but keeping nothing.
    void Pass(uint32_t messageKey, double time, std::size_t byteCount);
    // The seconds from the first telegram that Add or Pass would give a telegram at `time`.
    double SecondsOf(double time) const;

    std::size_t TelegramCount() const { return m_telegrams; }
    std::size_t IdentifierCount() const { return m_identifiers.size(); }
    double FirstTime() const { return m_firstTime.value_or(0.0); }
    // Seconds from the first telegram to the last.
    double Duration() const;

    struct Identifier {
        uint32_t key = 0;
        std::size_t stride = 8;            // bytes kept per telegram: 8, or 64 once a longer one came
        uint8_t maxBytes = 0;              // the longest telegram's byte count
        std::vector<double> times;         // seconds from the first telegram
        std::vector<uint8_t> byteCounts;
        // stride bytes per telegram, then Padding zero bytes: a bit range is read as a
        // whole 8-byte window (and a byte beyond), which may reach past the last telegram.
        std::vector<uint8_t> data;
        const uint8_t* Row(std::size_t index) const { return data.data() + index * stride; }
    };
    static constexpr std::size_t Padding = 72;
    const std::vector<Identifier>& Identifiers() const { return m_identifiers; }

private:
    std::vector<Identifier> m_identifiers;
    std::unordered_map<uint32_t, std::size_t> m_index;
    std::optional<double> m_firstTime;
    double m_lastTime = 0.0;
    std::size_t m_telegrams = 0;
};

class BehaviourSearch {
public:
    // The recording must outlive the search.
    explicit BehaviourSearch(const BehaviourRecording& recording);

    // Keeps the candidates that behaved so; each kept one records what it did. When none
    // would remain the list stays as it was and the result names why.
    Result Narrow(const BehaviourCondition& condition);
    // Takes back the last condition; false when there is none.
    bool Undo();
    // All candidates again, no conditions.
    void Restart();

    const std::vector<BehaviourCondition>& Conditions() const { return m_conditions; }
    // Before the first condition every range is a candidate and none is listed.
    bool Started() const { return !m_steps.empty(); }
    // The findings left once a condition narrowed the ranges; before that, every range.
    std::size_t CandidateCount() const;
    // The bit ranges left, each wider range of a finding counted.
    std::size_t RangeCount() const;

    // A range that adds bits which never changed in any span, at either end, reads the
    // same values shifted or offset: it behaves as the bits that changed do, and no
    // condition can tell the two apart. Such ranges are one finding, shown by its
    // narrowest range.
    struct Candidate {
        BitRange range;
        std::vector<CandidateBehaviour> behaviours;  // one per condition, in order
        uint32_t equivalents = 0;                    // wider ranges that behave the same
        uint32_t distinctValues = 0;                 // in the spans (a sample of a long span)
    };
    // The first `limit` findings, the likeliest first: more distinct values, then fewer
    // bits that never changed, then ranges starting on a byte, then on a nibble, then the
    // longer; ties by identifier, start bit, length, order and sign. Each with what it did
    // in every condition.
    std::vector<Candidate> Candidates(std::size_t limit = SIZE_MAX) const;

    // Compact form of a candidate while the search runs; what it did is worked out again
    // only for the candidates listed, so millions of them cost 8 bytes each.
    struct Packed {
        uint32_t identifier = 0;  // position in the recording's identifiers
        uint16_t startBit = 0;
        uint8_t length = 1;
        uint8_t flags = 0;        // PackedMotorola, PackedSigned
    };
    static constexpr uint8_t PackedMotorola = 1;
    static constexpr uint8_t PackedSigned = 2;

private:
    struct Finding {
        Packed range;  // the narrowest of its ranges
        uint32_t equivalents = 0;
        uint32_t distinctValues = 0;
        uint8_t constantBits = 0;  // bits of the range that never changed
    };
    struct Step {
        std::vector<Packed> candidates;  // by identifier, start bit, length, order and sign
        std::vector<Finding> findings;   // the likeliest first
    };

    BitRange RangeOf(const Packed& packed) const;
    // Groups the step's ranges into findings under all conditions so far, and orders them.
    void FindFindings(Step& step) const;

    const BehaviourRecording& m_recording;
    std::vector<uint32_t> m_identifierOrder;  // recording positions by message key
    std::vector<BehaviourCondition> m_conditions;
    std::vector<Step> m_steps;  // the candidates after each condition
};

} // namespace canrx

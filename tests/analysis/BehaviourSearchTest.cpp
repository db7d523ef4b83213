// Finding a signal by its behaviour in generated recordings whose hidden signals are
// known: a counter, a wave and noise around them, so the search has to work to find them.

#include "analysis/BehaviourSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <vector>

namespace canrx {
namespace {

// Writes `value` into the bits of a range, as a DBC file places them.
void Place(std::array<uint8_t, 8>& data, const BitRange& range, int64_t value)
{
    for (unsigned i = 0; i < range.length; ++i) {
        // Bit i of the value (0 = least significant) lies at DBC bit `position`.
        unsigned position;
        if (!range.motorola) {
            position = range.startBit + i;
        } else {
            // Motorola: from the start bit (most significant) downward, then on to bit 7
            // of the next byte.
            unsigned bit = range.startBit;
            for (unsigned step = 0; step < range.length - 1 - i; ++step)
                bit = bit % 8 == 0 ? bit + 15 : bit - 1;
            position = bit;
        }
        const bool set = (static_cast<uint64_t>(value) >> i) & 1;
        data[position / 8] = static_cast<uint8_t>((data[position / 8] & ~(1u << (position % 8))) | (set << (position % 8)));
    }
}

// Twenty identifiers over 60 s, 100 telegrams per second each: counters, a slow wave and
// rare flipped bits everywhere; the hidden signal at `hidden` is 0 until 20 s, climbs
// steadily to `top` by 30 s, stays there until 45 s and falls to `bottom` by 55 s.
template <typename Add>
void Generate(const BitRange& hidden, int64_t top, int64_t bottom, Add add)
{
    std::mt19937 random(5);
    for (int tick = 0; tick < 6000; ++tick) {
        const double time = tick / 100.0;
        for (uint32_t id = 0; id < 20; ++id) {
            const uint32_t key = 0x300 + id * 0x10 + (id == 2 ? 1 : 0);
            std::array<uint8_t, 8> data{};
            data.fill(static_cast<uint8_t>(0x11 * id));
            data[0] = static_cast<uint8_t>(tick + id);
            const auto wave = static_cast<uint16_t>(30000 + 20000 * std::sin(time / 3.0 + id));
            data[6] = static_cast<uint8_t>(wave);
            data[7] = static_cast<uint8_t>(wave >> 8);
            if (random() % 200 == 0)
                data[1 + random() % 5] ^= static_cast<uint8_t>(1u << (random() % 8));
            if (key == hidden.messageKey) {
                data.fill(0);
                data[0] = static_cast<uint8_t>(tick);
                int64_t value = 0;
                if (time >= 20 && time < 30)
                    value = static_cast<int64_t>((time - 20) / 10 * static_cast<double>(top));
                else if (time >= 30 && time < 45)
                    value = top;
                else if (time >= 45 && time < 55)
                    value = top + static_cast<int64_t>((time - 45) / 10 * static_cast<double>(bottom - top));
                else if (time >= 55)
                    value = bottom;
                Place(data, hidden, value);
            }
            add(key, 1000.0 + time, std::span<const uint8_t>(data));
        }
    }
}

BehaviourRecording Recording(const BitRange& hidden, int64_t top, int64_t bottom)
{
    BehaviourRecording recording;
    Generate(hidden, top, bottom,
             [&](uint32_t key, double time, std::span<const uint8_t> data) { recording.Add(key, time, data); });
    return recording;
}

struct HiddenCase {
    const char* name;
    BitRange range;
    int64_t top;
    int64_t bottom;
};

class FindsHiddenSignal : public testing::TestWithParam<HiddenCase> {};

TEST_P(FindsHiddenSignal, WithFewOtherCandidates)
{
    const HiddenCase& c = GetParam();
    const BehaviourRecording recording = Recording(c.range, c.top, c.bottom);
    BehaviourSearch search(recording);
    ASSERT_TRUE(search.Narrow({0, 15, Behaviour::Equals, 0}).Ok());
    ASSERT_TRUE(search.Narrow({20, 29.9, Behaviour::Increased}).Ok());
    ASSERT_TRUE(search.Narrow({31, 44, Behaviour::Unchanged}).Ok());
    ASSERT_TRUE(search.Narrow({45, 54.9, Behaviour::Decreased}).Ok());
    ASSERT_TRUE(search.Narrow({56, 60, Behaviour::Equals, c.bottom}).Ok());

    const auto candidates = search.Candidates();
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [&](const BehaviourSearch::Candidate& candidate) { return candidate.range == c.range; });
    ASSERT_NE(found, candidates.end()) << "not among " << candidates.size();
    // What is left besides it are wider ranges that add bits that stayed 0 above it, up to
    // 32 bits, unsigned and signed: no behaviour tells those apart. The counter, the wave
    // and the noise are gone, and the hidden range is the shortest left.
    EXPECT_LE(candidates.size(), 2u * (32 - c.range.length) + 2);
    for (const auto& candidate : candidates) {
        EXPECT_EQ(candidate.range.messageKey, c.range.messageKey) << CandidateText(candidate.range);
        EXPECT_GE(candidate.range.length, c.range.length) << CandidateText(candidate.range);
    }
    // What it did, per condition.
    ASSERT_EQ(found->behaviours.size(), 5u);
    EXPECT_EQ(found->behaviours[1].first, 0);
    EXPECT_GT(found->behaviours[1].last, c.top * 9 / 10);
    EXPECT_EQ(found->behaviours[2].first, c.top);
    EXPECT_EQ(found->behaviours[4].first, c.bottom);
}

// Each value reaches the range's top bit, so no shorter range reads the same numbers.
INSTANTIATE_TEST_SUITE_P(
    Ranges, FindsHiddenSignal,
    testing::Values(HiddenCase{"IntelUnsigned10Bits", {0x321, 20, 10, false, false}, 1000, 300},
                    HiddenCase{"MotorolaSigned12Bits", {0x321, 15, 12, true, true}, 1500, -1200},
                    HiddenCase{"IntelSignedAcrossBytes", {0x321, 37, 13, false, true}, 3000, -4000},
                    HiddenCase{"MotorolaUnsigned32Bits", {0x321, 31, 32, true, false}, 4000000000, 70000}),
    [](const testing::TestParamInfo<HiddenCase>& param) { return std::string(param.param.name); });

// A recording read whole but kept only in the conditions' spans (as find-signal reads a
// log) finds what the whole recording finds, in the same order, though an identifier
// first came, and sent its longest telegrams, outside the spans.
TEST(BehaviourSearch, ARecordingKeptOnlyInTheSpansFindsTheSame)
{
    const std::vector<BehaviourCondition> conditions = {{20, 29.9, Behaviour::Increased}, {31, 44, Behaviour::Unchanged}};
    BehaviourRecording whole;
    BehaviourRecording spans;
    const auto add = [&](uint32_t key, double time, std::span<const uint8_t> data) {
        whole.Add(key, time, data);
        const double seconds = spans.SecondsOf(time);
        if (std::any_of(conditions.begin(), conditions.end(),
                        [&](const BehaviourCondition& c) { return seconds >= c.from && seconds <= c.to; }))
            spans.Add(key, time, data);
        else
            spans.Pass(key, time, data.size());
    };
    Generate({0x321, 20, 10, false, false}, 1000, 300, [&](uint32_t key, double time, std::span<const uint8_t> data) {
        add(key, time, data);
        // Late, and two bytes long where the conditions look, eight elsewhere; it climbs
        // until 30 s and stays.
        const double seconds = time - 1000.0;
        if (key == 0x300 && seconds >= 15) {
            const std::array<uint8_t, 8> counter{static_cast<uint8_t>(std::min(seconds, 30.0) * 5), 0x55, 1, 2, 3, 4, 5, 6};
            add(0x2F0, time, std::span<const uint8_t>(counter).first(seconds >= 20 && seconds <= 44 ? 2 : 8));
        }
    });
    BehaviourSearch fromWhole(whole);
    BehaviourSearch fromSpans(spans);
    for (const BehaviourCondition& condition : conditions) {
        ASSERT_TRUE(fromWhole.Narrow(condition).Ok());
        ASSERT_TRUE(fromSpans.Narrow(condition).Ok());
    }
    const auto expected = fromWhole.Candidates();
    const auto found = fromSpans.Candidates();
    ASSERT_EQ(found.size(), expected.size());
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const auto& c) { return c.range.messageKey == 0x2F0; }));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(CandidateText(expected[i].range));
        EXPECT_EQ(found[i].range, expected[i].range);
        EXPECT_EQ(found[i].equivalents, expected[i].equivalents);
        for (std::size_t c = 0; c < conditions.size(); ++c)
            EXPECT_EQ(CandidateBehaviourText(conditions[c], found[i].behaviours[c]),
                      CandidateBehaviourText(conditions[c], expected[i].behaviours[c]));
    }
    EXPECT_EQ(fromSpans.CandidateCount(), fromWhole.CandidateCount());
    EXPECT_EQ(spans.Duration(), whole.Duration());
}

TEST(BehaviourSearch, UndoTakesBackOneConditionAtATime)
{
    const BitRange hidden{0x321, 20, 10, false, false};
    const BehaviourRecording recording = Recording(hidden, 1000, 300);
    BehaviourSearch search(recording);
    const std::size_t all = search.CandidateCount();
    EXPECT_FALSE(search.Started());
    ASSERT_TRUE(search.Narrow({20, 29.9, Behaviour::Changed}).Ok());
    const std::size_t afterOne = search.CandidateCount();
    ASSERT_TRUE(search.Narrow({31, 44, Behaviour::Unchanged}).Ok());
    EXPECT_LT(search.CandidateCount(), afterOne);
    EXPECT_LT(afterOne, all);
    EXPECT_TRUE(search.Undo());
    EXPECT_EQ(search.CandidateCount(), afterOne);
    EXPECT_EQ(search.Conditions().size(), 1u);
    EXPECT_TRUE(search.Undo());
    EXPECT_EQ(search.CandidateCount(), all);
    EXPECT_FALSE(search.Undo());
}

TEST(BehaviourSearch, AConditionNoCandidateMeetsLeavesTheListAsItWas)
{
    const BehaviourRecording recording = Recording({0x321, 20, 10, false, false}, 1000, 300);
    BehaviourSearch search(recording);
    ASSERT_TRUE(search.Narrow({20, 29.9, Behaviour::Increased}).Ok());
    const auto before = search.Candidates();
    // Nothing is 5,000,000,000 (more than 32 bits hold); no telegram lies beyond 100 s.
    for (const BehaviourCondition& impossible : {BehaviourCondition{0, 60, Behaviour::Equals, 5'000'000'000},
                                                 BehaviourCondition{100, 200, Behaviour::Changed}}) {
        const Result result = search.Narrow(impossible);
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.Message().find("no candidate"), std::string::npos) << result.Message();
        EXPECT_EQ(search.Conditions().size(), 1u);
        EXPECT_EQ(search.Candidates().size(), before.size());
    }
    EXPECT_FALSE(search.Narrow({10, 5, Behaviour::Changed}).Ok());
}

TEST(BehaviourSearch, FirstConditionKeepsOnlyIdentifiersWithTelegramsInTheSpan)
{
    BehaviourRecording recording;
    const std::array<uint8_t, 2> data{1, 2};
    recording.Add(0x100, 10.0, data);
    recording.Add(0x200, 12.0, data);
    recording.Add(0x100, 14.0, data);
    BehaviourSearch search(recording);
    ASSERT_TRUE(search.Narrow({1.5, 2.5, Behaviour::Unchanged}).Ok());
    for (const auto& candidate : search.Candidates())
        EXPECT_EQ(candidate.range.messageKey, 0x200u);
    // Ranges reach only as far as the telegrams' bytes: 16 starts of up to 16 bits.
    for (const auto& candidate : search.Candidates())
        EXPECT_LE((candidate.range.motorola ? 0 : candidate.range.startBit + candidate.range.length), 16);
}

// 200 telegrams a second for 10 s of 0x100, 0x101 and 0x321; `fill` writes a telegram's
// bytes for its identifier and tick.
using Filler = void (*)(uint32_t key, int tick, std::array<uint8_t, 8>& data);

BehaviourRecording TenSeconds(Filler fill)
{
    BehaviourRecording recording;
    for (int tick = 0; tick < 2000; ++tick)
        for (const uint32_t key : {0x100u, 0x101u, 0x321u}) {
            std::array<uint8_t, 8> data{};
            fill(key, tick, data);
            recording.Add(key, tick / 200.0, data);
        }
    return recording;
}

struct FindingCase {
    const char* name;
    Filler fill;
    std::vector<BehaviourCondition> conditions;
    const char* first;        // the finding listed first
    bool widerRangesAlike;    // whether it stands for wider ranges too
};

class ListsFindings : public testing::TestWithParam<FindingCase> {};

TEST_P(ListsFindings, LikeliestFirstAndEachBehaviourOnce)
{
    const FindingCase& c = GetParam();
    const BehaviourRecording recording = TenSeconds(c.fill);
    BehaviourSearch search(recording);
    for (const BehaviourCondition& condition : c.conditions)
        ASSERT_TRUE(search.Narrow(condition).Ok());
    const auto findings = search.Candidates();
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(CandidateText(findings.front().range), c.first);
    EXPECT_EQ(findings.front().equivalents > 0, c.widerRangesAlike);
    EXPECT_EQ(search.CandidateCount(), findings.size());
    // Every range left is counted once: as a finding or as one of its wider ranges.
    std::size_t ranges = 0;
    for (const auto& finding : findings)
        ranges += 1 + finding.equivalents;
    EXPECT_EQ(ranges, search.RangeCount());
    EXPECT_LT(findings.size(), search.RangeCount());
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, ListsFindings,
    testing::Values(
        // A 10-bit counter at bits 20-29 of 0x321, zero bits on either side: it climbs to
        // 999 in the first 5 s and then stands. Ranges adding zero bits behave alike.
        FindingCase{"CounterBesideConstantBits",
                    [](uint32_t key, int tick, std::array<uint8_t, 8>& data) {
                        if (key != 0x321)
                            return;
                        const uint32_t value = static_cast<uint32_t>(std::min(tick, 999)) << 20;
                        std::memcpy(data.data(), &value, 4);
                    },
                    {{0, 4.99, Behaviour::Increased}, {5.5, 10, Behaviour::Unchanged}},
                    "321 20|10@1+", true},
        // A flag toggling on 0x100 and a byte counting on 0x101: more values come first.
        FindingCase{"MoreValuesBeforeFewer",
                    [](uint32_t key, int tick, std::array<uint8_t, 8>& data) {
                        if (key == 0x100)
                            data[0] = static_cast<uint8_t>(tick & 1);
                        if (key == 0x101)
                            data[2] = static_cast<uint8_t>(tick);
                    },
                    {{0, 10, Behaviour::Changed}},
                    "101 16|8@1+", true},
        // The same counter at bits 3-10 of 0x100 and on a byte of 0x101: the byte first.
        FindingCase{"ByteAlignedBeforeOddStart",
                    [](uint32_t key, int tick, std::array<uint8_t, 8>& data) {
                        const uint16_t value = static_cast<uint16_t>((tick % 200) << (key == 0x100 ? 3 : 8));
                        std::memcpy(data.data(), &value, 2);
                    },
                    {{0, 0.99, Behaviour::Increased}},
                    "101 8|8@1+", true}),
    [](const testing::TestParamInfo<FindingCase>& param) { return std::string(param.param.name); });

TEST(BehaviourSearch, CandidatesReadAsDbcWritesThem)
{
    const BitRange intel{0x321, 20, 10, false, false};
    const BitRange motorolaExtended{0x18FEF100 | 0x80000000u, 7, 12, true, true};
    EXPECT_EQ(CandidateText(intel), "321 20|10@1+");
    EXPECT_EQ(CandidateText(motorolaExtended), "18FEF100 7|12@0-");
    EXPECT_EQ(DbcSignalLine(intel, "Hidden"), " SG_ Hidden : 20|10@1+ (1,0) [0|1023] \"\" Vector__XXX");
    EXPECT_EQ(DbcSignalLine(motorolaExtended, "Hidden"), " SG_ Hidden : 7|12@0- (1,0) [-2048|2047] \"\" Vector__XXX");
    const std::array<uint8_t, 2> data{0x81, 0x23};
    EXPECT_EQ(BitRangeValue(motorolaExtended, data.data(), data.size()), int64_t(0x812) - 4096);
    EXPECT_EQ(BitRangeValue(intel, data.data(), data.size()), std::nullopt);
}

TEST(BehaviourSearch, ACandidatesSignalNameGivesItsRangeBack)
{
    for (const BitRange& range : {BitRange{0x321, 20, 10, false, false},
                                  BitRange{0x18FEF100 | 0x80000000u, 7, 12, true, true}, BitRange{0x005, 0, 1, false, true}}) {
        const std::string name = CandidateSignalName(range);
        EXPECT_EQ(CandidateOfName(name), range) << name;
        const auto signal = CandidateSignal(range);
        ASSERT_TRUE(signal);
        EXPECT_EQ(signal->name, name);
        EXPECT_EQ(signal->messageKey, range.messageKey);
    }
    EXPECT_EQ(CandidateSignalName(BitRange{0x321, 2, 10, false, false}), "0x321 2|10@1+");
    // Texts that only look like one: another signal's name is never taken for a range.
    for (const char* text : {"321 20|10@1+", "0x321 20|10@1", "0x321 20|0@1+", "0x321 20|65@1+", "0x321 20|10@2+",
                             "0x321 20|10@1+ ", "0x 20|10@1+", "0xG21 20|10@1+", "0x321 20-10@1+", "EngineSpeed"})
        EXPECT_EQ(CandidateOfName(text), std::nullopt) << text;
}

} // namespace
} // namespace canrx

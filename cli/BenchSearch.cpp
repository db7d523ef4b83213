// canrx-cli bench search [--seconds S]
// Search by value: a condition over decoded signals evaluated on 1,000,000 telegrams of
// 500 messages of a generated DBC file (target: at most 0.5 s). Search by behaviour:
// 1,000,000 telegrams of 500 identifiers with counters, slow signals, noise and one
// hidden signal; the first condition (target: at most 2 s) and each further one (target:
// at most 0.5 s), timed with Undo in between so each is timed on the same candidates.

#include "analysis/BehaviourSearch.h"
#include "analysis/Expression.h"
#include "cli/BenchTiming.h"
#include "cli/Commands.h"

#include "platform/Locale.h"
#include "symbols/SymbolDatabaseSet.h"
#include "symbols/SymbolFileKinds.h"

#include <chrono>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace canrx::cli {

namespace {

// Each of the 500 messages gets one identifier. The value search uses 256, 512 and 0x602 to 0x7F3;
// the behaviour search uses HiddenKey and 0x401 to 0x5F3.
constexpr int MessageCount = 500;
// Divided by MessageCount, this gives 2000 telegrams for each identifier in both searches.
constexpr std::size_t TelegramCount = 1'000'000;
// Message 0 of the behaviour recording is sent under this identifier, and only it carries the
// rising 10-bit value.
constexpr uint32_t HiddenKey = 0x321;

std::string GeneratedDbc()
{
    // Only Engine and Steering carry the signals the condition names; the filler messages make the
    // database as large as a real one.
    std::string text = "VERSION \"\"\n\nBU_: ECU\n\n"
                       "BO_ 256 Engine: 8 ECU\n"
                       " SG_ EngineSpeed : 0|16@1+ (0.25,0) [0|16383] \"rpm\" Vector__XXX\n"
                       " SG_ Gear : 16|4@1+ (1,0) [0|15] \"\" Vector__XXX\n"
                       " SG_ Torque : 24|16@1- (0.5,0) [-1000|1000] \"Nm\" Vector__XXX\n\n"
                       "BO_ 512 Steering: 8 ECU\n"
                       " SG_ SteeringAngle : 7|16@0- (0.1,0) [-3276|3276] \"deg\" Vector__XXX\n\n";
    // The loop starts at 2 because messages 0 and 1 are Engine and Steering. Each filler message
    // gets four unsigned 16-bit Intel signals at bits 0, 16, 32 and 48, which fill all 8 bytes.
    for (int m = 2; m < MessageCount; ++m) {
        text += "BO_ " + std::to_string(0x600 + m) + " Filler" + std::to_string(m) + ": 8 ECU\n";
        for (int s = 0; s < 4; ++s)
            text += " SG_ Filler" + std::to_string(m) + "_" + std::to_string(s) + " : " + std::to_string(16 * s) +
                    "|16@1+ (1,0) [0|65535] \"\" Vector__XXX\n";
        text += "\n";
    }
    // The value table lets the condition compare Gear with the text "D", which stands for raw
    // value 3.
    text += "VAL_ 256 Gear 0 \"P\" 1 \"R\" 2 \"N\" 3 \"D\" ;\n";
    return text;
}

double ValueSearchMilliseconds(double seconds)
{
    // A point is the decimal separator here, which is how the generated text writes its factors,
    // such as 0.25.
    const FixedLocaleFormat locale('.');
    auto database = std::make_shared<SymbolDatabase>(locale);
    SymbolFileSideData side;
    // A negative return makes BenchSearch fail before the behaviour search runs.
    if (!ReadDbcText(GeneratedDbc(), *database, side)) {
        std::fprintf(stderr, "bench search: the generated DBC text did not load\n");
        return -1;
    }
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    // The condition uses and, or, not, abs and a value-table comparison, so one evaluation decodes
    // four signals of two messages.
    auto compiled = SignalCondition::Compile(
        "EngineSpeed > 3000 and Gear == \"D\" or abs(SteeringAngle) >= 90 and not (Torque < -500)", databases);
    if (std::holds_alternative<ExpressionError>(compiled)) {
        std::fprintf(stderr, "bench search: %s\n", ExpressionErrorText(std::get<ExpressionError>(compiled)).c_str());
        return -1;
    }
    const SignalCondition& condition = std::get<SignalCondition>(compiled);

    // A fixed seed gives every run the same telegrams and so the same match count.
    std::mt19937 random(7);
    std::vector<ListEntry> telegrams(TelegramCount);
    for (std::size_t i = 0; i < telegrams.size(); ++i) {
        ListEntry& telegram = telegrams[i];
        // The index cycles through the 500 messages: i = 0 gives 256, i = 1 gives 512, i = 2 gives
        // 0x602, and i = 500 gives 256 again.
        const int message = static_cast<int>(i % MessageCount);
        telegram.identifier = message == 0 ? 256u : message == 1 ? 512u : uint32_t(0x600 + message);
        telegram.dlc = 8;
        // All 8 bytes are random, so the decoded signals cover their whole raw ranges. Only the
        // low 8 bits of each 32-bit draw are kept.
        for (std::size_t b = 0; b < 8; ++b)
            telegram.data[b] = static_cast<uint8_t>(random());
    }
    std::size_t matches = 0;
    const double ns = NanosecondsPerPass(seconds, [&] {
        // The count is reset at the start of the pass, so that if the pass runs more than once the
        // printed figure is one pass's count and not a sum.
        matches = 0;
        for (const ListEntry& telegram : telegrams)
            matches += condition.Matches(telegram);
    });
    std::printf("  search by value   %zu telegrams, %zu matches: %8.1f ms (target <= 500)\n", telegrams.size(), matches,
                ns / 1e6);
    // The return is the time of one pass in milliseconds; a negative value is kept for failure.
    return ns / 1e6;
}

// 2000 telegrams per identifier over 100 s: a counter in byte 0, a slow 16-bit wave in
// bytes 1-2, constant bytes with a rare flip; at 0x321 a 10-bit value at bits 20-29 that
// rises from 40 s to 50 s and stays otherwise.
BehaviourRecording GeneratedRecording()
{
    BehaviourRecording recording;
    std::mt19937 random(11);
    std::array<uint8_t, 8> data{};
    const std::size_t perIdentifier = TelegramCount / MessageCount;
    for (std::size_t t = 0; t < perIdentifier; ++t) {
        for (int m = 0; m < MessageCount; ++m) {
            // Each identifier repeats every 0.05 s, and message m is offset by m × 0.1 ms. For
            // example, t = 800 and m = 0 give 40.0 s. The recording spans 0 to 100 s.
            const double time = (static_cast<double>(t) + m / double(MessageCount)) * 100.0 / perIdentifier;
            const uint32_t key = m == 0 ? HiddenKey : uint32_t(0x400 + m);
            // Filling the array each time makes bytes 3 to 7 the constant m again, so a bit flip
            // lasts only one telegram.
            data.fill(static_cast<uint8_t>(m));
            // Byte 0 is a counter that wraps at 256 and starts at a different value for each
            // message.
            data[0] = static_cast<uint8_t>(t + m);
            // The 16-bit wave stays between 2768 and 62768. Its time divisor runs from 5 to 11 s
            // depending on m % 7, so the messages rise and fall at different speeds.
            const auto wave = static_cast<uint16_t>(32768 + 30000 * std::sin(time / (5.0 + m % 7)));
            data[1] = static_cast<uint8_t>(wave);
            data[2] = static_cast<uint8_t>(wave >> 8);
            // About one telegram in 500 flips one random bit in bytes 3 to 7, which makes those
            // constant bytes noisy.
            if (random() % 500 == 0)
                data[3 + random() % 5] ^= static_cast<uint8_t>(1u << (random() % 8));
            if (m == 0) {
                // The level is 0 before 40 s, rises 90 per second to 900 at 50 s, and then stays
                // at 900; at 45 s it is 450. 900 fits in 10 bits.
                const double level = time < 40 ? 0 : time < 50 ? (time - 40) * 90 : 900;
                const auto hidden = static_cast<uint32_t>(level);
                uint64_t word = 0;
                // The bytes are loaded into a 64-bit word in the machine's byte order. Bits 20 to
                // 29 of that word are cleared and then replaced by the level.
                std::memcpy(&word, data.data(), 8);
                word = (word & ~(uint64_t{0x3FF} << 20)) | (uint64_t{hidden} << 20);
                std::memcpy(data.data(), &word, 8);
            }
            recording.Add(key, time, data);
        }
    }
    return recording;
}

void BehaviourSearchFigures(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto before = Clock::now();
    const BehaviourRecording recording = GeneratedRecording();
    // Building the recording is timed once, apart from the searches.
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    std::printf("  search by behaviour: %zu telegrams, %zu identifiers, recording kept in %.1f ms\n",
                recording.TelegramCount(), recording.IdentifierCount(), buildMs);
    // The hidden signal meets all four conditions: it changes and rises between 40 and 50 s, holds
    // 0 from 10 to 30 s, and equals 900 from 60 to 90 s. Only Equals has a nonzero fourth field.
    const std::vector<BehaviourCondition> conditions = {
        {40.0, 50.0, Behaviour::Changed, 0},
        {10.0, 30.0, Behaviour::Unchanged, 0},
        {40.0, 50.0, Behaviour::Increased, 0},
        {60.0, 90.0, Behaviour::Equals, 900},
    };
    BehaviourSearch search(recording);
    std::printf("    candidates before any condition: %zu\n", search.CandidateCount());
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        std::size_t left = 0;
        // Each pass narrows and then undoes, so every pass starts from the same candidates; left
        // keeps the count after one narrowing.
        const double ns = NanosecondsPerPass(seconds, [&] {
            if (!search.Narrow(conditions[i]))
                return;
            left = search.CandidateCount();
            search.Undo();
        });
        // After timing, the condition is applied for good, so the next condition is timed on the
        // narrowed candidates. The target is 2000 ms for the first condition and 500 ms for each
        // further one.
        if (!search.Narrow(conditions[i])) {
            std::printf("    condition %zu left no candidate\n", i + 1);
            return;
        }
        std::printf("    condition %zu (%-9s %4.0f-%3.0f s) %8.1f ms, %zu candidates left (target <= %s)\n", i + 1,
                    BehaviourName(conditions[i]).c_str(), conditions[i].from, conditions[i].to, ns / 1e6, left,
                    i == 0 ? "2000" : "500");
    }
    // At most five remaining candidates are listed.
    for (const auto& candidate : search.Candidates(5))
        std::printf("    %s\n", CandidateText(candidate.range).c_str());
}

} // namespace

OptionParser BenchSearchSyntax()
{
    OptionParser syntax("canrx-cli bench search", "search by value and by behaviour over 1,000,000 telegrams");
    // The option's range is 0 to 60 seconds.
    syntax.Number("--seconds", "S", 0.0, 60.0, "the least time each figure is measured for (default 1)")
        .Takes("seconds from 0 to 60");
    return syntax;
}

int BenchSearch(const ParsedOptions& options)
{
    // Without the option, each figure is measured for at least 1 second.
    const double seconds = options.Number("--seconds").value_or(1.0);
    std::printf("bench search\n");
    // Only the value search can fail; the behaviour search reports an empty result on its own
    // lines.
    if (ValueSearchMilliseconds(seconds) < 0)
        return ExitFailed;
    BehaviourSearchFigures(seconds);
    return ExitSuccess;
}

} // namespace canrx::cli

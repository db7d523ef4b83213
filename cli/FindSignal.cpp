// canrx-cli find-signal FILE --between T1:T2 (--changed|--unchanged|--increased|--decreased|--equals N) [...]
//   [--limit N]
// Lists the identifier/bit-range pairs (1-32 bits, Intel and Motorola, unsigned and
// signed) of a recording that behaved as the conditions say, each condition narrowing
// what the ones before it left (analysis/BehaviourSearch.h). Times are seconds from the
// recording's first telegram; a behaviour takes the span of the --between before it.
// One candidate a line: identifier, bit range in DBC notation, and what it did in each
// condition. A condition no candidate meets is named, and the candidates before it are
// listed unchanged (exit status 1).

#include "analysis/BehaviourSearch.h"
#include "cli/Commands.h"
#include "cli/LogTelegrams.h"
#include "store/TelegramDecoder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace canrx::cli {

namespace {

// Reads find-signal's conditions in the order the command line gives them, reads the recording
// once while keeping data only for telegrams inside some condition's span, then narrows a
// BehaviourSearch one condition at a time and prints the candidates that remain. ConditionsOf
// turns the option sequence into BehaviourConditions, each taking the span of the latest --between
// before it. IsSpan and IsWholeNumber are the checks the syntax attaches to --between and
// --equals. PrintCandidates pairs each candidate's behaviours with search.Conditions() by index,
// so narrowing must follow the order ConditionsOf produced. A failing condition stops the
// narrowing, and the candidates left before it are still printed.
struct FindSignalRequest {
    std::vector<BehaviourCondition> conditions;
    std::size_t limit = SIZE_MAX;
};

// The whole text must be a number from 0 up to but not including 1e9 seconds. For example, "2.5"
// is accepted, while "2.5s" is refused because parsing stops before the end, and "-1" is refused
// by the range check.
bool ParseSeconds(std::string_view text, double& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 && value < 1e9;
}

// The conditions in the order the command line gives them: a behaviour takes the span of
// the --between before it. Nothing (message printed) when a behaviour has no span.
std::optional<FindSignalRequest> ConditionsOf(const ParsedOptions& options)
{
    FindSignalRequest request;
    std::optional<std::pair<double, double>> span;
    // The options come in command-line order. Options that are neither --between nor a behaviour,
    // such as --limit or the reporting switches, fall through to the final else and are skipped.
    for (const auto& [option, value] : options.Sequence()) {
        if (option == "--between") {
            // The span is split at the first colon, so "2.5:4" gives from 2.5 and to 4.
            const std::size_t colon = value.find(':');
            double from = 0;
            double to = 0;
            ParseSeconds(std::string_view(value).substr(0, colon), from);
            ParseSeconds(std::string_view(value).substr(colon + 1), to);
            // Equal ends are allowed, so "3:3" is a span of one instant.
            if (to < from) {
                std::fprintf(stderr, "canrx-cli: --between %s ends before it begins\n", value.c_str());
                return std::nullopt;
            }
            // The span stays in force until the next --between, so "--between 0:1 --changed
            // --unchanged" gives both behaviours the span 0 to 1.
            span = {from, to};
            continue;
        }
        BehaviourCondition condition;
        if (option == "--changed")
            condition.behaviour = Behaviour::Changed;
        else if (option == "--unchanged")
            condition.behaviour = Behaviour::Unchanged;
        else if (option == "--increased")
            condition.behaviour = Behaviour::Increased;
        else if (option == "--decreased")
            condition.behaviour = Behaviour::Decreased;
        else if (option == "--equals") {
            condition.behaviour = Behaviour::Equals;
            std::from_chars(value.data(), value.data() + value.size(), condition.value);
        } else {
            continue;
        }
        // A behaviour given before any --between has no span to take, so the whole request is
        // refused.
        if (!span) {
            std::fprintf(stderr, "canrx-cli: %s needs a --between T1:T2 before it\n", option.c_str());
            return std::nullopt;
        }
        condition.from = span->first;
        condition.to = span->second;
        request.conditions.push_back(condition);
    }
    // At least one behaviour is needed; a --between on its own adds no condition.
    if (request.conditions.empty()) {
        std::fprintf(stderr, "canrx-cli: missing condition: --between T1:T2 and one of --changed, --unchanged, "
                             "--increased, --decreased, --equals N\n");
        return std::nullopt;
    }
    // Without --limit, SIZE_MAX is the limit, so every candidate is printed.
    if (const auto limit = options.Whole("--limit"))
        request.limit = static_cast<std::size_t>(*limit);
    return request;
}

// A span must contain a colon, and both sides must pass ParseSeconds. The order of the two ends is
// checked later, in ConditionsOf.
bool IsSpan(const std::string& value)
{
    const std::size_t colon = value.find(':');
    double from = 0;
    double to = 0;
    return colon != std::string::npos && ParseSeconds(std::string_view(value).substr(0, colon), from) &&
           ParseSeconds(std::string_view(value).substr(colon + 1), to);
}

// An empty value is refused explicitly. Trailing text such as "12x" is refused because parsing
// must reach the end of the value.
bool IsWholeNumber(const std::string& value)
{
    int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    return !value.empty() && error == std::errc() && end == value.data() + value.size();
}

void PrintCandidates(const BehaviourSearch& search, std::size_t limit)
{
    // Each line holds the candidate's range, then two spaces before the first condition and "; "
    // between later ones. Each condition shows its name and, when there is any, what the candidate
    // did in it.
    for (const BehaviourSearch::Candidate& candidate : search.Candidates(limit)) {
        std::string line = CandidateText(candidate.range);
        for (std::size_t i = 0; i < candidate.behaviours.size(); ++i) {
            const BehaviourCondition& condition = search.Conditions()[i];
            line += i == 0 ? "  " : "; ";
            line += BehaviourName(condition);
            if (const std::string did = CandidateBehaviourText(condition, candidate.behaviours[i]); !did.empty())
                line += " " + did;
        }
        if (const std::string alike = EquivalentRangesText(candidate.equivalents); !alike.empty())
            line += " (" + alike + ")";
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

OptionParser FindSignalSyntax()
{
    OptionParser syntax("canrx-cli find-signal", "bit ranges of a recording that behaved as the conditions say");
    syntax.Argument("FILE", "the recording: a document or any log the format table reads");
    syntax.Group("conditions, narrowing in the order given");
    syntax.Value("--between", "T1:T2", "the span of the behaviours after it, in seconds from the first telegram")
        .Repeatable()
        .Takes("a span T1:T2 in seconds")
        .Accepts(IsSpan);
    syntax.Switch("--changed", "took more than one value in the span");
    syntax.Switch("--unchanged", "one value throughout");
    syntax.Switch("--increased", "never went down and ended higher");
    syntax.Switch("--decreased", "never went up and ended lower");
    syntax.Value("--equals", "N", "was N throughout").Repeatable().Takes("a whole number").Accepts(IsWholeNumber);
    syntax.Group("");
    syntax.Whole("--limit", "N", 1, UINT32_MAX, "print at most N candidates").Takes("a positive number");
    DeclareReportingSwitches(syntax);
    syntax.Epilogue(
        "Candidates are bit ranges of 1 to 32 bits of every identifier, Intel and Motorola, unsigned and signed. "
        "One candidate a line, the likeliest first (more distinct values, fewer bits that never changed, "
        "starting on a byte or a nibble): identifier, bit range as DBC writes it (start|length@1 Intel, "
        "@0 Motorola, + unsigned, - signed), what it did in each condition, and how many wider ranges, "
        "adding bits that never changed, behaved alike. Exit status: 0 with candidates, 1 when the "
        "input cannot be read or a condition leaves none (named; the candidates before it are listed), 2 for "
        "a usage error.");
    return syntax;
}

int FindSignal(const ParsedOptions& options)
{
    // A missing span, an inverted span or a missing condition counts as a usage error (exit status
    // 2), and it is found before the recording is opened.
    const auto request = ConditionsOf(options);
    if (!request)
        return ExitUsage;

    LogTelegrams telegrams;
    if (!telegrams.Open({options.Arguments()[0]}, ReportingSwitchesFrom(options)))
        return ExitFailed;
    // Only what the conditions look at is kept, so that a recording of any length fits.
    const auto looked = [&](double seconds) {
        // A telegram is kept when its time falls in any condition's span; both ends of a span
        // count as inside it.
        return std::any_of(request->conditions.begin(), request->conditions.end(),
                           [&](const BehaviourCondition& c) { return seconds >= c.from && seconds <= c.to; });
    };
    BehaviourRecording recording;
    ListEntry telegram;
    while (telegrams.Next(telegram)) {
        // Remote frames carry no data bytes, so they have nothing to search.
        if (telegram.frameType == FrameType::Remote)
            continue;
        // Microseconds become seconds, for example 1500000 µs becomes 1.5 s.
        const double time = static_cast<double>(telegram.time.TotalMicros()) / 1e6;
        const std::span<const uint8_t> data(telegram.data.data(), DlcToByteCount(telegram.dlc));
        // The span test uses the telegram's time counted from the recording's first telegram, the
        // same measure the spans are given in. Telegrams outside every span are passed on with
        // only their byte count.
        if (looked(recording.SecondsOf(time)))
            recording.Add(MessageKey(telegram), time, data);
        else
            recording.Pass(MessageKey(telegram), time, data.size());
    }
    if (!telegrams.Finish())
        return ExitFailed;

    BehaviourSearch search(recording);
    for (std::size_t i = 0; i < request->conditions.size(); ++i) {
        // Narrowing stops at the first condition that leaves no candidate. That condition is named
        // by its 1-based position, the candidates still standing are printed, and the exit status
        // is 1.
        if (const Result narrowed = search.Narrow(request->conditions[i]); !narrowed) {
            std::fprintf(stderr, "canrx-cli: condition %zu: %s\n", i + 1, narrowed.Message().c_str());
            PrintCandidates(search, request->limit);
            return ExitFailed;
        }
    }
    PrintCandidates(search, request->limit);
    return ExitSuccess;
}

} // namespace canrx::cli

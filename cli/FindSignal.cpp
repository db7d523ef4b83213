// canrx-cli find-signal FILE --between T1:T2 (--changed|--unchanged|--increased|--decreased|--equals N) [...]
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

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace canrx::cli {

namespace {

struct FindSignalRequest {
    std::vector<BehaviourCondition> conditions;
    std::size_t limit = SIZE_MAX;
};

bool ParseSeconds(std::string_view text, double& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 && value < 1e9;
}

// The conditions in the order given; the option parser keeps options apart, so the
// order that gives each behaviour its span is read here. Nothing (message printed)
// for a wrong word.
std::optional<FindSignalRequest> ParseConditions(const std::vector<std::string>& words)
{
    FindSignalRequest request;
    std::optional<std::pair<double, double>> span;
    auto fail = [](const std::string& what) {
        std::fprintf(stderr, "canrx-cli: %s\n", what.c_str());
        return std::nullopt;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool hasValue = i + 1 < words.size();
        if (word == "--between") {
            if (!hasValue)
                return fail("--between needs a span T1:T2 in seconds");
            const std::string& value = words[++i];
            const std::size_t colon = value.find(':');
            double from = 0;
            double to = 0;
            if (colon == std::string::npos || !ParseSeconds(std::string_view(value).substr(0, colon), from) ||
                !ParseSeconds(std::string_view(value).substr(colon + 1), to))
                return fail("--between needs a span T1:T2 in seconds, not '" + value + "'");
            if (to < from)
                return fail("--between " + value + " ends before it begins");
            span = {from, to};
            continue;
        }
        if (word == "--limit") {
            uint64_t limit = 0;
            const std::string value = hasValue ? words[++i] : std::string();
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
            if (error != std::errc() || end != value.data() + value.size() || limit == 0)
                return fail("--limit needs a positive number" + (value.empty() ? std::string() : ", not '" + value + "'"));
            request.limit = static_cast<std::size_t>(limit);
            continue;
        }
        BehaviourCondition condition;
        if (word == "--changed")
            condition.behaviour = Behaviour::Changed;
        else if (word == "--unchanged")
            condition.behaviour = Behaviour::Unchanged;
        else if (word == "--increased")
            condition.behaviour = Behaviour::Increased;
        else if (word == "--decreased")
            condition.behaviour = Behaviour::Decreased;
        else if (word == "--equals") {
            condition.behaviour = Behaviour::Equals;
            const std::string value = hasValue ? words[++i] : std::string();
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), condition.value);
            if (value.empty() || error != std::errc() || end != value.data() + value.size())
                return fail("--equals needs a whole number" + (value.empty() ? std::string() : ", not '" + value + "'"));
        } else {
            return fail("unknown option '" + word + "'");
        }
        if (!span)
            return fail(word + " needs a --between T1:T2 before it");
        condition.from = span->first;
        condition.to = span->second;
        request.conditions.push_back(condition);
    }
    if (request.conditions.empty())
        return fail("missing condition: --between T1:T2 and one of --changed, --unchanged, --increased, "
                    "--decreased, --equals N");
    return request;
}

void PrintCandidates(const BehaviourSearch& search, std::size_t limit)
{
    for (const BehaviourSearch::Candidate& candidate : search.Candidates(limit)) {
        std::string line = CandidateText(candidate.range);
        for (std::size_t i = 0; i < candidate.behaviours.size(); ++i) {
            const BehaviourCondition& condition = search.Conditions()[i];
            line += i == 0 ? "  " : "; ";
            line += BehaviourName(condition) + " " + CandidateBehaviourText(condition, candidate.behaviours[i]);
        }
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

OptionParser FindSignalSyntax()
{
    OptionParser syntax("canrx-cli find-signal", "bit ranges of a recording that behaved as the conditions say");
    syntax.Argument("FILE", "the recording: a document or any log the format table reads");
    syntax.Argument("CONDITION", "--between T1:T2 followed by a behaviour, as often as needed").Rest();
    syntax.Epilogue(
        "Conditions, narrowing in the order given (a behaviour takes the span of the --between before it):\n"
        "  --between T1:T2   seconds from the recording's first telegram\n"
        "  --changed         took more than one value in the span\n"
        "  --unchanged       one value throughout\n"
        "  --increased       never went down and ended higher\n"
        "  --decreased       never went up and ended lower\n"
        "  --equals N        was N throughout\n"
        "  --limit N         print at most N candidates\n"
        "One candidate a line: identifier, bit range as DBC writes it (start|length@1 Intel, @0 Motorola, "
        "+ unsigned, - signed) and what it did. Exit status: 0 with candidates, 1 when an input cannot be read "
        "or a condition leaves none (the candidates before it are listed), 2 for a usage error.");
    return syntax;
}

int FindSignal(const ParsedOptions& options)
{
    const std::vector<std::string>& arguments = options.Arguments();
    const std::vector<std::string> words(arguments.begin() + 1, arguments.end());
    // The conditions take the rest of the line, so the parser leaves a --help among them.
    for (const std::string& word : words) {
        if (word == "--help" || word == "-h") {
            std::fputs(FindSignalSyntax().Usage().c_str(), stdout);
            return ExitSuccess;
        }
    }
    const auto request = ParseConditions(words);
    if (!request)
        return ExitUsage;

    LogTelegrams telegrams;
    if (!telegrams.Open({arguments[0]}, ReportingSwitches{}))
        return ExitFailed;
    BehaviourRecording recording;
    ListEntry telegram;
    while (telegrams.Next(telegram)) {
        const std::size_t bytes = DlcToByteCount(telegram.dlc);
        if (telegram.frameType == FrameType::Remote)
            continue;
        recording.Add(MessageKey(telegram), static_cast<double>(telegram.time.TotalMicros()) / 1e6,
                      std::span<const uint8_t>(telegram.data.data(), bytes));
    }
    if (!telegrams.Finish())
        return ExitFailed;

    BehaviourSearch search(recording);
    for (std::size_t i = 0; i < request->conditions.size(); ++i) {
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

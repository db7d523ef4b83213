// canrx-cli search FILE... --symbols FILE --where EXPR [--context N] [--first] [--count]
// Prints the telegrams of the recordings (merged by time) that meet a condition on their
// decoded signals (analysis/Expression.h), each as `decode` prints a candump log line: the
// line, two blanks, the message name, then one indented line per decoded row. --context
// N adds the N telegrams before and after each match, groups that do not touch set apart
// by a line "--"; --first stops after the first match, --count prints only how many
// telegrams matched. A condition that does not parse or names an unknown signal is a
// usage error (exit 2) naming the column or the signal.

#include "analysis/Expression.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/LogTelegrams.h"

#include "document/CandumpLog.h"
#include "platform/QtPlatform.h"
#include "platform/StringTable.h"
#include "symbols/SymbolDatabaseSet.h"
#include "symbols/SymbolFileKinds.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <variant>

namespace canrx::cli {

namespace {

// Where the matches go: straight out, or held until the inputs proved good (--strict).
class MatchOutput {
public:
    explicit MatchOutput(bool hold) : m_hold(hold) {}

    void Write(const std::string& text)
    {
        if (m_hold)
            m_held += text;
        else
            std::fputs(text.c_str(), stdout);
    }
    void Release() { std::fputs(m_held.c_str(), stdout); }

private:
    bool m_hold;
    std::string m_held;
};

std::string DecodedText(const TelegramDecoder& decoder, const ListEntry& telegram, std::vector<ListEntry>& rows)
{
    std::string text;
    uint64_t lastMicros = 0;
    const std::string interfaceName = "can" + std::to_string(telegram.channel > 0 ? telegram.channel - 1 : 0);
    AppendCandumpLine(text, telegram, lastMicros, interfaceName);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    text += "  " + decoder.MessageName(telegram) + "\n";
    rows.clear();
    if (decoder.ExpandRows(telegram, rows)) {
        for (const ListEntry& row : rows)
            text += "  " + decoder.RowText(row) + "\n";
    }
    return text;
}

} // namespace

OptionParser SearchSyntax()
{
    OptionParser syntax("canrx-cli search", "the telegrams whose decoded signals meet a condition");
    syntax.Argument("FILE", "a recording: a document or any log the format table reads").Repeatable();
    syntax.Value("--symbols", "FILE", "the symbol file that decodes: .symx or .dbc").Required();
    syntax.Value("--where", "EXPR", "the condition, e.g. 'EngineSpeed > 3000 and Gear == \"D\"'").Required();
    syntax.Whole("--context", "N", 0, 1000, "also print the N telegrams before and after each match")
        .Takes("a number from 0 to 1000");
    syntax.Switch("--first", "print only the first match");
    syntax.Switch("--count", "print only the number of matches");
    syntax.Value("--separator", "C", "the decimal separator of the values (default: the desktop's)")
        .Takes("one character")
        .Accepts([](const std::string& value) { return value.size() == 1; });
    DeclareReportingSwitches(syntax);
    syntax.Epilogue("A condition compares signals with numbers (<, <=, ==, !=, >=, >), a signal with value texts "
                    "with a text (Gear == \"D\"), calculates (+ - * / %, abs min max round floor ceil) and joins "
                    "with and, or, not and parentheses. Exit status: 0 with or without matches, 1 when an input or "
                    "the symbol file cannot be read, 2 for a usage error (a condition that does not parse or names "
                    "an unknown signal).");
    return syntax;
}

int Search(const ParsedOptions& options)
{
    const std::string symbolFile = *options.Text("--symbols");
    const std::string where = *options.Text("--where");
    const std::size_t context = static_cast<std::size_t>(options.Whole("--context").value_or(0));
    const bool firstOnly = options.Has("--first");
    const bool countOnly = options.Has("--count");
    const auto separatorText = options.Text("--separator");

    const SystemLocaleFormat systemLocale;
    const FixedLocaleFormat fixedLocale(separatorText ? (*separatorText)[0] : ',');
    const LocaleFormat& locale = separatorText ? static_cast<const LocaleFormat&>(fixedLocale) : systemLocale;
    auto database = std::make_shared<SymbolDatabase>(locale);
    SymbolFileSideData sideData;
    std::vector<std::string> symbolWarnings;
    if (const Result read = ReadAnySymbolFile(symbolFile, *database, sideData, nullptr, &symbolWarnings); !read) {
        std::fprintf(stderr, "%s\n%s\n", LoadString(IDS_SYMBOL_READ_FAILED).toStdString().c_str(), read.Message().c_str());
        return ExitFailed;
    }
    for (const std::string& warning : symbolWarnings)
        std::fprintf(stderr, "%s: %s\n", symbolFile.c_str(), warning.c_str());
    const SymbolDatabaseSet decoder = SymbolDatabaseSet::Single(database);
    auto compiled = SignalCondition::Compile(where, decoder);
    if (const auto* error = std::get_if<ExpressionError>(&compiled)) {
        std::fprintf(stderr, "canrx-cli: --where: %s\n", ExpressionErrorText(*error).c_str());
        return ExitUsage;
    }
    const SignalCondition& condition = std::get<SignalCondition>(compiled);

    std::vector<std::filesystem::path> inputs(options.Arguments().begin(), options.Arguments().end());
    LogTelegrams telegrams;
    const ReportingSwitches reporting = ReportingSwitchesFrom(options);
    if (!telegrams.Open(inputs, reporting))
        return ExitFailed;

    MatchOutput output(reporting.strict);
    std::vector<ListEntry> rows;
    std::deque<ListEntry> before;   // the last `context` telegrams, not yet printed
    std::size_t afterLeft = 0;      // telegrams still to print after the last match
    bool printedAny = false;
    bool gap = false;               // a telegram was passed over since the last printed one
    uint64_t matches = 0;
    ListEntry telegram;
    while (telegrams.Next(telegram)) {
        const bool match = condition.Matches(telegram);
        if (match)
            ++matches;
        if (countOnly) {
            if (match && firstOnly)
                break;
            continue;
        }
        if (match) {
            if (printedAny && gap && context > 0)
                output.Write("--\n");
            for (const ListEntry& earlier : before)
                output.Write(DecodedText(decoder, earlier, rows));
            before.clear();
            output.Write(DecodedText(decoder, telegram, rows));
            printedAny = true;
            gap = false;
            afterLeft = context;
            if (firstOnly && context == 0)
                break;
            continue;
        }
        if (afterLeft > 0) {
            output.Write(DecodedText(decoder, telegram, rows));
            if (--afterLeft == 0 && firstOnly)
                break;
            continue;
        }
        if (firstOnly && printedAny)
            break;
        if (context == 0) {
            gap = true;
            continue;
        }
        if (before.size() == context) {
            before.pop_front();
            gap = true;
        }
        before.push_back(telegram);
    }
    if (!telegrams.Finish())
        return ExitFailed;
    if (countOnly)
        std::printf("%llu\n", static_cast<unsigned long long>(firstOnly ? std::min<uint64_t>(matches, 1) : matches));
    else
        output.Release();
    return ExitSuccess;
}

} // namespace canrx::cli

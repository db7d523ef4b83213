// canrx-cli decode --symbols FILE.symx|FILE.dbc [--separator C]
// Reads telegrams in candump's form (cli/FrameText.h) from standard input, one per line;
// a candump log line is read by its last word. For each telegram prints the message name
// and the decoded rows as the list shows them.

#include "platform/StringTable.h"
#include "cli/Commands.h"
#include "cli/FrameText.h"

#include "platform/QtPlatform.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace canrx::cli {

namespace {

void PrintDecoded(const SymbolDatabase& decoder, std::string_view input, const ListEntry& telegram)
{
    std::vector<ListEntry> rows;
    const bool defined = decoder.ExpandRows(telegram, rows);
    std::cout << input << "  " << decoder.MessageName(telegram) << "\n";
    if (!defined)
        return;
    for (const auto& row : rows)
        std::cout << "  " << decoder.RowText(row) << "\n";
}

} // namespace

OptionParser DecodeSyntax()
{
    OptionParser syntax("canrx-cli decode", "decode ID#DATA lines from standard input");
    syntax.Value("--symbols", "FILE", "the symbol file that decodes: .symx or .dbc").Required();
    syntax.Value("--separator", "C", "the decimal separator of the values (default: the desktop's)")
        .Takes("one character")
        .Accepts([](const std::string& value) { return value.size() == 1; });
    syntax.Epilogue("The telegrams come on standard input, one per line in candump's form (123#0102, "
                    "18DAF110##1AABB); a candump log line is read by its last word.");
    return syntax;
}

int Decode(const ParsedOptions& options)
{
    const std::string symbolFile = *options.Text("--symbols");
    const auto separatorText = options.Text("--separator");
    const std::optional<char> separator =
        separatorText ? std::optional<char>((*separatorText)[0]) : std::nullopt;

    const SystemLocaleFormat systemLocale;
    const FixedLocaleFormat fixedLocale(separator.value_or(','));
    const LocaleFormat& locale = separator ? static_cast<const LocaleFormat&>(fixedLocale) : systemLocale;
    SymbolDatabase decoder(locale);
    SymbolFileSideData sideData;
    const Result read = ReadAnySymbolFile(symbolFile, decoder, sideData);
    if (!read) {
        std::fprintf(stderr, "%s\n%s\n", LoadString(IDS_SYMBOL_READ_FAILED).toStdString().c_str(), read.Message().c_str());
        return 1;
    }

    int failures = 0;
    std::string line;
    for (int lineNumber = 1; std::getline(std::cin, line); ++lineNumber) {
        const std::string_view word = LastWord(line);
        if (word.empty())
            continue;
        std::string error;
        const auto telegram = ParseFrame(word, error);
        if (!telegram) {
            std::fprintf(stderr, "line %d: \"%.*s\": %s\n", lineNumber, static_cast<int>(word.size()), word.data(),
                         error.c_str());
            ++failures;
            continue;
        }
        PrintDecoded(decoder, word, *telegram);
    }
    std::cout.flush();
    return failures == 0 ? 0 : 1;
}

} // namespace canrx::cli

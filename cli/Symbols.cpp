// canrx-cli symbols IN -o OUT: converts between .dbc and .symx in both directions, and
// writes a DBC file again through the DBC writer; symx-from-dbc is its older name for
// DBC to .symx. What the output cannot hold is named on standard error, one line per
// kind; an input that cannot be read writes nothing and leaves an existing output file
// as it was.

#include "cli/Commands.h"

#include "symbols/DbcToSymx.h"
#include "symbols/SymbolFileConversion.h"

#include <cstdio>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

template <typename Convert>
int ConvertAndReport(const ParsedOptions& options, Convert&& convert)
{
    const std::string& input = options.Arguments()[0];
    const std::string output = *options.Text("-o");
    std::vector<std::string> warnings;
    const Result converted = convert(input, output, warnings);
    if (!converted) {
        std::fprintf(stderr, "%s\n", converted.Message().c_str());
        return 1;
    }
    for (const auto& warning : warnings)
        std::fprintf(stderr, "%s: %s\n", input.c_str(), warning.c_str());
    return 0;
}

} // namespace

OptionParser SymxFromDbcSyntax()
{
    OptionParser syntax("canrx-cli symx-from-dbc",
                        "convert a DBC file into a symbol file; warnings name what is left out");
    syntax.Argument("IN.dbc", "the DBC file to read");
    syntax.Value("-o", "OUT.symx", "the symbol file to write").Required();
    return syntax;
}

int SymxFromDbc(const ParsedOptions& options)
{
    return ConvertAndReport(options, [](const auto& input, const auto& output, auto& warnings) {
        return ConvertDbcFile(input, output, warnings);
    });
}

OptionParser SymbolsSyntax()
{
    OptionParser syntax("canrx-cli symbols",
                        "convert a symbol file between .dbc and .symx, or write a DBC file again; the extensions "
                        "choose; warnings name what is left out");
    syntax.Argument("IN", "the .dbc or .symx file to read");
    syntax.Value("-o", "OUT", "the .dbc or .symx file to write").Required();
    return syntax;
}

int Symbols(const ParsedOptions& options)
{
    return ConvertAndReport(options, [](const auto& input, const auto& output, auto& warnings) {
        return ConvertSymbolFile(input, output, warnings);
    });
}

} // namespace canrx::cli

// canrx-cli symx-from-dbc IN.dbc -o OUT.symx
// Converts a DBC file into a symbol file. What the symbol file cannot hold is named on
// standard error, one line per kind with a count and the line of the first in the DBC
// file; a syntax error writes nothing and leaves an existing output file as it was.

#include "cli/Commands.h"

#include "symbols/DbcToSymx.h"

#include <cstdio>
#include <string>
#include <vector>

namespace canrx::cli {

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
    const std::string& input = options.Arguments()[0];
    const std::string output = *options.Text("-o");
    std::vector<std::string> warnings;
    const Result converted = ConvertDbcFile(input, output, warnings);
    if (!converted) {
        std::fprintf(stderr, "%s\n", converted.Message().c_str());
        return 1;
    }
    for (const auto& warning : warnings)
        std::fprintf(stderr, "%s: %s\n", input.c_str(), warning.c_str());
    return 0;
}

} // namespace canrx::cli

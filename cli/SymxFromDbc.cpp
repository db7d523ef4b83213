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

int SymxFromDbc(const Arguments& arguments)
{
    std::string input;
    std::string output;
    bool understood = true;
    for (std::size_t i = 0; i < arguments.size() && understood; ++i) {
        if (arguments[i] == "-o" && i + 1 < arguments.size() && output.empty())
            output = arguments[++i];
        else if (input.empty() && !arguments[i].empty() && arguments[i][0] != '-')
            input = arguments[i];
        else
            understood = false;
    }
    if (!understood || input.empty() || output.empty()) {
        std::fprintf(stderr, "canrx-cli: symx-from-dbc takes one DBC file and -o OUT.symx\n");
        return 2;
    }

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

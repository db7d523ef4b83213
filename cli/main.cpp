// canrx-cli: batch companion of the receive window on the same core.

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "app/Version.h"
#include "cli/Commands.h"
#include "platform/ProgramBoundary.h"

#include <QCoreApplication>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

struct Command {
    std::function<int(const canrx::cli::Arguments&)> run;
    const char* help;
};

const std::map<std::string, Command>& CommandTable()
{
    using namespace canrx::cli;
    static const std::map<std::string, Command> commands = {
        {"bench store", {BenchStore, "feed generated telegrams into the store and report its speed and memory"}},
        {"bench link", {BenchLink, "feed a canrx-hub over loopback into the link and report telegrams per second"}},
        {"bench soak", {BenchSoak, "--seconds N [--rate N]: a counting canrx-hub at the bus limit into link and store; report loss"}},
        {"bench decode", {BenchDecode, "decode telegrams through a generated symbol file and report its speed"}},
        {"bench files", {BenchFiles, "import, save, load and export a generated 1,000,000-record trace; report times and memory"}},
        {"bench candump", {BenchCandump, "[--lines N] [--import FILE]: read, import and export a generated 1,000,000-line candump log; report times"}},
        {"bench journal", {BenchJournal, "[--seconds N]: the receive journal's cost at the bus limit (CPU share, longest tick)"}},
        {"bench inputs", {BenchInputs, "import a 20,000,000-record trace and a 1,000,000-entry XML receive list; report the memory each costs"}},
        {"bench stats", {BenchStats, "[--rows N]: statistics over a span of 1,000,000 rows (copy and computation, target 200 ms)"}},
        {"import", {Import, "IN.trc|IN.xml|IN.log... -o OUT.cmr [--symbols F.symx]: import into a new document"}},
        {"export-csv", {ExportCsvCommand, "IN -o OUT.csv [view switches]: export the list a view shows as CSV"}},
        {"export-candump", {ExportCandumpCommand, "IN -o OUT.log: export the telegrams and error frames as a candump log"}},
        {"dump", {Dump, "IN [view switches]: print the list a view shows, cells separated by TAB"}},
        {"bench dbc", {BenchDbc, "convert a generated 500-message, 5,000-signal DBC file into a symbol file; report the time"}},
        {"symx-from-dbc", {SymxFromDbc, "IN.dbc -o OUT.symx: convert a DBC file into a symbol file; warnings name what is left out"}},
        {"stats", {Stats, "IN [--from NO] [--to NO] [--bitrate B] [--data-bitrate B]: bus load and per-identifier statistics of telegrams NO to NO"}},
        {"decode", {Decode, "--symbols FILE.symx: decode ID#DATA lines from standard input"}},
    };
    return commands;
}

void PrintUsage()
{
    std::fprintf(stderr, "usage: canrx-cli [--lang de|en] COMMAND [options]\n       canrx-cli --version\n\n"
                         "--lang chooses the language of the window's texts in what the commands write (CSV\n"
                         "headers, cell words, messages); without it the desktop's language stands.\n\n"
                         "commands:\n");
    for (const auto& [name, command] : CommandTable())
        std::fprintf(stderr, "  %-14s %s\n", name.c_str(), command.help);
}

// The language a leading "--lang de|en" asks for, taken off the arguments; the desktop's
// without one; nothing (message printed) for another value.
std::optional<unsigned> TakeLanguage(canrx::cli::Arguments& arguments)
{
    if (arguments.empty() || arguments[0] != "--lang")
        return canrx::DesktopLanguage();
    const std::string value = arguments.size() > 1 ? arguments[1] : std::string();
    arguments.erase(arguments.begin(), arguments.begin() + std::min<std::ptrdiff_t>(2, std::ptrdiff_t(arguments.size())));
    if (value == "de")
        return canrx::LanguageGerman;
    if (value == "en")
        return canrx::LanguageEnglish;
    std::fprintf(stderr, "canrx-cli: --lang takes de or en, not '%s'\n", value.c_str());
    return std::nullopt;
}

int Run(int argc, char** argv)
{
    canrx::cli::Arguments all(argv + 1, argv + argc);
    if (all.size() == 1 && all[0] == "--version") {
        std::fputs(canrx::VersionLine("canrx-cli").c_str(), stdout);
        return 0;
    }
    const std::optional<unsigned> language = TakeLanguage(all);
    if (!language)
        return 2;
    // One Qt application for every command: the translators need it, and the benchmarks
    // that run an event loop use it.
    QCoreApplication application(argc, argv);
    // Qt took the user's locale; numbers on command lines and in files are read the C way.
    std::setlocale(LC_NUMERIC, "C");
    canrx::LanguageCatalogues catalogues;
    if (!canrx::SpeakLanguage(*language, catalogues))
        std::fprintf(stderr, "canrx-cli: the German catalogue is missing beside the program; English stands\n");
    // Two-word commands ("bench store") first, then one-word ones.
    for (std::size_t words = 2; words >= 1; --words) {
        if (all.size() < words)
            continue;
        std::string name = all[0];
        if (words == 2)
            name += " " + all[1];
        const auto it = CommandTable().find(name);
        if (it != CommandTable().end())
            return it->second.run(canrx::cli::Arguments(all.begin() + static_cast<long>(words), all.end()));
    }
    PrintUsage();
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    return canrx::RunAtBoundary("canrx-cli", [&] { return Run(argc, argv); });
}

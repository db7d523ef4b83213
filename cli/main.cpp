// canrx-cli: batch companion of the receive window on the same core.

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "app/Version.h"
#include "cli/Commands.h"
#include "cli/OptionValues.h"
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
        {"bench store", {BenchStore, "[--telegrams N] [--repeats R] [--identifiers I] [--no-marks]: feed generated telegrams into the store and report its speed and memory"}},
        {"bench link", {BenchLink, "[--count N] [--hub PATH]: feed a canrx-hub over loopback into the link and report telegrams per second"}},
        {"bench soak", {BenchSoak, "--seconds N [--rate N] [--stall MS] [--hub PATH]: a counting canrx-hub at the bus limit into link and store; report loss"}},
        {"bench decode", {BenchDecode, "decode telegrams through a generated symbol file and report its speed"}},
        {"bench files", {BenchFiles, "[--records N] [--keep DIR]: import, save, load and export a generated 1,000,000-record trace; report times and memory"}},
        {"bench candump", {BenchCandump, "[--lines N] [--keep DIR] [--import FILE]: read, import and export a generated 1,000,000-line candump log; report times"}},
        {"bench journal", {BenchJournal, "[--seconds N]: the receive journal's cost at the bus limit (CPU share, longest tick)"}},
        {"bench inputs", {BenchInputs, "[--records N] [--entries N]: import a 20,000,000-record trace and a 1,000,000-entry XML receive list; report the memory each costs"}},
        {"bench copydata", {BenchCopyData, "[--clients N] [--bytes B]: N copy-data clients announce B-byte blocks at once; report the receiver's memory"}},
        {"bench stats", {BenchStats, "[--rows N]: statistics over a span of 1,000,000 rows (copy and computation, target 200 ms)"}},
        {"bench windows", {BenchWindows, "[--bin DIR]... [--windows 1,4,16] [--cases LIST] [--seconds N] [--lock FILE]: hub and N real windows on Xvfb at the bus limit; report CPU shares and drops per build"}},
        {"import", {Import, "IN.trc|IN.xml|IN.log... -o OUT.cmr [--symbols F.symx]: import into a new document"}},
        {"export-csv", {ExportCsvCommand, "IN -o OUT.csv [view switches]: export the list a view shows as CSV"}},
        {"export-candump", {ExportCandumpCommand, "IN -o OUT.log: export the telegrams and error frames as a candump log"}},
        {"dump", {Dump, "IN [view switches]: print the list a view shows, cells separated by TAB"}},
        {"bench dbc", {BenchDbc, "convert a generated 500-message, 5,000-signal DBC file into a symbol file; report the time"}},
        {"symx-from-dbc", {SymxFromDbc, "IN.dbc -o OUT.symx: convert a DBC file into a symbol file; warnings name what is left out"}},
        {"stats", {Stats, "IN [--from NO] [--to NO] [--bitrate B] [--data-bitrate B]: bus load and per-identifier statistics of telegrams NO to NO"}},
        {"decode", {Decode, "--symbols FILE.symx [--separator C]: decode ID#DATA lines from standard input"}},
    };
    return commands;
}

// On standard output when asked for (--help), else on standard error after a usage error.
void PrintUsage(FILE* to)
{
    std::fprintf(to, "usage: canrx-cli [--lang de|en] COMMAND [options]\n       canrx-cli --version | --help\n\n"
                     "--lang chooses the language of the window's texts in what the commands write (CSV\n"
                     "headers, cell words, messages); without it the desktop's language stands.\n\n"
                     "commands:\n");
    for (const auto& [name, command] : CommandTable())
        std::fprintf(to, "  %-14s %s\n", name.c_str(), command.help);
    std::fprintf(to, "\nexit status: 0 done; 1 an input could not be read or an output not written (the\n"
                     "message says which); 2 a usage error, with the usage on standard error.\n");
}

bool AsksForHelp(const canrx::cli::Arguments& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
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
    if (AsksForHelp(all)) {
        PrintUsage(stdout);
        return canrx::cli::ExitSuccess;
    }
    if (all.size() == 1 && all[0] == "--version") {
        std::fputs(canrx::VersionLine("canrx-cli").c_str(), stdout);
        return 0;
    }
    const std::optional<unsigned> language = TakeLanguage(all);
    if (!language)
        return canrx::cli::ExitUsage;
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
        if (it == CommandTable().end())
            continue;
        const int status = it->second.run(canrx::cli::Arguments(all.begin() + static_cast<long>(words), all.end()));
        // The command named what was wrong; its usage says what is right.
        if (status == canrx::cli::ExitUsage)
            std::fprintf(stderr, "usage: canrx-cli %s %s\n", name.c_str(), it->second.help);
        return status;
    }
    PrintUsage(stderr);
    return canrx::cli::ExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    return canrx::RunAtBoundary("canrx-cli", [&] { return Run(argc, argv); });
}

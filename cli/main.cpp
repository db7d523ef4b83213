// canrx-cli: batch companion of the receive window on the same core.

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "app/Version.h"
#include "cli/Commands.h"
#include "cli/Interruption.h"
#include "platform/ProgramBoundary.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using canrx::OptionParser;
using canrx::ParsedOptions;

struct Command {
    OptionParser (*syntax)();
    int (*run)(const ParsedOptions&);
};

const std::map<std::string, Command>& CommandTable()
{
    using namespace canrx::cli;
    static const std::map<std::string, Command> commands = {
        {"bench store", {BenchStoreSyntax, BenchStore}},
        {"bench link", {BenchLinkSyntax, BenchLink}},
        {"bench soak", {BenchSoakSyntax, BenchSoak}},
        {"bench decode", {BenchDecodeSyntax, BenchDecode}},
        {"bench files", {BenchFilesSyntax, BenchFiles}},
        {"bench candump", {BenchCandumpSyntax, BenchCandump}},
        {"bench journal", {BenchJournalSyntax, BenchJournal}},
        {"bench inputs", {BenchInputsSyntax, BenchInputs}},
        {"bench copydata", {BenchCopyDataSyntax, BenchCopyData}},
        {"bench logs", {BenchLogsSyntax, BenchLogs}},
        {"bench signals", {BenchSignalsSyntax, BenchSignals}},
        {"bench windows", {BenchWindowsSyntax, BenchWindows}},
        {"bench stats", {BenchStatsSyntax, BenchStats}},
        {"import", {ImportSyntax, Import}},
        {"export-csv", {ExportCsvSyntax, ExportCsvCommand}},
        {"export-candump", {ExportCandumpSyntax, ExportCandumpCommand}},
        {"convert", {ConvertSyntax, Convert}},
        {"export-signals", {ExportSignalsSyntax, ExportSignalsCommand}},
        {"dump", {DumpSyntax, Dump}},
        {"bench dbc", {BenchDbcSyntax, BenchDbc}},
        {"symx-from-dbc", {SymxFromDbcSyntax, SymxFromDbc}},
        {"symbols", {SymbolsSyntax, Symbols}},
        {"stats", {StatsSyntax, Stats}},
        {"decode", {DecodeSyntax, Decode}},
        {"messages", {MessagesSyntax, Messages}},
        {"bench messages", {BenchMessagesSyntax, BenchMessages}},
        {"bench cli", {BenchCliSyntax, BenchCli}},
        {"search", {SearchSyntax, Search}},
        {"find-signal", {FindSignalSyntax, FindSignal}},
        {"bench search", {BenchSearchSyntax, BenchSearch}},
        {"bench viewer", {BenchViewerSyntax, BenchViewer}},
    };
    return commands;
}

// The options before the command; the command and its own options are the rest.
OptionParser ProgramSyntax()
{
    OptionParser syntax("canrx-cli", "the receive window's batch companion on the same core");
    syntax.Choice("--lang", {"de", "en"},
                  "the language of the window's texts in what the commands write (CSV headers, cell words, "
                  "messages); without it the desktop's language stands");
    syntax.Switch("--version", "print the version and end");
    // Optional for --version alone; Run() asks for it otherwise.
    syntax.Argument("COMMAND", "one of the commands below with its options; COMMAND --help describes them")
        .Rest()
        .Optional();
    std::string commands = "\ncommands:\n";
    for (const auto& [name, command] : CommandTable()) {
        const OptionParser commandSyntax = command.syntax();
        char named[64];
        std::snprintf(named, sizeof named, "  %-14s ", name.c_str());
        const std::string synopsis = commandSyntax.Synopsis();
        std::string line = named + synopsis + (synopsis.empty() ? "" : ": ") + commandSyntax.Summary();
        if (line.size() > 100)
            line = named + synopsis + "\n" + std::string(17, ' ') + commandSyntax.Summary();
        commands += line + "\n";
    }
    syntax.Epilogue(commands
                    + "\nexit status: 0 done, also when damaged records of an input were named on standard\n"
                      "error and left out (--strict makes that 1 and writes nothing); 1 an input could not\n"
                      "be read or an output not written (the message says which); 2 a usage error, with the\n"
                      "usage on standard error; 128+n when signal n (SIGINT 130, SIGTERM 143, SIGHUP 129)\n"
                      "interrupted it: an output being written is left as it was.");
    return syntax;
}

// Help asked for goes to standard output and ends well; a usage error names the fault
// and shows the usage on standard error. Nothing when the command line is right.
std::optional<int> Answered(const OptionParser& syntax, const ParsedOptions& options)
{
    if (options.HelpAsked()) {
        std::fputs(syntax.Usage().c_str(), stdout);
        return canrx::cli::ExitSuccess;
    }
    if (options.Error().empty())
        return std::nullopt;
    std::fprintf(stderr, "canrx-cli: %s\n%s", options.Error().c_str(), syntax.Usage().c_str());
    return canrx::cli::ExitUsage;
}

// The command the arguments start with: two-word commands ("bench store") first; the
// words it took.
std::pair<const Command*, std::size_t> FindCommand(const std::vector<std::string>& words)
{
    for (std::size_t count = 2; count >= 1; --count) {
        if (words.size() < count)
            continue;
        const std::string name = count == 2 ? words[0] + " " + words[1] : words[0];
        const auto it = CommandTable().find(name);
        if (it != CommandTable().end())
            return {&it->second, count};
    }
    return {nullptr, 0};
}

int Run(int argc, char** argv)
{
    const OptionParser programSyntax = ProgramSyntax();
    const ParsedOptions program = programSyntax.Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto answered = Answered(programSyntax, program))
        return *answered;
    if (program.Has("--version")) {
        std::fputs(canrx::VersionLine("canrx-cli").c_str(), stdout);
        return canrx::cli::ExitSuccess;
    }
    const std::vector<std::string>& words = program.Arguments();
    const auto [command, nameWords] = FindCommand(words);
    if (!command) {
        const std::string error = words.empty() ? "missing argument COMMAND" : "unknown command '" + words[0] + "'";
        std::fprintf(stderr, "canrx-cli: %s\n%s", error.c_str(), programSyntax.Usage().c_str());
        return canrx::cli::ExitUsage;
    }
    const OptionParser syntax = command->syntax();
    const ParsedOptions options = syntax.Parse(std::vector<std::string>(words.begin() + long(nameWords), words.end()));
    if (const auto answered = Answered(syntax, options))
        return *answered;

    const std::string language = program.Text("--lang").value_or("");
    // One Qt application for every command: the translators need it, and the benchmarks
    // that run an event loop use it.
    QCoreApplication application(argc, argv);
    // Qt took the user's locale; numbers on command lines and in files are read the C way.
    std::setlocale(LC_NUMERIC, "C");
    canrx::LanguageCatalogues catalogues;
    const unsigned chosen = language == "de"   ? canrx::LanguageGerman
                            : language == "en" ? canrx::LanguageEnglish
                                               : canrx::DesktopLanguage();
    if (!canrx::SpeakLanguage(chosen, catalogues))
        std::fprintf(stderr, "canrx-cli: the German catalogue is missing beside the program; English stands\n");
    // A command that writes an output leaves no temporary file when interrupted; the
    // benchmarks end as before, with their scratch folders.
    if (words[0] != "bench")
        canrx::cli::WatchInterruptions();
    const int status = command->run(options);
    // The command named what was wrong; its usage says what is right.
    if (status == canrx::cli::ExitUsage)
        std::fputs(syntax.Usage().c_str(), stderr);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    return canrx::RunAtBoundary("canrx-cli", [&] { return Run(argc, argv); });
}

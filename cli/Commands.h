#pragma once
// The subcommands of canrx-cli. Each is a pair: its syntax (the options and arguments it
// takes, their help texts; platform/OptionParser.h) and its run over a command line that
// syntax has read. The program parses, prints usage errors and help (cli/main.cpp); a run
// returns the process exit code.

#include "platform/OptionParser.h"

#include <string>
#include <vector>

namespace canrx::cli {

using Arguments = std::vector<std::string>;

// The exit codes every command keeps to; `--help` says so.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailed = 1;  // an input could not be read, an output not written
inline constexpr int ExitUsage = 2;   // the command line is wrong; the usage follows

OptionParser BenchStoreSyntax();
int BenchStore(const ParsedOptions& options);
OptionParser BenchLinkSyntax();
int BenchLink(const ParsedOptions& options);
OptionParser BenchSoakSyntax();
int BenchSoak(const ParsedOptions& options);
OptionParser DecodeSyntax();
int Decode(const ParsedOptions& options);
OptionParser BenchDecodeSyntax();
int BenchDecode(const ParsedOptions& options);
OptionParser ImportSyntax();
int Import(const ParsedOptions& options);
OptionParser ExportCsvSyntax();
int ExportCsvCommand(const ParsedOptions& options);
OptionParser ExportCandumpSyntax();
int ExportCandumpCommand(const ParsedOptions& options);
OptionParser ExportSignalsSyntax();
int ExportSignalsCommand(const ParsedOptions& options);
OptionParser BenchSignalsSyntax();
int BenchSignals(const ParsedOptions& options);
OptionParser ConvertSyntax();
int Convert(const ParsedOptions& options);
OptionParser DumpSyntax();
int Dump(const ParsedOptions& options);
OptionParser BenchFilesSyntax();
int BenchFiles(const ParsedOptions& options);
OptionParser BenchCandumpSyntax();
int BenchCandump(const ParsedOptions& options);
OptionParser BenchJournalSyntax();
int BenchJournal(const ParsedOptions& options);
OptionParser BenchInputsSyntax();
int BenchInputs(const ParsedOptions& options);
OptionParser SymxFromDbcSyntax();
int SymxFromDbc(const ParsedOptions& options);
OptionParser SymbolsSyntax();
int Symbols(const ParsedOptions& options);
OptionParser BenchDbcSyntax();
int BenchDbc(const ParsedOptions& options);
OptionParser StatsSyntax();
int Stats(const ParsedOptions& options);
OptionParser BenchStatsSyntax();
int BenchStats(const ParsedOptions& options);
OptionParser BenchCopyDataSyntax();
int BenchCopyData(const ParsedOptions& options);
OptionParser BenchWindowsSyntax();
int BenchWindows(const ParsedOptions& options);
OptionParser BenchLogsSyntax();
int BenchLogs(const ParsedOptions& options);
OptionParser MessagesSyntax();
int Messages(const ParsedOptions& options);
OptionParser BenchMessagesSyntax();
int BenchMessages(const ParsedOptions& options);
OptionParser BenchCliSyntax();
int BenchCli(const ParsedOptions& options);
OptionParser SearchSyntax();
int Search(const ParsedOptions& options);
OptionParser FindSignalSyntax();
int FindSignal(const ParsedOptions& options);
OptionParser BenchSearchSyntax();
int BenchSearch(const ParsedOptions& options);
OptionParser BenchViewerSyntax();
int BenchViewer(const ParsedOptions& options);

} // namespace canrx::cli

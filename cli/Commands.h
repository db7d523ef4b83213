#pragma once
// The subcommands of canrx-cli. Each takes the arguments after its own name and
// returns the process exit code (0 success, 1 failure, 2 usage error).

#include <string>
#include <vector>

namespace canrx::cli {

using Arguments = std::vector<std::string>;

int BenchStore(const Arguments& arguments);
int BenchLink(const Arguments& arguments);
int BenchSoak(const Arguments& arguments);
int Decode(const Arguments& arguments);
int BenchDecode(const Arguments& arguments);
int Import(const Arguments& arguments);
int ExportCsvCommand(const Arguments& arguments);
int ExportCandumpCommand(const Arguments& arguments);
int Dump(const Arguments& arguments);
int BenchFiles(const Arguments& arguments);
int BenchCandump(const Arguments& arguments);
int BenchJournal(const Arguments& arguments);
int BenchInputs(const Arguments& arguments);
int SymxFromDbc(const Arguments& arguments);
int BenchDbc(const Arguments& arguments);
int Stats(const Arguments& arguments);
int BenchStats(const Arguments& arguments);
int BenchCopyData(const Arguments& arguments);
int BenchWindows(const Arguments& arguments);

} // namespace canrx::cli

#pragma once
// canrx-cli export-signals as the bench runs it too: the symbol files read into a set, and
// logs exported through an extractor into one .mf4 or .csv file.

#include "cli/ConvertFiles.h"
#include "cli/InputReport.h"
#include "document/SignalExport.h"
#include "platform/Locale.h"
#include "symbols/SymbolDatabaseSet.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace canrx::cli {

struct SignalOptions {
    std::vector<std::string> patterns;
    std::optional<uint16_t> channel;
    SignalSpan span;
    std::optional<uint64_t> rasterMicros;
    bool relative = false;
    bool compress = false;
    ReportingSwitches reporting;
};

// Every symbol file read, "N:FILE" for channel N alone; nothing (message printed) when
// one cannot be read.
std::optional<SymbolDatabaseSet> ReadSymbolFiles(const std::vector<std::string>& given, const LocaleFormat& locale);

// The inputs merged by time into `output`, whose extension (.csv, else MF4) names the
// format; what went wrong is printed.
ConvertedFile ExportSignalFile(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
                               const SignalExtractor& extractor, const SignalOptions& options,
                               const LocaleFormat& locale);

} // namespace canrx::cli

#pragma once
// The file decoded signals go to, its form told by its name: ".csv" (any case) is wide
// CSV, any other name signal-level MF4.

#include "document/SignalCsv.h"
#include "document/SignalMf4.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace canrx {

struct SignalFileOptions {
    SignalCsvOptions csv;
    bool compressMf4 = false;  // DZ blocks
};

bool IsSignalCsvPath(const std::filesystem::path& path);

// The writer of `path`; null with the cause in `result` when the file cannot be begun.
std::unique_ptr<SignalOutput> OpenSignalFile(const std::filesystem::path& path,
                                             const std::vector<ExportedSignal>& chosen,
                                             const SignalFileOptions& options, Result& result);

} // namespace canrx

/*
 * Chooses CSV or MF4 output by the path's extension and passes on only the options that the chosen
 * form uses.
 */
#include "document/SignalFile.h"

#include <boost/algorithm/string/predicate.hpp>

namespace canrx {

bool IsSignalCsvPath(const std::filesystem::path& path)
{
    // The extension includes its dot and is compared ignoring case, so "a.CSV" is CSV but
    // "a.csv.gz" is not.
    return boost::algorithm::iequals(path.extension().string(), ".csv");
}

std::unique_ptr<SignalOutput> OpenSignalFile(const std::filesystem::path& path,
                                             const std::vector<ExportedSignal>& chosen,
                                             const SignalFileOptions& options, Result& result)
{
    if (IsSignalCsvPath(path))
        return OpenSignalCsv(path, chosen, options.csv, result);
    return OpenSignalMf4(path, chosen, options.compressMf4, result);
}

} // namespace canrx

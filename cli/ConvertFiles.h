#pragma once
// canrx-cli convert: inputs into one output (-o FILE), or each input into a folder of its
// own name (--to FORMAT -o OUTDIR). The output's format comes from its extension. Logs
// stream from the readers, merged by time, into the format table's writer; a .csv
// streams through the view's list; a .cmr is a document and keeps the window's limit.

#include "cli/InputReport.h"
#include "document/LogFormat.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace canrx::cli {

struct ConvertOptions {
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path output;
    std::optional<std::string> to;  // the format of a batch: asc, blf, mf4, log, csv, cmr
    LogChannelChoice channels;
    ReportingSwitches reporting;
    std::size_t limit = 0;  // telegrams a .cmr keeps (--limit)
    bool compress = false;  // the format's compressed form (--compress, MF4)
};

// What converting inputs into one output came to.
struct ConvertedFile {
    bool written = false;  // false: an input could not be read, or the output not written (said why)
    std::size_t telegrams = 0;
    std::size_t warnings = 0;
};

// The extension of the path, lower case, with its dot.
std::string LowerExtension(const std::filesystem::path& path);

// Whether a format writes the output's extension (.csv included), compressed when
// `compress`; said why when not.
bool OutputKnown(const std::filesystem::path& output, bool compress);
// Every input into `output`, whose extension names the format written.
ConvertedFile ConvertInto(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
                          const ConvertOptions& options);
// Each input (a folder stands for its files) into options.output, a folder, with its own
// name and the extension of options.to; a summary line at the end. The exit code: 1 only
// when an input failed.
int ConvertBatch(const ConvertOptions& options);

// Converts one input into one output.
using ConvertOne = std::function<ConvertedFile(const std::filesystem::path& input, const std::filesystem::path& output)>;
// Each input (a folder stands for its files) into `folder` with its own name and
// `extension`, by `convert`; a summary line at the end. The exit code: 1 only when an
// input failed.
int EachIntoFolder(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& folder,
                   const std::string& extension, const ConvertOne& convert);

} // namespace canrx::cli

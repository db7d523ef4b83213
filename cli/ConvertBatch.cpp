// canrx-cli convert IN... --to FORMAT -o OUTDIR: each input, and each file of a folder
// given as input, into OUTDIR under its own name with the format's extension. One input
// that fails does not stop the others; the summary line counts them.

#include "cli/Commands.h"
#include "cli/ConvertFiles.h"

#include "platform/FileIo.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace canrx::cli {

namespace {

// The files to convert: a folder stands for the regular files in it (not its hidden
// ones, nor those of its subfolders), in name order.
bool ExpandInputs(const std::vector<std::filesystem::path>& given, std::vector<std::filesystem::path>& files)
{
    for (const std::filesystem::path& input : given) {
        std::error_code error;
        if (!std::filesystem::is_directory(input, error)) {
            files.push_back(input);
            continue;
        }
        std::vector<std::filesystem::path> inFolder;
        for (std::filesystem::directory_iterator it(input, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            std::error_code kind;
            if (!name.empty() && name[0] != '.' && it->is_regular_file(kind))
                inFolder.push_back(it->path());
        }
        if (error) {
            std::fprintf(stderr, "canrx-cli: cannot read the folder %s: %s\n", input.c_str(), error.message().c_str());
            return false;
        }
        std::sort(inFolder.begin(), inFolder.end());
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return true;
}

} // namespace

int ConvertBatch(const ConvertOptions& options)
{
    const std::string extension = "." + *options.to;
    if (!OutputKnown("batch" + extension, options.compress))
        return ExitUsage;
    return EachIntoFolder(options.inputs, options.output, extension,
                          [&](const std::filesystem::path& input, const std::filesystem::path& output) {
                              return ConvertInto({input}, output, options);
                          });
}

int EachIntoFolder(const std::vector<std::filesystem::path>& given, const std::filesystem::path& folder,
                   const std::string& extension, const ConvertOne& convert)
{
    std::error_code error;
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "canrx-cli: with --to, -o names the folder to write into; %s is a file\n",
                     folder.c_str());
        return ExitUsage;
    }
    std::vector<std::filesystem::path> inputs;
    if (!ExpandInputs(given, inputs))
        return ExitFailed;
    if (inputs.empty()) {
        std::fprintf(stderr, "canrx-cli: the folders given hold no file to convert\n");
        return ExitFailed;
    }
    if (!std::filesystem::create_directories(folder, error) && error) {
        std::fprintf(stderr, "canrx-cli: cannot make the folder %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return ExitFailed;
    }

    const bool progress = ::isatty(STDERR_FILENO) == 1;
    std::map<std::filesystem::path, std::filesystem::path> written;  // output -> the input it came from
    std::size_t converted = 0;
    std::size_t failed = 0;
    std::size_t telegrams = 0;
    std::size_t warnings = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::filesystem::path& input = inputs[i];
        std::filesystem::path output = folder / input.filename();
        output.replace_extension(extension);
        if (progress)
            std::fprintf(stderr, "canrx-cli: [%zu/%zu] %s -> %s\n", i + 1, inputs.size(), input.c_str(),
                         output.c_str());
        // Two inputs of one name (drive.asc, drive.blf) would write one output.
        if (const auto earlier = written.find(output); earlier != written.end()) {
            std::fprintf(stderr, "canrx-cli: %s is not converted: %s was written from %s already\n", input.c_str(),
                         output.c_str(), earlier->second.c_str());
            ++failed;
            continue;
        }
        const ConvertedFile done = convert(input, output);
        telegrams += done.telegrams;
        warnings += done.warnings;
        if (done.written) {
            ++converted;
            written.emplace(output, input);
        } else {
            ++failed;
        }
    }
    std::fprintf(stderr, "canrx-cli: %zu file%s converted, %zu telegram%s, %zu warning%s, %zu failed\n", converted,
                 converted == 1 ? "" : "s", telegrams, telegrams == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s", failed);
    return failed == 0 ? ExitSuccess : ExitFailed;
}

} // namespace canrx::cli

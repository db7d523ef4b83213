// canrx-cli bench candump [--lines N] [--keep DIR] [--import FILE]: generates a candump
// log of 1,000,000 lines (by default) and reports the time to read it alone, to import it
// into a document as the window does (read, then every record through the store), and
// to export the resulting 1,000,000 telegrams as a candump log again. --import FILE only
// imports that log and prints the time, for comparisons with other readers of one file.

#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/ScratchFolder.h"

#include "document/CandumpLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace canrx::cli {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The mix candump -l writes on a busy vehicle bus: 2,000 identifiers (every fourth
// extended), 0 to 8 data bytes, one line in 50 a CAN FD frame of up to 64 bytes, a few
// remote frames and error frames, one frame every 100 microseconds.
std::string GenerateLog(std::size_t lines)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    static constexpr std::size_t FdLengths[] = {12, 16, 20, 24, 32, 48, 64};
    std::mt19937 random(11);
    std::string log;
    log.reserve(lines * 48);
    char line[256];
    for (std::size_t i = 0; i < lines; ++i) {
        const uint64_t micros = 1'700'000'000'000'000ull + i * 100;
        int n = std::snprintf(line, sizeof line, "(%010llu.%06llu) can0 ", static_cast<unsigned long long>(micros / 1000000),
                              static_cast<unsigned long long>(micros % 1000000));
        const uint32_t r = random();
        const uint32_t key = (r >> 10) % 2000;
        if (r % 1000 == 0) {
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "20000088#0000080800000000");
        } else {
            const bool extended = key % 4 == 3;
            n += extended ? std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%08X#", 0x18FF0000u + key)
                          : std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%03X#", 0x100u + key % 0x600);
            std::size_t bytes = key % 9;
            if (r % 500 == 2) {
                line[n++] = 'R';
                bytes = 0;
            } else if (r % 50 == 3) {
                line[n++] = '#';
                line[n++] = '1';
                bytes = FdLengths[key % 7];
            }
            for (std::size_t b = 0; b < bytes; ++b) {
                const uint32_t byte = random() & 0xFF;
                line[n++] = Hex[byte >> 4];
                line[n++] = Hex[byte & 0xF];
            }
        }
        line[n++] = '\n';
        log.append(line, static_cast<std::size_t>(n));
    }
    return log;
}

bool ImportInto(DocumentSession& session, const std::filesystem::path& log, double& seconds)
{
    const auto start = Clock::now();
    const bool ok = session.AddInput(log, true);
    seconds = Seconds(Clock::now() - start);
    return ok && session.Warnings().Count() == 0;
}

} // namespace

OptionParser BenchCandumpSyntax()
{
    OptionParser syntax("canrx-cli bench candump",
                        "read, import and export a generated 1,000,000-line candump log; report times");
    syntax.Whole("--lines", "N", 1, UINT32_MAX, "lines in the generated log (default 1,000,000)");
    syntax.Value("--keep", "DIR", "write the files into this folder and keep them (default: a scratch folder)");
    syntax.Value("--import", "FILE", "only time the import of this log");
    return syntax;
}

int BenchCandump(const ParsedOptions& options)
{
    const std::size_t lines = options.Whole("--lines").value_or(CandumpRecordLimit);
    auto path = [&](const char* option) {
        const auto text = options.Text(option);
        return text ? std::optional<std::filesystem::path>(*text) : std::nullopt;
    };
    const std::optional<std::filesystem::path> keep = path("--keep");
    const std::optional<std::filesystem::path> importOnly = path("--import");
    if (importOnly) {
        DocumentSession session;
        double seconds = 0;
        if (!ImportInto(session, *importOnly, seconds))
            return 1;
        std::printf("import: %.3f s (%zu rows)\n", seconds, session.Doc().Store().ScrollSize());
        return 0;
    }

    const ScratchFolder scratch(keep);
    if (!Reported(scratch.Created()))
        return 1;
    const std::filesystem::path& folder = scratch.Path();
    const auto logPath = folder / "bench.log";
    const auto exportPath = folder / "export.log";
    {
        const std::string log = GenerateLog(lines);
        std::ofstream out(logPath, std::ios::binary);
        out.write(log.data(), static_cast<std::streamsize>(log.size()));
        if (!out) {
            std::fprintf(stderr, "canrx-cli: cannot write %s\n", logPath.c_str());
            return 1;
        }
    }
    std::printf("candump log: %zu lines, %ju bytes\n", lines, static_cast<uintmax_t>(std::filesystem::file_size(logPath)));

    // The reader alone hands its records to a sink that only counts them.
    std::size_t handed = 0;
    auto start = Clock::now();
    const CandumpRecords read = ReadCandumpFile(logPath, CandumpRecordLimit, [&handed](const auto& records) {
        handed += records.size();
    });
    const double readOnly = Seconds(Clock::now() - start);
    if (!Reported(read.result) || read.badLineCount > 0) {
        std::fprintf(stderr, "canrx-cli: %s\n", read.BadLineReport().c_str());
        return 1;
    }

    DocumentSession session;
    double import = 0;
    if (!ImportInto(session, logPath, import))
        return 1;
    const std::size_t rows = session.Doc().Store().ScrollSize();

    start = Clock::now();
    if (!Reported(session.Doc().ExportCandump(exportPath)))
        return 1;
    const double exported = Seconds(Clock::now() - start);

    std::printf("read the log alone:    %7.3f s  (%zu records)\n", readOnly, handed);
    std::printf("import into the store: %7.3f s  (%zu rows; target <= 0.4 s)\n", import, rows);
    std::printf("export as candump log: %7.3f s  (%ju bytes; target <= 0.5 s)\n", exported,
                static_cast<uintmax_t>(std::filesystem::file_size(exportPath)));
    return 0;
}

} // namespace canrx::cli

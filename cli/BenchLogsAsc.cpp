// The ASC part of `canrx-cli bench logs`: the frames written as an ASC log and read back,
// each the best of three passes; and a sparse file of gigabytes of zeros behind an ASC
// header read through, with the lines skipped and the peak memory.

#include "cli/BenchLogs.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"  // Reported
#include "cli/ProcessMemory.h"
#include "cli/ScratchFolder.h"

#include "document/AscLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

using Clock = BenchClock;
constexpr auto Seconds = BenchSeconds;

std::optional<double> TimeWrite(const std::filesystem::path& path, const std::vector<LogRecord>& records)
{
    const auto start = Clock::now();
    Result result;
    auto writer = OpenAscWriter(path, result);
    if (writer)
        result = writer->Write(records);
    if (result)
        result = writer->Finish();
    if (!Reported(result))
        return std::nullopt;
    return Seconds(Clock::now() - start);
}

// The reader hands its records to a batch that is only counted, as a store would take them.
std::optional<double> TimeRead(const std::filesystem::path& path, std::size_t& count, std::size_t& skipped)
{
    const auto start = Clock::now();
    Result result;
    auto reader = OpenAscReader(path, result);
    if (!Reported(result))
        return std::nullopt;
    std::vector<LogRecord> batch;
    batch.reserve(4096);
    count = 0;
    while (reader->Read(batch, 4096)) {
        count += batch.size();
        batch.clear();
    }
    if (!Reported(reader->Failure()))
        return std::nullopt;
    skipped = reader->Report().skippedCount;
    return Seconds(Clock::now() - start);
}

} // namespace

bool BenchAsc(const std::filesystem::path& folder, const std::vector<LogRecord>& records, bool python)
{
    const auto path = folder / "bench.asc";
    // The best of three passes each, so that a moment in which the machine does something
    // else does not decide.
    double write = 1e9, read = 1e9;
    std::size_t count = 0, skipped = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const auto written = TimeWrite(path, records);
        const auto taken = written ? TimeRead(path, count, skipped) : std::nullopt;
        if (!taken)
            return false;
        write = std::min(write, *written);
        read = std::min(read, *taken);
    }
    if (count != records.size() || skipped) {
        std::fprintf(stderr, "canrx-cli: frames read back %zu of %zu, lines skipped %zu\n", count, records.size(),
                     skipped);
        return false;
    }
    std::printf("ASC log: %zu classic frames, %ju bytes\n", records.size(),
                static_cast<uintmax_t>(std::filesystem::file_size(path)));
    std::printf("write:            %7.3f s  (target <= 0.4 s)\n", write);
    std::printf("read:             %7.3f s  (target <= 0.4 s)\n", read);
    if (python)
        if (const auto pythonSeconds = PythonReaderSeconds("ASCReader", path, records.size()))
            std::printf("python-can read:  %7.3f s  (ours %.1f times as fast)\n", *pythonSeconds, *pythonSeconds / read);
    return true;
}

// An ASC header, then garbage: the file holds the header and grows sparse to its size.
bool BenchAscGarbage(const std::filesystem::path& folder, uint64_t gigabytes)
{
    const auto path = folder / "garbage.asc";
    {
        std::ofstream out(path, std::ios::binary);
        out << "date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\n0.1 1 123 Rx d 1 01\n";
    }
    std::error_code error;
    std::filesystem::resize_file(path, gigabytes << 30, error);
    if (error) {
        std::fprintf(stderr, "canrx-cli: cannot make %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    ResetPeakResident();
    const std::size_t before = PeakResidentKiB();
    std::size_t count = 0, skipped = 0;
    const auto seconds = TimeRead(path, count, skipped);
    if (!seconds)
        return false;
    std::printf("garbage: %ju GB read in %.3f s, %zu records, %zu lines skipped, peak memory +%zu KiB\n",
                static_cast<uintmax_t>(gigabytes), *seconds, count, skipped, PeakResidentKiB() - before);
    return true;
}

} // namespace canrx::cli


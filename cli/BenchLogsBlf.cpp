// The BLF part of `canrx-cli bench logs`: the frames written as a BLF file and read back,
// each timed alone; and a BLF file of M megabytes written and read through, with the
// peak resident memory while reading: what a window keeps is bounded by its store, so the
// reader's own share must not grow with the file.

#include "cli/BenchLogs.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/ProcessMemory.h"
#include "cli/ScratchFolder.h"

#include "document/BlfLog.h"
#include "platform/Locale.h"


#include <chrono>
#include <cstdio>
#include <optional>

namespace canrx::cli {

namespace {

using Clock = BenchClock;
constexpr auto Seconds = BenchSeconds;

constexpr std::size_t Batch = 4096;

// Writes the records `rounds` times over (later rounds later in time). False with the
// message printed when writing failed.
bool WriteBlf(const std::filesystem::path& path, std::vector<LogRecord>& records, std::size_t rounds)
{
    Result result;
    auto writer = BlfLogFormat().openWriter(path, result);
    if (!Reported(result))
        return false;
    const uint64_t span = records.size() * 100;
    for (std::size_t round = 0; round < rounds; ++round) {
        if (round > 0)
            for (LogRecord& record : records) {
                const uint64_t micros = record.telegram.Time().TotalMicros() + span;
                const auto sub = static_cast<uint32_t>(micros % 1000000);
                record.telegram.SetTime({static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(sub / 1000),
                                         static_cast<uint16_t>(sub % 1000)});
            }
        for (std::size_t at = 0; at < records.size(); at += Batch)
            if (!Reported(writer->Write(std::span(records).subspan(at, std::min(Batch, records.size() - at)))))
                return false;
    }
    return Reported(writer->Finish());
}

// Every record of the file; the count, or nothing with the message printed.
std::optional<std::size_t> ReadBlf(const std::filesystem::path& path)
{
    Result result;
    auto reader = BlfLogFormat().openReader(path, result);
    if (!Reported(result))
        return std::nullopt;
    return CountLogRecords(*reader, "BLF");
}

} // namespace

bool BenchBlf(const std::filesystem::path& folder, const std::vector<LogRecord>& records, bool python)
{
    const auto path = folder / "bench.blf";
    const std::size_t frames = records.size();
    std::vector<LogRecord> written(records);
    auto start = Clock::now();
    if (!WriteBlf(path, written, 1))
        return false;
    const double writeSeconds = Seconds(Clock::now() - start);
    start = Clock::now();
    const auto read = ReadBlf(path);
    const double readSeconds = Seconds(Clock::now() - start);
    if (!read)
        return false;
    if (*read != frames) {
        std::fprintf(stderr, "canrx-cli: frames read %zu of %zu\n", *read, frames);
        return false;
    }
    std::printf("BLF of %zu classic frames: %ju bytes\n", frames,
                static_cast<uintmax_t>(std::filesystem::file_size(path)));
    std::printf("write:            %7.3f s  (target <= 0.4 s)\n", writeSeconds);
    std::printf("read:             %7.3f s  (target <= 0.25 s)\n", readSeconds);
    if (python)
        if (const auto pythonSeconds = PythonReaderSeconds("BLFReader", path, frames))
            std::printf("python-can read:  %7.3f s  (ours %.1f times as fast)\n", *pythonSeconds,
                        *pythonSeconds / readSeconds);
    return true;
}

bool BenchBlfLarge(const std::filesystem::path& folder, std::vector<LogRecord>& records, std::size_t largeMegabytes)
{
    const auto path = folder / "round.blf";
    if (!WriteBlf(path, records, 1))
        return false;
    const auto largePath = folder / "large.blf";
    const uint64_t bytesPerRound = std::filesystem::file_size(path);
    const std::size_t rounds =
        static_cast<std::size_t>((largeMegabytes * (1ull << 20) + bytesPerRound - 1) / bytesPerRound);
    auto start = Clock::now();
    if (!WriteBlf(largePath, records, rounds))
        return false;
    const double largeWritten = Seconds(Clock::now() - start);
    std::filesystem::remove(path);
    records = {};
    records.shrink_to_fit();
    const std::size_t before = ResidentKiB();
    const bool reset = ResetPeakResident();
    start = Clock::now();
    const auto largeRead = ReadBlf(largePath);
    const double largeSeconds = Seconds(Clock::now() - start);
    if (!largeRead)
        return false;
    const std::size_t peak = PeakResidentKiB();
    std::printf("large BLF: %ju bytes, %zu frames; written in %.1f s, read in %.1f s\n",
                static_cast<uintmax_t>(std::filesystem::file_size(largePath)), *largeRead, largeWritten, largeSeconds);
    std::printf("resident while reading it: %zu KiB before, peak %zu KiB (+%zu KiB)%s\n", before, peak,
                peak > before ? peak - before : 0, reset ? "" : " (peak not reset: it covers the whole run)");
    return true;
}

} // namespace canrx::cli

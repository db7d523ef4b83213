// The MF4 part of `canrx-cli bench logs`: the frames written as an MF4 file (plain and
// deflated) and read back, each timed alone; and an MF4 file of M megabytes written and
// read through, with the peak resident memory while reading, which must not grow with
// the file.

#include "cli/BenchLogs.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/ProcessMemory.h"

#include "document/Mf4Log.h"

#include <cstdio>
#include <optional>

namespace canrx::cli {

namespace {

using Clock = BenchClock;
constexpr auto Seconds = BenchSeconds;

constexpr std::size_t Batch = 4096;

// Writes the records `rounds` times over, each round later in time by the span of the
// records. False with the message printed when writing failed.
bool WriteMf4(const std::filesystem::path& path, const std::vector<LogRecord>& records, bool compressed,
              std::size_t rounds = 1)
{
    Result result;
    auto writer = OpenMf4Writer(path, compressed, result);
    if (!Reported(result))
        return false;
    std::vector<LogRecord> batch;
    const uint64_t span = records.size() * 100;
    for (std::size_t round = 0; round < rounds; ++round)
        for (std::size_t at = 0; at < records.size(); at += Batch) {
            batch.assign(records.begin() + static_cast<long>(at),
                         records.begin() + static_cast<long>(std::min(records.size(), at + Batch)));
            if (round > 0)
                for (LogRecord& record : batch) {
                    const uint64_t micros = record.telegram.Time().TotalMicros() + span * round;
                    const auto sub = static_cast<uint32_t>(micros % 1000000);
                    record.telegram.SetTime({static_cast<uint32_t>(micros / 1000000),
                                             static_cast<uint16_t>(sub / 1000), static_cast<uint16_t>(sub % 1000)});
                }
            if (!Reported(writer->Write(batch)))
                return false;
        }
    return Reported(writer->Finish());
}

// Every record of the file; the count, or nothing with the message printed.
std::optional<std::size_t> ReadMf4(const std::filesystem::path& path)
{
    Result result;
    auto reader = OpenMf4Reader(path, result);
    if (!Reported(result))
        return std::nullopt;
    return CountLogRecords(*reader, "MF4");
}

} // namespace

bool BenchMf4(const std::filesystem::path& folder, const std::vector<LogRecord>& records)
{
    for (const bool compressed : {false, true}) {
        const auto path = folder / (compressed ? "bench-deflated.mf4" : "bench.mf4");
        auto start = Clock::now();
        if (!WriteMf4(path, records, compressed))
            return false;
        const double writeSeconds = Seconds(Clock::now() - start);
        start = Clock::now();
        const auto read = ReadMf4(path);
        const double readSeconds = Seconds(Clock::now() - start);
        if (!read)
            return false;
        if (*read != records.size()) {
            std::fprintf(stderr, "canrx-cli: frames read %zu of %zu\n", *read, records.size());
            return false;
        }
        std::printf("MF4 of %zu classic frames, %s: %ju bytes\n", records.size(), compressed ? "deflated" : "plain",
                    static_cast<uintmax_t>(std::filesystem::file_size(path)));
        std::printf("write:            %7.3f s  (target <= %s s)\n", writeSeconds, compressed ? "1.5" : "0.4");
        std::printf("read:             %7.3f s  (target <= 0.3 s)\n", readSeconds);
    }
    return true;
}

bool BenchMf4Large(const std::filesystem::path& folder, const std::vector<LogRecord>& records,
                   std::size_t largeMegabytes)
{
    const auto path = folder / "large.mf4";
    // 84 bytes a record in the data group, as the writer lays data frames out.
    const uint64_t bytesPerRound = records.size() * 84;
    const std::size_t rounds =
        static_cast<std::size_t>((largeMegabytes * (1ull << 20) + bytesPerRound - 1) / bytesPerRound);
    auto start = Clock::now();
    if (!WriteMf4(path, records, false, rounds))
        return false;
    const double written = Seconds(Clock::now() - start);
    const std::size_t before = ResidentKiB();
    const bool reset = ResetPeakResident();
    start = Clock::now();
    const auto read = ReadMf4(path);
    const double readSeconds = Seconds(Clock::now() - start);
    if (!read)
        return false;
    const std::size_t peak = PeakResidentKiB();
    std::printf("large MF4: %ju bytes, %zu frames; written in %.1f s, read in %.1f s\n",
                static_cast<uintmax_t>(std::filesystem::file_size(path)), *read, written, readSeconds);
    std::printf("resident while reading it: %zu KiB before, peak %zu KiB (+%zu KiB, target <= 64 MiB)%s\n", before,
                peak, peak > before ? peak - before : 0, reset ? "" : " (peak not reset: it covers the whole run)");
    std::filesystem::remove(path);
    return true;
}

} // namespace canrx::cli

// canrx-cli bench logs-blf [--frames N] [--large-mb M] [--keep DIR]: writes 1,000,000
// classic frames (by default) as a BLF file and reads them back, each timed alone, then
// lets python-can's BLF reader read the same file in the same run for the ratio. Last,
// writes a BLF file of M megabytes (1024 by default; 0 leaves it out) and reads it
// through, reporting the peak resident memory while reading: what a window keeps is
// bounded by its store, so the reader's own share must not grow with the file.

#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/OptionValues.h"
#include "cli/ProcessMemory.h"
#include "cli/ScratchFolder.h"

#include "document/BlfLog.h"
#include "platform/Locale.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

namespace canrx::cli {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A busy vehicle bus: 2,000 identifiers (every fourth extended), 0 to 8 data bytes, two
// channels, one frame every 100 microseconds from `firstMicros` on.
std::vector<LogRecord> ClassicFrames(std::size_t count, uint64_t firstMicros, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<LogRecord> records(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t r = random();
        const uint32_t key = (r >> 10) % 2000;
        const bool extended = key % 4 == 3;
        const uint8_t length = key % 9;
        RxTelegram& telegram = records[i].telegram;
        telegram.SetInfo(static_cast<uint16_t>(length | (extended ? RxInfo::Extended : 0)));
        telegram.SetIdentifier(extended ? 0x18FF0000u + key : 0x100u + key % 0x600);
        const uint64_t micros = firstMicros + i * 100;
        const auto sub = static_cast<uint32_t>(micros % 1000000);
        telegram.SetTime({static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(sub / 1000),
                          static_cast<uint16_t>(sub % 1000)});
        const uint32_t bytes = random();
        for (uint8_t b = 0; b < length; ++b)
            telegram.Data()[b] = static_cast<uint8_t>(bytes >> (8 * (b % 4)) ^ b);
        records[i].channel = static_cast<uint16_t>(1 + (r & 1));
    }
    return records;
}

constexpr std::size_t Batch = 4096;
constexpr uint64_t FirstMicros = 1'700'000'000'000'000ull;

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

// Reads every record into a batch that is emptied each time, as the window hands each
// batch to its store; the count, or nothing with the message printed.
std::optional<std::size_t> ReadBlf(const std::filesystem::path& path)
{
    Result result;
    auto reader = BlfLogFormat().openReader(path, result);
    if (!Reported(result))
        return std::nullopt;
    std::vector<LogRecord> batch;
    batch.reserve(Batch);
    std::size_t count = 0;
    while (reader->Read(batch, Batch)) {
        count += batch.size();
        batch.clear();
    }
    if (!Reported(reader->Failure()))
        return std::nullopt;
    if (reader->Report().skippedCount > 0) {
        std::fprintf(stderr, "canrx-cli: %s\n", reader->Report().SkippedReport("BLF").c_str());
        return std::nullopt;
    }
    return count;
}

// python-can's reader over the file, timed inside Python so that starting the interpreter
// is not counted; nothing when python-can is missing.
std::optional<double> PythonReads(const std::filesystem::path& path, std::size_t expected)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import sys, time, can\n"
                        "start = time.perf_counter()\n"
                        "n = sum(1 for _ in can.BLFReader(sys.argv[1]))\n"
                        "print(n, time.perf_counter() - start)\n",
                  QString::fromStdString(path.string())});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "python-can could not read the file: %s\n", python.readAllStandardError().constData());
        return std::nullopt;
    }
    const QStringList answer = QString::fromUtf8(python.readAllStandardOutput()).split(' ');
    if (answer.size() != 2 || answer[0].toULongLong() != expected) {
        std::fprintf(stderr, "python-can read %s frames, not %zu\n", qPrintable(answer.value(0)), expected);
        return std::nullopt;
    }
    return answer[1].trimmed().toDouble();
}

} // namespace

int BenchLogsBlf(const Arguments& arguments)
{
    std::size_t frames = 1'000'000;
    std::size_t largeMegabytes = 1024;
    std::optional<std::filesystem::path> keep;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--frames" && i + 1 < arguments.size())
            frames = std::strtoull(arguments[++i].c_str(), nullptr, 10);
        else if (arguments[i] == "--large-mb" && i + 1 < arguments.size())
            largeMegabytes = std::strtoull(arguments[++i].c_str(), nullptr, 10);
        else if (arguments[i] == "--keep" && i + 1 < arguments.size())
            keep = arguments[++i];
        else
            return UnknownOption(arguments[i]);
    }
    const ScratchFolder scratch(keep);
    if (!Reported(scratch.Created()))
        return 1;
    const auto path = scratch / "bench.blf";

    std::vector<LogRecord> records = ClassicFrames(frames, FirstMicros, 11);
    auto start = Clock::now();
    if (!WriteBlf(path, records, 1))
        return 1;
    const double written = Seconds(Clock::now() - start);
    start = Clock::now();
    const auto read = ReadBlf(path);
    const double readSeconds = Seconds(Clock::now() - start);
    if (!read)
        return 1;
    if (*read != frames) {
        std::fprintf(stderr, "canrx-cli: read %zu frames of %zu\n", *read, frames);
        return 1;
    }
    std::printf("BLF of %zu classic frames: %ju bytes\n", frames,
                static_cast<uintmax_t>(std::filesystem::file_size(path)));
    std::printf("write:            %7.3f s  (target <= 0.4 s)\n", written);
    std::printf("read:             %7.3f s  (target <= 0.25 s)\n", readSeconds);
    if (const auto python = PythonReads(path, frames))
        std::printf("python-can read:  %7.3f s  (%.1f times our read)\n", *python, *python / readSeconds);
    else
        std::printf("python-can read:  not measured\n");

    if (largeMegabytes == 0)
        return 0;
    const auto largePath = scratch / "large.blf";
    const uint64_t bytesPerRound = std::filesystem::file_size(path);
    const std::size_t rounds =
        static_cast<std::size_t>((largeMegabytes * (1ull << 20) + bytesPerRound - 1) / bytesPerRound);
    records = ClassicFrames(frames, FirstMicros, 11);
    start = Clock::now();
    if (!WriteBlf(largePath, records, rounds))
        return 1;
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
        return 1;
    const std::size_t peak = PeakResidentKiB();
    std::printf("large BLF: %ju bytes, %zu frames; written in %.1f s, read in %.1f s\n",
                static_cast<uintmax_t>(std::filesystem::file_size(largePath)), *largeRead, largeWritten, largeSeconds);
    std::printf("resident while reading it: %zu KiB before, peak %zu KiB (+%zu KiB)%s\n", before, peak,
                peak > before ? peak - before : 0, reset ? "" : " (peak not reset: it covers the whole run)");
    return 0;
}

} // namespace canrx::cli

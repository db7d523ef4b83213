// canrx-cli bench logs [--frames N] [--keep DIR] [--no-python]: writes 1,000,000
// classic frames (by default) as an ASC log, reads the log back, and has python-can's ASC
// reader read the same file in the same run; reports the times and the ratio.
// --garbage GB reads a sparse file of that many gigabytes of zeros behind an ASC header
// instead and reports the time, the lines skipped and the peak memory.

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

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A busy vehicle bus on two channels: 2,000 identifiers (every fourth extended), 0 to 8
// data bytes, a few remote frames and sent frames, one frame every 100 microseconds.
std::vector<LogRecord> GenerateFrames(std::size_t count)
{
    std::mt19937 random(24);
    std::vector<LogRecord> records(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t micros = 1'700'000'000'000'000ull + i * 100;
        const uint32_t r = random();
        const uint32_t key = (r >> 10) % 2000;
        const bool extended = key % 4 == 3;
        LogRecord& record = records[i];
        record.channel = static_cast<uint16_t>(1 + (r & 1));
        RxTelegram& telegram = record.telegram;
        telegram.SetTime({static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(micros % 1000000 / 1000),
                          static_cast<uint16_t>(micros % 1000)});
        auto dlc = static_cast<uint16_t>(key % 9);
        uint16_t info = static_cast<uint16_t>(dlc | (extended ? RxInfo::Extended : 0));
        if (r % 500 == 2)
            info |= RxInfo::Remote;
        if (r % 20 == 3)
            info |= RxInfo::SelfReceived;
        telegram.SetInfo(info);
        telegram.SetIdentifier(extended ? 0x18FF0000u + key : 0x100u + key % 0x600);
        if (!(info & RxInfo::Remote))
            for (uint16_t b = 0; b < dlc; ++b)
                telegram.Data()[b] = static_cast<uint8_t>(random());
    }
    return records;
}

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

// python-can's reader on the same file, timed by python itself so that the start of the
// interpreter does not count.
std::optional<double> TimePythonCan(const std::filesystem::path& path, std::size_t& count)
{
    const std::string command = "/usr/bin/python3 -c \"import can, sys, time\n"
                                "start = time.perf_counter()\n"
                                "n = sum(1 for _ in can.ASCReader(sys.argv[1]))\n"
                                "print(n, time.perf_counter() - start)\" '"
                              + path.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    unsigned long long n = 0;
    double seconds = 0;
    const int got = std::fscanf(pipe, "%llu %lf", &n, &seconds);
    if (::pclose(pipe) != 0 || got != 2)
        return std::nullopt;
    count = static_cast<std::size_t>(n);
    return seconds;
}

// An ASC header, then garbage: the file holds the header and grows sparse to its size.
int ReadGarbage(const std::filesystem::path& path, uint64_t gigabytes)
{
    {
        std::ofstream out(path, std::ios::binary);
        out << "date Sun Dec 13 07:06:27.123 pm 2026\nbase hex  timestamps absolute\n0.1 1 123 Rx d 1 01\n";
    }
    std::error_code error;
    std::filesystem::resize_file(path, gigabytes << 30, error);
    if (error) {
        std::fprintf(stderr, "canrx-cli: cannot make %s: %s\n", path.c_str(), error.message().c_str());
        return ExitFailed;
    }
    ResetPeakResident();
    const std::size_t before = PeakResidentKiB();
    std::size_t count = 0, skipped = 0;
    const auto seconds = TimeRead(path, count, skipped);
    if (!seconds)
        return ExitFailed;
    std::printf("garbage: %ju GB read in %.3f s, %zu records, %zu lines skipped, peak memory +%zu KiB\n",
                static_cast<uintmax_t>(gigabytes), *seconds, count, skipped, PeakResidentKiB() - before);
    return ExitSuccess;
}

} // namespace

OptionParser BenchLogsSyntax()
{
    OptionParser syntax("canrx-cli bench logs",
                        "write and read 1,000,000 classic frames as ASC; python-can's reader on the same file");
    syntax.Whole("--frames", "N", 1, 100'000'000, "frames in the generated logs (default 1,000,000)")
        .Takes("a positive number");
    syntax.Value("--keep", "DIR", "write the files into this folder and keep them (default: a scratch folder)");
    syntax.Whole("--garbage", "GB", 1, 1000, "only read a sparse file of this many gigabytes of zeros as ASC")
        .Takes("a number of gigabytes");
    syntax.Switch("--no-python", "leave python-can's readers out");
    return syntax;
}

int BenchLogs(const ParsedOptions& options)
{
    const std::size_t frames = options.Whole("--frames").value_or(1'000'000);
    std::optional<std::filesystem::path> keep;
    if (const auto text = options.Text("--keep"))
        keep = *text;
    const bool python = !options.Has("--no-python");
    const uint64_t garbage = options.Whole("--garbage").value_or(0);
    const ScratchFolder scratch(keep);
    if (!Reported(scratch.Created()))
        return ExitFailed;
    const auto path = scratch / "bench.asc";
    if (garbage)
        return ReadGarbage(path, garbage);
    const std::vector<LogRecord> records = GenerateFrames(frames);

    // The best of three passes each, so that a moment in which the machine does something
    // else does not decide.
    double write = 1e9, read = 1e9;
    std::size_t count = 0, skipped = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const auto written = TimeWrite(path, records);
        const auto taken = written ? TimeRead(path, count, skipped) : std::nullopt;
        if (!taken)
            return ExitFailed;
        write = std::min(write, *written);
        read = std::min(read, *taken);
    }
    if (count != frames || skipped) {
        std::fprintf(stderr, "canrx-cli: read %zu of %zu frames back, %zu lines skipped\n", count, frames, skipped);
        return ExitFailed;
    }
    std::printf("ASC log: %zu classic frames, %ju bytes\n", frames,
                static_cast<uintmax_t>(std::filesystem::file_size(path)));
    std::printf("write:            %7.3f s  (target <= 0.4 s)\n", write);
    std::printf("read:             %7.3f s  (target <= 0.4 s)\n", read);
    if (python) {
        std::size_t pythonCount = 0;
        const auto pythonSeconds = TimePythonCan(path, pythonCount);
        if (!pythonSeconds)
            std::printf("python-can read:  not run (/usr/bin/python3 with python-can is missing)\n");
        else
            std::printf("python-can read:  %7.3f s  (%zu frames; ours %.1f times as fast)\n", *pythonSeconds,
                        pythonCount, *pythonSeconds / read);
    }
    return ExitSuccess;
}

} // namespace canrx::cli

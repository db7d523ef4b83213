// canrx-cli bench logs: every log format that has a peer written and read over the same
// generated frames, with the peer's reader on the same file in the same run.

#include "cli/BenchLogs.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"  // Reported
#include "cli/ScratchFolder.h"

#include <cstdio>
#include <random>
#include <string>

namespace canrx::cli {

// Each Read refills the one batch, and clear keeps its capacity, so the vector is reserved once
// for the whole file. Read returning false does not say whether the file ended or failed, so
// Failure is asked only after the loop.
std::optional<std::size_t> CountLogRecords(LogReader& reader, std::string_view formatName)
{
    constexpr std::size_t Batch = 4096;
    std::vector<LogRecord> batch;
    batch.reserve(Batch);
    std::size_t count = 0;
    while (reader.Read(batch, Batch)) {
        count += batch.size();
        batch.clear();
    }
    if (!Reported(reader.Failure()))
        return std::nullopt;
    // Any skipped record makes the count worthless for comparison with the frames written, so it
    // is printed and no count is returned.
    if (reader.Report().skippedCount > 0) {
        std::fprintf(stderr, "canrx-cli: %s\n", reader.Report().SkippedReport(formatName).c_str());
        return std::nullopt;
    }
    return count;
}

double BenchSeconds(BenchClock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

std::vector<LogRecord> BenchLogFrames(std::size_t count)
{
    // A fixed seed gives every run the same frames, so file sizes and timings compare from run to
    // run.
    std::mt19937 random(24);
    std::vector<LogRecord> records(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t micros = 1'700'000'000'000'000ull + i * 100;
        const uint32_t r = random();
        // Bits above the tenth give a key in 0..1999; a key with remainder 3 modulo 4 marks an
        // extended frame, one key in four.
        const uint32_t key = (r >> 10) % 2000;
        const bool extended = key % 4 == 3;
        LogRecord& record = records[i];
        // The lowest bit of r picks channel 1 or 2.
        record.channel = static_cast<uint16_t>(1 + (r & 1));
        RxTelegram& telegram = record.telegram;
        // The microseconds split into seconds, milliseconds and the rest; for example 123456 µs
        // past a second gives 123 ms and 456 µs.
        telegram.SetTime({static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(micros % 1000000 / 1000),
                          static_cast<uint16_t>(micros % 1000)});
        // The length follows the key: key 13 gives 4 data bytes and the standard identifier 0x10D.
        auto dlc = static_cast<uint16_t>(key % 9);
        uint16_t info = static_cast<uint16_t>(dlc | (extended ? RxInfo::Extended : 0));
        // Both tests use the same r, so about one frame in 500 is remote and one in 20
        // self-received, and a frame can be both.
        if (r % 500 == 2)
            info |= RxInfo::Remote;
        if (r % 20 == 3)
            info |= RxInfo::SelfReceived;
        telegram.SetInfo(info);
        telegram.SetIdentifier(extended ? 0x18FF0000u + key : 0x100u + key % 0x600);
        // Remote frames draw no data bytes, so they also take no numbers from the generator.
        if (!(info & RxInfo::Remote))
            for (uint16_t b = 0; b < dlc; ++b)
                telegram.Data()[b] = static_cast<uint8_t>(random());
    }
    return records;
}

std::optional<double> PythonReaderSeconds(std::string_view readerClass, const std::filesystem::path& path,
                                          std::size_t expected)
{
    // The script times only the iteration over the reader inside Python, and prints the count and
    // the seconds. The file arrives as argv[1], and stderr is dropped.
    const std::string command = "/usr/bin/python3 -c \"import can, sys, time\n"
                                "start = time.perf_counter()\n"
                                "n = sum(1 for _ in can." + std::string(readerClass) + "(sys.argv[1]))\n"
                                "print(n, time.perf_counter() - start)\" '"
                              + path.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    unsigned long long count = 0;
    double seconds = 0;
    const int got = pipe ? std::fscanf(pipe, "%llu %lf", &count, &seconds) : 0;
    // A pipe that did not open, a nonzero exit and unparsed output all give the same "not run"
    // line.
    if (!pipe || ::pclose(pipe) != 0 || got != 2) {
        std::printf("python-can read:  not run (/usr/bin/python3 with python-can is missing)\n");
        return std::nullopt;
    }
    // The two reads are compared only when both read the same number of frames.
    if (count != expected) {
        std::printf("python-can read:  %llu frames, not %zu\n", count, expected);
        return std::nullopt;
    }
    return seconds;
}

OptionParser BenchLogsSyntax()
{
    OptionParser syntax("canrx-cli bench logs",
                        "write and read 1,000,000 classic frames as ASC, BLF and MF4; python-can's readers on the "
                        "same files; a large BLF and a large MF4 read in bounded memory");
    syntax.Whole("--frames", "N", 1, 100'000'000, "frames in the generated logs (default 1,000,000)")
        .Takes("a positive number");
    syntax.Value("--keep", "DIR", "write the files into this folder and keep them (default: a scratch folder)");
    syntax.Switch("--no-python", "leave python-can's readers out");
    // Zero is allowed and skips both large files.
    syntax.Whole("--large-mb", "M", 0, 1'000'000,
                 "size of the large BLF and MF4 read for their memory (default 1024; 0 leaves them out)");
    syntax.Whole("--garbage", "GB", 1, 1000, "only read a sparse file of this many gigabytes of zeros as ASC")
        .Takes("a number of gigabytes");
    return syntax;
}

int BenchLogs(const ParsedOptions& options)
{
    std::optional<std::filesystem::path> keep;
    if (const auto text = options.Text("--keep"))
        keep = *text;
    const ScratchFolder scratch(keep);
    if (!Reported(scratch.Created()))
        return ExitFailed;
    // --garbage replaces the whole bench. No frames are generated for it.
    if (const auto garbage = options.Whole("--garbage"))
        return BenchAscGarbage(scratch.Path(), *garbage) ? ExitSuccess : ExitFailed;
    const bool python = !options.Has("--no-python");
    // The frames are generated once and shared by every format.
    std::vector<LogRecord> records = BenchLogFrames(options.Whole("--frames").value_or(1'000'000));
    if (!BenchAsc(scratch.Path(), records, python) || !BenchBlf(scratch.Path(), records, python)
        || !BenchMf4(scratch.Path(), records))
        return ExitFailed;
    const std::size_t large = options.Whole("--large-mb").value_or(1024);
    // BenchBlfLarge empties records to measure its read, so it must stay the last call that uses
    // them.
    return large == 0 || (BenchMf4Large(scratch.Path(), records, large) && BenchBlfLarge(scratch.Path(), records, large))
               ? ExitSuccess
               : ExitFailed;
}

} // namespace canrx::cli

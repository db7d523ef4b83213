// canrx-cli bench signals: a raw MF4 bus logging of 1,000,000 frames of 20 messages with
// 200 signals, exported as signal-level MF4 (plain and deflated) and as wide CSV, each
// timed from reading the symbol file to the finished output; the MDF library asammdf's
// extract_bus_logging and save on the same files in the same run (the best of three
// alternating runs of each); and an export of a large logging with the resident memory it
// took.

#include "cli/BenchLogs.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/ProcessMemory.h"
#include "cli/ScratchFolder.h"
#include "cli/SignalExportFiles.h"

#include "document/Mf4Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <string>

namespace canrx::cli {

namespace {

using Clock = BenchClock;
// Converts a clock duration into seconds as a double.
constexpr auto Seconds = BenchSeconds;

// Ten signals per message gives 200 signals.
constexpr unsigned MessageCount = 20;
// The message identifiers run from 0x100 to 0x113.
constexpr uint32_t FirstIdentifier = 0x100;
// Frames are generated and written 4096 at a time, so the whole logging is never held in memory.
// For example, 1,000,000 frames make 244 full batches and one of 576.
constexpr std::size_t Batch = 4096;

struct ShellRun {
    // The status stays -1 when the pipe does not open or the shell does not exit normally.
    int status = -1;
    std::string output;  // standard output and standard error
};

ShellRun RunShell(const std::string& commandLine)
{
    ShellRun run;
    // Only standard output is read from the pipe, so callers add 2>&1 to capture standard error as
    // well.
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on a read error.
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Ten signals fill each message's 8 bytes: scaled and plain, signed and unsigned, Intel
// and Motorola, one with a value table.
std::string BenchDbc()
{
    struct Field {
        unsigned start, length;
        bool motorola, isSigned;
        const char* scale;
    };
    // The fields cover all 64 bits. The Intel fields take bits 0-31 and 48-63. The Motorola start
    // bits 39 and 47 are the top bits of bytes 4 and 5, so those two fields fill bytes 4 and 5.
    static constexpr Field Fields[] = {
        {0, 8, false, false, "(1,0)"},   {8, 8, false, true, "(1,-40)"}, {16, 12, false, false, "(0.1,0)"},
        {28, 4, false, false, "(1,0)"},  {39, 8, true, false, "(0.5,0)"}, {47, 8, true, true, "(1,0)"},
        {48, 4, false, false, "(1,0)"},  {52, 4, false, true, "(2,1)"},   {56, 4, false, false, "(1,0)"},
        {60, 4, false, false, "(0.25,0)"},
    };
    std::string dbc = "VERSION \"\"\nBU_: ECU\n";
    for (unsigned m = 0; m < MessageCount; ++m) {
        dbc += "BO_ " + std::to_string(FirstIdentifier + m) + " Message" + std::to_string(m) + ": 8 ECU\n";
        for (unsigned s = 0; s < std::size(Fields); ++s) {
            const Field& f = Fields[s];
            // Every range is written as [0|0]. Signals 2, 5 and 8 of each message carry the unit
            // km/h.
            dbc += " SG_ Signal" + std::to_string(m) + "_" + std::to_string(s) + " : " + std::to_string(f.start) + "|"
                   + std::to_string(f.length) + "@" + (f.motorola ? "0" : "1") + (f.isSigned ? "-" : "+") + " "
                   + f.scale + " [0|0] \"" + (s % 3 == 2 ? "km/h" : "") + "\" ECU\n";
        }
    }
    // The value table goes on signal 3 of each message, the 4-bit field at bit 28.
    for (unsigned m = 0; m < MessageCount; ++m)
        dbc += "VAL_ " + std::to_string(FirstIdentifier + m) + " Signal" + std::to_string(m)
               + "_3 0 \"Off\" 1 \"On\" 2 \"Error\" ;\n";
    return dbc;
}

// `count` frames of the messages in random order, one every 100 microseconds, starting
// `first` frames into the logging.
void BenchSignalFrames(std::vector<LogRecord>& records, std::size_t first, std::size_t count, std::mt19937& random)
{
    // Resizing reuses the vector's storage from batch to batch.
    records.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each frame lies 100 µs after the one before, counted from a fixed start. For example,
        // first = 4096 and i = 0 add 409,600 µs.
        const uint64_t micros = 1'700'000'000'000'000ull + (first + i) * 100;
        RxTelegram& telegram = records[i].telegram;
        records[i].channel = 1;
        // The microsecond count is split into whole seconds, milliseconds and the remaining
        // microseconds.
        telegram.SetTime({static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(micros % 1000000 / 1000),
                          static_cast<uint16_t>(micros % 1000)});
        telegram.SetInfo(8);
        // Each frame picks one of the 20 messages at random.
        telegram.SetIdentifier(FirstIdentifier + random() % MessageCount);
        for (unsigned b = 0; b < 8; ++b)
            telegram.Data()[b] = static_cast<uint8_t>(random());
    }
}

bool WriteRawLogging(const std::filesystem::path& path, std::size_t frames)
{
    Result result;
    auto writer = OpenMf4Writer(path, false, result);
    if (!Reported(result))
        return false;
    // A fixed seed makes every logging of the same length identical from run to run.
    std::mt19937 random(41);
    std::vector<LogRecord> batch;
    for (std::size_t at = 0; at < frames; at += Batch) {
        // The last batch holds only the frames that are left.
        BenchSignalFrames(batch, at, std::min(Batch, frames - at), random);
        if (!Reported(writer->Write(batch)))
            return false;
    }
    // The writer must be finished before the file is complete and the logging counts as written.
    return Reported(writer->Finish());
}

// The export as the command runs it, from reading the symbol file on; its seconds.
std::optional<double> TimedExport(const std::filesystem::path& raw, const std::filesystem::path& dbc,
                                  const std::filesystem::path& output, bool compress)
{
    // The clock starts before the symbol file is read, so parsing the DBC is part of the figure.
    const auto start = Clock::now();
    const FixedLocaleFormat locale('.');
    const auto databases = ReadSymbolFiles({dbc.string()}, locale);
    if (!databases)
        return std::nullopt;
    const SignalExtractor extractor(*databases, ChooseSignals(*databases, {}));
    SignalOptions options;
    options.compress = compress;
    options.relative = true;
    // A failed export gives no figure, and BenchSignals then exits with a failure.
    if (!ExportSignalFile({raw}, output, extractor, options, locale).written)
        return std::nullopt;
    return Seconds(Clock::now() - start);
}

// asammdf built into the build tree from the shared peers, as the MF4 peer tests build
// it; empty (said why) where it cannot be.
std::string AsammdfPath()
{
    const std::filesystem::path peers = CANRX_PEERS_DIR;
    const std::filesystem::path built = CANRX_ASAMMDF_DIR;
    // Without the install script, asammdf is left out and the figures show canrx only.
    if (!std::filesystem::exists(peers / "install-asammdf")) {
        std::printf("asammdf:          not run (%s is absent)\n", peers.c_str());
        return {};
    }
    const std::filesystem::path ready = built / "ready";
    // The install runs only when the ready marker is missing. The marker is touched only after the
    // install succeeds, so a failed build is tried again next time.
    const std::string build = "test -f '" + ready.string() + "' || { '" + (peers / "install-asammdf").string() + "' '"
                              + built.string() + "' && touch '" + ready.string() + "'; }";
    std::filesystem::create_directories(built);
    // flock on the lock file makes concurrent runs wait for a single build into the same folder.
    const ShellRun run = RunShell("flock '" + (built / "lock").string() + "' sh -c \"" + build + "\" 2>&1");
    if (run.status != 0) {
        std::printf("asammdf:          not run (it could not be built: %s)\n", run.output.c_str());
        return {};
    }
    // The folder becomes the PYTHONPATH of the peer runs.
    return built.string();
}

// extract_bus_logging and save of the raw logging, timed inside Python so that starting
// the interpreter and importing the library do not count.
std::optional<double> AsammdfSeconds(const std::string& asammdf, const std::filesystem::path& raw,
                                     const std::filesystem::path& dbc, const std::filesystem::path& output,
                                     bool compress)
{
    // Timing starts after the imports and stops after save, so the figure covers reading, decoding
    // and writing only.
    const std::string script = "import sys, time\n"
                               "from asammdf import MDF\n"
                               "start = time.perf_counter()\n"
                               "out = MDF(sys.argv[1]).extract_bus_logging({'CAN': [(sys.argv[2], 0)]})\n"
                               "out.save(sys.argv[3], overwrite=True, compression=int(sys.argv[4]))\n"
                               "print('seconds', time.perf_counter() - start)\n";
    // The paths are passed single-quoted as arguments, and the compression flag is 1 or 0.
    const ShellRun run = RunShell("PYTHONPATH=" + asammdf + " /usr/bin/python3 -c \"" + script + "\" '"
                                                  + raw.string() + "' '" + dbc.string() + "' '" + output.string()
                                                  + "' " + (compress ? "1" : "0") + " 2>&1");
    // The figure follows the 8 characters of "seconds ". Without that marker, or with a nonzero
    // status, the run counts as failed.
    const auto at = run.output.find("seconds ");
    if (run.status != 0 || at == std::string::npos) {
        std::printf("asammdf:          failed: %s\n", run.output.c_str());
        return std::nullopt;
    }
    return std::stod(run.output.substr(at + 8));
}

void PrintRatio(const char* what, double ours, std::optional<double> theirs)
{
    // The ratio is asammdf's time over canrx's; 6.0 s against 1.2 s gives 5.0 x.
    if (theirs)
        std::printf("%-26s canrx %6.3f s, asammdf %6.3f s: %5.1f x  (target >= 5 x)\n", what, ours, *theirs,
                    *theirs / ours);
    else
        std::printf("%-26s canrx %6.3f s\n", what, ours);
}

} // namespace

OptionParser BenchSignalsSyntax()
{
    OptionParser syntax("canrx-cli bench signals",
                        "export the signals of a raw MF4 logging (1,000,000 frames, 20 messages, 200 signals) as "
                        "signal-level MF4 and wide CSV; asammdf's extract_bus_logging and save on the same files");
    // A generated logging holds from 1 to 100,000,000 frames.
    syntax.Whole("--frames", "N", 1, 100'000'000, "frames in the generated logging (default 1,000,000)")
        .Takes("a positive number");
    syntax.Value("--keep", "DIR", "write the files into this folder and keep them (default: a scratch folder)");
    syntax.Switch("--no-peer", "leave asammdf out");
    syntax.Whole("--large-mb", "M", 0, 1'000'000,
                 "size of the raw logging exported for its memory (default 1024; 0 leaves it out)");
    return syntax;
}

int BenchSignals(const ParsedOptions& options)
{
    std::optional<std::filesystem::path> keep;
    if (const auto text = options.Text("--keep"))
        keep = *text;
    // Without --keep, the files go into a scratch folder.
    const ScratchFolder scratch(keep);
    if (!Reported(scratch.Created()))
        return ExitFailed;
    const std::filesystem::path folder = scratch.Path();
    const auto dbc = folder / "bench.dbc";
    // The temporary stream is closed at the end of the statement, so the DBC is complete before it
    // is read.
    std::ofstream(dbc) << BenchDbc();
    const std::size_t frames = options.Whole("--frames").value_or(1'000'000);
    const auto raw = folder / "raw.mf4";
    if (!WriteRawLogging(raw, frames))
        return ExitFailed;
    // The signal count is MessageCount × 10, one per entry in the field table.
    std::printf("raw MF4 logging of %zu frames, %u messages, %u signals: %ju bytes\n", frames, MessageCount, MessageCount * 10,
                static_cast<uintmax_t>(std::filesystem::file_size(raw)));

    // An empty path, from --no-peer or a failed build, skips every peer run.
    const std::string asammdf = options.Has("--no-peer") ? std::string() : AsammdfPath();
    // The best of alternating runs of both: a run beside the disk still writing the
    // logging out, or beside another process, says little about either.
    constexpr int Runs = 3;
    // Plain MF4 is measured first, then deflated.
    for (const bool compress : {false, true}) {
        const auto ours = folder / (compress ? "signals-deflated.mf4" : "signals.mf4");
        std::optional<double> seconds;
        std::optional<double> theirs;
        for (int run = 0; run < Runs; ++run) {
            const auto own = TimedExport(raw, dbc, ours, compress);
            if (!own)
                return ExitFailed;
            // The first run sets the best time, and each later run can only lower it.
            seconds = std::min(seconds.value_or(*own), *own);
            if (asammdf.empty())
                continue;
            const auto peer =
                AsammdfSeconds(asammdf, raw, dbc, folder / (compress ? "peer-deflated.mf4" : "peer.mf4"), compress);
            // A failed peer run leaves the best peer time as it was; if every peer run fails, only
            // the canrx time is printed.
            if (peer)
                theirs = std::min(theirs.value_or(*peer), *peer);
        }
        // seconds holds a value here, because a failed export has already returned.
        PrintRatio(compress ? "signal MF4, deflated:" : "signal MF4:", *seconds, theirs);
        // The size printed is that of the file from the last run.
        std::printf("%-26s %ju bytes\n", "", static_cast<uintmax_t>(std::filesystem::file_size(ours)));
    }
    const auto csv = folder / "signals.csv";
    // The CSV export is timed once, not as the best of three.
    const auto csvSeconds = TimedExport(raw, dbc, csv, false);
    if (!csvSeconds)
        return ExitFailed;
    std::printf("%-26s canrx %6.3f s, %ju bytes\n", "wide CSV:", *csvSeconds,
                static_cast<uintmax_t>(std::filesystem::file_size(csv)));

    // By default the large logging is 1024 MiB.
    const std::size_t large = options.Whole("--large-mb").value_or(1024);
    if (large == 0)
        return ExitSuccess;
    // 84 bytes a frame in the raw logging's data group.
    const auto largeRaw = folder / "large.mf4";
    // The frame count is the size in bytes divided by 84; 1024 MiB gives 1,073,741,824 / 84 =
    // 12,782,640 frames.
    if (!WriteRawLogging(largeRaw, large * (std::size_t(1) << 20) / 84))
        return ExitFailed;
    // The first raw logging is no longer needed once the large one is written.
    std::filesystem::remove(raw);
    const std::size_t before = ResidentKiB();
    // If the peak cannot be reset, the peak read afterwards covers the whole process, and the
    // message says so.
    const bool reset = ResetPeakResident();
    const auto largeSeconds = TimedExport(largeRaw, dbc, folder / "large-signals.mf4", false);
    if (!largeSeconds)
        return ExitFailed;
    // The increase is the peak minus the resident size before the export, and 0 when the peak is
    // not higher.
    const std::size_t peak = PeakResidentKiB();
    std::printf("large logging: %ju bytes exported in %.1f s; resident %zu KiB before, peak %zu KiB (+%zu KiB, target "
                "<= 64 MiB)%s\n",
                static_cast<uintmax_t>(std::filesystem::file_size(largeRaw)), *largeSeconds, before, peak,
                peak > before ? peak - before : 0, reset ? "" : " (peak not reset: it covers the whole run)");
    // The large files are deleted even in a kept folder; the smaller outputs remain.
    std::filesystem::remove(largeRaw);
    std::filesystem::remove(folder / "large-signals.mf4");
    return ExitSuccess;
}

} // namespace canrx::cli

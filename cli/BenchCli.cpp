// canrx-cli bench cli [--telegrams N] [--tshark-up-to N] [--runs N] [--keep DIR]
//   The commands that read recordings, each run as a user runs it (a process of its own),
//   over the mixed diagnostic and J1939 traffic of bench messages written as a pcap of
//   SocketCAN frames, 100 µs apart: messages, stats, search (a condition on a decoded
//   signal, --count) and find-signal (the bits that changed in the first 10 s), each with
//   its time and peak resident memory, over 1,000,000 and 10,000,000 telegrams (or the
//   number given). tshark reassembles the ISO-TP traffic of the same file and names its
//   UDS services in the same run (target: messages at least 20 times faster); above
//   --tshark-up-to telegrams (default 1,000,000) it is left out, since its memory grows
//   with every frame. Each command runs three times (--runs), the fastest counted. A
//   command whose peak grows with the input is named.

#include "cli/BenchTraffic.h"
#include "cli/ChildRun.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"  // Reported
#include "cli/ScratchFolder.h"

#include "platform/FileIo.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

// The engine group of source 0 in the traffic; its speed is 832 rpm throughout.
constexpr const char* EngineDbc = "VERSION \"\"\n\nBU_: Engine\n\n"
                                  "BO_ 2364539904 EEC1: 8 Engine\n"
                                  " SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" Engine\n";

// Writes `count` telegrams of the mixed traffic a block at a time, so that this process
// stays small for the commands it then runs.
bool WriteTraffic(const std::filesystem::path& path, std::size_t count)
{
    Result result;
    const LogFormat* format = LogFormatForExtension(path);
    std::unique_ptr<LogWriter> writer = format ? format->openWriter(path, result) : nullptr;
    if (!writer)
        return Reported(format ? result : Result::Failure("no pcap writer"));
    std::vector<SynthFrame> frames;
    std::vector<LogRecord> records;
    uint64_t micros = 1'700'000'000'000'000ull;
    std::size_t written = 0;
    for (uint32_t round = 0; written < count && result; ++round) {
        frames.clear();
        // About 100 telegrams a round; a block of 100 rounds at a time.
        for (uint32_t r = 0; r < 100; ++r)
            AppendMixedRound(frames, round * 100 + r);
        records.clear();
        for (std::size_t i = 0; i < frames.size() && written + records.size() < count; ++i, micros += 100)
            records.push_back(SynthRecord(frames[i], micros));
        written += records.size();
        result = writer->Write(records);
    }
    if (result)
        result = writer->Finish();
    return Reported(result);
}

struct Measured {
    std::string name;
    std::optional<ChildUsage> usage;
};

// The fastest of `runs` runs: the first may also load the program from the disk.
Measured Fastest(const std::string& name, const std::vector<std::string>& arguments, int runs)
{
    Measured best{name, std::nullopt};
    for (int run = 0; run < runs; ++run) {
        const std::optional<ChildUsage> usage = RunChild(arguments);
        if (!usage)
            return {name, std::nullopt};
        if (!best.usage || usage->seconds < best.usage->seconds)
            best.usage = usage;
    }
    return best;
}

void PrintMeasured(const Measured& run)
{
    if (!run.usage) {
        std::printf("  %-34s did not run\n", run.name.c_str());
        return;
    }
    std::printf("  %-34s %8.2f s  peak resident %7.1f MB%s\n", run.name.c_str(), run.usage->seconds,
                static_cast<double>(run.usage->peakKiB) / 1024,
                run.usage->exitStatus == 0 ? "" : "  (failed: exit status not 0)");
}

std::vector<std::pair<std::string, std::vector<std::string>>> Commands(const std::filesystem::path& pcap,
                                                                       const std::filesystem::path& dbc)
{
    const std::string self = ThisProgram().string();
    const std::string in = pcap.string();
    return {
        {"messages", {self, "messages", in}},
        {"stats", {self, "stats", in}},
        {"search --count", {self, "search", in, "--symbols", dbc.string(), "--where", "EngineSpeed > 800", "--count"}},
        {"find-signal --between 0:10 --changed", {self, "find-signal", in, "--between", "0:10", "--changed"}},
    };
}

// tshark's ISO-TP reassembly on the diagnostic identifiers of the traffic, its UDS
// dissector on the payloads, one line per UDS message.
std::vector<std::string> TsharkCommand(const std::filesystem::path& pcap)
{
    return {"tshark", "-r", pcap.string(), "-o", "iso15765.can.ids:0x7e0,0x7e8,0x7df",
            "-o", "iso15765.can.extended_ids:0x18da10f1,0x18daf110", "-d", "iso15765.subdissector,uds",
            "-Y", "uds", "-T", "fields", "-e", "frame.number", "-e", "uds.sid"};
}

} // namespace

OptionParser BenchCliSyntax()
{
    OptionParser syntax("canrx-cli bench cli",
                        "messages, stats, search and find-signal over 1,000,000 and 10,000,000 telegrams: time and "
                        "peak memory; messages against tshark on the same pcap (target: 20 times faster)");
    syntax.Whole("--telegrams", "N", 1000, 100000000, "one size instead of both").Takes("a number from 1000 to 100000000");
    syntax.Whole("--tshark-up-to", "N", 0, 100000000, "the largest size tshark reads (default 1,000,000)")
        .Takes("a number up to 100000000");
    syntax.Whole("--runs", "N", 1, 100, "runs of each command, the fastest counted (default 3)")
        .Takes("a number from 1 to 100");
    syntax.Value("--keep", "DIR", "write the inputs into DIR and keep them");
    return syntax;
}

int BenchCli(const ParsedOptions& options)
{
    std::vector<std::size_t> sizes = {1'000'000, 10'000'000};
    if (const auto telegrams = options.Whole("--telegrams"))
        sizes = {static_cast<std::size_t>(*telegrams)};
    const std::size_t tsharkUpTo = options.Whole("--tshark-up-to").value_or(1'000'000);
    const int runs = static_cast<int>(options.Whole("--runs").value_or(3));
    const ScratchFolder folder(options.Text("--keep"));
    if (!Reported(folder.Created()))
        return ExitFailed;
    const auto dbc = folder / "engine.dbc";
    const std::string dbcText = EngineDbc;
    if (!Reported(ReplaceFile(dbc, std::span(reinterpret_cast<const uint8_t*>(dbcText.data()), dbcText.size()))))
        return ExitFailed;

    bool ok = true;
    std::map<std::string, std::size_t> peakOfSmallest;
    for (const std::size_t size : sizes) {
        const auto pcap = folder / ("traffic-" + std::to_string(size) + ".pcap");
        if (!WriteTraffic(pcap, size))
            return ExitFailed;
        std::printf("%zu telegrams of diagnostic and J1939 traffic, pcap of %.0f MB:\n", size,
                    static_cast<double>(std::filesystem::file_size(pcap)) / 1e6);
        std::optional<double> messagesSeconds;
        for (const auto& [name, arguments] : Commands(pcap, dbc)) {
            const Measured run = Fastest(name, arguments, runs);
            PrintMeasured(run);
            ok = ok && run.usage && run.usage->exitStatus == 0;
            if (!run.usage)
                continue;
            if (name == "messages")
                messagesSeconds = run.usage->seconds;
            // Bounded: the larger input takes at most a quarter more than the smallest.
            const auto [smallest, first] = peakOfSmallest.emplace(name, run.usage->peakKiB);
            if (!first && run.usage->peakKiB > smallest->second + smallest->second / 4) {
                std::printf("  %-34s GROWS with the input (%.1f MB at the smallest size)\n", name.c_str(),
                            static_cast<double>(smallest->second) / 1024);
                ok = false;
            }
        }
        if (size > tsharkUpTo) {
            std::printf("  tshark left out above %zu telegrams (--tshark-up-to)\n", tsharkUpTo);
            continue;
        }
        const Measured tshark = Fastest("tshark (ISO-TP, UDS)", TsharkCommand(pcap), runs);
        if (!tshark.usage || tshark.usage->exitStatus != 0) {
            std::printf("  tshark did not run: install it with scripts/install-deps\n");
            continue;
        }
        PrintMeasured(tshark);
        if (messagesSeconds) {
            const double ratio = tshark.usage->seconds / *messagesSeconds;
            std::printf("  messages %.1f times as fast as tshark (target >= 20): %s\n", ratio,
                        ratio >= 20 ? "ok" : "TOO SLOW");
            ok = ok && ratio >= 20;
        }
    }
    return ok ? ExitSuccess : ExitFailed;
}

} // namespace canrx::cli

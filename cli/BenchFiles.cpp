// canrx-cli bench files [--records N] [--keep DIR]: generates a trace of 1,000,000
// records (by default) and reports the time to import it with decoding off and on, to
// save and load the resulting ".cmr" document, to export it as CSV, and the process's
// peak resident memory. Every step runs through the document class as the window does.

#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/ProcessMemory.h"
#include "cli/ScratchFolder.h"

#include "document/TraceFile.h"
#include "symbols/SymbolDatabase.h"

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

// Converts a clock duration to seconds as a double.
double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// 2,000 identifiers (every fourth extended), data length 0 to 8, a few error frames,
// overruns and remote frames, one record per millisecond.
std::vector<uint8_t> GenerateTrace(std::size_t records)
{
    // The fixed seed makes every run generate the same trace.
    std::mt19937 random(7);
    std::vector<uint8_t> trace = TraceHeader(1'700'000'000'000);
    // Reserves about 17 bytes per record up front; the vector still grows if records take more.
    trace.reserve(trace.size() + records * 17);
    TraceRecord record;
    for (std::size_t i = 0; i < records; ++i) {
        // The record is reset each time, so an event record keeps no identifier or data from an
        // earlier frame.
        record = TraceRecord();
        record.offsetMs = static_cast<uint32_t>(i);
        const uint32_t r = random();
        // About one draw in 1,000 gives event kind 2 and another one in 1,000 gives kind 1; these
        // records carry no frame fields.
        if (r % 1000 == 0) {
            record.eventKind = 2;
        } else if (r % 1000 == 1) {
            record.eventKind = 1;
        } else {
            // The key comes from the draw's upper bits, and every key with key % 4 == 3 is
            // extended. Key 7 gives 0x18FF0007 (extended), and key 8 gives 0x108.
            const uint32_t key = (r >> 10) % 2000;
            record.extended = key % 4 == 3;
            record.identifier = record.extended ? 0x18FF0000u + key : 0x100u + key % 0x600;
            // The remote flag is set when r % 500 == 2, about one frame in 500.
            record.remote = r % 500 == 2;
            // The length is key % 9, so each key always has the same length, from 0 to 8.
            record.dlc = static_cast<uint8_t>(key % 9);
            // Eight random data bytes are drawn whatever the length, which keeps the random
            // sequence the same for every key.
            record.data.resize(8);
            for (auto& byte : record.data)
                byte = static_cast<uint8_t>(random());
        }
        AppendTraceRecord(trace, record);
    }
    return trace;
}

// A symbol database for the decoding-on import: each of the first 500 identifiers is a
// message with two signals.
void GenerateSymbols(SymbolDatabase& database)
{
    // Standard identifiers 0x100 to 0x1F3, matching the trace's standard identifiers from key 0 to
    // 499. Each message has two 8-bit signals at bits 0 and 8, scaled by 0.5.
    for (uint32_t m = 0; m < 500; ++m) {
        SymbolMessage message;
        message.name = "Message" + std::to_string(m);
        for (uint8_t s = 0; s < 2; ++s) {
            SymbolSignal signal;
            signal.name = message.name + "_Signal" + std::to_string(s);
            signal.length = 8;
            signal.scale = 0.5;
            signal.unit = "km/h";
            signal.ApplyAutomaticRange();
            SymbolSignalRef ref{database.NextSignalId(), static_cast<uint8_t>(s * 8), SignalKind::Plain, 0};
            database.AddSignal(ref.signalId, signal);
            message.signalRefs.push_back(ref);
        }
        database.SetMessage(MakeMessageKey(0x100u + m, false), message);
    }
}

// Returns the stream's state after the write, so a failed open or write gives false.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The time covers the whole AddInput call. A failed import ends the process, so no later step runs
// on a partial document.
double TimeImport(DocumentSession& session, const std::filesystem::path& trace)
{
    const auto start = Clock::now();
    if (!session.AddInput(trace, true))
        std::exit(1);
    return Seconds(Clock::now() - start);
}

} // namespace

OptionParser BenchFilesSyntax()
{
    OptionParser syntax("canrx-cli bench files",
                        "import, save, load and export a generated 1,000,000-record trace; report times and memory");
    syntax.Whole("--records", "N", 1, UINT32_MAX, "records in the generated trace (default 1,000,000)");
    syntax.Value("--keep", "DIR", "write the files into this folder and keep them (default: a scratch folder)");
    return syntax;
}

int BenchFiles(const ParsedOptions& options)
{
    const std::size_t records = options.Whole("--records").value_or(TraceRecordLimit);
    const auto keepText = options.Text("--keep");
    // With no --keep the folder is a scratch folder.
    const std::optional<std::filesystem::path> keep =
        keepText ? std::optional<std::filesystem::path>(*keepText) : std::nullopt;
    const ScratchFolder scratch(keep);
    if (!Reported(scratch.Created()))
        return 1;
    const std::filesystem::path& folder = scratch.Path();
    const auto tracePath = folder / "bench.trc";
    const auto documentPath = folder / "bench.cmr";
    const auto csvPath = folder / "bench.csv";
    if (!WriteFile(tracePath, GenerateTrace(records))) {
        std::fprintf(stderr, "canrx-cli: cannot write %s\n", tracePath.c_str());
        return 1;
    }
    std::printf("trace: %zu records, %ju bytes\n", records, static_cast<uintmax_t>(std::filesystem::file_size(tracePath)));

    double importOn = 0;
    std::size_t rowsOn = 0;
    {
        DocumentSession session;
        GenerateSymbols(session.Symbols());
        session.SetDecoding(true);
        importOn = TimeImport(session, tracePath);
        rowsOn = session.Doc().Store().ScrollSize();
    }

    // The decoding-off session is the one saved, loaded back and exported.
    DocumentSession session;
    const double importOff = TimeImport(session, tracePath);
    const std::size_t rowsOff = session.Doc().Store().ScrollSize();

    auto start = Clock::now();
    if (!Reported(session.Doc().OnSaveDocument(documentPath)))
        return 1;
    const double save = Seconds(Clock::now() - start);

    // Loading goes into a fresh session, and the CSV is exported from that loaded document.
    DocumentSession loaded;
    start = Clock::now();
    if (!Reported(loaded.Doc().OnOpenDocument(documentPath)))
        return 1;
    const double load = Seconds(Clock::now() - start);

    start = Clock::now();
    if (!Reported(loaded.Doc().ExportCsv(csvPath, loaded.Format(), CsvTexts{})))
        return 1;
    const double exportCsv = Seconds(Clock::now() - start);

    std::printf("import, decoding off:  %7.3f s  (%zu rows; target < 1.5 s)\n", importOff, rowsOff);
    std::printf("import, decoding on:   %7.3f s  (%zu rows kept of 500 decoded and 1,500 undefined keys)\n",
                importOn, rowsOn);
    std::printf("save .cmr:             %7.3f s  (%ju bytes; target < 1 s)\n", save,
                static_cast<uintmax_t>(std::filesystem::file_size(documentPath)));
    std::printf("load .cmr:             %7.3f s  (target < 1 s)\n", load);
    std::printf("export CSV:            %7.3f s  (%ju bytes; target < 1.5 s)\n", exportCsv,
                static_cast<uintmax_t>(std::filesystem::file_size(csvPath)));
    // The peak covers the whole process, including both imports, the load and the export.
    std::printf("peak resident memory:  %7.1f MiB\n", PeakResidentKiB() / 1024.0);
    return 0;
}

} // namespace canrx::cli

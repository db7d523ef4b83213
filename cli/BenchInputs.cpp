// canrx-cli bench inputs [--records N] [--entries N]: the memory an import of a large
// input costs. Writes a trace of N records (by default 20,000,000, twenty times what an
// import keeps) and an XML receive list of N entries (by default 1,000,000) and reports,
// per import through the document class, the time, the peak resident memory it added
// and what stayed held afterwards (the store). A reference step reads the trace whole,
// as imports once did, to show what the piecewise read saves.

#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/ProcessMemory.h"
#include "cli/ScratchFolder.h"

#include "document/TraceFile.h"
#include "platform/FileIo.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace canrx::cli {

namespace {

struct Cost {
    double seconds = 0;
    double peakMiB = 0;  // above the resident size before the step
    double heldMiB = 0;  // still resident after it
};

Cost Measure(const std::function<void()>& step)
{
    // What earlier steps freed goes back to the system first, or a step that reuses it
    // would look cheaper than it is.
    ::malloc_trim(0);
    ResetPeakResident();
    const std::size_t before = ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    step();
    Cost cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.peakMiB = (double(PeakResidentKiB()) - double(before)) / 1024.0;
    cost.heldMiB = (double(ResidentKiB()) - double(before)) / 1024.0;
    return cost;
}

double FileMiB(const std::filesystem::path& path)
{
    std::error_code error;
    return double(std::filesystem::file_size(path, error)) / (1024.0 * 1024.0);
}

// Written a block at a time, so that the benchmark itself holds no copy of the file.
bool WriteTrace(const std::filesystem::path& path, std::size_t records)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<uint8_t> block = TraceHeader(1'700'000'000'000);
    for (std::size_t i = 0; i < records; ++i) {
        const auto key = static_cast<uint32_t>(i % 2000);
        AppendTraceRecord(block, {.offsetMs = static_cast<uint32_t>(i), .dlc = static_cast<uint8_t>(key % 9),
                                  .identifier = 0x100u + key % 0x600, .data = {1, 2, 3, 4, 5, 6, 7, 8}});
        if (block.size() >= 1 << 20 || i + 1 == records) {
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    return static_cast<bool>(out);
}

// Short entries cost the most memory per byte of file: every fourth is an event without
// a telegram and the data lengths run from 0 to 8, as on a busy bus.
bool WriteReceiveList(const std::filesystem::path& path, std::size_t entries)
{
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<VantikReceiveWindow Version=\"1\">\n<ScrollList>\n";
    for (std::size_t i = 0; i < entries; ++i) {
        if (i % 4 == 3) {
            out << "<Entry FrameType=\"" << (i % 8 == 3 ? "Overrun" : "Error") << "\" TimeMs=\"-\" DiffTimeMs=\"-\"/>\n";
            continue;
        }
        out << "<Entry RxCount=\"" << i + 1 << "\" FrameType=\"Message\" TimeMs=\"" << 1'700'000'000'000 + i
            << "\" DiffTimeMs=\"1\"><Telegram Identifier=\"" << std::hex << 0x100 + i % 0x600 << std::dec << "\" DLC=\""
            << i % 9 << "\"";
        for (std::size_t d = 1; d <= i % 9; ++d)
            out << " D" << d << "=\"" << std::hex << (i + d) % 256 << std::dec << "\"";
        out << "/></Entry>\n";
    }
    out << "</ScrollList>\n<OverwriteList>\n";
    for (std::size_t i = 0; i < 0x600; ++i) {
        out << "<Entry Count=\"1\" FrameType=\"Message\" TimeMs=\"1700000000000\" DiffTimeMs=\"-\"><Telegram Identifier=\""
            << std::hex << 0x100 + i << std::dec << "\" DLC=\"1\" D1=\"AA\"/></Entry>\n";
    }
    out << "</OverwriteList>\n</VantikReceiveWindow>\n";
    return static_cast<bool>(out);
}

void Print(const char* step, const Cost& cost, const std::string& note)
{
    std::printf("%-34s %7.3f s  peak +%7.1f MiB  held +%7.1f MiB  %s\n", step, cost.seconds, cost.peakMiB,
                cost.heldMiB, note.c_str());
}

std::string Ratio(const char* what, double value, double reference)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%s %.2f)", what, reference > 0 ? value / reference : 0.0);
    return text;
}

} // namespace

OptionParser BenchInputsSyntax()
{
    OptionParser syntax("canrx-cli bench inputs",
                        "import a 20,000,000-record trace and a 1,000,000-entry XML receive list; report the memory "
                        "each costs");
    syntax.Whole("--records", "N", 1, UINT32_MAX, "records in the generated trace (default 20,000,000)");
    syntax.Whole("--entries", "N", 1, UINT32_MAX, "entries in the generated receive list (default 1,000,000)");
    return syntax;
}

int BenchInputs(const ParsedOptions& options)
{
    const std::size_t records = options.Whole("--records").value_or(20 * TraceRecordLimit);
    const std::size_t entries = options.Whole("--entries").value_or(1'000'000);
    const ScratchFolder folder;
    if (!Reported(folder.Created()))
        return 1;
    const auto tracePath = folder / "bench.trc";
    const auto xmlPath = folder / "bench.xml";
    if (!WriteTrace(tracePath, records) || !WriteReceiveList(xmlPath, entries)) {
        std::fprintf(stderr, "canrx-cli: cannot write the inputs in %s\n", folder.Path().c_str());
        return 1;
    }
    if (!ResetPeakResident())
        std::printf("(the kernel does not let the peak be reset: peaks are of the whole run)\n");
    std::printf("trace: %zu records, %.1f MiB; receive list: %zu entries, %.1f MiB\n", records, FileMiB(tracePath),
                entries, FileMiB(xmlPath));

    bool ok = true;
    const Cost whole = Measure([&] {
        const WholeFile file = ReadWholeFile(tracePath);
        ok = ReadTrace(file.bytes, SystemTimeZone()).result.Ok() && ok;
    });
    Print("trace read whole (reference)", whole, "records only, no store");
    {
        DocumentSession session;
        const Cost trace = Measure([&] { ok = session.AddInput(tracePath, true) && ok; });
        Print("trace import into the store", trace,
              std::to_string(session.Doc().Store().ScrollSize()) + " rows " + Ratio("peak/held", trace.peakMiB, trace.heldMiB));
    }
    {
        DocumentSession session;
        const Cost xml = Measure([&] { ok = session.AddInput(xmlPath, true) && ok; });
        Print("receive list import into the store", xml,
              std::to_string(session.Doc().Store().ScrollSize()) + " rows " + Ratio("peak/file", xml.peakMiB, FileMiB(xmlPath)));
    }
    return ok ? 0 : 1;
}

} // namespace canrx::cli

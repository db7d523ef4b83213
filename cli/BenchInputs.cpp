// canrx-cli bench inputs [--records N] [--entries N] [--frames N] [--list-groups N]
//   What reading large inputs costs. Writes, in a scratch folder:
//   - a trace of N records (--records, by default 20,000,000, twenty times what an import
//     keeps) and an XML receive list of N entries (--entries, by default 1,000,000), and
//     imports each through the document class: the time, the peak resident memory the
//     import added and what stayed held afterwards (the store). A reference step reads
//     the trace whole, as imports once did, to show what the piecewise read saves;
//   - a receive list whose overwrite list holds N groups of one key (--list-groups, by
//     default 2,500,000), imported through the document class: every group joins the
//     key's chain, which must cost the same for the last as for the first;
//   - a file of every format the log-format table reads (trace, receive list, receive
//     journal, candump, ASC, BLF, text trace, document) with N frames (--frames, by
//     default 1,000,000), and a receive list of 4,000,000 empty `<E/>` entries (20 MB),
//     each read through the table's reader as convert and the hub's replay read it:
//     the time and the peak resident memory per byte of the file (target: at most 10).
//   - MF4 files of 1, 100 and 3,000 data groups (deflated, N frames in all), of 2,000
//     groups naming one data block, and unsorted ones of 100 and 3,000 channel groups: the
//     time, the peak resident memory, what the reader's streams held at most, and both
//     per group, which must not grow with the groups.

#include "cli/BenchInputFiles.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/ProcessMemory.h"
#include "cli/ScratchFolder.h"

#include "document/Mf4Log.h"
#include "document/Mf4ShapedFile.h"
#include "document/TraceFile.h"
#include "platform/FileIo.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace canrx::cli {

namespace {

constexpr double MostBytesPerByte = 10.0;
constexpr std::size_t EmptyEntries = 4'000'000;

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

void Print(const char* step, const Cost& cost, const std::string& note)
{
    std::printf("%-36s %7.3f s  peak +%7.1f MiB  held +%7.1f MiB  %s\n", step, cost.seconds, cost.peakMiB,
                cost.heldMiB, note.c_str());
}

std::string Ratio(const char* what, double value, double reference)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%s %.2f)", what, reference > 0 ? value / reference : 0.0);
    return text;
}

// Every record through the table's reader, in the pieces convert takes, none kept.
std::size_t ReadThroughTable(const std::filesystem::path& path, bool& ok)
{
    Result result;
    const LogFormat* format = DetectLogFormat(path, result);
    auto reader = format ? OpenLogReader(*format, path, SystemTimeZone(), result) : nullptr;
    if (!reader) {
        std::fprintf(stderr, "canrx-cli: %s\n", result.Message().c_str());
        ok = false;
        return 0;
    }
    std::vector<LogRecord> batch;
    std::size_t count = 0;
    for (bool more = true; more;) {
        more = reader->Read(batch, 4096);
        count += batch.size();
        batch.clear();
    }
    if (const Result failure = reader->Failure(); !failure) {
        std::fprintf(stderr, "canrx-cli: %s\n", failure.Message().c_str());
        ok = false;
    }
    return count;
}

// The receive list of `entries` entries is there already; the others are written here.
bool ReadersPerByte(const std::filesystem::path& folder, std::size_t frames, std::size_t entries,
                    const std::filesystem::path& xmlPath)
{
    std::vector<BenchInputFile> files;
    files.push_back({"trace", folder / "frames.trc", std::min(frames, TraceRecordLimit)});
    files.push_back({"XML list", xmlPath, entries});
    if (!WriteBenchTrace(files[0].path, frames) || !WriteEmptyEntryList(folder / "empty.xml", EmptyEntries)
        || !WriteBenchLogs(folder, frames, files)) {
        std::fprintf(stderr, "canrx-cli: cannot write the inputs in %s\n", folder.c_str());
        return false;
    }
    files.push_back({"XML list of <E/>", folder / "empty.xml", EmptyEntries});
    std::printf("\neach format read through the log-format table (as convert and the hub's replay read it):\n");
    std::printf("%-18s %9s %10s %9s %11s %11s\n", "format", "records", "file MiB", "seconds", "peak MiB", "peak/file");
    bool ok = true;
    for (const BenchInputFile& file : files) {
        std::size_t read = 0;
        const Cost cost = Measure([&] { read = ReadThroughTable(file.path, ok); });
        const double perByte = cost.peakMiB / FileMiB(file.path);
        std::printf("%-18s %9zu %10.1f %9.3f %11.1f %11.2f%s\n", file.name.c_str(), read, FileMiB(file.path),
                    cost.seconds, cost.peakMiB, perByte, perByte > MostBytesPerByte ? "  ABOVE 10" : "");
        if (read != file.records) {
            std::fprintf(stderr, "canrx-cli: %s: records read %zu, expected %zu\n", file.name.c_str(), read, file.records);
            ok = false;
        }
    }
    {
        DocumentSession session;
        const Cost cost = Measure([&] { ok = session.AddInput(folder / "empty.xml", true) && ok; });
        Print("XML list of <E/> into the store", cost,
              std::to_string(session.Doc().Store().ScrollSize()) + " rows "
                  + Ratio("peak/file", cost.peakMiB, FileMiB(folder / "empty.xml")));
    }
    return ok;
}

// What reading MF4 costs per data group (and per channel group of an unsorted one).
bool Mf4PerGroup(const std::filesystem::path& folder, std::size_t frames)
{
    struct Case {
        const char* name;
        Mf4Shape shape;
        std::size_t expected;
    };
    std::vector<Case> cases;
    for (const uint32_t groups : {1u, 100u, 3000u}) {
        Mf4Shape shape;
        shape.dataGroups = groups;
        shape.frames = static_cast<uint32_t>(std::max<std::size_t>(frames / groups, 1));
        shape.blockFrames = 180'000;  // about 4 MiB, as writers split
        shape.data = Mf4ShapeData::Deflated;
        cases.push_back({"data groups, deflated", shape, std::size_t(groups) * shape.frames});
    }
    Mf4Shape shared;
    shared.dataGroups = 2000;
    shared.sharedData = 1999;
    shared.frames = static_cast<uint32_t>(std::min<std::size_t>(frames, 1'000'000));
    cases.push_back({"groups naming one block", shared, shared.frames});
    for (const uint32_t groups : {100u, 3000u}) {
        Mf4Shape shape;
        shape.channelGroups = groups;
        shape.frames = static_cast<uint32_t>(std::max<std::size_t>(frames / groups, 1));
        shape.blockFrames = 180'000;
        cases.push_back({"channel groups, unsorted", shape, std::size_t(groups) * shape.frames});
    }
    std::printf("\nMF4 by groups (each read through the table's reader):\n");
    std::printf("%6s %-26s %9s %9s %9s %10s %10s %12s %12s\n", "groups", "", "records", "file MiB", "seconds",
                "peak MiB", "held MiB", "peak KiB/gr", "held KiB/gr");
    bool ok = true;
    const auto path = folder / "groups.mf4";
    for (const Case& c : cases) {
        if (!Reported(ReplaceFile(path, Mf4ShapedFile(c.shape))))
            return false;
        const std::size_t groups = std::size_t(c.shape.dataGroups) * c.shape.channelGroups;
        std::size_t read = 0;
        Mf4ReadFigures figures;
        const Cost cost = Measure([&] {
            Result result;
            auto reader = OpenMf4Reader(path, result);
            if (!reader) {
                std::fprintf(stderr, "canrx-cli: %s\n", result.Message().c_str());
                ok = false;
                return;
            }
            std::vector<LogRecord> batch;
            while (reader->Read(batch, 4096)) {
                read += batch.size();
                batch.clear();
            }
            figures = Mf4Figures(*reader);
        });
        const double heldMiB = double(figures.peakHeld) / (1024.0 * 1024.0);
        std::printf("%6zu %-26s %9zu %9.1f %9.3f %10.1f %10.1f %12.1f %12.1f\n", groups, c.name, read, FileMiB(path),
                    cost.seconds, cost.peakMiB, heldMiB, cost.peakMiB * 1024.0 / double(groups),
                    heldMiB * 1024.0 / double(groups));
        if (read != c.expected) {
            std::fprintf(stderr, "canrx-cli: the MF4 file of %s: records read %zu, expected %zu\n", c.name, read, c.expected);
            ok = false;
        }
    }
    std::filesystem::remove(path);
    return ok;
}

} // namespace

OptionParser BenchInputsSyntax()
{
    OptionParser syntax("canrx-cli bench inputs",
                        "import a 20,000,000-record trace, a 1,000,000-entry XML receive list and one of 2,500,000 "
                        "groups of one key; read every format's file and report the memory each costs per byte");
    syntax.Whole("--records", "N", 1, UINT32_MAX, "records in the generated trace (default 20,000,000)");
    syntax.Whole("--entries", "N", 1, UINT32_MAX, "entries in the generated receive list (default 1,000,000)");
    syntax.Whole("--list-groups", "N", 1, UINT32_MAX,
                 "groups of one key in the generated overwrite list (default 2,500,000)");
    syntax.Whole("--frames", "N", 1, UINT32_MAX, "frames in the file of each format (default 1,000,000)");
    return syntax;
}

int BenchInputs(const ParsedOptions& options)
{
    const std::size_t records = options.Whole("--records").value_or(20 * TraceRecordLimit);
    const std::size_t entries = options.Whole("--entries").value_or(1'000'000);
    const std::size_t groups = options.Whole("--list-groups").value_or(2'500'000);
    const std::size_t frames = options.Whole("--frames").value_or(1'000'000);
    const ScratchFolder folder;
    if (!Reported(folder.Created()))
        return 1;
    const auto tracePath = folder / "bench.trc";
    const auto xmlPath = folder / "bench.xml";
    const auto groupsPath = folder / "groups.xml";
    if (!WriteBenchTrace(tracePath, records) || !WriteBenchReceiveList(xmlPath, entries)
        || !WriteOneKeyOverwriteList(groupsPath, groups)) {
        std::fprintf(stderr, "canrx-cli: cannot write the inputs in %s\n", folder.Path().c_str());
        return 1;
    }
    if (!ResetPeakResident())
        std::printf("(the kernel does not let the peak be reset: peaks are of the whole run)\n");
    std::printf("trace: %zu records, %.1f MiB; receive list: %zu entries, %.1f MiB; overwrite list: %zu groups of one "
                "key, %.1f MiB\n",
                records, FileMiB(tracePath), entries, FileMiB(xmlPath), groups, FileMiB(groupsPath));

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
    {
        DocumentSession session;
        const Cost xml = Measure([&] { ok = session.AddInput(groupsPath, true) && ok; });
        const std::size_t imported = session.Doc().Store().OverwriteGroupCount();
        Print("one-key overwrite list import", xml,
              std::to_string(imported) + " groups " + Ratio("peak/file", xml.peakMiB, FileMiB(groupsPath)));
        if (imported != groups) {
            std::fprintf(stderr, "canrx-cli: the overwrite list: groups read %zu, expected %zu\n", imported, groups);
            ok = false;
        }
    }
    std::filesystem::remove(groupsPath);
    ok = ReadersPerByte(folder.Path(), frames, entries, xmlPath) && ok;
    ok = Mf4PerGroup(folder.Path(), frames) && ok;
    return ok ? 0 : 1;
}

} // namespace canrx::cli

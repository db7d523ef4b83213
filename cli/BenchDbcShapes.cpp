// The shape figures of canrx-cli bench dbc, each file generated here:
//   chain, deepest first   50,000 signals chained by extended multiplexing, listed from
//                          the deepest up (loading once recursed per link and overflowed
//                          the stack): the load as the window does it
//   chain, top first       80,000 signals chained the other way (sorting once asked every
//                          comparison for a depth: 27.9 s): the load
//   VAL_ runs              20 MB of value descriptions, one table shared by every signal
//                          and one table per signal: canrx-cli symx-from-dbc run as a
//                          process of its own, its peak resident memory above what it
//                          takes for a tiny file, per byte of the DBC file
//   CM_ runs               20 MB of signal comments: the same

#include "cli/BenchDbcParse.h"

#include "cli/BenchTiming.h"
#include "cli/ChildRun.h"
#include "cli/DocumentSession.h"
#include "cli/ScratchFolder.h"

#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "symbols/DbcToSymx.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

constexpr std::size_t RunBytes = 20'000'000;

std::string Chain(int count, bool deepestFirst)
{
    const std::string placement = " : 0|8@1+ (1,0) [0|0] \"\" Ecu\n";
    std::string text = "BU_: Ecu\nBO_ 256 Chain: 8 Ecu\n";
    for (int n = 0; n < count; ++n) {
        const int i = deepestFirst ? count - 1 - n : n;
        text += " SG_ S" + std::to_string(i) + (i == 0 ? " M" : " m1M") + placement;
    }
    for (int i = 1; i < count; ++i)
        text += "SG_MUL_VAL_ 256 S" + std::to_string(i) + " S" + std::to_string(i - 1) + " 1-1;\n";
    return text;
}

// Messages of 1,000 signals, each signal with a line of 46 value descriptions: the same
// texts for all, or texts of its own.
std::string ValueRuns(bool tablePerSignal)
{
    std::string text = "BU_: Ecu\n";
    std::string values;
    for (int m = 0; values.size() < RunBytes; ++m) {
        text += "BO_ " + std::to_string(m) + " M" + std::to_string(m) + ": 8 Ecu\n";
        for (int s = 0; s < 1000; ++s) {
            const std::string name = "Signal" + std::to_string(s);
            text += " SG_ " + name + " : " + std::to_string(s % 56) + "|8@1+ (1,0) [0|0] \"\" Ecu\n";
            values += "VAL_ " + std::to_string(m) + " " + name;
            const std::string own = tablePerSignal ? "_" + std::to_string(m * 1000 + s) : "";
            for (int v = 0; v < 46; ++v)
                values += " " + std::to_string(v) + " \"V" + std::to_string(v) + own + "\"";
            values += " ;\n";
        }
    }
    return text + values;
}

std::string CommentRuns()
{
    std::string text = "BU_: Ecu\n";
    std::string comments;
    for (int m = 0; comments.size() < RunBytes; ++m) {
        text += "BO_ " + std::to_string(m) + " M" + std::to_string(m) + ": 8 Ecu\n";
        for (int s = 0; s < 100; ++s) {
            const std::string name = "Signal" + std::to_string(s);
            text += " SG_ " + name + " : " + std::to_string(s % 56) + "|8@1+ (1,0) [0|0] \"\" Ecu\n";
            comments += "CM_ SG_ " + std::to_string(m) + " " + name + " \"What signal " + std::to_string(s)
                      + " of message " + std::to_string(m) + " means, in a sentence or two\";\n";
        }
    }
    return text + comments;
}

bool PrintChainLoad(const char* what, const std::string& text, double seconds)
{
    const FixedLocaleFormat locale;
    std::size_t placements = 0;
    bool ok = true;
    const double ns = NanosecondsPerPass(seconds, [&] {
        SymbolDatabase database(locale);
        SymbolFileSideData side;
        std::vector<std::string> warnings;
        ok = ReadDbcText(text, database, side, &warnings).Ok() && ok;
        placements = database.Messages().empty() ? 0 : database.Messages()[0].signalRefs.size();
    });
    std::printf("  %-34s %6.1f MB %9.2f ms (%zu placements kept; target <= 500 ms)\n", what,
                static_cast<double>(text.size()) / 1e6, ns / 1e6, placements);
    return ok && placements > 0;
}

// The peak resident memory of `canrx-cli symx-from-dbc IN -o OUT` run as a process of
// its own, as the kernel counts it; nothing when it could not run or failed.
std::optional<std::size_t> ConversionPeakKiB(const std::filesystem::path& in, const std::filesystem::path& out)
{
    const auto run = RunChild({ThisProgram().string(), "symx-from-dbc", in.string(), "-o", out.string()});
    if (!run || run->exitStatus != 0)
        return std::nullopt;
    return run->peakKiB;
}

// The conversion as symx-from-dbc runs it, in a process of its own; what a tiny file
// costs the process is taken off, so that the figure is the conversion's alone. The
// kernel counts a child's peak from this process's size when it starts, so the text is
// let go and this process kept small first.
bool PrintConversionMemory(const char* what, std::string text, const ScratchFolder& folder)
{
    const auto dbcPath = folder / "run.dbc";
    const auto tinyPath = folder / "tiny.dbc";
    const auto symbolPath = folder / "run.symx";
    const std::string tiny = "BU_: Ecu\nBO_ 1 M: 8 Ecu\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Ecu\n";
    if (!Reported(ReplaceFile(dbcPath, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
        || !Reported(ReplaceFile(tinyPath, std::span(reinterpret_cast<const uint8_t*>(tiny.data()), tiny.size()))))
        return false;
    const double bytes = static_cast<double>(text.size());
    std::string().swap(text);
    malloc_trim(0);
    const auto base = ConversionPeakKiB(tinyPath, symbolPath);
    const auto peak = ConversionPeakKiB(dbcPath, symbolPath);
    if (!base || !peak) {
        std::fprintf(stderr, "symx-from-dbc did not convert the generated file (%s)\n", what);
        return false;
    }
    const double above = static_cast<double>(*peak - std::min(*peak, *base)) * 1024;
    std::printf("  %-34s %6.1f MB peak resident %.1f MB, %.1f MB above a tiny file's: %.1f bytes per DBC byte "
                "(target <= 10)\n",
                what, bytes / 1e6, static_cast<double>(*peak) / 1024, above / 1e6, above / bytes);
    return true;
}

} // namespace

bool BenchDbcShapes(double seconds)
{
    std::printf("bench dbc, shapes:\n");
    bool complete = PrintChainLoad("chain of 50,000, deepest first", Chain(50000, true), seconds / 4);
    complete = PrintChainLoad("chain of 80,000, top first", Chain(80000, false), seconds / 4) && complete;
    const ScratchFolder folder;
    if (!Reported(folder.Created()))
        return false;
    complete = PrintConversionMemory("VAL_ runs, one shared table", ValueRuns(false), folder) && complete;
    complete = PrintConversionMemory("VAL_ runs, a table per signal", ValueRuns(true), folder) && complete;
    complete = PrintConversionMemory("CM_ runs", CommentRuns(), folder) && complete;
    return complete;
}

} // namespace canrx::cli

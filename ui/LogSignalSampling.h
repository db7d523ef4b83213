#pragma once
// The values of chosen signals in a log file on disk, so that a plot can lay another
// recording beside its own. The file is read a piece at a time through the format table
// (any format it reads), each telegram decoded for the chosen signals only, as the plot
// samples its store; nothing of the file is kept but the samples. Plain C++, run off the
// window's thread.

#include "platform/Result.h"
#include "symbols/SignalSampler.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace canrx {

class SymbolDatabase;
class TimeZoneInfo;

struct LogSignalSamples {
    // A failure names the file and the cause (missing, no format takes it, unreadable
    // from the start); records read before a later failure stay, with it as a warning.
    Result result;
    // What the reader left out or where it stopped, in the user's language; empty when nothing.
    std::string warning;
    // The chosen signals, times in seconds from the file's first telegram's whole second.
    SignalSampler sampler;
};

// `cancel` (may be null) stops the read early when set; the result then holds what was read.
LogSignalSamples SampleLogSignals(const std::filesystem::path& path, const std::vector<PlottedSignal>& chosen,
                                  const SymbolDatabase& database, const TimeZoneInfo& zone,
                                  const std::atomic<bool>* cancel = nullptr);

} // namespace canrx

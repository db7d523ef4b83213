// bench journal: what the receive journal costs the window at the bus limit. The window
// appends every record it takes and flushes on each 100 ms refresh tick; here 100 s of
// traffic at 21,277 telegrams/s go the same way into a journal in a private folder.

#include "cli/Commands.h"
#include "cli/ScratchFolder.h"
#include "document/ReceiveJournal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace canrx::cli {

namespace {

// Telegrams appended per second of simulated traffic; ten ticks per second give the 100 ms flush
// period.
constexpr int BusLimit = 21277;
constexpr int TicksPerSecond = 10;

// The given clock's consumed CPU time in seconds. Reading the thread and process clocks before and
// after separates the caller's share from the whole process.
double CpuSeconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

OptionParser BenchJournalSyntax()
{
    OptionParser syntax("canrx-cli bench journal",
                        "the receive journal's cost at the bus limit (CPU share, longest tick)");
    syntax.Whole("--seconds", "N", 1, 86'400, "seconds of bus traffic to journal (default 100)");
    return syntax;
}

int BenchJournal(const ParsedOptions& options)
{
    const int seconds = int(options.Whole("--seconds").value_or(100));
    const ScratchFolder scratch;
    if (!scratch.Created()) {
        std::fprintf(stderr, "bench journal: %s\n", scratch.Created().Message().c_str());
        return 1;
    }
    const std::filesystem::path& folder = scratch.Path();
    Result created;
    // The window's journal at the largest telegram limit: the files are as big as they get.
    auto journal = JournalWriter::Create(folder, 1'000'000, created);
    if (!journal) {
        std::fprintf(stderr, "bench journal: %s\n", created.Message().c_str());
        return 1;
    }
    RxTelegram record;
    // Each record carries length 8 and the CanFd flag. Only the identifier, which cycles through 0
    // to 0x7FF, and the first data byte change.
    record.SetInfo(uint16_t(8 | RxInfo::CanFd));
    using Clock = std::chrono::steady_clock;
    double worstTickMs = 0;
    const double callerBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = Clock::now();
    // Integer division gives 2127 records per tick, 7 fewer per second than BusLimit, so 100 s
    // append 2,127,000 records.
    const int perTick = BusLimit / TicksPerSecond;
    uint32_t counter = 0;
    for (int tick = 0; tick < seconds * TicksPerSecond; ++tick) {
        const auto tickStart = Clock::now();
        for (int i = 0; i < perTick; ++i) {
            record.SetIdentifier(counter & 0x7FF);
            record.Data()[0] = uint8_t(++counter);
            journal->Append(record);
        }
        journal->Flush();
        worstTickMs = std::max(worstTickMs, std::chrono::duration<double, std::milli>(Clock::now() - tickStart).count());
    }
    // The caller's thread time is taken before Sync and covers only appends and flushes; the
    // process time is taken after Sync, so it includes the journal's remaining work.
    const double caller = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - callerBefore;
    if (const Result written = journal->Sync(); !written) {
        std::fprintf(stderr, "bench journal: %s\n", written.Message().c_str());
        return 1;
    }
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // Discard precedes reset, so the journal's files are dropped while the writer still exists.
    journal->Discard();
    journal.reset();
    std::printf("bench journal: %d s of traffic at %d telegrams/s appended and flushed every 100 ms\n", seconds,
                BusLimit);
    // For example, 0.5 s of process CPU over 100 s gives 5 ms per second of traffic, or 0.5 % of
    // one core.
    std::printf("  CPU per second of traffic   %.2f ms (%.2f %% of one core, writer thread included; target <= 5 %%)\n",
                cpu / seconds * 1e3, cpu / seconds * 100);
    std::printf("  of it on the caller's thread %.2f ms\n", caller / seconds * 1e3);
    std::printf("  longest tick on the caller (append+flush) %.2f ms\n", worstTickMs);
    std::printf("  wall time                   %.2f s\n", wall);
    return 0;
}

} // namespace canrx::cli

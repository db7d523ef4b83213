// canrx-cli stats IN [--from NO] [--to NO] [--bitrate B] [--data-bitrate B]
//   The statistics of the telegrams numbered NO..NO (the numbers of the list's No column,
//   inclusive; the whole list by default) of the scroll list: a summary line with the
//   telegram count, the time span, the rate and the bus load, a header line naming the
//   columns, then one line per telegram key, TAB-separated: identifier, frame, count, and
//   the minimum, maximum, mean and standard deviation of its intervals (cycle times) in
//   milliseconds. The bit rates default to the document's; one given must lie between
//   5 kbit/s and 20 Mbit/s. Exit codes: 2 for a usage error (also --from after --to), 1
//   when the input cannot be read or lacks a telegram number.
// canrx-cli bench stats [--rows N]
//   The same over a generated store of 1,000,000 telegrams: the copy the window takes on
//   its own thread and the computation on the worker, each timed.

#include "cli/BenchPlatform.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "store/SpanStatistics.h"
#include "store/TelegramStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace canrx::cli {

namespace {

// CAN controllers run from about 5 kbit/s (single-wire buses) to the 20 Mbit/s of CAN XL's
// data phase; a rate outside that is a typing error, not a bus to compute a load for.
constexpr uint64_t LowestBitRate = 5'000;
constexpr uint64_t HighestBitRate = 20'000'000;
constexpr const char* BitRateTakes = "a bit rate from 5000 to 20000000 (bit/s)";
constexpr const char* RowTakes = "a positive number";

void PrintLine(const std::vector<std::string>& cells)
{
    std::string line;
    for (const std::string& cell : cells) {
        if (!line.empty())
            line += '\t';
        line += cell;
    }
    std::printf("%s\n", line.c_str());
}

void PrintStatistics(const SpanStatistics& statistics)
{
    std::printf("%s\n", SpanSummaryText(statistics).c_str());
    PrintLine(SpanKeyHeaders());
    for (const KeyStatistics& key : statistics.keys)
        PrintLine(SpanKeyCells(key));
}

} // namespace

OptionParser StatsSyntax()
{
    OptionParser syntax("canrx-cli stats", "bus load and per-identifier statistics of telegrams NO to NO");
    syntax.Argument("IN", "the recording: a document, trace, receive list, journal or candump log");
    syntax.Whole("--from", "NO", 1, UINT32_MAX, "the first telegram, by the list's No column (default: the first)")
        .Takes(RowTakes);
    syntax.Whole("--to", "NO", 1, UINT32_MAX, "the last telegram (default: the last)").Takes(RowTakes);
    syntax.Whole("--bitrate", "B", LowestBitRate, HighestBitRate, "the nominal bit rate (default: the document's)")
        .Takes(BitRateTakes);
    syntax.Whole("--data-bitrate", "B", LowestBitRate, HighestBitRate,
                 "the CAN FD data-phase bit rate (default: the document's)")
        .Takes(BitRateTakes);
    return syntax;
}

int Stats(const ParsedOptions& options)
{
    const std::filesystem::path input = options.Arguments()[0];
    auto row = [&](const char* option) {
        const auto value = options.Whole(option);
        return value ? std::optional<uint32_t>(uint32_t(*value)) : std::nullopt;
    };
    const std::optional<uint32_t> from = row("--from");
    const std::optional<uint32_t> to = row("--to");
    const std::optional<uint32_t> bitRate = row("--bitrate");
    const std::optional<uint32_t> dataBitRate = row("--data-bitrate");
    // A range that is wrong whatever the input holds is a usage error, told before the
    // input is read; a row the input lacks is the input's failure.
    if (from && to && *from > *to) {
        std::fprintf(stderr, "canrx-cli: --from %u comes after --to %u\n", *from, *to);
        return ExitUsage;
    }
    DocumentSession session;
    if (!session.AddInput(input, true))
        return ExitFailed;
    const TelegramStore& store = session.Doc().Store();
    const std::optional<NumberRange> numbers = ShownNumberRange(store);
    if (!numbers) {
        std::fprintf(stderr, "canrx-cli: %s holds no telegrams\n", input.c_str());
        return ExitFailed;
    }
    const uint32_t first = from ? *from : numbers->first;
    const uint32_t last = to ? *to : numbers->last;
    for (const uint32_t number : {first, last}) {
        if (number < numbers->first || number > numbers->last) {
            std::fprintf(stderr, "canrx-cli: there is no telegram No. %u: the list holds No. %u to %u\n", number,
                         numbers->first, numbers->last);
            return ExitFailed;
        }
    }
    if (first > last) {
        std::fprintf(stderr, "canrx-cli: --from %u comes after --to %u\n", first, last);
        return ExitUsage;
    }
    BitRates rates = store.ChannelBitRates();
    if (bitRate)
        rates.nominal = *bitRate;
    if (dataBitRate)
        rates.data = *dataBitRate;
    const std::optional<SpanStatistics> statistics =
        ComputeSpanStatistics(CopySpanRows(store, first, last), rates);
    PrintStatistics(*statistics);
    return std::fflush(stdout) == 0 ? ExitSuccess : ExitFailed;
}

OptionParser BenchStatsSyntax()
{
    OptionParser syntax("canrx-cli bench stats",
                        "statistics over a span of 1,000,000 rows (copy and computation, target 200 ms)");
    syntax.Whole("--rows", "N", 1, UINT32_MAX, "rows in the span (at most 1,000,000; default 1,000,000)").Takes(RowTakes);
    return syntax;
}

int BenchStats(const ParsedOptions& options)
{
    const uint32_t rows =
        uint32_t(std::min<uint64_t>(options.Whole("--rows").value_or(UINT32_MAX), TelegramStore::MaxTelegramLimit));
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

    BenchPlatform platform;
    TelegramStore store(platform.Environment());
    store.SetTelegramLimit(TelegramStore::MaxTelegramLimit);
    // 200 identifiers in a bus schedule, classic and CAN FD, 400 µs apart.
    RxTelegram record;
    bool fired = false;
    for (uint32_t n = 0; n < rows; ++n) {
        const uint32_t identifier = n % 200;
        const bool fd = identifier % 4 == 0;
        record.SetInfo(static_cast<uint16_t>(fd ? (15 | RxInfo::CanFd | RxInfo::BitRateSwitch) : 8));
        record.SetIdentifier(0x100 + identifier);
        const uint64_t micros = 1000000ull + uint64_t(n) * 400u;
        record.SetTime({uint32_t(micros / 1000000u), uint16_t(micros / 1000u % 1000u), uint16_t(micros % 1000u)});
        store.AddTelegram(EntryKind::Message, record, fired);
    }
    std::printf("bench stats: %zu rows, 200 identifiers, a quarter CAN FD with the bit-rate switch\n",
                store.ScrollSize());
    double best = 1e9;
    for (int repeat = 0; repeat < 5; ++repeat) {
        const auto start = Clock::now();
        const SpanRows span = CopySpanRows(store, 0, UINT32_MAX);
        const auto copied = Clock::now();
        const std::optional<SpanStatistics> statistics = ComputeSpanStatistics(span, store.ChannelBitRates());
        const auto done = Clock::now();
        const double total = ms(done - start);
        best = std::min(best, total);
        std::printf("  run %d: copy on the window's thread %.1f ms, statistics on the worker %.1f ms, total %.1f ms "
                    "(%zu keys, bus load %.2f %%)\n",
                    repeat + 1, ms(copied - start), ms(done - copied), total, statistics->keys.size(),
                    statistics->BusLoadPercent());
    }
    std::printf("best total %.1f ms (target <= 200 ms): %s\n", best, best <= 200.0 ? "ok" : "TOO SLOW");
    return best <= 200.0 ? 0 : 1;
}

} // namespace canrx::cli

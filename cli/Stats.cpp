// canrx-cli stats IN [--from NO] [--to NO] [--bitrate B] [--data-bitrate B]
//   The statistics of the telegrams numbered NO..NO (the numbers of the list's No column,
//   inclusive; the whole list by default) of the scroll list: a summary line with the
//   telegram count, the time span, the rate and the bus load, a header line naming the
//   columns, then one line per telegram key, TAB-separated: identifier, frame, count, and
//   the minimum, maximum, mean and standard deviation of its intervals (cycle times) in
//   milliseconds. The bit rates default to the document's; one given must lie between
//   5 kbit/s and 20 Mbit/s. Exit codes: 2 for a usage error (also --from after --to), 1
//   when the input cannot be read or lacks a telegram number. Damaged records in the
//   input are warnings, as for every command (--strict, --verbose).
// canrx-cli bench stats [--rows N]
//   The same over a generated store of 1,000,000 telegrams: the copy the window takes on
//   its own thread and the computation on the worker, each timed.

#include "cli/BenchPlatform.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "store/SpanStatistics.h"
#include "store/StoredRow.h"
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

// Which rows of the list as it streams by make the span of telegrams from .. to, as
// CopySpanRows chooses them from a store that holds the whole list: one row per
// telegram, the events after each telegram of the span, and the events ahead of the
// list's first telegram when the span starts there.
struct SpanFollow {
    std::optional<uint32_t> from;
    std::optional<uint32_t> to;
    bool anySeen = false;
    uint32_t firstSeen = 0;
    uint32_t lastSeen = 0;
    bool anyInSpan = false;
    uint32_t spanFirst = 0;
    uint32_t spanLast = 0;
    uint32_t previousNumber = 0;
    bool inSpan = false;
    std::vector<SpanRow> ahead;

    template <typename Add>
    void Take(const StoredRow& row, Add& add)
    {
        const uint32_t number = row.Number();
        // Decoding gives a telegram several rows of its number; the first stands for it.
        if (number != 0 && number == previousNumber)
            return;
        previousNumber = number;
        if (number == 0) {
            if (!anySeen)
                ahead.push_back(SpanRowOf(row));
            else if (inSpan)
                add(SpanRowOf(row));
            return;
        }
        if (!anySeen) {
            anySeen = true;
            firstSeen = number;
            if (!from || *from <= number)
                for (const SpanRow& event : ahead)
                    add(event);
            ahead.clear();
        }
        lastSeen = number;
        inSpan = (!from || number >= *from) && (!to || number <= *to);
        if (!inSpan)
            return;
        spanFirst = anyInSpan ? spanFirst : number;
        spanLast = number;
        anyInSpan = true;
        add(SpanRowOf(row));
    }
};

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
    DeclareReportingSwitches(syntax);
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
    // The input streams through the store: the statistics take each row once, before the
    // store drops it, so that a recording of any length counts whole.
    DocumentSession session;
    session.SetReporting(ReportingSwitchesFrom(options));
    const TelegramStore& store = session.Doc().Store();
    std::optional<SpanAccumulator> accumulator;
    SpanFollow follow{from, to};
    // A document's bit rates are known once it is loaded, before its first row.
    auto accumulated = [&]() -> SpanAccumulator& {
        if (!accumulator) {
            BitRates rates = store.ChannelBitRates();
            if (bitRate)
                rates.nominal = *bitRate;
            if (dataBitRate)
                rates.data = *dataBitRate;
            accumulator.emplace(rates);
        }
        return *accumulator;
    };
    auto add = [&](const SpanRow& spanRow) { accumulated().Add(spanRow); };
    ShownRowFollower follower(store, [&](std::size_t first, std::size_t end) {
        if (first < end)
            store.ForEachShownScrollRow(first, end - 1, [&](const StoredRow& stored) { follow.Take(stored, add); });
    });
    session.Stream([&] { follower.AfterPiece(); });
    if (!session.AddInput(input, true))
        return ExitFailed;
    follower.Finish();
    if (!session.Warnings().MayWrite())
        return ExitFailed;
    if (!follow.anySeen) {
        // A log without telegrams is a log: only a number asked for is missing.
        std::fprintf(stderr, "canrx-cli: %s holds no telegrams\n", input.c_str());
        return from || to ? ExitFailed : ExitSuccess;
    }
    for (const std::optional<uint32_t>& number : {from, to}) {
        if (number && (*number < follow.firstSeen || *number > follow.lastSeen)) {
            std::fprintf(stderr, "canrx-cli: there is no telegram No. %u: the list holds No. %u to %u\n", *number,
                         follow.firstSeen, follow.lastSeen);
            return ExitFailed;
        }
    }
    SpanStatistics& statistics = accumulated().Statistics();
    statistics.firstNumber = follow.anyInSpan ? follow.spanFirst : from.value_or(follow.firstSeen);
    statistics.lastNumber = follow.anyInSpan ? follow.spanLast : to.value_or(follow.lastSeen);
    PrintStatistics(statistics);
    // Whether standard output took it all shows when the program closes it.
    return ExitSuccess;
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

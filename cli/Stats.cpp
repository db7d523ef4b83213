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
#include "cli/OptionValues.h"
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

std::optional<uint32_t> RowOption(const Arguments& arguments, std::size_t& i)
{
    const auto value = NumberOption(arguments, i, 1, UINT32_MAX, "a positive number");
    return value ? std::optional<uint32_t>(uint32_t(*value)) : std::nullopt;
}

std::optional<uint32_t> BitRateOption(const Arguments& arguments, std::size_t& i)
{
    const auto value = NumberOption(arguments, i, LowestBitRate, HighestBitRate, BitRateTakes);
    return value ? std::optional<uint32_t>(uint32_t(*value)) : std::nullopt;
}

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

int Stats(const Arguments& arguments)
{
    std::optional<std::filesystem::path> input;
    std::optional<uint32_t> from;
    std::optional<uint32_t> to;
    std::optional<uint32_t> bitRate;
    std::optional<uint32_t> dataBitRate;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<uint32_t>* row = argument == "--from" ? &from : argument == "--to" ? &to : nullptr;
        std::optional<uint32_t>* rate = argument == "--bitrate"        ? &bitRate
                                        : argument == "--data-bitrate" ? &dataBitRate
                                                                       : nullptr;
        if (row || rate) {
            *(row ? row : rate) = row ? RowOption(arguments, i) : BitRateOption(arguments, i);
            if (!*(row ? row : rate))
                return ExitUsage;
        } else if (argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "canrx-cli: unknown option '%s'\n", argument.c_str());
            return ExitUsage;
        } else if (input) {
            std::fprintf(stderr, "canrx-cli: stats takes one input\n");
            return ExitUsage;
        } else {
            input = argument;
        }
    }
    if (!input) {
        std::fprintf(stderr, "canrx-cli: no input file\n");
        return ExitUsage;
    }
    // A range that is wrong whatever the input holds is a usage error, told before the
    // input is read; a row the input lacks is the input's failure.
    if (from && to && *from > *to) {
        std::fprintf(stderr, "canrx-cli: --from %u comes after --to %u\n", *from, *to);
        return ExitUsage;
    }
    DocumentSession session;
    if (!session.AddInput(*input, true))
        return ExitFailed;
    const TelegramStore& store = session.Doc().Store();
    const std::optional<NumberRange> numbers = ShownNumberRange(store);
    if (!numbers) {
        std::fprintf(stderr, "canrx-cli: %s holds no telegrams\n", input->c_str());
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

int BenchStats(const Arguments& arguments)
{
    uint32_t rows = TelegramStore::MaxTelegramLimit;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--rows") {
            const auto value = RowOption(arguments, i);
            if (!value)
                return ExitUsage;
            rows = std::min(*value, TelegramStore::MaxTelegramLimit);
        } else {
            return UnknownOption(arguments[i]);
        }
    }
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

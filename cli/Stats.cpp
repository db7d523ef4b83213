// canrx-cli stats IN [--from NO] [--to NO] [--bitrate B] [--data-bitrate B]
//   The statistics of the telegrams numbered NO..NO (the numbers of the list's No column,
//   inclusive; the whole list by default) of the scroll list: a summary line with the telegram count, the time span, the rate and
//   the bus load, then one line per telegram key, TAB-separated: identifier, frame,
//   count, and the minimum, maximum, mean and standard deviation of its intervals in
//   milliseconds. The bit rates default to the document's.
// canrx-cli bench stats [--rows N]
//   The same over a generated store of 1,000,000 telegrams: the copy the window takes on
//   its own thread and the computation on the worker, each timed.

#include "cli/BenchPlatform.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "store/SpanStatistics.h"
#include "store/TelegramStore.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace canrx::cli {

namespace {

// A positive number, or nothing (with the reason printed).
std::optional<uint32_t> PositiveNumber(const Arguments& arguments, std::size_t& i)
{
    const std::string& option = arguments[i];
    if (i + 1 >= arguments.size()) {
        std::fprintf(stderr, "canrx-cli: %s needs a number\n", option.c_str());
        return std::nullopt;
    }
    const std::string& text = arguments[++i];
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) {
        std::fprintf(stderr, "canrx-cli: %s needs a positive number, not '%s'\n", option.c_str(), text.c_str());
        return std::nullopt;
    }
    return value;
}

void PrintStatistics(const SpanStatistics& statistics)
{
    std::printf("%s\n", SpanSummaryText(statistics).c_str());
    for (const KeyStatistics& key : statistics.keys) {
        std::string line;
        for (const std::string& cell : SpanKeyCells(key)) {
            if (!line.empty())
                line += '\t';
            line += cell;
        }
        std::printf("%s\n", line.c_str());
    }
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
        std::optional<uint32_t>* number = argument == "--from"           ? &from
                                          : argument == "--to"           ? &to
                                          : argument == "--bitrate"      ? &bitRate
                                          : argument == "--data-bitrate" ? &dataBitRate
                                                                         : nullptr;
        if (number) {
            *number = PositiveNumber(arguments, i);
            if (!*number)
                return 2;
        } else if (argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "canrx-cli: unknown option '%s'\n", argument.c_str());
            return 2;
        } else if (input) {
            std::fprintf(stderr, "canrx-cli: stats takes one input\n");
            return 2;
        } else {
            input = argument;
        }
    }
    if (!input) {
        std::fprintf(stderr, "canrx-cli: no input file\n");
        return 2;
    }
    DocumentSession session;
    if (!session.AddInput(*input, true))
        return 1;
    const TelegramStore& store = session.Doc().Store();
    const std::optional<NumberRange> numbers = ShownNumberRange(store);
    if (!numbers) {
        std::fprintf(stderr, "canrx-cli: %s holds no telegrams\n", input->c_str());
        return 1;
    }
    const uint32_t first = from ? *from : numbers->first;
    const uint32_t last = to ? *to : numbers->last;
    for (const uint32_t number : {first, last}) {
        if (number < numbers->first || number > numbers->last) {
            std::fprintf(stderr, "canrx-cli: there is no telegram No. %u: the list holds No. %u to %u\n", number,
                         numbers->first, numbers->last);
            return 1;
        }
    }
    if (first > last) {
        std::fprintf(stderr, "canrx-cli: --from %u comes after --to %u\n", first, last);
        return 2;
    }
    BitRates rates = store.ChannelBitRates();
    if (bitRate)
        rates.nominal = *bitRate;
    if (dataBitRate)
        rates.data = *dataBitRate;
    const std::optional<SpanStatistics> statistics =
        ComputeSpanStatistics(CopySpanRows(store, first, last), rates);
    PrintStatistics(*statistics);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int BenchStats(const Arguments& arguments)
{
    uint32_t rows = TelegramStore::MaxTelegramLimit;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--rows") {
            const auto value = PositiveNumber(arguments, i);
            if (!value)
                return 2;
            rows = std::min(*value, TelegramStore::MaxTelegramLimit);
        } else {
            std::fprintf(stderr, "usage: canrx-cli bench stats [--rows N]\n");
            return 2;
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

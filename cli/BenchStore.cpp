// canrx-cli bench store: feeds generated telegrams (decoding off) into the telegram
// store with the limit at 1,000,000 and reports telegrams per second for 10, 2,048 and
// 20,000 distinct identifiers, the ratio of the 20,000-id to the 10-id rate, bytes of
// memory per stored telegram at 1,000,000, the slowest package of 50 telegrams while
// the list grows there, the time of RebuildFilteredLists over 1,000,000 rows and the
// time to produce the cell texts of one 50-row screen.

#include "cli/BenchPlatform.h"
#include "cli/Commands.h"
#include "platform/Locale.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Bytes the allocator has handed out and not taken back. Unlike the resident size it
// does not count memory the allocator keeps for reuse after a free.
std::size_t HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Shuffled: each telegram's identifier drawn at random, the worst case for the caches.
// Periodic: the identifiers in a fixed cycle, like a bus schedule of cyclic messages.
enum class FeedOrder { Shuffled, Periodic };

// One template record per identifier; up to 2,048 standard identifiers, beyond that
// extended ones.
class TelegramSource {
public:
    TelegramSource(uint32_t identifiers, FeedOrder order)
    {
        for (uint32_t i = 0; i < identifiers; ++i) {
            RxTelegram record;
            const bool extended = identifiers > 2048;
            record.SetInfo(static_cast<uint16_t>(8 | (extended ? RxInfo::Extended : 0)));
            record.SetIdentifier(extended ? 0x10000 + i * 7 : i);
            for (int b = 0; b < 8; ++b)
                record.Data()[b] = static_cast<uint8_t>(i * 31 + b);
            m_templates.push_back(record);
        }
        std::mt19937 random(42);
        std::uniform_int_distribution<uint32_t> pick(0, identifiers - 1);
        m_sequence.resize(1u << 20);
        for (std::size_t n = 0; n < m_sequence.size(); ++n)
            m_sequence[n] = order == FeedOrder::Shuffled ? pick(random) : static_cast<uint32_t>(n % identifiers);
    }

    const RxTelegram& Next(uint64_t n)
    {
        m_current = m_templates[m_sequence[n & (m_sequence.size() - 1)]];
        const uint64_t micros = n * 50;  // 20,000 telegrams per second on the bus
        m_current.SetTime({static_cast<uint32_t>(1700000000 + micros / 1000000), static_cast<uint16_t>(micros / 1000 % 1000),
                           static_cast<uint16_t>(micros % 1000)});
        m_current.Data()[0] = static_cast<uint8_t>(n);
        m_current.Data()[1] = static_cast<uint8_t>(n >> 8);
        return m_current;
    }

private:
    std::vector<RxTelegram> m_templates;
    std::vector<uint32_t> m_sequence;
    RxTelegram m_current;
};

// Feeds the records one AddTelegram call each, as the window drains its queue.
// The records are generated in runs of 50 (one telegrams package) outside the timed part.
// longestRun, when given, receives the time of the slowest run: a stall there delays
// the window's refresh.
double Feed(TelegramStore& store, TelegramSource& source, uint64_t count, double* longestRun = nullptr)
{
    constexpr uint64_t Run = 50;
    std::vector<RxTelegram> run(Run);
    bool fired = false;
    Clock::duration spent{};
    for (uint64_t n = 0; n < count; n += Run) {
        const uint64_t length = std::min(Run, count - n);
        for (uint64_t i = 0; i < length; ++i)
            run[i] = source.Next(n + i);
        const auto start = Clock::now();
        for (uint64_t i = 0; i < length; ++i)
            store.AddTelegram(EntryKind::Message, run[i], fired);
        const Clock::duration took = Clock::now() - start;
        spent += took;
        if (longestRun)
            *longestRun = std::max(*longestRun, Seconds(took));
    }
    return Seconds(spent);
}

double ScreenMicros(TelegramStore& store, const std::vector<CellColumn>& columns)
{
    const int rows = 50;
    const int repeats = 2000;
    const int first = store.GetItemCount() / 2;
    const CellFormat format = store.ShownCellFormat();
    std::size_t characters = 0;
    const auto start = Clock::now();
    for (int r = 0; r < repeats; ++r) {
        for (int row = first; row < first + rows; ++row) {
            for (const CellColumn column : columns)
                characters += store.GetCellText(column, row, format).size();
        }
    }
    const double seconds = Seconds(Clock::now() - start);
    if (characters == 0)
        std::fprintf(stderr, "warning: the screen produced no text\n");
    return seconds / repeats * 1e6;
}

} // namespace

OptionParser BenchStoreSyntax()
{
    OptionParser syntax("canrx-cli bench store",
                        "feed generated telegrams into the store and report its speed and memory");
    syntax.Whole("--telegrams", "N", 1, UINT64_MAX, "telegrams per case (default 3000000)");
    syntax.Whole("--repeats", "R", 1, 1000, "the best of R runs (default 3)");
    syntax.Whole("--identifiers", "I", 1, UINT32_MAX,
                 "one case of I distinct identifiers (default: the cases 10, 2048 and 20000)");
    syntax.Switch("--no-marks", "change marks off (default on, as in a new document)");
    return syntax;
}

int BenchStore(const ParsedOptions& options)
{
    const uint64_t telegrams = options.Whole("--telegrams").value_or(3000000);
    const int repeats = int(options.Whole("--repeats").value_or(3));
    const bool marks = !options.Has("--no-marks");
    std::vector<uint32_t> cases = {10, 2048, 20000};
    if (const auto identifiers = options.Whole("--identifiers"))
        cases = {uint32_t(*identifiers)};
    const uint32_t limit = TelegramStore::MaxTelegramLimit;
    std::printf("bench store: %llu telegrams per case, telegram limit %u, decoding off, change marks on\n",
                static_cast<unsigned long long>(telegrams), limit);

    struct Mode {
        FeedOrder order;
        const char* title;
    };
    const Mode modes[] = {
        {FeedOrder::Periodic, "identifiers in a periodic cycle, like a bus schedule of cyclic messages:"},
        {FeedOrder::Shuffled, "identifiers drawn at random for every telegram (worst case for the caches):"},
    };
    for (const Mode& mode : modes) {
        std::printf("%s\n", mode.title);
        double rate10 = 0;
        double rate20000 = 0;
        for (const uint32_t identifiers : cases) {
            TelegramSource source(identifiers, mode.order);
            double seconds = 0;
            std::size_t kept = 0;
            std::size_t groups = 0;
            // Best of several fresh stores: the machine is shared, and the first run also
            // pays for the pages the process has not touched yet.
            for (int r = 0; r < repeats; ++r) {
                BenchPlatform platform;
                TelegramStore store(platform.Environment());
                store.SetTelegramLimit(limit);
                store.SetMarkChanges(marks);
                const double run = Feed(store, source, telegrams);
                seconds = r == 0 ? run : std::min(seconds, run);
                kept = store.ScrollSize();
                groups = store.OverwriteGroupCount();
            }
            const double rate = double(telegrams) / seconds;
            std::printf("  %5u identifiers: %10.0f telegrams/s  (best %.2f s of %d, %zu rows kept, %zu groups)\n",
                        identifiers, rate, seconds, repeats, kept, groups);
            if (identifiers == 10)
                rate10 = rate;
            if (identifiers == 20000)
                rate20000 = rate;
        }
        if (rate10 > 0 && rate20000 > 0)
            std::printf("  ratio 20000-id / 10-id: %.3f\n", rate20000 / rate10);
    }

    // Memory and the read paths on a store holding 1,000,000 telegrams.
    BenchPlatform platform;
    TelegramSource source(2048, FeedOrder::Shuffled);
    // An empty symbol database: decoding stays off while telegrams are fed; switching it
    // on (with all raw rows shown) and setting a filter text puts the display filter in
    // use for the rebuild figure.
    auto decoder = std::make_unique<SymbolDatabase>(platform.locale);
    // Give back what the stores of the speed cases left in the heap, so the baseline
    // is the bare process.
    malloc_trim(0);
    const std::size_t heapBefore = HeapBytesInUse();
    const std::size_t residentBefore = ResidentBytes();
    TelegramStore store(platform.Environment(), std::move(decoder));
    store.SetTelegramLimit(limit);
    double longestRun = 0;
    Feed(store, source, limit, &longestRun);
    const double stored = double(store.ScrollSize());
    const std::size_t heapAfter = HeapBytesInUse();
    const std::size_t residentAfter = ResidentBytes();
    malloc_trim(0);
    const std::size_t residentTrimmed = ResidentBytes();
    std::printf("memory at %zu telegrams (2,048 identifiers):\n", store.ScrollSize());
    std::printf("  %.1f bytes/telegram allocated by the store\n", double(heapAfter - heapBefore) / stored);
    std::printf("  %.1f bytes/telegram resident (%.1f after malloc_trim, which returns freed memory the allocator "
                "kept)\n",
                double(residentAfter - residentBefore) / stored, double(residentTrimmed - residentBefore) / stored);
    std::printf("  scroll list: %zu slots (chunks of %zu rows) x %zu bytes\n", store.ScrollCapacity(),
                TelegramStore::ScrollChunkRows, TelegramStore::RowBytes());
    std::printf("  slowest package of 50 telegrams while the list grew to %zu rows: %.2f ms\n", store.ScrollSize(),
                longestRun * 1e3);

    const std::vector<CellColumn> scrollColumns = {CellColumn::Number, CellColumn::Time, CellColumn::Type,
                                                   CellColumn::IdOrName, CellColumn::Dlc, CellColumn::Data,
                                                   CellColumn::Ascii};
    const std::vector<CellColumn> overwriteColumns = {CellColumn::Number, CellColumn::Time, CellColumn::Count,
                                                      CellColumn::Type, CellColumn::IdOrName, CellColumn::Dlc,
                                                      CellColumn::Data, CellColumn::Ascii};
    DisplayOptions display = store.Display();
    const double scrollScreen = ScreenMicros(store, scrollColumns);
    display.mode = ViewMode::Overwrite;
    store.SetDisplay(display);
    const double overwriteScreen = ScreenMicros(store, overwriteColumns);
    display.mode = ViewMode::Scroll;
    store.SetDisplay(display);
    std::printf("read paths on the store with %zu telegrams:\n", store.ScrollSize());
    std::printf("  cell texts of one screen (50 rows): scroll %.1f us, overwrite %.1f us\n", scrollScreen,
                overwriteScreen);

    // Decoding on with every raw row shown and a name filter: the filter is in use and
    // every stored (plain) row passes, the costliest rebuild.
    display.decoding.showDecoded = true;
    display.filter = {"speed", false, true, true};
    store.SetDisplay(display);
    const auto start = Clock::now();
    store.RebuildFilteredLists();
    const double rebuild = Seconds(Clock::now() - start);
    std::printf("  RebuildFilteredLists over %zu rows: %.1f ms (%zu rows pass)\n", store.ScrollSize(), rebuild * 1e3,
                store.FilteredScrollSize());
    return 0;
}

} // namespace canrx::cli

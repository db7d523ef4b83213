// canrx-cli bench viewer: a recording of any size in the viewer's document, on generated
// logs of many millions of frames: the first rows, the pass that reads the file once,
// jumps to rows and Go To a time anywhere, resident memory, and the walks over the whole
// recording (find, display filter, plot of a signal, span statistics), each beside
// `canrx-cli stats` of the same file in the same run.

#include "analysis/Expression.h"
#include "cli/BenchLogs.h"
#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/ProcessMemory.h"
#include "cli/ScratchFolder.h"
#include "document/RecordingIndex.h"
#include "store/Find.h"
#include "store/SpanStatistics.h"
#include "symbols/SignalSampler.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <variant>

namespace canrx::cli {

namespace {

constexpr uint32_t FoundOnce = 0x7EE;   // one telegram, 100 frames before the end
constexpr uint32_t Plotted = 0x321;     // every 1,000th frame, its byte 0 a counter

// A bus of 500 identifiers, classic and a fifth CAN FD, one frame every 100 µs.
void BusFrames(uint64_t first, std::size_t count, uint64_t total, std::vector<LogRecord>& out)
{
    // Each call replaces the previous piece, so a caller can reuse one vector for every piece.
    out.clear();
    for (uint64_t n = first; n < first + count; ++n) {
        LogRecord record;
        record.channel = 1;
        // Frame n lies 1 s plus n × 100 µs after the epoch. For example, n = 12,345 gives
        // 2,234,500 µs, which is 2 s, 234 ms and 500 µs.
        const uint64_t micros = 1'000'000 + n * 100;
        record.telegram.SetTime({uint32_t(micros / 1'000'000), uint16_t(micros / 1000 % 1000), uint16_t(micros % 1000)});
        // 7919 mod 500 is 419, which has no factor in common with 500. Every run of 500
        // consecutive frames therefore visits each identifier from 0x100 to 0x2F3 once.
        uint32_t identifier = 0x100 + uint32_t(n * 7919 % 500);
        if (identifier == FoundOnce || identifier == Plotted)
            identifier = 0x100;
        // Every 1000th frame becomes Plotted. The FoundOnce override below is applied afterwards,
        // so FoundOnce wins if both fall on the same frame.
        if (n % 1000 == 0)
            identifier = Plotted;
        if (n == total - 100)
            identifier = FoundOnce;
        // A fifth of the identifiers in the range are multiples of 5. FoundOnce (2030) is one of
        // them, so it is written as an FD frame, while Plotted (801) is not.
        const bool fd = identifier % 5 == 0;
        record.telegram.SetIdentifier(identifier);
        record.telegram.SetInfo(uint16_t(fd ? (RxInfo::CanFd | 15) : 8));
        for (std::size_t i = 0; i < (fd ? 64u : 8u); ++i)
            record.telegram.Data()[i] = uint8_t(n >> (i % 4 * 8));
        record.telegram.Data()[0] = uint8_t(n / 1000);
        out.push_back(record);
    }
}

// The log is generated and written in pieces of at most 1,000,000 records, so only one piece is
// held in memory at a time. For example, 2,500,000 frames go out as 1,000,000, 1,000,000 and
// 500,000. Passing the total lets BusFrames place FoundOnce in the right piece.
bool WriteBusLog(const LogFormat& format, const std::filesystem::path& path, uint64_t frames)
{
    Result result;
    std::unique_ptr<LogWriter> writer = format.openWriter(path, result);
    if (!writer)
        return Reported(result);
    std::vector<LogRecord> piece;
    for (uint64_t first = 0; first < frames; first += 1'000'000) {
        BusFrames(first, std::size_t(std::min<uint64_t>(1'000'000, frames - first)), frames, piece);
        if (!Reported(writer->Write(piece)))
            return false;
    }
    return Reported(writer->Finish());
}

double Seconds(BenchClock::time_point since) { return BenchSeconds(BenchClock::now() - since); }

// The 99th percentile and the median of some durations in milliseconds.
std::pair<double, double> P99AndMedian(std::vector<double> ms)
{
    if (ms.empty())
        return {0, 0};
    std::sort(ms.begin(), ms.end());
    // The p99 index is floor(size × 0.99), capped at the last element. With 100 values that is
    // index 99, the maximum. The median index is size / 2, the upper middle for an even count.
    return {ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * 0.99))], ms[ms.size() / 2]};
}

double JumpMs(const TelegramStore& store, std::mt19937_64& random)
{
    const std::size_t rows = store.ScrollSize();
    const auto start = BenchClock::now();
    ListEntry entry;
    // A screen of rows from a random place, as a drag of the scroll bar shows them.
    const int first = int(random() % rows);
    // Rows past the end are skipped, so a start near the end reads fewer than 40 rows.
    for (int row = first; row < first + 40 && row < int(rows); ++row)
        store.GetEntry(row, entry, true);
    return Seconds(start) * 1000;
}

// Go To a random time, 50 µs after a frame: the first telegram at or after it.
double GoToTimeMs(const TelegramStore& store, uint64_t frames, std::mt19937_64& random, bool& right)
{
    const uint64_t frame = random() % frames;
    const auto start = BenchClock::now();
    // The target time is 50 µs after frame f. For example, frame 3 gives 1,000,350 µs, and the
    // first telegram at or after it is frame 4 at 1,000,400 µs, which is number 5. After the last
    // frame there is no such telegram, so no row is expected.
    const std::optional<std::size_t> row = store.FirstShownScrollRowAtTime(1'000'000 + frame * 100 + 50);
    const double ms = Seconds(start) * 1000;
    // The next frame's telegram, numbered from 1.
    right = right && (frame + 1 == frames ? !row : row && store.ScrollRowAt(*row).Number() == frame + 2);
    return ms;
}

// `canrx-cli stats FILE` in a process of its own, as a user runs it.
std::optional<double> StatsSeconds(const std::filesystem::path& file)
{
    char self[4096] = {};
    // readlink does not append a terminator. The reserved byte and the explicit length keep the
    // path exact.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::nullopt;
    // Both paths are single-quoted for the shell, and the output is discarded. The measured time
    // includes starting the process.
    const std::string command = "'" + std::string(self, std::size_t(length)) + "' stats '" + file.string() + "' > /dev/null";
    const auto start = BenchClock::now();
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    return Seconds(start);
}

bool BenchOne(const LogFormat& format, const ScratchFolder& folder, uint64_t frames, const std::filesystem::path& dbc)
{
    const std::filesystem::path file = folder / ("viewer" + std::string(format.extension));
    auto start = BenchClock::now();
    // A file that already exists in the folder is read as it is, whatever number of frames it was
    // written with.
    if (!std::filesystem::exists(file) && !WriteBusLog(format, file, frames))
        return false;
    std::printf("%s: %llu frames, %.0f MB (written in %.1f s)\n", std::string(format.name).c_str(),
                (unsigned long long)frames, double(std::filesystem::file_size(file)) / 1e6, Seconds(start));
    const std::optional<double> stats = StatsSeconds(file);

    // The peak and the resident baseline are taken before the session exists, so addedMb counts
    // the document, its symbols and the recording.
    ResetPeakResident();
    const std::size_t residentBefore = ResidentKiB();
    DocumentSession session;
    if (!session.LoadSymbols(dbc))
        return false;
    Document& document = session.Doc();
    TelegramStore& store = document.Store();
    start = BenchClock::now();
    if (!Reported(document.OpenRecording({file}, ImportStart::FromCommand)))
        return false;
    // The first-rows figure covers opening the file, indexing its first 8192 records and reading
    // row 0.
    document.IndexMore(8192);
    ListEntry entry;
    store.GetEntry(0, entry, true);
    const double firstRows = Seconds(start);

    std::mt19937_64 random(42);
    std::vector<double> whileReading;
    uint64_t nextJump = 500'000;
    while (document.IndexMore(65536)) {
        // After 500,000 records, a jump is measured about every 1% of the frames. With 100,000,000
        // frames the step is 1,000,001, which gives roughly 100 jumps.
        if (store.PagedRecordCount() >= nextJump) {
            nextJump += frames / 100 + 1;
            const auto paused = BenchClock::now();
            whileReading.push_back(JumpMs(store, random));
            start += BenchClock::now() - paused;  // the jumps are not the pass's time
        }
    }
    const double pass = Seconds(start);
    std::vector<double> jumps;
    for (int i = 0; i < 100; ++i)
        jumps.push_back(JumpMs(store, random));
    const double residentMb = double(ResidentKiB()) / 1024;
    // The min keeps the subtraction from wrapping below zero when resident memory shrank after the
    // baseline.
    const double addedMb = double(ResidentKiB() - std::min(ResidentKiB(), residentBefore)) / 1024;

    // A find of the telegram near the end, from the top.
    start = BenchClock::now();
    FindKey key;
    key.kind = FindKind::Identifier;
    key.identifier = FoundOnce;
    const std::optional<int> found = store.Find(key, -1);
    const double find = Seconds(start);
    // Go To a time anywhere, and the statistics of the whole recording as a span.
    std::vector<double> goTos;
    bool goToRight = true;
    for (int i = 0; i < 100; ++i)
        goTos.push_back(GoToTimeMs(store, frames, random, goToRight));
    start = BenchClock::now();
    const std::optional<SpanStatistics> span =
        WalkSpanStatistics(store, 1, store.TelegramCounter(), store.ChannelBitRates(), {});
    const double spanSeconds = Seconds(start);
    // The display filter of one message: a condition on its signal.
    SymbolDatabase& database = session.Symbols();
    const SymbolDatabaseSet databases =
        SymbolDatabaseSet::Single(std::shared_ptr<SymbolDatabase>(&database, [](SymbolDatabase*) {}));
    // Counter is an unsigned 8-bit signal, so the condition holds for every value it can decode
    // to. The filter therefore keeps every row the condition reaches.
    auto compiled = SignalCondition::Compile("Counter >= 0", databases);
    // If the condition fails to compile, this format's run ends without printing its results.
    if (!std::holds_alternative<SignalCondition>(compiled))
        return false;
    start = BenchClock::now();
    store.SetDisplayCondition(std::make_shared<SignalCondition>(std::move(std::get<SignalCondition>(compiled))));
    store.RebuildFilteredLists();
    const double filter = Seconds(start);
    const std::size_t filtered = store.FilteredScrollSize();
    // The condition is removed and the lists rebuilt outside the timed part, so that the plot
    // below works on the unfiltered store.
    store.SetDisplayCondition(nullptr);
    store.RebuildFilteredLists();
    // A plot of one signal over the whole recording.
    start = BenchClock::now();
    SignalSampler sampler;
    // The plot takes the first signal of message 0x321, which is Counter in the written database.
    // If it is not found, the sampler stays empty and 0 samples are reported.
    if (const SymbolMessage* message = database.FindMessage(Plotted); message && !message->signalRefs.empty())
        if (const auto plotted = PlottedSignalOf(database, Plotted, message->signalRefs.front()))
            sampler.Add(*plotted);
    sampler.Update(store, databases);
    const double plot = Seconds(start);
    const std::size_t samples = sampler.Count() ? sampler.Samples(0).Size() : 0;

    const auto [p99Read, medianRead] = P99AndMedian(whileReading);
    const auto [p99, median] = P99AndMedian(jumps);
    std::printf("  first rows                %.3f s (target <= 0.5 s)\n", firstRows);
    std::printf("  the pass over the file    %.2f s, %llu telegrams, %.1f M telegrams/s\n", pass,
                (unsigned long long)store.PagedRecordCount(), double(store.PagedRecordCount()) / pass / 1e6);
    if (stats)
        std::printf("  canrx-cli stats           %.2f s: the pass takes %.2f x (target <= 1.2 x)\n", *stats, pass / *stats);
    else
        std::printf("  canrx-cli stats           could not be run\n");
    std::printf("  a jump to a random row    p99 %.1f ms, median %.1f ms once read (target <= 50 ms); "
                "while reading p99 %.1f ms, median %.1f ms over %zu jumps (target <= 200 ms)\n",
                p99, median, p99Read, medianRead, whileReading.size());
    std::printf("  resident memory           %.0f MB, %.0f MB more than before the file opened, for %llu telegrams "
                "(target <= 300 MB at 100 million)\n",
                residentMb, addedMb, (unsigned long long)store.PagedRecordCount());
    const auto [p99GoTo, medianGoTo] = P99AndMedian(goTos);
    std::printf("  go to a random time       p99 %.1f ms, median %.1f ms over %zu (%s)\n", p99GoTo, medianGoTo,
                goTos.size(), goToRight ? "each at its telegram" : "SOME WRONG");
    std::printf("  span statistics of all    %.2f s (%.2f x the pass; %llu telegrams)\n", spanSeconds, spanSeconds / pass,
                (unsigned long long)(span ? span->telegrams : 0));
    std::printf("  find near the end         %.2f s (%.2f x the pass; row %d)\n", find, find / pass, found.value_or(-1));
    std::printf("  filter of one message     %.2f s (%.2f x the pass; %zu rows)\n", filter, filter / pass, filtered);
    std::printf("  plot of one signal        %.2f s (%.2f x the pass; %zu samples)\n", plot, plot / pass, samples);
    return true;
}

} // namespace

OptionParser BenchViewerSyntax()
{
    OptionParser syntax("canrx-cli bench viewer",
                        "a generated log of many millions of frames in the viewer: first rows, the pass that reads it "
                        "once, jumps to any row, memory, find, filter and plot over all of it, beside canrx-cli stats");
    // The lower bound of 1000 frames keeps the special frames within the log: Plotted appears
    // every 1000th frame, and FoundOnce lies 100 frames before the end.
    syntax.Whole("--frames", "N", 1000, 4'000'000'000, "frames in the generated logs (default 100,000,000)")
        .Takes("a number of frames from 1000");
    syntax.Value("--keep", "DIR", "write the logs into this folder and keep them; logs there already are read again");
    syntax.Value("--formats", "LIST", "the formats, comma-separated (default candump)");
    return syntax;
}

int BenchViewer(const ParsedOptions& options)
{
    const uint64_t frames = options.Whole("--frames").value_or(100'000'000);
    std::optional<std::filesystem::path> keep;
    if (const auto text = options.Text("--keep"))
        keep = *text;
    ScratchFolder folder(keep);
    if (!Reported(folder.Created()))
        return 1;
    const std::filesystem::path dbc = folder / "viewer.dbc";
    // Message 801 in the database is 0x321, the Plotted identifier. Its Counter signal is bits 0
    // to 7 of byte 0, the counter that BusFrames writes.
    std::ofstream(dbc) << "VERSION \"\"\n\nBU_: Ecu\n\nBO_ 801 Plotted: 8 Ecu\n SG_ Counter : 0|8@1+ (1,0) [0|255] \"\" Ecu\n";
    std::string formats = options.Text("--formats").value_or("candump");
    bool good = true;
    while (!formats.empty()) {
        const std::size_t comma = formats.find(',');
        const std::string name = formats.substr(0, comma);
        // After the last comma the remaining text becomes empty, which ends the loop. An empty
        // name between two commas matches no format and ends the command with 2.
        formats = comma == std::string::npos ? std::string() : formats.substr(comma + 1);
        const LogFormat* chosen = nullptr;
        for (const LogFormat& format : LogFormats())
            if (format.name == name || std::string(format.extension) == "." + name)
                chosen = &format;
        if (!chosen || !chosen->openWriter || !RecordingIndex::CanIndex(*chosen)) {
            std::fprintf(stderr, "canrx-cli: bench viewer: %s is no format the viewer reads in pieces\n", name.c_str());
            return 2;
        }
        // BenchOne is called before the result is combined, so a failing format does not stop the
        // formats after it.
        good = BenchOne(*chosen, folder, frames, dbc) && good;
    }
    return good ? 0 : 1;
}

} // namespace canrx::cli

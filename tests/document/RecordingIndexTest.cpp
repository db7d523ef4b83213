// Reading a log again from a place its reader noted gives exactly what reading it from
// the start gives from there on, in every format that can start again; and a recording
// index reads any stretch of one or several files as the whole pass read it.

#include "document/LogFormat.h"
#include "document/LogMerge.h"
#include "document/Mf4ShapedFile.h"
#include "document/RecordingIndex.h"
#include "LogTestSupport.h"
#include "tests/platform/CommandRun.h"
#include "platform/Locale.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"
#include "symbols/SymbolFileKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <random>

namespace canrx::test {
namespace {

namespace fs = std::filesystem;

// The one time zone every recording index below opens with, so each pass reads the files' times
// the same way.
const FixedTimeZone Utc;

// A folder of its own under the temporary directory, named by process id so concurrent test runs
// keep apart; it is made on construction and removed with everything in it on destruction.
struct Scratch {
    fs::path folder = fs::temp_directory_path() / ("canrx-index-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(folder); }
    ~Scratch() { fs::remove_all(folder); }
};

// Frames on three channels, classic and FD, standard and extended, with an error frame
// now and then; times rise by 100 us.
std::vector<LogRecord> Traffic(std::size_t count, uint64_t startMicros, uint32_t seed)
{
    // A fixed seed gives the same traffic on every run, so a failure repeats with the same
    // records.
    std::mt19937 random(seed);
    std::vector<LogRecord> records;
    for (std::size_t i = 0; i < count; ++i) {
        // Times rise by 100 us per record whatever its kind: from startMicros 1,000,000, record 3
        // is at 1,000,300.
        const uint64_t micros = startMicros + i * 100;
        // Channels 1 to 3.
        const uint16_t channel = uint16_t(1 + random() % 3);
        // Records 500, 1497, 2494 and so on, one in 997, are error events; continue skips the
        // frame's random draws for them.
        if (i % 997 == 500) {
            records.push_back(Event(channel, micros, EntryKind::Error, 0xA2));
            continue;
        }
        // About one frame in four is FD.
        const bool fd = random() % 4 == 0;
        // FD frames take DLC 9 to 15 (9 plus 0 to 6); classic frames take 0 to 8, which is also
        // their byte count, while FD byte counts come from DlcToByteCount.
        const uint8_t dlc = uint8_t(fd ? 9 + random() % 7 : random() % 9);
        std::vector<uint8_t> data(fd ? DlcToByteCount(dlc) : dlc);
        for (uint8_t& byte : data)
            byte = uint8_t(random());
        // Half the frames get a standard identifier from 0x100 to 0x17F, the other half an
        // extended one from 0x18DA0000 to 0x18DA0FFF.
        const uint32_t identifier = random() % 2 ? 0x100 + random() % 0x80 : 0x18DA0000 + random() % 0x1000;
        // The Extended flag follows from the identifier alone: a value above 0x7FF cannot be
        // standard.
        const uint16_t flags = uint16_t((identifier > 0x7FF ? RxInfo::Extended : 0) | (fd ? RxInfo::CanFd : 0));
        records.push_back(Frame(channel, micros, identifier, flags, dlc, data));
    }
    return records;
}

// Writes the records in the given format and returns the path; the name gets the format's
// extension, so "short" written as candump is "short.log", as a test below expects in its message.
fs::path Written(const fs::path& folder, const LogFormat& format, const std::string& name,
                 const std::vector<LogRecord>& records)
{
    const fs::path path = folder / (name + std::string(format.extension));
    Result result;
    std::unique_ptr<LogWriter> writer = format.openWriter(path, result);
    EXPECT_TRUE(writer) << result.Message();
    EXPECT_TRUE(writer->Write(records));
    // Finish is called before the path is returned, so every reader below opens a file its writer
    // is done with.
    EXPECT_TRUE(writer->Finish());
    return path;
}

// Record text through Told, so runs of records compare as string vectors and a mismatch prints
// readably; from skips the records before it.
std::vector<std::string> ToldAll(const std::vector<LogRecord>& records, std::size_t from = 0)
{
    std::vector<std::string> told;
    for (std::size_t i = from; i < records.size(); ++i)
        told.push_back(Told(records[i]));
    return told;
}

// Read appends up to batch records per call and returns whether more remain; the loop runs until
// it says no.
std::vector<LogRecord> ReadAll(LogReader& reader, std::size_t batch = 1000)
{
    std::vector<LogRecord> records;
    while (reader.Read(records, batch)) {
    }
    return records;
}

// Throws on an unknown name instead of returning, so a misspelt test parameter fails with the name
// in the message.
const LogFormat& FormatNamed(std::string_view name)
{
    for (const LogFormat& format : LogFormats())
        if (format.name == name)
            return format;
    throw std::runtime_error("no format " + std::string(name));
}

// Every place the reader names on its way through the file, with the records before it.
struct NotedPlace {
    // How many records had been read when the reader named this place; the point itself is opaque
    // here and only handed back to openReaderAt.
    std::size_t recordsBefore = 0;
    LogResumePoint point;
};

// Reads the whole file 1000 records at a time into all, asking after each batch, the last one too,
// whether the reader names a place; a batch that names none adds nothing.
std::vector<NotedPlace> PlacesOf(const LogFormat& format, const fs::path& path, std::vector<LogRecord>& all)
{
    Result result;
    std::unique_ptr<LogReader> reader = format.openReader(path, result);
    EXPECT_TRUE(reader) << result.Message();
    std::vector<NotedPlace> places;
    bool more = true;
    while (more) {
        // The place is asked for after the batch, so recordsBefore counts that batch's records.
        more = reader->Read(all, 1000);
        if (std::optional<LogResumePoint> point = reader->ResumePoint())
            places.push_back({all.size(), *point});
    }
    // Result is true when reading went well, so this expects the reader to have ended without a
    // failure.
    EXPECT_TRUE(reader->Failure()) << reader->Failure().Message();
    return places;
}

// Read on from every place the reader names: the rest of the file, exactly.
void ExpectEveryPlaceReadsOn(const LogFormat& format, const fs::path& path, std::size_t expectedRecords)
{
    // A format without openReaderAt cannot start again; the assertion stops the test instead of
    // calling an empty function.
    ASSERT_TRUE(format.openReaderAt);
    std::vector<LogRecord> all;
    const std::vector<NotedPlace> places = PlacesOf(format, path, all);
    ASSERT_EQ(all.size(), expectedRecords);
    // At least four places, and no more than 20,000 records between any two in a row.
    ASSERT_GE(places.size(), 4u) << "a reader names a place at least every few thousand records";
    for (std::size_t i = 1; i < places.size(); ++i)
        EXPECT_LE(places[i].recordsBefore - places[i - 1].recordsBefore, 20000u);

    // Text of the whole read; each place's rest must equal its tail from recordsBefore on.
    const std::vector<std::string> told = ToldAll(all);
    for (const NotedPlace& place : places) {
        Result result;
        std::unique_ptr<LogReader> reader = format.openReaderAt(path, place.point, result);
        ASSERT_TRUE(reader) << result.Message();
        // Batches of 777 do not line up with the 1000 used to note the places, so a reader that
        // only starts right at batch edges would show.
        const std::vector<LogRecord> rest = ReadAll(*reader, 777);
        ASSERT_EQ(ToldAll(rest), std::vector<std::string>(told.begin() + long(place.recordsBefore), told.end()))
            << format.name << " from the place after record " << place.recordsBefore;
        // Reading on must also end without a failure.
        EXPECT_TRUE(reader->Failure());
    }
}

// Parameterised by a format name looked up with FormatNamed.
class ResumeTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ResumeTest, ReadingOnFromEveryPlaceGivesTheRestOfTheFile)
{
    Scratch scratch;
    const LogFormat& format = FormatNamed(GetParam());
    // 60,000 records from 1 s onwards, seed 7: at least four places, by the check above.
    const std::vector<LogRecord> written = Traffic(60000, 1'000'000, 7);
    ExpectEveryPlaceReadsOn(format, Written(scratch.folder, format, "traffic", written), written.size());
}

TEST(ResumePeer, ABlfFilePythonCanWroteIsReadOnFromEveryPlace)
{
    // python-can cuts its containers at a fixed size, so that objects run on into the
    // next container, and pads as it does.
    if (RunCommand("/usr/bin/python3 -c 'import can'").status != 0)
        GTEST_SKIP() << "python3-can is not installed (scripts/install-deps installs it)";
    // The file is written by python-can itself, so the reader is tried on a peer's BLF layout
    // rather than only its own.
    Scratch scratch;
    const fs::path path = scratch.folder / "peer.blf";
    // 40,000 messages 100 us apart: every fifth is FD with 64 bytes, the rest carry i % 9 bytes,
    // on channels 0 to 2.
    const CommandRun run = RunCommand(
        "/usr/bin/python3 -c \"import can\n"
        "w = can.BLFWriter('" + path.string() + "')\n"
        "for i in range(40000):\n"
        "    w.on_message_received(can.Message(timestamp=1700000000 + i * 0.0001, arbitration_id=i % 0x800, "
        "is_fd=i % 5 == 0, data=[i % 256] * ((i % 9) if i % 5 else 64), channel=i % 3))\n"
        "w.stop()\"");
    // A failing script prints its output with the assertion.
    ASSERT_EQ(run.status, 0) << run.output;
    // Every message the script wrote must be read, 40,000.
    ExpectEveryPlaceReadsOn(FormatNamed("BLF"), path, 40000);
}

// Each name here must match a LogFormat's name exactly, or FormatNamed throws.
INSTANTIATE_TEST_SUITE_P(Formats, ResumeTest, ::testing::Values("candump", "BLF", "pcap", "pcapng", "MF4", "ASC"));

TEST(AscResume, TimesCountedFromTheLineBeforeAndHeadersMetLateCarryOver)
{
    // Relative times count from the line before a place; a second trigger block with a
    // date of its own and decimal identifiers take effect for every place after them.
    Scratch scratch;
    // A hand-written ASC file of two trigger blocks, 12,000 lines each.
    const fs::path path = scratch.folder / "relative.asc";
    {
        std::ofstream out(path);
        // The first block has hex identifiers and relative times.
        out << "date Mon Mar 4 10:20:30.000 am 2024\nbase hex  timestamps relative\n"
               "begin triggerblock Mon Mar 4 10:20:30.000 am 2024\n";
        // Each line's time is "0.000" followed by 100 to 106, so 0.000100 to 0.000106 seconds
        // after the line before; identifiers run from 0x100 to 0x131 in hex.
        for (int i = 0; i < 12000; ++i)
            out << "   0.000" << (100 + i % 7) << " 1  " << std::hex << (0x100 + i % 50) << std::dec
                << "             Rx   d 2 " << std::hex << std::setw(2) << std::setfill('0') << (i % 256)
                << " 00" << std::dec << std::setfill(' ') << "\n";
        // The second block switches to decimal identifiers and absolute times, with a date of its
        // own.
        out << "end triggerblock\nbase dec  timestamps absolute\n"
               "begin triggerblock Tue Mar 5 08:00:00.000 am 2024\n";
        // Times are i / 100 seconds and (i % 100) * 10000 microseconds: i = 1234 gives
        // "12.340000"; identifiers 200 to 229 in decimal.
        for (int i = 0; i < 12000; ++i)
            out << "   " << i / 100 << "." << std::setw(6) << std::setfill('0') << (i % 100) * 10000
                << std::setfill(' ') << " 2  " << (200 + i % 30) << "             Rx   d 1 07\n";
        out << "end triggerblock\n";
    }
    // 12,000 frames from each block.
    ExpectEveryPlaceReadsOn(FormatNamed("ASC"), path, 24000);
}

TEST(Mf4Resume, FilesOfEveryLayoutAreReadOnFromEveryPlace)
{
    // Data groups merged by time, unsorted groups behind record IDs, data blocks listed
    // by a chain of DL blocks, deflated and transposed, and data bytes in signal data.
    struct Case {
        const char* name;
        Mf4Shape shape;
    };
    // The shapes that Mf4ShapedFile builds; blockFrames sets how many frames a data block holds.
    const Case cases[] = {
        {"unsorted, three groups, listed", {.dataGroups = 3, .channelGroups = 4, .frames = 1500, .blockFrames = 700}},
        {"deflated", {.dataGroups = 2, .channelGroups = 2, .frames = 4000, .blockFrames = 900,
                      .data = Mf4ShapeData::Deflated}},
        {"transposed", {.dataGroups = 1, .channelGroups = 1, .frames = 9000, .blockFrames = 2500,
                        .data = Mf4ShapeData::Transposed}},
        {"signal data", {.dataGroups = 2, .channelGroups = 1, .frames = 5000, .blockFrames = 1200,
                         .signalData = true}},
    };
    Scratch scratch;
    for (const Case& c : cases) {
        // Names the case in any failure inside the loop.
        SCOPED_TRACE(c.name);
        // One file name for all cases; each case overwrites the last.
        const fs::path path = scratch.folder / "shaped.mf4";
        const std::vector<uint8_t> bytes = Mf4ShapedFile(c.shape);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        // Each channel group of each data group holds frames records: "deflated" gives 2 * 2 *
        // 4000 = 16,000.
        ExpectEveryPlaceReadsOn(FormatNamed("MF4"), path,
                                std::size_t(c.shape.dataGroups) * c.shape.channelGroups * c.shape.frames);
    }
}

TEST(Mf4Resume, AFileOfMoreDataGroupsThanAPlaceHoldsIsNotIndexedButNamed)
{
    Scratch scratch;
    const fs::path path = scratch.folder / "groups.mf4";
    // 80 data groups of 10 frames each.
    const std::vector<uint8_t> bytes = Mf4ShapedFile({.dataGroups = 80, .channelGroups = 1, .frames = 10});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    // Both asking and opening refuse the file, and the opening names it.
    EXPECT_FALSE(RecordingIndex::CanIndex(path, Utc));
    Result result;
    EXPECT_FALSE(RecordingIndex::Open({path}, {}, Utc, result));
    EXPECT_NE(result.Message().find("groups.mf4"), std::string::npos) << result.Message();

    const fs::path few = scratch.folder / "few.mf4";
    // 3 data groups are few enough to index.
    const std::vector<uint8_t> fewBytes = Mf4ShapedFile({.dataGroups = 3, .channelGroups = 1, .frames = 10});
    std::ofstream(few, std::ios::binary).write(reinterpret_cast<const char*>(fewBytes.data()), long(fewBytes.size()));
    EXPECT_TRUE(RecordingIndex::CanIndex(few, Utc));
}

TEST(Mf4Resume, AFileChangedUnderItsPlacesIsNamed)
{
    Scratch scratch;
    const fs::path path = scratch.folder / "shaped.mf4";
    // 2 data groups of 6000 frames, in blocks of 1000, give the places used below.
    const Mf4Shape shape{.dataGroups = 2, .channelGroups = 1, .frames = 6000, .blockFrames = 1000};
    const std::vector<uint8_t> bytes = Mf4ShapedFile(shape);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    std::vector<LogRecord> all;
    const std::vector<NotedPlace> places = PlacesOf(FormatNamed("MF4"), path, all);
    ASSERT_GE(places.size(), 4u);
    // Cutting the file to 4096 bytes leaves the fourth place pointing at bytes that are gone.
    fs::resize_file(path, 4096);
    Result result;
    // Starting from a stale place must fail and name the file, not read something else.
    EXPECT_FALSE(FormatNamed("MF4").openReaderAt(path, places[3].point, result));
    EXPECT_NE(result.Message().find("shaped.mf4"), std::string::npos) << result.Message();
}

// A candump file of 40,000 frames with a late interface, a comment and a damaged line.
TEST(CandumpResume, InterfacesMetLateKeepTheirChannelsAndDamageKeepsItsLine)
{
    // An interface that first appears far into the file, comments and a damaged line:
    // a reader started after them numbers channels and lines as the whole read did.
    Scratch scratch;
    const fs::path path = scratch.folder / "late.log";
    {
        std::ofstream out(path);
        for (int i = 0; i < 40000; ++i) {
            // Only vcan7 for the first 15,000 lines; after that odd lines are on can0 and even
            // ones on vcan7, so can0 first appears at i = 15,001.
            const char* interfaceName = i < 15000 ? "vcan7" : (i % 2 ? "can0" : "vcan7");
            // Seconds are 1000 + i / 1000 and microseconds (i % 1000) * 1000: i = 1234 gives
            // "(1001.234000)".
            out << "(" << 1000 + i / 1000 << "." << std::setw(6) << std::setfill('0') << (i % 1000) * 1000 << ") "
                << interfaceName << " " << std::hex << std::uppercase << (0x100 + i % 50) << std::dec << "#11223344\n";
            // The comment line follows frame 20,000.
            if (i == 20000)
                out << "# a comment\n";
            if (i == 30000)
                out << "(1.0) can0 XYZ#zz\n";
        }
    }
    const LogFormat& format = FormatNamed("candump");
    std::vector<LogRecord> all;
    const std::vector<NotedPlace> places = PlacesOf(format, path, all);
    ASSERT_GE(places.size(), 3u);
    const std::vector<std::string> told = ToldAll(all);
    // A place before the damaged line and after the first line on can0.
    const auto middle = std::find_if(places.begin(), places.end(),
                                     [](const NotedPlace& place) { return place.recordsBefore > 16000; });
    ASSERT_NE(middle, places.end());
    // And it must come before the damaged line, so that reading on meets it.
    ASSERT_LT(middle->recordsBefore, 30000u);
    Result result;
    std::unique_ptr<LogReader> reader = format.openReaderAt(path, middle->point, result);
    ASSERT_TRUE(reader);
    const std::vector<LogRecord> rest = ReadAll(*reader);
    EXPECT_EQ(ToldAll(rest), std::vector<std::string>(told.begin() + long(middle->recordsBefore), told.end()));
    EXPECT_NE(reader->SkippedText("candump").find("line 30003"), std::string::npos) << reader->SkippedText("candump");
}

// ---- the recording index ----

std::unique_ptr<RecordingIndex> Indexed(const std::vector<fs::path>& paths, LogChannelChoice channels,
                                        std::vector<LogRecord>& taken)
{
    // Opens an index over the files, indexes all of it 5000 records at a time into taken, and
    // checks that its count matches what was taken.
    Result result;
    std::unique_ptr<RecordingIndex> index = RecordingIndex::Open(paths, channels, Utc, result);
    EXPECT_TRUE(index) << result.Message();
    if (!index)
        return nullptr;
    while (index->IndexMore(taken, 5000)) {
    }
    // After the last IndexMore the index must say it is complete.
    EXPECT_TRUE(index->Complete());
    EXPECT_EQ(index->RecordCount(), taken.size());
    return index;
}

void ExpectStretchesReadAsThePass(const RecordingIndex& index, const std::vector<LogRecord>& taken)
{
    // Reads stretches of up to 5000 records from the index and compares each with the same stretch
    // of the pass.
    const std::vector<std::string> told = ToldAll(taken);
    const uint64_t n = taken.size();
    // Starts at the ends, on either side of 4096 and in the middle; n - 1 reads a stretch of one
    // record.
    const std::vector<uint64_t> firsts = {0, 1, 4095, 4096, 4097, 10000, n / 2, n - 4097, n - 1};
    for (const uint64_t first : firsts) {
        std::vector<LogRecord> out;
        const Result read = index.ReadRecords(first, 5000, out);
        ASSERT_TRUE(read) << read.Message();
        // A stretch is cut short by the end: with n = 50,000, the one from 49,999 holds 1 record.
        const std::size_t count = std::size_t(std::min<uint64_t>(5000, n - first));
        ASSERT_EQ(out.size(), count) << "from " << first;
        EXPECT_EQ(ToldAll(out), std::vector<std::string>(told.begin() + long(first), told.begin() + long(first + count)))
            << "from " << first;
    }
}

TEST(RecordingIndex, ReadsAnyStretchOfOneFileOfSeveralFilesMergedAndOfOneChannel)
{
    Scratch scratch;
    const LogFormat& candump = FormatNamed("candump");
    // 50,000 records, seed 1, from 1 s.
    const fs::path a = Written(scratch.folder, candump, "a", Traffic(50000, 1'000'000, 1));
    // The second file's times fall between the first's: the merge interleaves them.
    const fs::path b = Written(scratch.folder, candump, "b", Traffic(30000, 1'000'050, 2));

    std::vector<LogRecord> one;
    const auto single = Indexed({a}, {}, one);
    ASSERT_EQ(one.size(), 50000u);
    ExpectStretchesReadAsThePass(*single, one);

    std::vector<LogRecord> both;
    const auto merged = Indexed({a, b}, {}, both);
    Result result;
    std::vector<std::unique_ptr<LogReader>> readers;
    readers.push_back(candump.openReader(a, result));
    readers.push_back(candump.openReader(b, result));
    // A merge of plain readers over the same files is the reference for the order the index's pass
    // must give.
    LogMerge reference(std::move(readers));
    std::vector<LogRecord> expected;
    while (reference.Read(expected, 3000)) {
    }
    EXPECT_EQ(ToldAll(both), ToldAll(expected)) << "the pass merges as LogMerge does";
    ExpectStretchesReadAsThePass(*merged, both);

    std::vector<LogRecord> second;
    // Only channel 2 is taken, from both files.
    const auto channel = Indexed({a, b}, {uint16_t(2)}, second);
    // About a third of the 80,000 records are on channel 2, so well over 20,000.
    ASSERT_GT(second.size(), 20000u);
    for (const LogRecord& record : second)
        ASSERT_EQ(record.channel, 2);
    ExpectStretchesReadAsThePass(*channel, second);
}

TEST(RecordingIndex, NamesAFileThatCannotBeIndexedAndOneThatChangedUnderIt)
{
    Scratch scratch;
    const fs::path other = scratch.folder / "list.txt";
    // A text file in no log format.
    std::ofstream(other) << "not a log\n";
    Result result;
    EXPECT_FALSE(RecordingIndex::Open({other}, {}, Utc, result));
    EXPECT_NE(result.Message().find("list.txt"), std::string::npos) << result.Message();

    const fs::path log = Written(scratch.folder, FormatNamed("candump"), "short", Traffic(20000, 0, 3));
    std::vector<LogRecord> taken;
    const auto index = Indexed({log}, {}, taken);
    // Halving the file after it was indexed leaves record 15,000 of 20,000 in the part that is
    // gone.
    fs::resize_file(log, fs::file_size(log) / 2);
    std::vector<LogRecord> out;
    const Result read = index->ReadRecords(15000, 1000, out);
    // The read fails and names the file.
    EXPECT_FALSE(read);
    EXPECT_NE(read.Message().find("short.log"), std::string::npos) << read.Message();
}

TEST(RecordingIndex, ReadsOnWhatALogStillBeingWrittenGainedAndNamesOneThatShrank)
{
    Scratch scratch;
    // 30,000 records from 2 s, seed 5, written whole as the reference.
    const std::vector<LogRecord> records = Traffic(30000, 2'000'000, 5);
    const LogFormat& candump = FormatNamed("candump");
    const fs::path whole = Written(scratch.folder, candump, "whole", records);
    // The first 20,000 lines now, the rest as the writer goes on: in two steps, the
    // first ending within a line.
    std::string text;
    {
        std::ifstream in(whole, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t cut = 0;
    // cut ends just after the 20,000th newline.
    for (int line = 0; line < 20000; ++line)
        cut = text.find('\n', cut) + 1;
    const fs::path growing = scratch.folder / "growing.log";
    // The growing file holds the first 20,000 lines to begin with.
    std::ofstream(growing, std::ios::binary) << text.substr(0, cut);

    std::vector<LogRecord> taken;
    const auto index = Indexed({growing}, {}, taken);
    fs::path changed;
    // Right after indexing, the files are as the index read them.
    EXPECT_EQ(index->CheckFiles(changed), RecordingIndex::FileChange::None);
    // The first step adds 500 * 40 + 17 = 20,017 bytes to the cut, the step meant to end within a
    // line; the second reaches the whole text.
    for (const std::size_t upTo : {cut + 500 * 40 + 17, text.size()}) {
        // Appends only the bytes the file does not hold yet, counted by its size.
        std::ofstream(growing, std::ios::binary | std::ios::app) << text.substr(fs::file_size(growing), upTo - fs::file_size(growing));
        // Each append must be seen as growth; ReadOn then lets IndexMore take what was added.
        ASSERT_EQ(index->CheckFiles(changed), RecordingIndex::FileChange::Grew);
        ASSERT_TRUE(index->ReadOn());
        while (index->IndexMore(taken, 3000)) {
        }
    }
    // Whatever the steps, the index counts the 30,000 records the whole file holds.
    EXPECT_EQ(index->RecordCount(), records.size());
    Result result;
    const std::vector<LogRecord> wholeRead = ReadAll(*candump.openReader(whole, result));
    EXPECT_EQ(ToldAll(taken), ToldAll(wholeRead)) << "every line once, the one cut in two too";
    ExpectStretchesReadAsThePass(*index, taken);

    // A file cut to 1000 bytes is seen as shrunk, and the change names it.
    fs::resize_file(growing, 1000);
    EXPECT_EQ(index->CheckFiles(changed), RecordingIndex::FileChange::Shrank);
    EXPECT_EQ(changed, growing);
}

// ---- a store whose scroll list is paged over a recording ----

struct StoreParts {
    // A locale with '.' as the decimal separator.
    FixedLocaleFormat locale{'.'};
    FixedTimeZone zone;
    FixedSystemColours colours;
    // The default symbol database that Store uses, filled by the constructor.
    std::shared_ptr<SymbolDatabase> database = std::make_shared<SymbolDatabase>(locale);

    // Probe is message 256, which is 0x100, one of Traffic's standard identifiers, so decoding and
    // the "probe" filter act on part of the traffic.
    StoreParts()
    {
        SymbolFileSideData side;
        const Result read = ReadDbcText("VERSION \"\"\n\nBU_: Ecu\n\n"
                                        "BO_ 256 Probe: 8 Ecu\n"
                                        " SG_ Low : 0|8@1+ (1,0) [0|255] \"\" Ecu\n"
                                        " SG_ High : 8|8@1+ (0.5,0) [0|255] \"V\" Ecu\n\n"
                                        "BO_ 2564423680 Diag: 64 Ecu\n"
                                        " SG_ Service : 0|8@1+ (1,0) [0|255] \"\" Ecu\n",
                                        *database, side);
        EXPECT_TRUE(read.Ok()) << read.Message();
    }

    // Parses a DBC text into a new database with the same locale, for tests that swap symbol
    // files.
    std::shared_ptr<SymbolDatabase> Read(const char* dbc)
    {
        auto read = std::make_shared<SymbolDatabase>(locale);
        SymbolFileSideData side;
        const Result result = ReadDbcText(dbc, *read, side);
        EXPECT_TRUE(result.Ok()) << result.Message();
        return read;
    }

    // A store with decoding on or off, decoding through the given symbols or the default database.
    std::unique_ptr<TelegramStore> Store(bool decoded, std::shared_ptr<SymbolDatabase> symbols = nullptr)
    {
        auto store = std::make_unique<TelegramStore>(
            StoreEnvironment{locale, zone, colours},
            std::make_unique<SymbolDatabaseSet>(SymbolDatabaseSet::Single(symbols ? symbols : database)));
        DisplayOptions display = store->Display();
        display.decoding.showDecoded = decoded;
        store->SetDisplay(display);
        // The largest limit the store allows, as both stores in a comparison must take the whole
        // recording.
        store->SetTelegramLimit(TelegramStore::MaxTelegramLimit);
        return store;
    }
};

// Same number of visible rows, then row by row; ASSERT stops at the first difference and names it.
void ExpectSameRows(const TelegramStore& held, const TelegramStore& paged, const char* what)
{
    ASSERT_EQ(held.GetItemCount(), paged.GetItemCount()) << what;
    ListEntry a;
    ListEntry b;
    for (int i = 0; i < held.GetItemCount(); ++i) {
        ASSERT_TRUE(held.GetEntry(i, a));
        ASSERT_TRUE(paged.GetEntry(i, b)) << what << ", row " << i;
        ASSERT_EQ(a, b) << what << ", row " << i;
    }
}

TEST(PagedStore, ShowsWhatAStoreHoldingTheSameRecordsShows)
{
    // Scroll rows, decoded rows, the display filter as it is rebuilt and as records
    // arrive, the overwrite list: a page made again from the files is the row the store
    // made when it took the record.
    Scratch scratch;
    StoreParts parts;
    // 30,000 records, seed 11, read once as plain records for the held store and once through the
    // index for the paged one.
    const fs::path path = Written(scratch.folder, FormatNamed("candump"), "drive", Traffic(30000, 5'000'000, 11));
    // Once with plain rows, once with decoded rows and the filter.
    for (const bool decoded : {false, true}) {
        std::vector<LogRecord> all;
        {
            Result result;
            auto reader = FormatNamed("candump").openReader(path, result);
            all = ReadAll(*reader);
        }
        auto held = parts.Store(decoded);
        auto paged = parts.Store(decoded);
        Result result;
        // The index is wrapped as a record source; the paged store reads its scroll rows back from
        // it.
        auto source = std::make_shared<RecordingRecords>(RecordingIndex::Open({path}, {}, Utc, result));
        // Paging is set before any record arrives.
        paged->SetPagedScroll(source);
        bool fired = false;
        std::vector<LogRecord> taken;
        bool more = true;
        std::size_t next = 0;
        while (more) {
            taken.clear();
            // Each batch the index takes goes to both stores in the same order: held gets the
            // record from the plain read, paged the index's StoreForm of it.
            more = source->Index().IndexMore(taken, 7000);
            for (const LogRecord& record : taken) {
                held->AddTelegram(StoreRecord(all[next++]), fired);
                paged->AddTelegram(source->StoreForm(record), fired);
            }
            // Halfway the filter comes on: rebuilt over what is there, then followed.
            if (decoded && next >= 15000 && !held->IsDisplayFilterInUse()) {
                for (TelegramStore* store : {held.get(), paged.get()}) {
                    DisplayOptions display = store->Display();
                    display.filter.text = "probe";
                    store->SetDisplay(display);
                    store->RebuildFilteredLists();
                }
                ExpectSameRows(*held, *paged, "filtered, rebuilt");
            }
        }
        ASSERT_EQ(next, all.size());
        EXPECT_EQ(paged->PagedRecordCount(), all.size());
        EXPECT_EQ(held->ScrollSize(), paged->ScrollSize());
        ExpectSameRows(*held, *paged, decoded ? "filtered, followed" : "plain");
        if (decoded) {
            // With the filter on, fewer rows are shown than the scroll holds.
            EXPECT_LT(paged->GetItemCount(), int(paged->ScrollSize()));
        }

        EXPECT_EQ(held->GetOverwriteRowCount(), paged->GetOverwriteRowCount());
        ListEntry a;
        ListEntry b;
        for (int i = 0; i < held->GetOverwriteRowCount(); ++i) {
            ASSERT_TRUE(held->GetOverwriteRow(i, a));
            ASSERT_TRUE(paged->GetOverwriteRow(i, b));
            EXPECT_EQ(a, b) << "overwrite row " << i;
        }
        // Scroll rows found from telegram numbers near the start, past 4096 and near the end must
        // agree too.
        for (const uint32_t number : {1u, 4097u, 29000u})
            EXPECT_EQ(held->FirstScrollRowFrom(number), paged->FirstScrollRowFrom(number)) << number;
    }
}

// Reads the whole recording into a store whose scroll list is paged over it.
void ReadInto(TelegramStore& store, const std::shared_ptr<const ScrollRecordSource>& source, RecordingRecords& records)
{
    // Paging must be set before the first record is added.
    store.SetPagedScroll(source);
    bool fired = false;
    std::vector<LogRecord> taken;
    bool more = true;
    while (more) {
        taken.clear();
        // 7000 records at a time until the index is done.
        more = records.Index().IndexMore(taken, 7000);
        for (const LogRecord& record : taken)
            store.AddTelegram(records.StoreForm(record), fired);
    }
}

TEST(PagedStore, OtherSymbolFilesCountItsRowsAgainWithoutReadingTheRecording)
{
    Scratch scratch;
    StoreParts parts;
    // 64 identifiers on three channels, as a vehicle's buses give them.
    std::vector<LogRecord> bus;
    // 30,000 frames on channels 1 to 3; (i * 7) % 64 walks all 64 identifiers from 0x100 to 0x13F,
    // since 7 and 64 share no factor.
    for (uint32_t i = 0; i < 30000; ++i)
        bus.push_back(Frame(uint16_t(1 + i % 3), 5'000'000 + i * 100, 0x100 + (i * 7) % 64, 0, 8,
                            {uint8_t(i), uint8_t(i >> 8), 1, 2, 3, 4, 5, 6}));
    const fs::path path = Written(scratch.folder, FormatNamed("candump"), "drive", bus);
    // Probe with three signals instead of two, Diag gone, another message.
    const auto other = parts.Read("VERSION \"\"\n\nBU_: Ecu\n\n"
                                  "BO_ 256 Probe: 8 Ecu\n"
                                  " SG_ Low : 0|8@1+ (1,0) [0|255] \"\" Ecu\n"
                                  " SG_ Mid : 8|4@1+ (1,0) [0|15] \"\" Ecu\n"
                                  " SG_ High : 12|4@1+ (1,0) [0|15] \"\" Ecu\n\n"
                                  "BO_ 290 Other: 8 Ecu\n"
                                  " SG_ One : 0|1@1+ (1,0) [0|1] \"\" Ecu\n");
    // Probe with a multiplexer: which signal follows depends on the first byte.
    const auto multiplexed = parts.Read("VERSION \"\"\n\nBU_: Ecu\n\n"
                                        "BO_ 256 Probe: 8 Ecu\n"
                                        " SG_ Page M : 0|8@1+ (1,0) [0|255] \"\" Ecu\n"
                                        " SG_ First m0 : 8|8@1+ (1,0) [0|255] \"\" Ecu\n"
                                        " SG_ Second m1 : 8|8@1+ (1,0) [0|255] \"\" Ecu\n");
    // The recording's reads are counted.
    struct CountingSource final : ScrollRecordSource {
        std::shared_ptr<RecordingRecords> records;
        mutable int reads = 0;
        bool ReadRecords(uint64_t first, std::size_t count, std::vector<RxTelegram>& out,
                         std::string& failure) const override
        {
            ++reads;
            return records->ReadRecords(first, count, out, failure);
        }
    };
    // Opens a new index over the same file for each store that needs one.
    const auto open = [&] {
        Result result;
        auto records = std::make_shared<RecordingRecords>(RecordingIndex::Open({path}, {}, Utc, result));
        EXPECT_TRUE(result) << result.Message();
        return records;
    };
    auto counting = std::make_shared<CountingSource>();
    counting->records = open();
    auto paged = parts.Store(true);
    ReadInto(*paged, counting, *counting->records);
    // The reads made while filling the store are the baseline.
    const int readsBefore = counting->reads;

    paged->SetDecoder(std::make_unique<SymbolDatabaseSet>(SymbolDatabaseSet::Single(other)));
    // Counting the rows again for the other symbol files succeeds without any read of the
    // recording.
    ASSERT_TRUE(paged->RecountPagedRows());
    EXPECT_EQ(counting->reads, readsBefore) << "counting again read nothing of the recording";
    // A store that took the recording with the other symbols from the start is the reference.
    auto withOther = parts.Store(true, other);
    auto fresh = open();
    ReadInto(*withOther, fresh, *fresh);
    EXPECT_EQ(paged->ScrollSize(), withOther->ScrollSize());
    ExpectSameRows(*withOther, *paged, "counted again for other symbol files");

    // Decoding off: one row a telegram, counted again as well.
    DisplayOptions display = paged->Display();
    display.decoding.showDecoded = false;
    paged->SetDisplay(display);
    ASSERT_TRUE(paged->RecountPagedRows());
    // Without decoding, each telegram is one row, so the scroll size equals the record count.
    EXPECT_EQ(paged->ScrollSize(), paged->PagedRecordCount());

    // A multiplexed message's rows depend on its data: the recording must be read again.
    display.decoding.showDecoded = true;
    paged->SetDisplay(display);
    paged->SetDecoder(std::make_unique<SymbolDatabaseSet>(SymbolDatabaseSet::Single(multiplexed)));
    const std::size_t before = paged->ScrollSize();
    // A multiplexed message cannot be counted from its identifier alone, so the recount refuses
    // and leaves the scroll size as it was.
    EXPECT_FALSE(paged->RecountPagedRows());
    EXPECT_EQ(paged->ScrollSize(), before);

    // Pages of thousands of identifiers are not counted by key either.
    const fs::path many = Written(scratch.folder, FormatNamed("candump"), "many", Traffic(30000, 5'000'000, 13));
    Result result;
    auto manyRecords = std::make_shared<RecordingRecords>(RecordingIndex::Open({many}, {}, Utc, result));
    auto manyKeys = parts.Store(true);
    ReadInto(*manyKeys, manyRecords, *manyRecords);
    manyKeys->SetDecoder(std::make_unique<SymbolDatabaseSet>(SymbolDatabaseSet::Single(other)));
    // With that many identifiers the recount refuses as well.
    EXPECT_FALSE(manyKeys->RecountPagedRows());
}

} // namespace
} // namespace canrx::test

// MF4 files shaped to cost a reader much: thousands of data groups, groups sharing their
// blocks, compressed blocks beyond the memory for them, fields at odd bit positions and
// in big-endian order, data blocks that run past the file's end. Each is read to the
// frames its shape gives, the damage named, and what the reader holds compared over two
// sizes of the same shape.

#include "document/Mf4BlockBuilder.h"
#include "document/Mf4Blocks.h"
#include "document/Mf4Log.h"
#include "document/Mf4ShapedFile.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/LogTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace canrx {
namespace {

using test::TemporaryFolder;

// The outcome of one read of a shaped file: the reader's failure, which converts to true when the
// read went through, its records, its report, and the figures on what it held and read.
struct ShapeRead {
    Result failure;
    std::vector<LogRecord> records;
    LogReadReport report;
    Mf4ReadFigures figures;
};

// Writes the shape to the same "shaped.mf4" in the folder, overwriting the last one, and reads it
// whole. If the reader cannot be opened, the test is marked failed and an empty ShapeRead comes
// back. Failure, report and figures are taken only after every record has been read, because they
// describe the read that has just finished.
ShapeRead ReadShape(const TemporaryFolder& folder, const Mf4Shape& shape)
{
    const auto path = folder.Path() / "shaped.mf4";
    test::WriteBytes(path, Mf4ShapedFile(shape));
    ShapeRead read;
    Result opened;
    auto reader = OpenMf4Reader(path, opened);
    EXPECT_TRUE(reader) << opened.Message();
    if (!reader)
        return read;
    read.records = test::ReadAll(*reader);
    read.failure = reader->Failure();
    read.report = reader->Report();
    read.figures = Mf4Figures(*reader);
    return read;
}

// The frames the shape's groups hold, merged by time, of the data groups below `groups`.
std::vector<std::string> Expected(const Mf4Shape& shape, uint32_t groups)
{
    // Each expected frame carries its milliseconds so the list can be sorted by time alone; the
    // told text is what gets compared.
    struct Timed {
        uint64_t milliseconds;
        std::string told;
    };
    std::vector<Timed> frames;
    // Walks data group, then channel group, then frame, asking Mf4ShapedFrame for what the shaped
    // file puts at each place. The frames are told as 8-byte classic frames on channel 0, so a
    // read frame's own channel and flags must come out the same for the texts to match.
    for (uint32_t g = 0; g < groups; ++g)
        for (uint32_t c = 0; c < shape.channelGroups; ++c)
            for (uint32_t i = 0; i < shape.frames; ++i) {
                const Mf4ShapeFrame frame = Mf4ShapedFrame(shape, g, c, i);
                const LogRecord record = test::Frame(0, Mf4ShapeStart + frame.milliseconds * 1000, frame.identifier, 0,
                                                     8, std::vector<uint8_t>(frame.bytes, frame.bytes + 8));
                frames.push_back({frame.milliseconds, test::Told(record)});
            }
    // Sorting only by milliseconds gives the order the reader's merge by time is expected to
    // produce across groups.
    std::sort(frames.begin(), frames.end(), [](const Timed& a, const Timed& b) { return a.milliseconds < b.milliseconds; });
    std::vector<std::string> told;
    for (const Timed& frame : frames)
        told.push_back(frame.told);
    return told;
}

// Tells records without the " esi" suffix that Mf4LogTest's own Told adds, because Expected never
// sets it.
std::vector<std::string> Told(const std::vector<LogRecord>& records)
{
    std::vector<std::string> told;
    for (const LogRecord& record : records)
        told.push_back(test::Told(record));
    return told;
}

// Matches a substring, so a case can check one clause of a longer message, such as its cause
// without the offset.
bool Names(const Result& failure, const std::string& text)
{
    return failure.Message().find(text) != std::string::npos;
}

TEST(Mf4Bounds, ADataBlockListedByMoreThanOneGroupIsReadOnceAndNamed)
{
    TemporaryFolder folder;
    std::size_t heldBefore = 0;
    // Each group count is read in plain and deflated form. heldBefore is set by the first plain
    // read (200 groups) and then compared with the plain read of 2000 groups. Deflated reads are
    // checked for frames and message only.
    for (const uint32_t groups : {200u, 2000u}) {
        for (const Mf4ShapeData data : {Mf4ShapeData::Plain, Mf4ShapeData::Deflated}) {
            Mf4Shape shape;
            shape.dataGroups = groups;
            // With all but one group sharing, only the first data group's frames are expected:
            // Expected is called with 1 group, not with `groups`.
            shape.sharedData = groups - 1;
            shape.frames = 50;
            shape.data = data;
            const ShapeRead read = ReadShape(folder, shape);
            EXPECT_EQ(Told(read.records), Expected(shape, 1)) << groups;
            EXPECT_TRUE(Names(read.failure, "the DT block at offset 168: the data block is listed by more than one"))
                << read.failure.Message();
            if (data == Mf4ShapeData::Plain && heldBefore == 0) {
                heldBefore = read.figures.peakHeld;
            } else if (data == Mf4ShapeData::Plain) {
                EXPECT_EQ(read.figures.peakHeld, heldBefore) << "ten times the groups on one block hold no more";
            }
        }
    }
}

// Only one data group is expected to be read (figures.dataGroups of 1), so the channel groups are
// described once and not once per data group.
TEST(Mf4Bounds, AChannelGroupListedByMoreThanOneDataGroupIsReadOnceAndNamed)
{
    TemporaryFolder folder;
    Mf4Shape shape;
    shape.dataGroups = 200;
    shape.channelGroups = 500;  // 100,000 groups to describe, were each data group to read them
    shape.sharedChannelGroups = true;
    shape.frames = 1;
    const ShapeRead read = ReadShape(folder, shape);
    EXPECT_EQ(Told(read.records), Expected(shape, 1));
    EXPECT_EQ(read.figures.dataGroups, 1u);
    EXPECT_TRUE(Names(read.failure, "the channel group is listed by more than one data group")) << read.failure.Message();
}

TEST(Mf4Bounds, ThousandsOfGroupsMergeByTimeAndHoldWhatTheirDataHave)
{
    TemporaryFolder folder;
    // Index 0 holds the 300-group read and index 1 the 3000-group read, each as peak held divided
    // by group count, an integer division.
    std::size_t heldPerGroup[2] = {};
    for (const std::size_t size : {0u, 1u}) {
        Mf4Shape shape;
        shape.dataGroups = size == 0 ? 300 : 3000;
        shape.frames = 20;
        // With 20 frames and 7 per block, the blocks hold 7, 7 and 6 frames.
        shape.blockFrames = 7;  // three blocks per group, listed
        const ShapeRead read = ReadShape(folder, shape);
        EXPECT_TRUE(read.failure) << read.failure.Message();
        EXPECT_EQ(Told(read.records), Expected(shape, shape.dataGroups));
        EXPECT_EQ(read.figures.dataGroups, shape.dataGroups);
        heldPerGroup[size] = read.figures.peakHeld / shape.dataGroups;
    }
    // A group holds what one of its blocks has (7 records), not a buffer of its own size.
    EXPECT_LE(heldPerGroup[0], 1024u);
    // Ten times the groups may add at most 64 bytes per group, so what is held grows with the
    // group count and not faster.
    EXPECT_LE(heldPerGroup[1], heldPerGroup[0] + 64);
}

// Streams over deflated blocks with budgets small enough to be met on a small file.
struct BudgetRun {
    // One byte vector per stream, in the order of `links`, filled by appending each 1000-byte
    // piece.
    std::vector<std::vector<uint8_t>> bytes;  // each stream's
    std::size_t peakHeld = 0;
    // Empty when the file reported no fault during the run.
    std::optional<Mf4Fault> fault;
};

// Opens the file on its own, without a reader, and makes one data stream per link, all of them
// open before any is taken from.
BudgetRun ReadStreams(const std::filesystem::path& path, const std::vector<uint64_t>& links, std::size_t inflated)
{
    Mf4File file;
    EXPECT_EQ(file.Open(path), 0);
    // The first budget is 64 KiB (64u << 10 = 65,536); the caller chooses the inflated budget.
    file.SetBudgets(64u << 10, inflated);
    std::vector<std::unique_ptr<Mf4DataStream>> streams;
    for (const uint64_t link : links)
        streams.push_back(std::make_unique<Mf4DataStream>(file, link, false));
    BudgetRun run;
    run.bytes.resize(links.size());
    // Round-robin, as the merge by time takes them: every stream open at once.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < streams.size(); ++i)
            if (const uint8_t* piece = streams[i]->Take(1000)) {
                // The piece is assumed to be 1000 bytes long, so the blocks used here are
                // multiples of 1000 bytes.
                run.bytes[i].insert(run.bytes[i].end(), piece, piece + 1000);
                more = true;
            }
    }
    run.peakHeld = file.PeakHeld();
    run.fault = file.FirstFault();
    return run;
}

// A DZ block of `data`, transposed in `columns` (0: not).
uint64_t Deflated(Mf4BlockBuilder& file, const std::vector<uint8_t>& data, uint32_t columns)
{
    std::vector<uint8_t> original = data;
    // Transposition writes the bytes column by column. With 200,000 bytes in 20 columns there are
    // 10,000 rows, and data[62] (row 3, column 2) lands at original[2 * 10000 + 3] = 20003. Bytes
    // past the last whole row stay where they are.
    const std::size_t rows = columns ? data.size() / columns : 0;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            original[c * rows + r] = data[r * columns + c];
    // compressBound gives the largest size deflate may need, and compress then shrinks `size` to
    // what it wrote. Only that many bytes are stored and declared as the packed length.
    uLongf size = compressBound(uLong(original.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, original.data(), original.size());
    const uint64_t at = file.Block(Mf4::Id::Zipped, 0, Mf4::Dz::FieldsSize + size);
    auto f = file.Fields(at);
    f[Mf4::Dz::OriginalId] = 'D';
    f[Mf4::Dz::OriginalId + 1] = 'T';
    f[Mf4::Dz::Method] = columns ? Mf4::Dz::TransposedDeflate : Mf4::Dz::Deflate;
    WriteU32(f, Mf4::Dz::Parameter, columns);
    // The original length is the block's length before transposition, which transposition leaves
    // unchanged.
    WriteU64(f, Mf4::Dz::OriginalLength, data.size());
    WriteU64(f, Mf4::Dz::PackedLength, size);
    std::memcpy(f.data() + Mf4::Dz::FieldsSize, packed.data(), size);
    return at;
}

TEST(Mf4Bounds, DeflatedBlocksBeyondTheInflatedBudgetAreReadPieceByPiece)
{
    TemporaryFolder folder;
    const auto path = folder.Path() / "blocks.mf4";
    constexpr std::size_t BlockBytes = 200'000;
    const auto blockOf = [](std::size_t stream) {
        std::vector<uint8_t> bytes(BlockBytes);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7 + stream + i / 1000);
        return bytes;
    };
    std::size_t heldPerStream[2] = {};
    for (const std::size_t size : {0u, 1u}) {
        const std::size_t count = size == 0 ? 8 : 32;
        Mf4BlockBuilder file;
        std::vector<uint64_t> links;
        for (std::size_t s = 0; s < count; ++s)
            links.push_back(Deflated(file, blockOf(s), s % 2 ? 0 : 20));
        test::WriteBytes(path, file.Bytes());
        // Room for two blocks inflated whole: the others, deflated alone, come piece by
        // piece; transposed ones cannot and are named.
        const BudgetRun run = ReadStreams(path, links, 2 * (2 * BlockBytes + 1));
        ASSERT_TRUE(run.fault);
        EXPECT_STREQ(run.fault->cause,
                     "the compressed blocks of the data groups read at once need more than 128 MiB inflated");
        for (std::size_t s = 0; s < count; ++s) {
            // Odd (plain) streams must come back whole, and so must streams 0 and 1, which fit
            // within the budget. The other transposed streams are left unchecked because their
            // reads are the ones named.
            if (s % 2 || s < 2) {
                EXPECT_EQ(run.bytes[s], blockOf(s)) << s;
            }
        }
        // Peak held per stream for 8 streams (index 0) and 32 streams (index 1).
        heldPerStream[size] = run.peakHeld / count;
    }
    EXPECT_LE(heldPerStream[1], heldPerStream[0]) << "four times the streams, no more held by each";
}

TEST(Mf4Bounds, FieldsAtAnyBitOffsetAndInEitherByteOrderReadAsTheyAreDefined)
{
    TemporaryFolder folder;
    const struct {
        uint8_t bitOffset;
        bool bigEndian;
        bool damaged;
    } cases[] = {
        {0, false, false}, {5, false, false}, {0, true, false}, {5, true, false}, {7, true, false},
        {8, false, true},  {200, false, true}, {9, true, true},
    };
    for (const auto& c : cases) {
        Mf4Shape shape;
        shape.frames = 30;
        shape.idBitOffset = c.bitOffset;
        shape.bigEndian = c.bigEndian;
        const ShapeRead read = ReadShape(folder, shape);
        // Labels the case in failure output, for example "5 big-endian".
        const std::string name = std::to_string(c.bitOffset) + (c.bigEndian ? " big-endian" : " little-endian");
        if (c.damaged) {
            EXPECT_TRUE(read.records.empty()) << name;
            EXPECT_TRUE(Names(read.failure, "the CN block at offset")) << read.failure.Message();
            EXPECT_TRUE(Names(read.failure, "the channel's bit offset is above 7")) << read.failure.Message();
        } else {
            EXPECT_TRUE(read.failure) << name << ": " << read.failure.Message();
            EXPECT_EQ(Told(read.records), Expected(shape, 1)) << name;
        }
    }
}

TEST(Mf4Bounds, RecordsOfADataBlockRunningPastTheFilesEndAreDamage)
{
    TemporaryFolder folder;
    // Zero frames per block gives one DT block of all 100 frames; 40 gives listed blocks of 40, 40
    // and 20.
    for (const uint32_t blockFrames : {0u, 40u}) {
        Mf4Shape shape;
        shape.frames = 100;
        shape.blockFrames = blockFrames;
        // The data is made to run 4096 bytes past the file's end.
        shape.pastEnd = 4096;
        const ShapeRead read = ReadShape(folder, shape);
        // One block: all its records are doubtful. Listed blocks: the first runs over the
        // second and the list, the rest are not read.
        EXPECT_TRUE(read.records.empty()) << blockFrames;
        EXPECT_TRUE(Names(read.failure, "the DT block at offset 168: the block runs past the file's end"))
            << read.failure.Message();
        // With listed blocks at least the first block's 40 records are skipped; with one block at
        // least all 100 are.
        EXPECT_GE(read.report.skippedCount, blockFrames ? 40u : 100u);
        EXPECT_EQ(read.report.skippedCauses.front().cause, "a record of a data block that runs past the file's end");
    }
}

TEST(Mf4Bounds, SignalDataNamedBackwardsIsReadOnceNotAgainAndAgain)
{
    TemporaryFolder folder;
    for (const Mf4ShapeData data : {Mf4ShapeData::Plain, Mf4ShapeData::Deflated}) {
        double readPerFrame[2] = {};
        for (const std::size_t size : {0u, 1u}) {
            Mf4Shape shape;
            // Two sizes of the same shape, so that bytes read per frame can be compared between
            // them.
            shape.frames = size == 0 ? 100'000 : 200'000;  // signal data of 1.2 and 2.4 MB
            shape.signalData = true;
            shape.backward = true;  // every other frame goes back half the signal data
            shape.data = data;
            const ShapeRead read = ReadShape(folder, shape);
            EXPECT_TRUE(read.failure) << read.failure.Message();
            EXPECT_EQ(read.report.skippedCount, 0u);
            EXPECT_TRUE(Told(read.records) == Expected(shape, 1)) << read.records.size();
            // Bytes read divided by frames; a reader that went back over the signal data again and
            // again would read more per frame at the larger size.
            readPerFrame[size] = double(read.figures.dataRead) / shape.frames;
        }
        // Allows 10% more per frame at twice the frames.
        EXPECT_LE(readPerFrame[1], readPerFrame[0] * 1.1) << "twice the frames, twice the bytes read";
    }
}

TEST(Mf4Bounds, UnsortedGroupsOfManyChannelGroupsReadByRecordId)
{
    TemporaryFolder folder;
    Mf4Shape shape;
    // 600 channel groups in one data group whose data is transposed, so the reader has to tell
    // records apart by their record ID.
    shape.channelGroups = 600;
    shape.frames = 3;
    shape.data = Mf4ShapeData::Transposed;
    const ShapeRead read = ReadShape(folder, shape);
    EXPECT_TRUE(read.failure) << read.failure.Message();
    EXPECT_EQ(Told(read.records), Expected(shape, 1));
}

} // namespace
} // namespace canrx

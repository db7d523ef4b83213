// MF4: records written (plain and compressed) and read back unchanged; files laid out as
// loggers write them (unsorted, record IDs, signal data, integer time, DZ, DL, HL, left
// unfinished) read to the values worked out below; damaged files keep what comes before
// the damage and name the block and its offset. The peer asammdf: Mf4PeerTest.

#include "document/Mf4BlockBuilder.h"
#include "document/Mf4Log.h"
#include "store/ListEntry.h"
#include "store/LittleEndian.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/LogTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cstring>

namespace canrx {
namespace {

using test::Frame;
using test::TemporaryFolder;

// 1709634030500000 microseconds is 1709634030.500000 seconds, the time the told texts of the
// hand-laid files start from.
constexpr uint64_t Start = 1709634030500000;  // micros since 1970 of the hand-laid files' start

struct ReadBack {
    Result open;
    Result failure;
    std::vector<LogRecord> records;
    LogReadReport report;
};

// When OpenMf4Reader fails, `open` holds why and the rest stays empty, so callers must check
// `open` before anything else. Otherwise every record is read in batches of three, and the failure
// and report are taken after that.
ReadBack ReadFile(const std::filesystem::path& path)
{
    ReadBack back;
    auto reader = OpenMf4Reader(path, back.open);
    if (!reader)
        return back;
    back.records = test::ReadAll(*reader);
    back.failure = reader->Failure();
    back.report = reader->Report();
    // The reader's progress must never count more bytes read than the file has.
    EXPECT_LE(reader->BytesRead(), reader->BytesTotal());
    return back;
}

// Adds " esi" for records with the error state set, which the shared Told leaves out.
std::vector<std::string> Told(const std::vector<LogRecord>& records)
{
    std::vector<std::string> told;
    for (const LogRecord& record : records)
        told.push_back(test::Told(record) + (record.errorState ? " esi" : ""));
    return told;
}

// Gives the same seven records on each call, so one call can be written out and another compared
// with what is read back.
std::vector<LogRecord> EveryKind()
{
    std::vector<uint8_t> counting(64);
    for (std::size_t i = 0; i < 64; ++i)
        counting[i] = uint8_t(i);
    // DLC 15 on a CAN FD frame carries 64 bytes, all of `counting`. The frame also sets the error
    // state, so the round trip checks it too.
    LogRecord fd = Frame(2, Start + 250001, 0x18DAF110, RxInfo::Extended | RxInfo::CanFd | RxInfo::BitRateSwitch, 15,
                         counting);
    fd.errorState = true;
    return {
        Frame(1, Start, 0x123, 0, 3, {1, 2, 3}),
        // Earlier than the first record's second: a negative time from the header's start.
        Frame(3, Start - 700000, 0x001, 0, 0),
        fd,
        Frame(1, Start + 500000, 0x456, RxInfo::Remote, 3),
        Frame(2, Start + 600000, 0x7FF, RxInfo::SelfReceived | RxInfo::CanFd, 9, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2}),
        test::Event(1, Start + 750000, EntryKind::Error, 0xFF),
        Frame(1, Start + 900000, 0x1FFFFFFF, RxInfo::Extended | RxInfo::SelfReceived, 12, {1, 2, 3, 4, 5, 6, 7, 8}),
    };
}

TEST(Mf4Log, RecordsOfEveryKindComeBackUnchangedInEitherForm)
{
    TemporaryFolder folder;
    std::vector<LogRecord> records = EveryKind();
    // The overrun is written with the rest, but MF4 has no place for it. The writer counts it as
    // left out (LeftOutCount of 1), and `expected` is built without it.
    records.push_back(test::Event(1, Start + 950000, EntryKind::Overrun));  // no place in the format
    const std::vector<LogRecord> expected = EveryKind();
    for (const bool compressed : {false, true}) {
        const auto path = folder.Path() / (compressed ? "packed.mf4" : "plain.mf4");
        Result result;
        auto writer = OpenMf4Writer(path, compressed, result);
        ASSERT_TRUE(writer) << result.Message();
        ASSERT_TRUE(writer->Write(records));
        ASSERT_TRUE(writer->Finish());
        EXPECT_EQ(writer->LeftOutCount(), 1u);
        EXPECT_EQ(DetectLogFormat(path)->name, "MF4");
        const ReadBack back = ReadFile(path);
        ASSERT_TRUE(back.open) << back.open.Message();
        EXPECT_TRUE(back.failure) << back.failure.Message();
        // The groups of data, error and remote frames are merged by time, each in its order.
        EXPECT_EQ(Told(back.records), Told(expected)) << compressed;
        // Compares the records whole, beyond what the texts show, such as data bytes past the
        // DLC's length.
        EXPECT_EQ(back.records, expected);
        // The report lists the channels 1, 2 and 3 in ascending order, although the records use
        // them in the order 1, 3, 2.
        EXPECT_EQ(back.report.channels, (std::vector<uint16_t>{1, 2, 3}));
    }
}

TEST(Mf4Log, ALongRecordingSpansDataBlocksListedAtTheEnd)
{
    TemporaryFolder folder;
    // 84-byte records: 120,000 of them fill three 4 MiB blocks of data frames.
    std::vector<LogRecord> records;
    // Channels alternate between 1 and 2, the records are 100 microseconds apart, the IDs wrap at
    // 0x800, and the first three data bytes carry the index, so any lost or reordered record
    // changes the data.
    for (uint32_t i = 0; i < 120000; ++i)
        records.push_back(Frame(1 + i % 2, Start + 100ull * i, i % 0x800, 0, 8,
                                {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 0, 0, 0, 0, 7}));
    for (const bool compressed : {false, true}) {
        const auto path = folder.Path() / "long.mf4";
        Result result;
        auto writer = OpenMf4Writer(path, compressed, result);
        ASSERT_TRUE(writer);
        // Written in 24 batches of 5000 records, the last ending exactly at 120,000, so the writer
        // has to continue its blocks across calls.
        for (std::size_t at = 0; at < records.size(); at += 5000)
            ASSERT_TRUE(writer->Write(std::span(records).subspan(at, 5000)));
        ASSERT_TRUE(writer->Finish());
        const ReadBack back = ReadFile(path);
        EXPECT_TRUE(back.failure) << back.failure.Message();
        EXPECT_TRUE(back.records == records) << compressed << ": " << back.records.size();
    }
}

// --- files laid out as loggers write them ---

void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Little-endian, lowest byte first, as the hand-laid records need.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A CN block with its name as a text block and its type, data type, byte offset and bit count set;
// its other links stay zero until the caller sets them.
uint64_t Channel(Mf4BlockBuilder& file, const std::string& name, uint8_t type, uint8_t dataType, uint32_t byteOffset,
                 uint32_t bitCount)
{
    const uint64_t at = file.Block(Mf4::Id::Channel, Mf4::Cn::LinkCount, Mf4::Cn::FieldsSize);
    file.Link(at, Mf4::Cn::Name, file.Text(name));
    auto f = file.Fields(at);
    f[Mf4::Cn::Type] = type;
    f[Mf4::Cn::DataType] = dataType;
    WriteU32(f, Mf4::Cn::ByteOffset, byteOffset);
    WriteU32(f, Mf4::Cn::BitCount, bitCount);
    return at;
}

// A CG block with its record ID, flags and data bytes per record set; its channels and next group
// are linked by the caller.
uint64_t ChannelGroup(Mf4BlockBuilder& file, uint64_t recordId, uint16_t flags, uint32_t dataBytes)
{
    const uint64_t at = file.Block(Mf4::Id::ChannelGroup, Mf4::Cg::LinkCount, Mf4::Cg::FieldsSize);
    auto f = file.Fields(at);
    WriteU64(f, Mf4::Cg::RecordId, recordId);
    WriteU16(f, Mf4::Cg::Flags, flags);
    WriteU32(f, Mf4::Cg::DataBytes, dataBytes);
    return at;
}

// Blocks chooses how the records are split into data blocks; Signals chooses where the frames'
// data bytes go: records of a VLSD channel group in the same stream, or a separate SD block.
enum class Blocks { OneDt, HeaderListOfDz, ChainOfLists, Unfinished };
enum class Signals { ChannelGroup, SdBlock };

// Record layout of the logger's frames: u32 ticks of 50 us, BusChannel, ID (bit 31 tells
// extended), DLC, DataLength, EDL, BRS, ESI, Dir, then the u64 offset of DataBytes.
constexpr uint32_t FrameBytes = 23;

// Builds a logger's record stream frame by frame. The blocks describing that stream are added
// afterwards by LoggerBytes.
struct LoggerFile {
    Mf4BlockBuilder file;
    std::vector<uint8_t> stream;   // the data group's records
    std::vector<uint8_t> signals;  // the SD block's
    uint64_t signalsAt = 0;
    // The running offset of the next VLSD record. It is only read when data bytes go to a channel
    // group, each record adding 4 + its data length.
    uint64_t vlsdOffset = 0;
    Signals kind;

    // With a channel group, the data bytes go into the stream first as a record with ID 2 (a u32
    // length, then the bytes), and the frame's u64 offset points at that record. With an SD block
    // they go into `signals` at its current size. A frame record with ID 1 follows either way, 1 +
    // 23 = 24 bytes long.
    void Frame(uint32_t ticks, uint8_t channel, uint32_t id, uint8_t dlc, std::vector<uint8_t> data, bool fd = false)
    {
        const uint64_t offset = kind == Signals::ChannelGroup ? vlsdOffset : signals.size();
        std::vector<uint8_t>& into = kind == Signals::ChannelGroup ? stream : signals;
        if (kind == Signals::ChannelGroup)
            stream.push_back(2);
        PutU32(into, uint32_t(data.size()));
        into.insert(into.end(), data.begin(), data.end());
        vlsdOffset += 4 + data.size();
        stream.push_back(1);
        PutU32(stream, ticks);
        stream.push_back(channel);
        PutU32(stream, id);
        // EDL, BRS and ESI are all set from `fd`, so the FD frame is expected back with brs and
        // esi; Dir is always 0, which gives Rx.
        stream.insert(stream.end(), {dlc, uint8_t(data.size()), fd, fd, fd, 0});
        for (int i = 0; i < 8; ++i)
            stream.push_back(uint8_t(offset >> (8 * i)));
    }
    // A record with ID 3 and 5 bytes, matching the 5-byte channel group of the other bus.
    void OtherBus() { stream.insert(stream.end(), {3, 0x11, 0x22, 0x33, 0x44, 0x55}); }
};

// A data group with record IDs of one byte: 1 the CAN frames, 2 their data bytes (when
// they are in a channel group), 3 frames of another bus.
std::vector<uint8_t> LoggerBytes(Blocks blocks, Signals signals)
{
    LoggerFile logger{Mf4BlockBuilder(blocks != Blocks::Unfinished, blocks == Blocks::Unfinished ? 0x05 : 0), {}, {},
                      0, 0, signals};
    logger.Frame(0, 1, 0x123, 3, {1, 2, 3});
    logger.OtherBus();
    std::vector<uint8_t> counting(64);
    for (std::size_t i = 0; i < 64; ++i)
        counting[i] = uint8_t(i);
    // 20000 ticks of 50 us is 1 s after the start, hence 1709634031.500000 in the expected text;
    // bit 31 marks the ID as extended, which comes back as 18DAF110x.
    logger.Frame(20000, 2, 0x80000000u | 0x18DAF110, 15, counting, true);
    logger.OtherBus();
    logger.Frame(30000, 1, 0x7FF, 8, std::vector<uint8_t>(8, 0xAA));

    Mf4BlockBuilder& file = logger.file;
    const uint64_t header = file.Block(Mf4::Id::Header, Mf4::Hd::LinkCount, Mf4::Hd::FieldsSize);
    // The header start is in nanoseconds, so Start in microseconds is multiplied by 1000.
    WriteU64(file.Fields(header), Mf4::Hd::StartNanoseconds, Start * 1000);
    const uint64_t dg = file.Block(Mf4::Id::DataGroup, Mf4::Dg::LinkCount, Mf4::Dg::FieldsSize);
    file.Link(header, Mf4::Hd::FirstDataGroup, dg);
    // Record IDs of one byte, matching the ID byte that LoggerFile puts in front of each record.
    file.Fields(dg)[Mf4::Dg::RecordIdSize] = 1;
    const uint64_t frames = ChannelGroup(file, 1, Mf4::Cg::BusEvent, FrameBytes);
    const uint64_t vlsd = ChannelGroup(file, 2, Mf4::Cg::VariableLength, 0);
    const uint64_t other = ChannelGroup(file, 3, 0, 5);
    file.Link(dg, Mf4::Dg::FirstChannelGroup, frames);
    // The groups are chained frames, then the VLSD group, then the other bus, or frames then the
    // other bus when the data bytes are in an SD block.
    file.Link(frames, Mf4::Cg::Next, signals == Signals::ChannelGroup ? vlsd : other);
    if (signals == Signals::ChannelGroup)
        file.Link(vlsd, Mf4::Cg::Next, other);
    file.Link(other, Mf4::Cg::FirstChannel, Channel(file, "LIN_Frame", 0, Mf4::Cn::Value::ByteArray, 0, 40));

    // The master channel is the u32 of ticks at byte 0 of the record, the byte right after the
    // record ID.
    const uint64_t master = Channel(file, "t", Mf4::Cn::Kind::Master, Mf4::Cn::Value::UnsignedLe, 0, 32);
    file.Fields(master)[Mf4::Cn::SyncType] = Mf4::Cn::SyncTime;
    // A linear conversion with two values: the first (offset) stays 0 and the second, 8 bytes
    // further on, is the factor 50e-6, so ticks convert to seconds.
    const uint64_t cc = file.Block(Mf4::Id::Conversion, Mf4::Cc::LinkCount, Mf4::Cc::Values + 16);
    file.Fields(cc)[Mf4::Cc::Type] = Mf4::Cc::Linear;
    WriteU16(file.Fields(cc), Mf4::Cc::ValueCount, 2);
    WriteU64(file.Fields(cc), Mf4::Cc::Values + 8, std::bit_cast<uint64_t>(50e-6));
    file.Link(master, Mf4::Cn::Conversion, cc);
    file.Link(frames, Mf4::Cg::FirstChannel, master);
    // The composed frame covers bytes 4 to 22, 19 bytes, which with the 4 bytes of ticks makes the
    // 23 of FrameBytes.
    const uint64_t frame = Channel(file, "CAN_DataFrame", 0, Mf4::Cn::Value::ByteArray, 4, 19 * 8);
    file.Link(master, Mf4::Cn::Next, frame);
    struct {
        const char* name;
        uint32_t offset;
        uint32_t bits;
    } const members[] = {{"BusChannel", 4, 8}, {"ID", 5, 32}, {"DLC", 9, 8}, {"DataLength", 10, 8},
                         {"EDL", 11, 8},       {"BRS", 12, 8}, {"ESI", 13, 8}, {"Dir", 14, 8}};
    uint64_t before = frame;
    // The first member hangs from the frame channel's composition link and each later one from the
    // previous member's next link.
    std::size_t link = Mf4::Cn::Composition;
    for (const auto& member : members) {
        const uint64_t at = Channel(file, std::string("CAN_DataFrame.") + member.name, 0, Mf4::Cn::Value::UnsignedLe,
                                    member.offset, member.bits);
        file.Link(before, link, at);
        before = at;
        link = Mf4::Cn::Next;
    }
    // The variable-length channel holds the 8-byte offset at byte 15, and its data link points at
    // where that offset leads.
    const uint64_t bytes =
        Channel(file, "CAN_DataFrame.DataBytes", Mf4::Cn::Kind::VariableLength, Mf4::Cn::Value::ByteArray, 15, 64);
    file.Link(before, Mf4::Cn::Next, bytes);
    file.Link(bytes, Mf4::Cn::Data, signals == Signals::ChannelGroup ? vlsd : file.Data(Mf4::Id::SignalData, logger.signals));

    // The records, cut mid-record where blocks are split, as writers cut them.
    const std::vector<uint8_t>& stream = logger.stream;
    // Half the stream plus 3 bytes, so the split falls inside a record and the reader has to join
    // a record that spans two blocks.
    const std::size_t half = stream.size() / 2 + 3;
    const std::span<const uint8_t> first(stream.data(), half);
    const std::span<const uint8_t> second(stream.data() + half, stream.size() - half);
    const auto zipped = [&file](std::span<const uint8_t> data, uint32_t columns) {
        std::vector<uint8_t> original(data.begin(), data.end());
        if (columns > 0) {
            const std::size_t rows = data.size() / columns;
            for (std::size_t r = 0; r < rows; ++r)
                for (std::size_t c = 0; c < columns; ++c)
                    original[c * rows + r] = data[r * columns + c];
        }
        uLongf size = compressBound(uLong(original.size()));
        std::vector<uint8_t> packed(size);
        compress(packed.data(), &size, original.data(), original.size());
        const uint64_t at = file.Block(Mf4::Id::Zipped, 0, Mf4::Dz::FieldsSize + size);
        auto f = file.Fields(at);
        f[Mf4::Dz::OriginalId] = 'D';
        f[Mf4::Dz::OriginalId + 1] = 'T';
        f[Mf4::Dz::Method] = columns ? Mf4::Dz::TransposedDeflate : Mf4::Dz::Deflate;
        WriteU32(f, Mf4::Dz::Parameter, columns);
        WriteU64(f, Mf4::Dz::OriginalLength, data.size());
        WriteU64(f, Mf4::Dz::PackedLength, size);
        std::memcpy(f.data() + Mf4::Dz::FieldsSize, packed.data(), size);
        return at;
    };
    // A DL block whose first link is its next list and whose other links are its blocks. Its
    // fields are the count followed by each block's offset within the stream, one u64 per listed
    // block.
    const auto list = [&file](std::vector<uint64_t> listed, std::vector<uint64_t> offsets) {
        const uint64_t at = file.Block(Mf4::Id::DataList, 1 + listed.size(), 8 + 8 * listed.size());
        WriteU32(file.Fields(at), Mf4::Dl::Count, uint32_t(listed.size()));
        for (std::size_t i = 0; i < listed.size(); ++i) {
            file.Link(at, Mf4::Dl::FirstData + i, listed[i]);
            WriteU64(file.Fields(at), 8 + 8 * i, offsets[i]);
        }
        return at;
    };
    uint64_t data = 0;
    switch (blocks) {
    case Blocks::OneDt:
        data = file.Data(Mf4::Id::Data, stream);
        break;
    case Blocks::HeaderListOfDz: {
        data = file.Block(Mf4::Id::HeaderList, Mf4::Hl::LinkCount, Mf4::Hl::FieldsSize);
        // The first DZ is transposed in 24 columns, the length of a frame record with its ID byte,
        // though the stream also holds records of other lengths. The second DZ is not transposed.
        // The listed offsets are 0 and `half`.
        const uint64_t dl = list({zipped(first, FrameBytes + 1), zipped(second, 0)}, {0, half});
        file.Link(data, Mf4::Hl::FirstList, dl);
        break;
    }
    case Blocks::ChainOfLists: {
        // Two lists chained by the first one's next link, one DT block each, with the split
        // between them falling inside a record.
        data = list({file.Data(Mf4::Id::Data, first)}, {0});
        file.Link(data, Mf4::Dl::Next, list({file.Data(Mf4::Id::Data, second)}, {half}));
        break;
    }
    case Blocks::Unfinished: {
        // The last block's length never written, the last record cut by the power loss.
        data = file.Data(Mf4::Id::Data, stream);
        // The block's length field is set to just a block header, as if no data had been written,
        // while the records still follow it in the file.
        WriteU64(file.Bytes(), data + Mf4::HeaderField::Length, Mf4::HeaderSize);
        // Appends three bytes, a record ID of 1 and the first two bytes of its ticks, far short of
        // a 24-byte frame record, so the reader must drop this cut record.
        file.Bytes().insert(file.Bytes().end(), {1, 0x10, 0x27});
        break;
    }
    }
    file.Link(dg, Mf4::Dg::Data, data);
    return file.Bytes();
}

TEST(Mf4Log, LoggerFilesOfEveryLayoutReadToTheirFrames)
{
    TemporaryFolder folder;
    // The same three frames are expected from every layout: the other bus's records and the VLSD
    // records are not frames.
    const std::vector<std::string> expected = {
        "1 1709634030.500000 123 Rx dlc3 010203",
        "2 1709634031.500000 18DAF110x Rx fd brs dlc15 000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
        "202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F esi",
        "1 1709634032.000000 7FF Rx dlc8 AAAAAAAAAAAAAAAA",
    };
    const struct {
        Blocks blocks;
        Signals signals;
        const char* name;
    } cases[] = {
        {Blocks::OneDt, Signals::ChannelGroup, "one DT, data bytes in a channel group"},
        {Blocks::OneDt, Signals::SdBlock, "one DT, data bytes in an SD block"},
        {Blocks::HeaderListOfDz, Signals::ChannelGroup, "HL of a transposed and a plain DZ"},
        {Blocks::ChainOfLists, Signals::SdBlock, "two DL, a record cut between their blocks"},
        {Blocks::Unfinished, Signals::ChannelGroup, "unfinished"},
    };
    for (const auto& c : cases) {
        const auto path = folder.Path() / "logger.mf4";
        test::WriteBytes(path, LoggerBytes(c.blocks, c.signals));
        ASSERT_EQ(DetectLogFormat(path)->name, "MF4") << c.name;
        const ReadBack back = ReadFile(path);
        ASSERT_TRUE(back.open) << c.name << ": " << back.open.Message();
        EXPECT_EQ(Told(back.records), expected) << c.name;
        // The one group passed over is the other bus's channel group; no record counts as skipped.
        EXPECT_EQ(back.report.passedCount, 1u) << c.name;  // the other bus's group
        EXPECT_EQ(back.report.skippedCount, 0u) << c.name;
        if (c.blocks == Blocks::Unfinished)
            EXPECT_NE(back.failure.Message().find("was not finalized"), std::string::npos) << back.failure.Message();
        else
            EXPECT_TRUE(back.failure) << c.name << ": " << back.failure.Message();
    }
}

// --- damage ---

std::vector<uint8_t> Written(const std::filesystem::path& path, bool compressed)
{
    // Writes EveryKind as plain or compressed MF4 and returns the file's bytes for a case to
    // damage.
    Result result;
    auto writer = OpenMf4Writer(path, compressed, result);
    EXPECT_TRUE(writer && writer->Write(EveryKind()) && writer->Finish());
    return test::FileBytes(path);
}

// The offset of the n-th block of the kind in a file of ours.
uint64_t Find(const std::vector<uint8_t>& bytes, uint32_t id, int nth = 0)
{
    // Steps in 8 bytes from the end of the identification, the alignment the search relies on, and
    // matches the block ID; nth counts down so the nth match is taken. Returns 0 when nothing
    // matches, and a damage written at offset 0 plus its field would then land in the
    // identification.
    for (uint64_t at = Mf4::IdentificationSize; at + 8 <= bytes.size(); at += 8)
        if (ReadU32(bytes, at) == id && nth-- == 0)
            return at;
    return 0;
}

TEST(Mf4Log, DamageIsNamedByBlockAndOffsetAndTheRestIsKept)
{
    TemporaryFolder folder;
    const auto path = folder.Path() / "damaged.mf4";
    const struct {
        const char* name;
        bool compressed;
        void (*damage)(std::vector<uint8_t>&);
        const char* message;
        std::size_t kept;  // records still read
    } cases[] = {
        {"the error frames' data link past the end", false,
         [](std::vector<uint8_t>& b) { WriteU64(b, Find(b, Mf4::Id::DataGroup, 1) + 24 + 16, b.size() + 64); },
         "the DT block at offset", 6},
        {"a loop in the data groups", false,
         [](std::vector<uint8_t>& b) { WriteU64(b, Find(b, Mf4::Id::DataGroup, 2) + 24, Find(b, Mf4::Id::DataGroup, 1)); },
         "leads back into itself", 7},
        {"a DZ block inflating beyond its declared size", true,
         [](std::vector<uint8_t>& b) {
             const uint64_t at = Find(b, Mf4::Id::Zipped);
             // Declaring the original length one byte short makes inflating give more than
             // declared; only 2 records are kept.
             WriteU64(b, at + 24 + Mf4::Dz::OriginalLength, ReadU64(b, at + 24 + Mf4::Dz::OriginalLength) - 1);
         },
         "inflates beyond its declared size", 2},
        {"records of size zero", false,
         [](std::vector<uint8_t>& b) { WriteU32(b, Find(b, Mf4::Id::ChannelGroup, 2) + 24 + 48 + Mf4::Cg::DataBytes, 0); },
         "a size of zero", 6},
        {"a channel past its record", false,
         [](std::vector<uint8_t>& b) {
             const uint64_t cg = Find(b, Mf4::Id::ChannelGroup, 1);
             // The second channel group's records are declared 20 bytes long, shorter than its
             // channels reach.
             WriteU32(b, cg + 24 + 48 + Mf4::Cg::DataBytes, 20);
         },
         "past the end of its record", 6},
        // What is left of a block that runs past the end may be other blocks' bytes: damage.
        {"the file cut inside the data frames", false,
         [](std::vector<uint8_t>& b) { b.resize(Find(b, Mf4::Id::Data) + 24 + 84 * 3 + 10); }, "the DT block", 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = Written(path, c.compressed);
        c.damage(bytes);
        test::WriteBytes(path, bytes);
        const ReadBack back = ReadFile(path);
        ASSERT_TRUE(back.open) << c.name << ": " << back.open.Message();
        // The read must fail, yet every case keeps `kept` records and names an offset in its
        // message.
        EXPECT_FALSE(back.failure) << c.name;
        EXPECT_NE(back.failure.Message().find(c.message), std::string::npos) << c.name << ": " << back.failure.Message();
        EXPECT_NE(back.failure.Message().find("offset"), std::string::npos) << back.failure.Message();
        EXPECT_EQ(back.records.size(), c.kept) << c.name << ": " << back.failure.Message();
    }
}

TEST(Mf4Log, FilesOfNoMf4AreRefused)
{
    TemporaryFolder folder;
    const auto path = folder.Path() / "x.mf4";
    std::vector<uint8_t> bytes = Mf4BlockBuilder().Bytes();
    // The builder's bytes alone are an identification with no header block, which the reader
    // refuses at open.
    test::WriteBytes(path, bytes);  // an identification and no header
    Result result;
    EXPECT_FALSE(OpenMf4Reader(path, result));
    EXPECT_NE(result.Message().find("header block"), std::string::npos) << result.Message();
    // Changing the version at byte 8 to a 3.x version makes the start no longer look like MF4.
    std::memcpy(bytes.data() + 8, "3.30    ", 8);
    EXPECT_FALSE(StartsLikeMf4(bytes));
}

} // namespace
} // namespace canrx

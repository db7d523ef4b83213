/*
 * Builds a complete MF4 file in memory from a shape description. Mf4ShapedFrame derives each
 * frame's time, identifier and data bytes from its data group, channel group and index alone.
 * Layout::Build writes the header first, then every data group's records through GroupData and
 * DataBlock, and then the DG, CG and channel blocks that link to those records. The shape's
 * options choose several things: plain, deflated or transposed blocks; fixed bytes or signal data
 * read in a back-and-forth order; big-endian 11-bit IDs; data and channel groups shared between
 * DGs; and a first data block whose declared length runs past the file's end.
 */
#include "document/Mf4ShapedFile.h"

#include "document/Mf4BlockBuilder.h"
#include "document/Mf4Layout.h"
#include "store/LittleEndian.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <span>
#include <string>

namespace canrx {

namespace {

// The record: t (f64 seconds) at 0, ID in bytes 8-12, DLC at 13, DataLength at 14, the
// data bytes (or their u64 offset in the signal data) at 15.
constexpr uint32_t RecordBytes = 23;
// The fields lie back to back: t takes bytes 0-7, the ID five bytes from 8, DLC one byte,
// DataLength one byte, and the data eight bytes from 15, so 15 + 8 = RecordBytes.
constexpr uint32_t IdAt = 8, DlcAt = 13, LengthAt = 14, BytesAt = 15;
constexpr uint32_t PayloadBytes = 8;

using Bytes = std::vector<uint8_t>;

void PutLe(Bytes& into, uint64_t value, std::size_t count)
{
    // Only the low `count` bytes are written, least significant first; higher bits are dropped.
    for (std::size_t i = 0; i < count; ++i)
        into.push_back(uint8_t(value >> (8 * i)));
}

// Where frame `index` finds its payload among the stored ones, and the other way round.
uint32_t StoredAt(const Mf4Shape& shape, uint32_t index)
{
    if (!shape.backward)
        return index;
    // For a backward shape, even frames take the first half of the stored payloads and odd frames
    // the rest. With 5 frames, half is 3, and frames 0-4 map to 0, 3, 1, 4, 2, so the offsets a
    // reader seeks jump back and forth.
    const uint32_t half = (shape.frames + 1) / 2;
    return index % 2 == 0 ? index / 2 : half + index / 2;
}

uint32_t FrameStoredAt(const Mf4Shape& shape, uint32_t stored)
{
    if (!shape.backward)
        return stored;
    const uint32_t half = (shape.frames + 1) / 2;
    // Inverse of StoredAt: with 5 frames, stored 3 gives 2 * (3 - 3) + 1 = 1.
    return stored < half ? 2 * stored : 2 * (stored - half) + 1;
}

void PutRecord(const Mf4Shape& shape, uint32_t dataGroup, uint32_t channelGroup, uint32_t index, Bytes& into)
{
    // The 2-byte record ID is channelGroup + 1, matching the RecordId that Build writes into each
    // CG.
    if (shape.channelGroups > 1)
        PutLe(into, channelGroup + 1, 2);
    const Mf4ShapeFrame frame = Mf4ShapedFrame(shape, dataGroup, channelGroup, index);
    // The time channel is a little-endian f64 in seconds, stored here as its bit pattern.
    PutLe(into, std::bit_cast<uint64_t>(double(frame.milliseconds) / 1000.0), 8);
    const unsigned shift = shape.idBitOffset % 8;
    if (shape.bigEndian) {
        // The 11-bit ID at bit `shift` spans `count` bytes: shift 3 needs 2 bytes, shift 6 needs
        // 3. Every bit of those bytes outside the ID field is set to one, written most significant
        // byte first, and the rest of the 5 bytes are 0xFF.
        const unsigned count = (shift + 11 + 7) / 8;
        const uint64_t mask = uint64_t(0x7FF) << shift;
        const uint64_t number = (((uint64_t(1) << (8 * count)) - 1) & ~mask) | (uint64_t(frame.identifier) << shift);
        for (unsigned i = 0; i < 5; ++i)
            into.push_back(i < count ? uint8_t(number >> (8 * (count - 1 - i))) : 0xFF);
        // The big-endian DLC and length channels read 4 and 7 bits from bit 0, so only the low
        // bits carry 8; the upper bits are ones.
        into.push_back(0xF0 | 8);
        into.push_back(0x80 | PayloadBytes);
    } else {
        // Little-endian IDs are read as 32 bits starting at bit `shift`, so the shifted value is
        // written into 5 bytes.
        PutLe(into, uint64_t(frame.identifier) << shift, 5);
        into.push_back(8);
        into.push_back(PayloadBytes);
    }
    if (shape.signalData)
        PutLe(into, uint64_t(StoredAt(shape, index)) * (4 + PayloadBytes), 8);
    else
        into.insert(into.end(), frame.bytes, frame.bytes + PayloadBytes);
}

class Layout {
public:
    explicit Layout(const Mf4Shape& shape) : m_shape(shape) {}

    std::vector<uint8_t> Build();

private:
    uint64_t DataBlock(std::span<const uint8_t> bytes, const char (&kind)[3], uint32_t columns);
    // The data group's records in blocks; the link its DG names.
    uint64_t GroupData(uint32_t dataGroup);
    uint64_t SignalData(uint32_t dataGroup, uint32_t channelGroup);
    uint64_t Channel(const std::string& name, uint8_t type, uint8_t dataType, uint32_t byteOffset, uint32_t bitCount,
                     uint8_t bitOffset = 0);
    uint64_t Channels(uint64_t signalData);

    const Mf4Shape& m_shape;
    Mf4BlockBuilder m_file;
    uint64_t m_firstData = 0;
};

uint64_t Layout::DataBlock(std::span<const uint8_t> bytes, const char (&kind)[3], uint32_t columns)
{
    // The kind letters also go into the DZ block as the original block type.
    const uint32_t id = kind[0] == 'S' ? Mf4::Id::SignalData : Mf4::Id::Data;
    if (m_shape.data == Mf4ShapeData::Plain || bytes.empty())
        return m_file.Data(id, bytes);
    // Only a transposed shape passes its record size on; other deflated blocks use column count 0.
    if (m_shape.data != Mf4ShapeData::Transposed)
        columns = 0;
    Bytes original(bytes.begin(), bytes.end());
    const std::size_t rows = columns ? bytes.size() / columns : 0;
    // Transposing moves byte c of row r to c * rows + r, so each column's bytes lie together. With
    // 23-byte rows and 2 rows, byte 24 goes to 3. Bytes past rows * columns keep their places in
    // the copy.
    for (std::size_t r = 0; r < rows && columns > 1; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            original[c * rows + r] = bytes[r * columns + c];
    // compressBound gives the worst-case size, and compress then lowers `size` to the packed
    // length actually used.
    uLongf size = compressBound(uLong(original.size()));
    Bytes packed(size);
    compress(packed.data(), &size, original.data(), original.size());
    const uint64_t at = m_file.Block(Mf4::Id::Zipped, 0, Mf4::Dz::FieldsSize + size);
    auto f = m_file.Fields(at);
    f[Mf4::Dz::OriginalId] = uint8_t(kind[0]);
    f[Mf4::Dz::OriginalId + 1] = uint8_t(kind[1]);
    f[Mf4::Dz::Method] = columns ? Mf4::Dz::TransposedDeflate : Mf4::Dz::Deflate;
    WriteU32(f, Mf4::Dz::Parameter, columns);
    WriteU64(f, Mf4::Dz::OriginalLength, bytes.size());
    WriteU64(f, Mf4::Dz::PackedLength, size);
    std::copy(packed.begin(), packed.begin() + static_cast<long>(size), f.begin() + Mf4::Dz::FieldsSize);
    return at;
}

uint64_t Layout::GroupData(uint32_t dataGroup)
{
    const uint32_t recordSize = RecordBytes + (m_shape.channelGroups > 1 ? 2 : 0);
    const uint64_t records = uint64_t(m_shape.frames) * m_shape.channelGroups;
    // With blockFrames at 0, every record goes into one block; the minimum of 1 keeps `at`
    // advancing.
    const uint64_t perBlock = m_shape.blockFrames ? m_shape.blockFrames : std::max<uint64_t>(records, 1);
    std::vector<uint64_t> blocks;
    Bytes bytes;
    // The `blocks.empty()` test yields one empty block when there are no records; the break below
    // stops the loop there.
    for (uint64_t at = 0; at < records || blocks.empty(); at += perBlock) {
        bytes.clear();
        // Records alternate between channel groups: with 2 groups, record 5 is group 1, index 2.
        for (uint64_t r = at; r < std::min(records, at + perBlock); ++r)
            PutRecord(m_shape, dataGroup, uint32_t(r % m_shape.channelGroups), uint32_t(r / m_shape.channelGroups),
                      bytes);
        blocks.push_back(DataBlock(bytes, "DT", recordSize));
        if (records == 0)
            break;
    }
    // Only the first data block of the first group built is kept, for the pastEnd rewrite.
    if (m_firstData == 0)
        m_firstData = blocks.front();
    if (blocks.size() == 1)
        return blocks.front();
    // The list links its next block and every data block. Its fields hold the count, then each
    // block's byte offset in the records, i * perBlock * recordSize; with 100 per block and
    // 25-byte records, block 1 starts at 2500.
    const uint64_t list = m_file.Block(Mf4::Id::DataList, 1 + blocks.size(), 8 + 8 * blocks.size());
    WriteU32(m_file.Fields(list), Mf4::Dl::Count, uint32_t(blocks.size()));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        m_file.Link(list, Mf4::Dl::FirstData + i, blocks[i]);
        WriteU64(m_file.Fields(list), 8 + 8 * i, i * perBlock * recordSize);
    }
    return list;
}

uint64_t Layout::SignalData(uint32_t dataGroup, uint32_t channelGroup)
{
    Bytes bytes;
    // Payloads are laid out in stored order, each an 8 in 4 bytes followed by the frame's 8 bytes,
    // so StoredAt offsets land on them.
    for (uint32_t stored = 0; stored < m_shape.frames; ++stored) {
        const Mf4ShapeFrame frame = Mf4ShapedFrame(m_shape, dataGroup, channelGroup, FrameStoredAt(m_shape, stored));
        PutLe(bytes, PayloadBytes, 4);
        bytes.insert(bytes.end(), frame.bytes, frame.bytes + PayloadBytes);
    }
    return DataBlock(bytes, "SD", 0);
}

uint64_t Layout::Channel(const std::string& name, uint8_t type, uint8_t dataType, uint32_t byteOffset,
                         uint32_t bitCount, uint8_t bitOffset)
{
    const uint64_t at = m_file.Block(Mf4::Id::Channel, Mf4::Cn::LinkCount, Mf4::Cn::FieldsSize);
    m_file.Link(at, Mf4::Cn::Name, m_file.Text(name));
    auto f = m_file.Fields(at);
    f[Mf4::Cn::Type] = type;
    f[Mf4::Cn::DataType] = dataType;
    f[Mf4::Cn::BitOffset] = bitOffset;
    WriteU32(f, Mf4::Cn::ByteOffset, byteOffset);
    WriteU32(f, Mf4::Cn::BitCount, bitCount);
    return at;
}

// The time and the frame's members; `signalData` the SD block of the data bytes, or 0.
uint64_t Layout::Channels(uint64_t signalData)
{
    // The big-endian shape uses 11, 4 and 7 bits for ID, DLC and length, and the little-endian
    // shape uses 32, 8 and 8.
    const uint8_t order = m_shape.bigEndian ? Mf4::Cn::Value::UnsignedBe : Mf4::Cn::Value::UnsignedLe;
    const uint64_t time = Channel("t", Mf4::Cn::Kind::Master, Mf4::Cn::Value::FloatLe, 0, 64);
    m_file.Fields(time)[Mf4::Cn::SyncType] = Mf4::Cn::SyncTime;
    // The composed frame channel spans bytes 8-22, 120 bits, with ID, DLC, length and data bytes
    // chained below it.
    const uint64_t frame = Channel("CAN_DataFrame", 0, Mf4::Cn::Value::ByteArray, IdAt, (RecordBytes - IdAt) * 8);
    m_file.Link(time, Mf4::Cn::Next, frame);
    const uint64_t id = Channel("CAN_DataFrame.ID", 0, order, IdAt, m_shape.bigEndian ? 11 : 32, m_shape.idBitOffset);
    const uint64_t dlc = Channel("CAN_DataFrame.DLC", 0, order, DlcAt, m_shape.bigEndian ? 4 : 8);
    const uint64_t length = Channel("CAN_DataFrame.DataLength", 0, order, LengthAt, m_shape.bigEndian ? 7 : 8);
    // With signal data, the data-bytes channel is a 64-bit offset into the SD block; without it,
    // the channel is the record's 8 fixed bytes.
    const uint64_t bytes =
        signalData ? Channel("CAN_DataFrame.DataBytes", Mf4::Cn::Kind::VariableLength, Mf4::Cn::Value::ByteArray,
                             BytesAt, 64)
                   : Channel("CAN_DataFrame.DataBytes", 0, Mf4::Cn::Value::ByteArray, BytesAt, PayloadBytes * 8);
    m_file.Link(bytes, Mf4::Cn::Data, signalData);
    m_file.Link(frame, Mf4::Cn::Composition, id);
    m_file.Link(id, Mf4::Cn::Next, dlc);
    m_file.Link(dlc, Mf4::Cn::Next, length);
    m_file.Link(length, Mf4::Cn::Next, bytes);
    return time;
}

std::vector<uint8_t> Layout::Build()
{
    const uint64_t header = m_file.Block(Mf4::Id::Header, Mf4::Hd::LinkCount, Mf4::Hd::FieldsSize);
    WriteU64(m_file.Fields(header), Mf4::Hd::StartNanoseconds, Mf4ShapeStart * 1000);
    // The data first, so that a block declaring too much runs over the blocks after it.
    std::vector<uint64_t> data(m_shape.dataGroups);
    for (uint32_t g = 0; g < m_shape.dataGroups; ++g)
        data[g] = g > 0 && g <= m_shape.sharedData ? data[0] : GroupData(g);
    // One channel chain serves every channel group without signal data.
    const uint64_t sharedChannels = m_shape.signalData ? 0 : Channels(0);
    std::vector<uint64_t> firstGroups(m_shape.dataGroups);
    uint64_t previous = 0;
    for (uint32_t g = 0; g < m_shape.dataGroups; ++g) {
        const uint64_t dg = m_file.Block(Mf4::Id::DataGroup, Mf4::Dg::LinkCount, Mf4::Dg::FieldsSize);
        m_file.Fields(dg)[Mf4::Dg::RecordIdSize] = m_shape.channelGroups > 1 ? 2 : 0;
        m_file.Link(dg, Mf4::Dg::Data, data[g]);
        // The first DG is linked from the header and each later one from the DG before it.
        m_file.Link(previous ? previous : header, previous ? Mf4::Dg::Next : Mf4::Hd::FirstDataGroup, dg);
        previous = dg;
        if (g > 0 && m_shape.sharedChannelGroups) {
            // Later DGs name the first DG's channel groups instead of building their own.
            m_file.Link(dg, Mf4::Dg::FirstChannelGroup, firstGroups[0]);
            continue;
        }
        uint64_t before = 0;
        for (uint32_t c = 0; c < m_shape.channelGroups; ++c) {
            const uint64_t cg = m_file.Block(Mf4::Id::ChannelGroup, Mf4::Cg::LinkCount, Mf4::Cg::FieldsSize);
            auto f = m_file.Fields(cg);
            WriteU64(f, Mf4::Cg::RecordId, m_shape.channelGroups > 1 ? c + 1 : 0);
            WriteU64(f, Mf4::Cg::CycleCount, m_shape.frames);
            WriteU16(f, Mf4::Cg::Flags, Mf4::Cg::BusEvent);
            WriteU32(f, Mf4::Cg::DataBytes, RecordBytes);
            m_file.Link(cg, Mf4::Cg::FirstChannel, m_shape.signalData ? Channels(SignalData(g, c)) : sharedChannels);
            m_file.Link(before ? before : dg, before ? Mf4::Cg::Next : Mf4::Dg::FirstChannelGroup, cg);
            if (!before)
                firstGroups[g] = cg;
            before = cg;
        }
    }
    std::vector<uint8_t>& bytes = m_file.Bytes();
    // The first data block's length is rewritten to end pastEnd bytes beyond the file's last byte.
    if (m_shape.pastEnd > 0 && m_firstData != 0)
        WriteU64(bytes, m_firstData + Mf4::HeaderField::Length, bytes.size() - m_firstData + m_shape.pastEnd);
    return std::move(bytes);
}

} // namespace

Mf4ShapeFrame Mf4ShapedFrame(const Mf4Shape& shape, uint32_t dataGroup, uint32_t channelGroup, uint32_t index)
{
    Mf4ShapeFrame frame;
    const uint64_t groups = uint64_t(shape.dataGroups) * shape.channelGroups;
    // Times are distinct across all groups and rise with the index: with 2 DGs of 3 CGs, index 1
    // in DG 1, CG 2 gives 6 + 3 + 2 = 11.
    frame.milliseconds = index * groups + uint64_t(dataGroup) * shape.channelGroups + channelGroup;
    // The modulus keeps the identifier within 11 bits.
    frame.identifier = (dataGroup * 7u + channelGroup * 3u + index) % 0x800;
    // Bytes 0-3 hold the index, little-endian, then two bytes each of the data group and channel
    // group.
    for (int i = 0; i < 4; ++i)
        frame.bytes[i] = uint8_t(index >> (8 * i));
    frame.bytes[4] = uint8_t(dataGroup);
    frame.bytes[5] = uint8_t(dataGroup >> 8);
    frame.bytes[6] = uint8_t(channelGroup);
    frame.bytes[7] = uint8_t(channelGroup >> 8);
    return frame;
}

std::vector<uint8_t> Mf4ShapedFile(const Mf4Shape& shape)
{
    return Layout(shape).Build();
}

} // namespace canrx

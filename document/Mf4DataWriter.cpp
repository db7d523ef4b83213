/*
 * Writes an MF4 file's data blocks through a file replacement, each block plain or compressed with
 * libdeflate's zlib format and aligned to 8 bytes. Each written block is recorded in the group's
 * block list with its file offset and the group's bytes before it, and DataLink turns the list
 * into one link or a list block. After any failure m_result keeps it, later writes do nothing, and
 * Commit then does not commit. PatchStart computes field offsets on the assumption that the header
 * follows the identification and the history block follows it on an 8-byte boundary.
 */
#include "document/Mf4DataWriter.h"

#include "document/Mf4BlockBuilder.h"
#include "document/Mf4Layout.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"

#include <libdeflate.h>

#include <array>
#include <cerrno>
#include <future>

namespace canrx {

namespace {

// As for BLF: the fastest level packs CAN traffic within a few percent of the default.
constexpr int CompressionLevel = 1;

} // namespace

Mf4DataWriter::~Mf4DataWriter()
{
    // Compressors exist only when Open was asked for compression.
    for (Packer& packer : m_packers)
        if (packer.compressor)
            libdeflate_free_compressor(packer.compressor);
}

Result Mf4DataWriter::Failed(int error) const
{
    return Result::Failure(
        Substituted(Translated("Mf4Log", "cannot write %1: %2"), {m_path.string(), SystemReason(error)}));
}

Result Mf4DataWriter::Open(const std::filesystem::path& path, bool compressed)
{
    m_path = path;
    m_compressed = compressed;
    if (Result begun = FileReplacement::Begin(path, m_file); !begun)
        return m_result = begun;
    // One compressor per packer, so that two groups can be packed at once.
    for (Packer& packer : m_packers)
        if (compressed && !(packer.compressor = libdeflate_alloc_compressor(CompressionLevel)))
            return m_result = Result::Failure(Substituted(
                       Translated("Mf4Log", "cannot write %1: the compressor could not be started"), {path.string()}));
    return m_result;
}

bool Mf4DataWriter::Write(std::span<const uint8_t> bytes)
{
    if (!m_result)
        return false;
    // m_size tracks the offset of the next byte, which is used for alignment and block offsets.
    m_result = m_file.Write(bytes);
    m_size += bytes.size();
    return m_result.Ok();
}

bool Mf4DataWriter::Align()
{
    static constexpr std::array<uint8_t, 8> Padding{};
    // Example: at m_size 13, three zero bytes bring it to 16.
    return m_size % 8 == 0 || Write(std::span(Padding).first(8 - m_size % 8));
}

bool Mf4DataWriter::Patch(uint64_t offset, uint64_t value)
{
    if (!m_result)
        return false;
    std::array<uint8_t, 8> bytes{};
    WriteU64(bytes, 0, value);
    // Overwrites eight bytes in place without moving m_size.
    m_result = m_file.WriteAt(offset, bytes);
    return m_result.Ok();
}

std::span<const uint8_t> Mf4DataWriter::Packer::Pack(std::span<const uint8_t> records)
{
    // The packer's buffer is reused, so the returned span is valid only until the packer's next
    // Pack. A compression that fails gives an empty span, which WriteBlock turns into a failure.
    packed.resize(libdeflate_zlib_compress_bound(compressor, records.size()));
    const std::size_t size = libdeflate_zlib_compress(compressor, records.data(), records.size(), packed.data(), packed.size());
    return std::span<const uint8_t>(packed.data(), size);
}

bool Mf4DataWriter::DataBlock(std::span<const uint8_t> records, Mf4BlockList& list)
{
    // An empty group writes no block.
    if (records.empty())
        return true;
    return WriteBlock(records, m_compressed ? m_packers[0].Pack(records) : records, list);
}

bool Mf4DataWriter::DataBlocks(std::span<const GroupRecords> groups)
{
    if (!m_compressed) {
        for (const GroupRecords& group : groups)
            if (!DataBlock(group.records, *group.list))
                return false;
        return true;
    }
    // Groups go in pairs: the second packs on another thread with the second packer while this
    // thread packs the first. The blocks are still written in group order.
    for (std::size_t i = 0; i < groups.size(); i += 2) {
        // An odd last group is packed alone.
        if (i + 1 == groups.size())
            return DataBlock(groups[i].records, *groups[i].list);
        const std::span<const uint8_t> second = groups[i + 1].records;
        auto packing = std::async(std::launch::async, [this, second] { return m_packers[1].Pack(second); });
        const std::span<const uint8_t> first = m_packers[0].Pack(groups[i].records);
        const std::span<const uint8_t> secondPacked = packing.get();
        if ((!groups[i].records.empty() && !WriteBlock(groups[i].records, first, *groups[i].list))
            || (!second.empty() && !WriteBlock(second, secondPacked, *groups[i + 1].list)))
            return false;
    }
    return true;
}

bool Mf4DataWriter::WriteBlock(std::span<const uint8_t> records, std::span<const uint8_t> packed, Mf4BlockList& list)
{
    if (!Align())
        return false;
    if (m_compressed && packed.empty()) {
        m_result = Failed(EIO);
        return false;
    }
    // The block's file offset, and the group's bytes written before it, which is its offset in the
    // group's data.
    list.blocks.emplace_back(m_size, list.written);
    std::array<uint8_t, Mf4::HeaderSize + Mf4::Dz::FieldsSize> head{};
    std::size_t headSize = Mf4::HeaderSize;
    uint32_t id = Mf4::Id::Data;
    if (m_compressed) {
        id = Mf4::Id::Zipped;
        headSize = head.size();
        const std::span<uint8_t> fields = std::span(head).subspan(Mf4::HeaderSize);
        // The original block kind is a plain data block.
        fields[Mf4::Dz::OriginalId] = 'D';
        fields[Mf4::Dz::OriginalId + 1] = 'T';
        fields[Mf4::Dz::Method] = Mf4::Dz::Deflate;
        WriteU64(fields, Mf4::Dz::OriginalLength, records.size());
        WriteU64(fields, Mf4::Dz::PackedLength, packed.size());
    }
    WriteU32(head, Mf4::HeaderField::Id, id);
    // The length covers the header, the compressed fields when present, and the data, but not the
    // padding.
    WriteU64(head, Mf4::HeaderField::Length, headSize + packed.size());
    if (!Write(std::span(head).first(headSize)) || !Write(packed))
        return false;
    list.written += records.size();
    return true;
}

bool Mf4DataWriter::DataLink(const Mf4BlockList& list, uint64_t& link)
{
    // No blocks give link 0, and a single block is linked directly.
    link = list.blocks.empty() ? 0 : list.blocks.front().first;
    if (list.blocks.size() <= 1)
        return m_result.Ok();
    // A list of the blocks, each with its offset in the group's data.
    if (!Align())
        return false;
    Mf4BlockBuilder dl = Mf4BlockBuilder::At(m_size);
    const std::size_t count = list.blocks.size();
    // One link to the next list plus one per block. The fields are 8 bytes holding the count, then
    // 8 per block offset, so 3 blocks give 4 links and 32 bytes.
    const uint64_t at = dl.Block(Mf4::Id::DataList, 1 + count, 8 + 8 * count);
    const std::span<uint8_t> fields = dl.Fields(at);
    WriteU32(fields, Mf4::Dl::Count, static_cast<uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        dl.Link(at, Mf4::Dl::FirstData + i, list.blocks[i].first);
        WriteU64(fields, 8 + 8 * i, list.blocks[i].second);
    }
    // The list block starts at the aligned offset the builder was placed at.
    link = m_size;
    return Write(dl.Bytes());
}

uint64_t Mf4DataWriter::LayOutHeader(Mf4BlockBuilder& file)
{
    // Lays out a header and a history block whose comment names the writing tool, and returns the
    // header's offset.
    const uint64_t header = file.Block(Mf4::Id::Header, Mf4::Hd::LinkCount, Mf4::Hd::FieldsSize);
    const uint64_t history = file.Block(Mf4::Id::History, Mf4::Fh::LinkCount, Mf4::Fh::FieldsSize);
    file.Link(header, Mf4::Hd::FirstHistory, history);
    file.Link(history, Mf4::Fh::Comment,
              file.Text("<FHcomment><TX>written by canrx</TX><tool_id>canrx</tool_id><tool_vendor>canrx</tool_vendor>"
                        "<tool_version>1</tool_version></FHcomment>",
                        Mf4::Id::Metadata));
    return header;
}

bool Mf4DataWriter::PatchStart(uint64_t nanoseconds)
{
    const uint64_t start = Mf4::IdentificationSize + Mf4::HeaderSize + 8 * Mf4::Hd::LinkCount;
    // The history block starts at the first multiple of 8 after the header's fields.
    const uint64_t history = (start + Mf4::Hd::FieldsSize + 7) & ~uint64_t(7);
    return Patch(start + Mf4::Hd::StartNanoseconds, nanoseconds)
           && Patch(history + Mf4::HeaderSize + 8 * Mf4::Fh::LinkCount + Mf4::Fh::Nanoseconds, nanoseconds);
}

Result Mf4DataWriter::Commit()
{
    // Only a write with no failure is committed; otherwise the failure is returned.
    if (m_result)
        m_result = m_file.Commit();
    return m_result;
}

} // namespace canrx

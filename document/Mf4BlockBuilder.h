#pragma once
// Lays out MF4 blocks in memory: each on an 8-byte boundary, its header filled in, its
// links set later (a block may link to one laid out after it). The writers build a file's
// description with it, before the data or after it; tests build the layouts other
// writers produce. Offsets are those the blocks will have in the file.

#include "document/Mf4Layout.h"
#include "store/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace canrx {

class Mf4BlockBuilder {
public:
    // The identification of an MF4 4.10 file, finished or as a writer leaves it unfinished
    // (with `unfinishedFlags`), makes the first 64 bytes.
    explicit Mf4BlockBuilder(bool finished = true, uint16_t unfinishedFlags = 0)
    {
        m_bytes.assign(Mf4::IdentificationSize, 0);
        std::memcpy(m_bytes.data(), finished ? Mf4::FinishedMagic : Mf4::UnfinishedMagic, 8);
        std::memcpy(m_bytes.data() + Mf4::IdField::VersionText, "4.10    ", 8);
        std::memcpy(m_bytes.data() + Mf4::IdField::Program, "canrx   ", 8);
        WriteU16(m_bytes, Mf4::IdField::Version, 410);
        WriteU16(m_bytes, Mf4::IdField::UnfinishedFlags, unfinishedFlags);
    }

    // Blocks to be written at file offset `base` (8-byte aligned), after what the file
    // holds already: no identification.
    static Mf4BlockBuilder At(uint64_t base)
    {
        Mf4BlockBuilder builder;
        builder.m_bytes.clear();
        builder.m_base = base;
        return builder;
    }

    // A block of `links` links and `fieldsSize` bytes of fields (zeros) after what was laid
    // out; its offset.
    uint64_t Block(uint32_t id, std::size_t links, std::size_t fieldsSize)
    {
        m_bytes.resize((m_bytes.size() + 7) & ~std::size_t(7), 0);
        const uint64_t at = m_bytes.size();
        const std::size_t length = Mf4::HeaderSize + 8 * links + fieldsSize;
        m_bytes.resize(at + length, 0);
        WriteU32(m_bytes, at + Mf4::HeaderField::Id, id);
        WriteU64(m_bytes, at + Mf4::HeaderField::Length, length);
        WriteU64(m_bytes, at + Mf4::HeaderField::LinkCount, links);
        return m_base + at;
    }

    // A TX (or MD) block holding `text`, zero-terminated.
    uint64_t Text(std::string_view text, uint32_t id = Mf4::Id::Text)
    {
        const uint64_t at = Block(id, 0, (text.size() + 8) & ~std::size_t(7));
        std::memcpy(m_bytes.data() + (at - m_base) + Mf4::HeaderSize, text.data(), text.size());
        return at;
    }

    // A block of raw bytes (DT, SD) after what was laid out.
    uint64_t Data(uint32_t id, std::span<const uint8_t> bytes)
    {
        const uint64_t at = Block(id, 0, bytes.size());
        if (!bytes.empty())
            std::memcpy(m_bytes.data() + (at - m_base) + Mf4::HeaderSize, bytes.data(), bytes.size());
        return at;
    }

    void Link(uint64_t block, std::size_t index, uint64_t target)
    {
        WriteU64(m_bytes, block - m_base + Mf4::HeaderSize + 8 * index, target);
    }

    // The fields of a block laid out before.
    std::span<uint8_t> Fields(uint64_t offset)
    {
        const uint64_t block = offset - m_base;
        const uint64_t links = ReadU64(m_bytes, block + Mf4::HeaderField::LinkCount);
        const uint64_t length = ReadU64(m_bytes, block + Mf4::HeaderField::Length);
        const uint64_t start = block + Mf4::HeaderSize + 8 * links;
        return std::span<uint8_t>(m_bytes).subspan(start, length - Mf4::HeaderSize - 8 * links);
    }

    std::vector<uint8_t>& Bytes() { return m_bytes; }
    // The file offset after the last block.
    uint64_t End() const { return m_base + m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_base = 0;
};

// A CN block named `name` of the given kind (Mf4::Cn::Kind) and value type
// (Mf4::Cn::Value) at a byte offset of the record.
inline uint64_t LayOutChannel(Mf4BlockBuilder& file, std::string_view name, uint8_t type, uint8_t dataType,
                              uint32_t byteOffset, uint32_t bitCount)
{
    const uint64_t at = file.Block(Mf4::Id::Channel, Mf4::Cn::LinkCount, Mf4::Cn::FieldsSize);
    file.Link(at, Mf4::Cn::Name, file.Text(name));
    const std::span<uint8_t> f = file.Fields(at);
    f[Mf4::Cn::Type] = type;
    f[Mf4::Cn::DataType] = dataType;
    WriteU32(f, Mf4::Cn::ByteOffset, byteOffset);
    WriteU32(f, Mf4::Cn::BitCount, bitCount);
    return at;
}

} // namespace canrx

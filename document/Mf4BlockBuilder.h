#pragma once
// Lays out MF4 blocks in memory: each on an 8-byte boundary, its header filled in, its
// links set later (a block may link to one laid out after it). The writer builds a file's
// description with it before the data; tests build the layouts other writers produce.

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
        return at;
    }

    // A TX (or MD) block holding `text`, zero-terminated.
    uint64_t Text(std::string_view text, uint32_t id = Mf4::Id::Text)
    {
        const uint64_t at = Block(id, 0, (text.size() + 8) & ~std::size_t(7));
        std::memcpy(m_bytes.data() + at + Mf4::HeaderSize, text.data(), text.size());
        return at;
    }

    // A block of raw bytes (DT, SD) after what was laid out.
    uint64_t Data(uint32_t id, std::span<const uint8_t> bytes)
    {
        const uint64_t at = Block(id, 0, bytes.size());
        if (!bytes.empty())
            std::memcpy(m_bytes.data() + at + Mf4::HeaderSize, bytes.data(), bytes.size());
        return at;
    }

    void Link(uint64_t block, std::size_t index, uint64_t target)
    {
        WriteU64(m_bytes, block + Mf4::HeaderSize + 8 * index, target);
    }

    // The fields of a block laid out before.
    std::span<uint8_t> Fields(uint64_t block)
    {
        const uint64_t links = ReadU64(m_bytes, block + Mf4::HeaderField::LinkCount);
        const uint64_t length = ReadU64(m_bytes, block + Mf4::HeaderField::Length);
        const uint64_t start = block + Mf4::HeaderSize + 8 * links;
        return std::span<uint8_t>(m_bytes).subspan(start, length - Mf4::HeaderSize - 8 * links);
    }

    std::vector<uint8_t>& Bytes() { return m_bytes; }
    uint64_t End() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace canrx

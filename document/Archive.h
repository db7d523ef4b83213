#pragma once
// The binary object archive a ".cmr" document is written in: little-endian numbers,
// length-prefixed strings and a class record before each persistent object.
//
// Strings are UTF-8 in memory. On disk a string is Latin-1 bytes when every character
// fits, else the wide form (marker FF FE FF, then UTF-16LE), which every reader of
// the format accepts. Length prefixes: < 255 one byte; < 0xFFFE: FF + u16; else
// FF FFFF + u32.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

class ArchiveWriter {
public:
    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void U64(uint64_t value);
    void F64(double value);
    void Bytes(std::span<const uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    void String(std::string_view utf8);
    // Tag 0xFFFF, schema, name length, name: the first object of a class in the file.
    void ClassRecord(uint16_t schema, std::string_view className);

    const std::vector<uint8_t>& Data() const { return m_bytes; }

private:
    void Length(uint32_t length);
    std::vector<uint8_t> m_bytes;
};

// Reads from a byte range and never past its end: a read beyond the end yields zeros
// and marks the archive as failed, so a loader checks Ok() once per section instead of
// after every field.
class ArchiveReader {
public:
    explicit ArchiveReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    double F64();
    void Bytes(std::span<uint8_t> out);
    std::string String();

    struct ClassInfo {
        uint16_t schema = 0;
        std::string name;
    };
    // Nothing (and failed) when the next object is not a new-class record.
    std::optional<ClassInfo> ClassRecord();

    bool Ok() const { return !m_failed; }
    bool AtEnd() const { return m_offset >= m_bytes.size(); }
    std::size_t Offset() const { return m_offset; }
    std::size_t Remaining() const { return m_failed ? 0 : m_bytes.size() - m_offset; }
    void Fail() { m_failed = true; }

private:
    bool Take(std::size_t count);
    std::optional<uint32_t> Length(bool& wide);

    std::span<const uint8_t> m_bytes;
    std::size_t m_offset = 0;
    bool m_failed = false;
};

} // namespace canrx

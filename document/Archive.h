#pragma once
// The binary object archive a ".cmr" document is written in: little-endian numbers,
// length-prefixed strings and a class record before each persistent object.
//
// Strings are UTF-8 in memory. On disk a string is Latin-1 bytes when every character
// fits, else the wide form (marker FF FE FF, then UTF-16LE), which every reader of
// the format accepts. Length prefixes: < 255 one byte; < 0xFFFE: FF + u16; else
// FF FFFF + u32.
//
// Reader and writer share the names of their field operations (the reader fills
// references, the writer takes values), so that one template per record lists its fields
// once and serves both directions.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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
    template <typename Enum>
    void EnumU32(Enum value)
    {
        static_assert(std::is_same_v<std::underlying_type_t<Enum>, uint32_t>, "the field would change its width");
        U32(static_cast<uint32_t>(value));
    }
    // Two 16-bit fields kept in one 32-bit number, `low` in its lower half.
    void U16Pair(uint16_t low, uint16_t high) { U32(uint32_t(low) | (uint32_t(high) << 16)); }
    // Only the first `stored` bytes of the field are in the file.
    void PaddedBytes(std::span<const uint8_t> bytes, std::size_t stored) { Bytes(bytes.first(stored)); }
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

    // The writer's field operations, filling the fields instead.
    void U8(uint8_t& value) { value = U8(); }
    void U16(uint16_t& value) { value = U16(); }
    void U32(uint32_t& value) { value = U32(); }
    void U64(uint64_t& value) { value = U64(); }
    void F64(double& value) { value = F64(); }
    void String(std::string& utf8) { utf8 = String(); }
    template <typename Enum>
    void EnumU32(Enum& value)
    {
        static_assert(std::is_same_v<std::underlying_type_t<Enum>, uint32_t>, "the field would change its width");
        value = static_cast<Enum>(U32());
    }
    void U16Pair(uint16_t& low, uint16_t& high)
    {
        const uint32_t both = U32();
        low = static_cast<uint16_t>(both);
        high = static_cast<uint16_t>(both >> 16);
    }
    // The bytes past `stored` are not in the file and read as zeros.
    void PaddedBytes(std::span<uint8_t> bytes, std::size_t stored)
    {
        Bytes(bytes.first(stored));
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(stored), bytes.end(), uint8_t{0});
    }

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

/*
 * Writes and reads the binary archive: the writer appends little-endian bytes to its own vector,
 * and the reader walks a borrowed byte span with an offset. Once a reader fails it stays failed:
 * every later read returns zeros and leaves the offset alone, so a loader can check Ok() after a
 * whole section. Strings and class records are built on the number operations and on the shared
 * length prefix.
 */
#include "Archive.h"

#include "platform/TextCodec.h"
#include "store/LittleEndian.h"

#include <bit>
#include <cstring>

namespace canrx {

namespace {

constexpr uint16_t NewClassTag = 0xFFFF;
constexpr uint16_t WideMarker = 0xFFFE;

} // namespace

void ArchiveWriter::U16(uint16_t value)
{
    // Low byte first; U32 and U64 are built on this, so every number is little-endian.
    m_bytes.push_back(static_cast<uint8_t>(value));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void ArchiveWriter::U32(uint32_t value)
{
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(value >> 16));
}

void ArchiveWriter::U64(uint64_t value)
{
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
}

void ArchiveWriter::F64(double value)
{
    U64(std::bit_cast<uint64_t>(value));
}

void ArchiveWriter::Length(uint32_t length)
{
    // The byte 0xFF introduces a longer form and 0xFFFE is the wide marker, so a 16-bit length
    // stays below it: 200 gives C8, 300 gives FF 2C 01, and 70000 gives FF FF FF then four bytes.
    if (length < 0xFF) {
        U8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        U8(0xFF);
        U16(static_cast<uint16_t>(length));
    } else {
        U8(0xFF);
        U16(0xFFFF);
        U32(length);
    }
}

void ArchiveWriter::String(std::string_view utf8)
{
    // Latin-1 when every character fits; otherwise FF FE FF, then the length in UTF-16 units, then
    // the units themselves.
    if (const auto latin1 = Utf8ToLatin1(utf8)) {
        Length(static_cast<uint32_t>(latin1->size()));
        Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(latin1->data()), latin1->size()));
        return;
    }
    const std::u16string units = Utf8ToUtf16(utf8);
    U8(0xFF);
    U16(WideMarker);
    Length(static_cast<uint32_t>(units.size()));
    for (char16_t unit : units)
        U16(unit);
}

void ArchiveWriter::ClassRecord(uint16_t schema, std::string_view className)
{
    U16(NewClassTag);
    U16(schema);
    U16(static_cast<uint16_t>(className.size()));
    Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(className.data()), className.size()));
}

bool ArchiveReader::Take(std::size_t count)
{
    // Compares the bytes remaining rather than offset plus count, which could wrap; once failed,
    // every later read is refused.
    if (m_failed || m_bytes.size() - m_offset < count) {
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t ArchiveReader::U8()
{
    if (!Take(1))
        return 0;
    return m_bytes[m_offset++];
}

uint16_t ArchiveReader::U16()
{
    if (!Take(2))
        return 0;
    const uint16_t value = ReadU16(m_bytes, m_offset);
    m_offset += 2;
    return value;
}

uint32_t ArchiveReader::U32()
{
    if (!Take(4))
        return 0;
    const uint32_t value = ReadU32(m_bytes, m_offset);
    m_offset += 4;
    return value;
}

uint64_t ArchiveReader::U64()
{
    if (!Take(8))
        return 0;
    const uint64_t value = ReadU64(m_bytes, m_offset);
    m_offset += 8;
    return value;
}

double ArchiveReader::F64()
{
    return std::bit_cast<double>(U64());
}

void ArchiveReader::Bytes(std::span<uint8_t> out)
{
    if (!Take(out.size())) {
        std::memset(out.data(), 0, out.size());
        return;
    }
    std::memcpy(out.data(), m_bytes.data() + m_offset, out.size());
    m_offset += out.size();
}

std::optional<uint32_t> ArchiveReader::Length(bool& wide)
{
    const uint8_t first = U8();
    if (first < 0xFF)
        return first;
    const uint16_t second = U16();
    if (second == WideMarker) {
        if (wide) {  // a second marker is not a valid string
            Fail();
            return std::nullopt;
        }
        wide = true;
        // The real length prefix follows the marker and is read by the same rules, now counting
        // 16-bit units.
        return Length(wide);
    }
    if (second < 0xFFFF)
        return second;
    return U32();
}

std::string ArchiveReader::String()
{
    bool wide = false;
    const auto length = Length(wide);
    if (!length || !Ok())
        return {};
    const std::size_t unitSize = wide ? 2 : 1;
    // Check the whole string fits before allocating: a damaged length must not make
    // the loader reserve gigabytes.
    if (Remaining() / unitSize < *length) {
        Fail();
        return {};
    }
    if (!wide) {
        // A Latin-1 length counts bytes, and each byte becomes one character before conversion.
        const std::string_view latin1(reinterpret_cast<const char*>(m_bytes.data() + m_offset), *length);
        m_offset += *length;
        return Latin1ToUtf8(latin1);
    }
    std::u16string units(*length, u'\0');
    for (char16_t& unit : units)
        unit = U16();
    return Utf16ToUtf8(units);
}

std::optional<ArchiveReader::ClassInfo> ArchiveReader::ClassRecord()
{
    const uint16_t tag = U16();
    // Only the new-class tag is accepted; any other tag fails the reader.
    if (!Ok() || tag != NewClassTag) {
        Fail();
        return std::nullopt;
    }
    ClassInfo info;
    info.schema = U16();
    const uint16_t nameLength = U16();
    // The name's length is checked against the bytes left before it is copied.
    if (!Ok() || Remaining() < nameLength) {
        Fail();
        return std::nullopt;
    }
    info.name.assign(reinterpret_cast<const char*>(m_bytes.data() + m_offset), nameLength);
    m_offset += nameLength;
    return info;
}

} // namespace canrx

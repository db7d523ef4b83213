#pragma once
// Field-by-field access to fixed-layout little-endian records (packages, file records).
// Records are never read by casting a struct over bytes: layouts are packed and a
// 32-bit field may start at an odd offset.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace canrx {

inline uint16_t ReadU16(std::span<const uint8_t> bytes, std::size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline uint32_t ReadU32(std::span<const uint8_t> bytes, std::size_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8)
         | (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

inline uint64_t ReadU64(std::span<const uint8_t> bytes, std::size_t offset)
{
    return static_cast<uint64_t>(ReadU32(bytes, offset)) | (static_cast<uint64_t>(ReadU32(bytes, offset + 4)) << 32);
}

inline int32_t ReadI32(std::span<const uint8_t> bytes, std::size_t offset)
{
    return static_cast<int32_t>(ReadU32(bytes, offset));
}

inline void WriteU16(std::span<uint8_t> bytes, std::size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteU32(std::span<uint8_t> bytes, std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void WriteU64(std::span<uint8_t> bytes, std::size_t offset, uint64_t value)
{
    WriteU32(bytes, offset, static_cast<uint32_t>(value));
    WriteU32(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

inline void WriteI32(std::span<uint8_t> bytes, std::size_t offset, int32_t value)
{
    WriteU32(bytes, offset, static_cast<uint32_t>(value));
}

// A text inside a fixed field ends at its first zero byte or at the end of the field,
// whichever comes first: a peer may fill the field without a terminator.
inline std::string ReadFixedText(std::span<const uint8_t> bytes, std::size_t offset, std::size_t fieldSize)
{
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + offset);
    const void* zero = std::memchr(begin, 0, fieldSize);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : fieldSize;
    return std::string(begin, length);
}

// Writes at most fieldSize bytes and zero-fills the rest. A text that fills the whole
// field goes out without a terminator, exactly as ReadFixedText read it; callers that
// must terminate cut the text to fieldSize - 1 first.
inline void WriteFixedText(std::span<uint8_t> bytes, std::size_t offset, std::size_t fieldSize, std::string_view text)
{
    const std::size_t length = text.size() < fieldSize ? text.size() : fieldSize;
    std::memcpy(bytes.data() + offset, text.data(), length);
    std::memset(bytes.data() + offset + length, 0, fieldSize - length);
}

} // namespace canrx

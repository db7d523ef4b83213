#pragma once
// A CAN identifier as a CAN controller's identifier registers hold it, the form telegram
// records and trigger blocks store: a big-endian 32-bit word with the identifier in its
// top bits. An extended identifier (29 bits) is shifted left by 3; a standard one
// (11 bits) sits in the first two bytes alone (shifted left by 5 within them), so the
// bytes after it belong to whatever the record puts there. The low bits under the
// identifier carry the controller's own flags and are ignored on reading.

#include <cstddef>
#include <cstdint>
#include <span>

namespace canrx {

constexpr std::size_t StandardRegisterBytes = 2;
constexpr std::size_t ExtendedRegisterBytes = 4;

// Writes two bytes (standard) or four (extended) at `offset`. Bits above the
// identifier's width are dropped, so a wire identifier's extended flag needs no masking.
inline void WriteRegisterIdentifier(std::span<uint8_t> bytes, std::size_t offset, uint32_t identifier, bool extended)
{
    const uint32_t word = identifier << (extended ? 3 : 21);
    bytes[offset] = static_cast<uint8_t>(word >> 24);
    bytes[offset + 1] = static_cast<uint8_t>(word >> 16);
    if (extended) {
        bytes[offset + 2] = static_cast<uint8_t>(word >> 8);
        bytes[offset + 3] = static_cast<uint8_t>(word);
    }
}

inline uint32_t ReadRegisterIdentifier(std::span<const uint8_t> bytes, std::size_t offset, bool extended)
{
    uint32_t word = static_cast<uint32_t>(bytes[offset]) << 24 | static_cast<uint32_t>(bytes[offset + 1]) << 16;
    if (extended)
        word |= static_cast<uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
    return word >> (extended ? 3 : 21);
}

} // namespace canrx

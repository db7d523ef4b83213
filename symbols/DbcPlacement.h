#pragma once
// Where a DBC signal's bits lie in up to 64 data bytes, worked out once when the file is
// loaded: reading a value is then one 8-byte load, a shift, at most one more byte and a
// mask, whatever the byte order, the alignment and the byte the signal starts in.
//
// DBC bit numbering: bit b is bit b % 8 (0 = least significant) of data byte b / 8. An
// Intel signal's start bit is its least significant bit and it runs upward through the
// bytes; a Motorola signal's start bit is its most significant bit and it runs downward
// within a byte and on to bit 7 of the next byte.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace canrx {

struct DbcBitPlacement {
    uint64_t mask = 0;        // the signal's length in ones
    uint8_t base = 0;         // first byte of the 8-byte window the bits are read from
    uint8_t shift = 0;        // Intel: right shift of the window; Motorola: right shift when nothing spills
    uint8_t spill = 0;        // bits that lie in the byte after the window
    uint8_t signShift = 0;    // 64 - length for signed values shorter than 64 bits, else 0
    uint8_t bytesNeeded = 0;  // data bytes a telegram must have to hold the signal
    bool motorola = false;

    friend bool operator==(const DbcBitPlacement&, const DbcBitPlacement&) = default;
};

inline constexpr unsigned DbcMaxDataBytes = 64;

// Nothing when the length is not 1 to 64 or the bits do not lie within 64 data bytes.
constexpr std::optional<DbcBitPlacement> PlaceDbcSignal(uint64_t startBit, uint64_t length, bool motorola,
                                                        bool isSigned)
{
    constexpr uint64_t totalBits = 8 * DbcMaxDataBytes;
    if (length < 1 || length > 64 || startBit >= totalBits)
        return std::nullopt;
    // Motorola bits counted from the most significant bit of byte 0, so that the signal
    // occupies the run first .. first + length - 1 as Intel ones do from the other end.
    const uint64_t first = motorola ? (startBit / 8) * 8 + (7 - startBit % 8) : startBit;
    if (first + length > totalBits)
        return std::nullopt;
    DbcBitPlacement placement;
    placement.motorola = motorola;
    placement.mask = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    placement.signShift = static_cast<uint8_t>(isSigned && length < 64 ? 64 - length : 0);
    placement.bytesNeeded = static_cast<uint8_t>((first + length - 1) / 8 + 1);
    const uint64_t base = first / 8 < DbcMaxDataBytes - 8 ? first / 8 : DbcMaxDataBytes - 8;
    placement.base = static_cast<uint8_t>(base);
    const uint64_t within = first - 8 * base;  // bit of the run in the window
    if (within + length > 64)
        placement.spill = static_cast<uint8_t>(within + length - 64);
    if (!motorola)
        placement.shift = static_cast<uint8_t>(within);
    else if (placement.spill == 0)
        placement.shift = static_cast<uint8_t>(64 - within - length);
    return placement;
}

// The signal's bits as an unsigned number; `data` holds 64 bytes.
inline uint64_t DbcRawBits(const uint8_t* data, const DbcBitPlacement& placement)
{
    uint64_t window;
    std::memcpy(&window, data + placement.base, sizeof window);
    const bool bigEndianWindow = placement.motorola == (std::endian::native == std::endian::little);
    if (bigEndianWindow)
        window = __builtin_bswap64(window);
    uint64_t value;
    if (!placement.motorola) {
        value = window >> placement.shift;
        if (placement.spill)
            value |= uint64_t{data[placement.base + 8]} << (64 - placement.shift);
    } else if (placement.spill) {
        value = (window << placement.spill) | (data[placement.base + 8] >> (8 - placement.spill));
    } else {
        value = window >> placement.shift;
    }
    return value & placement.mask;
}

// The raw bits sign-extended when the signal is signed.
inline uint64_t DbcSignedBits(uint64_t bits, const DbcBitPlacement& placement)
{
    if (placement.signShift == 0)
        return bits;
    return static_cast<uint64_t>(static_cast<int64_t>(bits << placement.signShift) >> placement.signShift);
}

} // namespace canrx

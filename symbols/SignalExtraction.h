#pragma once
// Turning telegram data bits into a signal's raw value and physical value. Kept inline:
// this runs once per shown signal of every decoded telegram.
//
// Start bits count from bit 0 of data byte 0 upward in both byte orders. A big-endian
// signal's start bit addresses the lowest bit of its first (most significant) byte; when
// its length is not a multiple of 8 it takes the low bits of that byte followed by the
// whole following bytes.

#include "symbols/SymbolRecords.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace canrx {

// The first 8 data bytes as one little-endian word; later bytes never take part.
inline uint64_t DataWord(const uint8_t* data)
{
    uint64_t word;
    std::memcpy(&word, data, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

inline uint64_t DataWord(const std::array<uint8_t, 64>& data) { return DataWord(data.data()); }

// Shifts of 64 or more push every bit out instead of being undefined.
constexpr uint64_t ShiftLeft(uint64_t value, unsigned count) { return count >= 64 ? 0 : value << count; }
constexpr uint64_t ShiftRight(uint64_t value, unsigned count) { return count >= 64 ? 0 : value >> count; }

// Byte count of a signal: its length rounded up to whole bytes.
constexpr unsigned SignalByteCount(unsigned length) { return (length + 7) / 8; }

// Reverses the order of the low byteCount bytes of value.
constexpr uint64_t ReverseLowBytes(uint64_t value, unsigned byteCount)
{
    if (byteCount == 0)
        return 0;
    const uint64_t swapped = __builtin_bswap64(value);
    return byteCount <= 8 ? swapped >> (64 - 8 * byteCount) : ShiftLeft(swapped, 8 * (byteCount - 8));
}

// The signal's bits, sign-extended for signed signals, zero-extended for unsigned ones
// and unmasked for float and double.
constexpr uint64_t ExtractBits(uint64_t dataWord, unsigned startBit, unsigned length, int32_t byteOrder,
                               int32_t dataType)
{
    uint64_t value = ShiftRight(dataWord, startBit);
    if (byteOrder == ByteOrder::BigEndian)
        value = ReverseLowBytes(value, SignalByteCount(length));
    if (length >= 64)
        return value;
    if (dataType == DataType::Signed) {
        if (length == 0)
            return 0;
        const unsigned unused = 64 - length;
        return static_cast<uint64_t>(static_cast<int64_t>(value << unused) >> unused);
    }
    if (dataType == DataType::Unsigned)
        return value & ((uint64_t{1} << length) - 1);
    return value;
}

// The raw value as an unsigned integer whatever the data type, as the multiplexor is read.
constexpr uint64_t ExtractUnsigned(uint64_t dataWord, unsigned startBit, unsigned length, int32_t byteOrder)
{
    return ExtractBits(dataWord, startBit, length, byteOrder, DataType::Unsigned);
}

struct PhysicalValue {
    uint64_t bits = 0;        // as ExtractBits gives them
    double value = 0.0;       // scaled, offset and clamped
    bool valid = false;       // false: the data type cannot be shown at this length
    bool clamped = false;     // the range changed the value
};

// Physical value of one signal: raw x scale + offset, clamped to [minimum, maximum].
inline PhysicalValue DecodePhysical(uint64_t dataWord, const SymbolSignal& signal, unsigned startBit)
{
    PhysicalValue result;
    result.bits = ExtractBits(dataWord, startBit, signal.length, signal.byteOrder, signal.dataType);
    double raw;
    switch (signal.dataType) {
    case DataType::Signed:
        raw = static_cast<double>(static_cast<int64_t>(result.bits));
        break;
    case DataType::Unsigned:
        raw = static_cast<double>(result.bits);
        break;
    case DataType::Float:
        if (SignalByteCount(signal.length) != 4)
            return result;
        raw = std::bit_cast<float>(static_cast<uint32_t>(result.bits));
        break;
    case DataType::Double:
        if (SignalByteCount(signal.length) != 8)
            return result;
        raw = std::bit_cast<double>(result.bits);
        break;
    default:
        return result;
    }
    const double physical = raw * signal.scale + signal.offset;
    double clamped = physical;
    if (clamped < signal.minimum)
        clamped = signal.minimum;
    if (clamped >= signal.maximum)
        clamped = signal.maximum;
    result.value = clamped;
    result.clamped = clamped != physical;
    result.valid = true;
    return result;
}

// Physical value of one signal under the DBC rule: raw x factor + offset, never clamped;
// `data` holds 64 bytes. A float signal is 32 bits long and a double one 64: the loader
// refuses others.
inline PhysicalValue DecodeDbcPhysical(const uint8_t* data, int32_t dataType, double scale, double offset,
                                       const DbcBitPlacement& placement)
{
    PhysicalValue result;
    result.bits = DbcSignedBits(DbcRawBits(data, placement), placement);
    double raw;
    switch (dataType) {
    case DataType::Signed:
        raw = static_cast<double>(static_cast<int64_t>(result.bits));
        break;
    case DataType::Unsigned:
        raw = static_cast<double>(result.bits);
        break;
    case DataType::Float:
        raw = std::bit_cast<float>(static_cast<uint32_t>(result.bits));
        break;
    case DataType::Double:
        raw = std::bit_cast<double>(result.bits);
        break;
    default:
        return result;
    }
    result.value = raw * scale + offset;
    result.valid = true;
    return result;
}

inline PhysicalValue DecodeDbcPhysical(const uint8_t* data, const SymbolSignal& signal,
                                       const DbcBitPlacement& placement)
{
    return DecodeDbcPhysical(data, signal.dataType, signal.scale, signal.offset, placement);
}

} // namespace canrx

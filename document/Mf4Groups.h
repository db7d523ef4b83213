#pragma once
// What an MF4 file's data groups hold, as the reader needs it: for each data group its
// data and record ID size, and for each of its channel groups whether it holds CAN frames
// (and where in a record each member of the frame is), signal data for another group, or
// anything else (passed over).

#include "document/Mf4Blocks.h"
#include "document/Mf4Layout.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

// Where a value sits in a record.
struct Mf4Field {
    bool present = false;
    uint32_t byteOffset = 0;
    uint8_t bitOffset = 0;
    uint32_t bitCount = 0;
    uint8_t dataType = 0;
    // The record holds an offset into signal data instead of the value.
    bool variable = false;
    uint64_t signalLink = 0;  // SD data, or the channel group holding the signal data
};

enum class Mf4FrameKind : uint8_t { Data, Error, Remote };

struct Mf4FrameGroup {
    Mf4FrameKind kind = Mf4FrameKind::Data;
    uint64_t offset = 0;  // of the CG block
    uint64_t recordId = 0;
    uint32_t recordSize = 0;  // without the record ID
    // Time: raw master value (or the record's index for a virtual master) times scale plus shift.
    Mf4Field master;
    bool virtualMaster = false;
    double scale = 1;
    double shift = 0;
    Mf4Field busChannel, identifier, extended, dlc, dataLength, dataBytes, direction, edl, brs, esi;
};

// Channel groups of a data group that carry no frame: skipped by their record size, or
// as signal data (variable length).
struct Mf4OtherGroup {
    uint64_t offset = 0;
    uint64_t recordId = 0;
    uint32_t recordSize = 0;
    bool variableLength = false;
};

struct Mf4DataGroup {
    uint64_t offset = 0;
    uint64_t dataLink = 0;
    uint8_t recordIdSize = 0;
    std::vector<Mf4FrameGroup> frames;
    std::vector<Mf4OtherGroup> others;
};

struct Mf4Structure {
    std::vector<Mf4DataGroup> groups;  // only those with frames
    std::size_t passedGroups = 0;      // channel groups of other buses and of signals
};

// Walks the data groups from the header's first; faults are kept by the file, the groups
// before a fault are returned.
Mf4Structure ReadMf4Structure(const Mf4File& file, uint64_t firstDataGroup);

// The value of an integer field in a record (the record is long enough: checked when the
// structure was read), in any byte order and at any bit offset.
uint64_t Mf4AnyUnsigned(const Mf4Field& field, const uint8_t* record);

// The same, read at once where the field's bits fill a little-endian word of 1, 2, 4 or
// 8 bytes, as every field of a bus-logging record does: this runs for each field of each
// frame read.
inline uint64_t Mf4Unsigned(const Mf4Field& field, const uint8_t* record)
{
    const uint32_t end = field.bitOffset + field.bitCount;
    const bool littleEndian = field.dataType == Mf4::Cn::Value::UnsignedLe || field.dataType == Mf4::Cn::Value::SignedLe
                              || field.dataType == Mf4::Cn::Value::FloatLe;
    if (std::endian::native != std::endian::little || !littleEndian || end > 64 || field.bitCount == 0)
        return Mf4AnyUnsigned(field, record);
    const uint8_t* at = record + field.byteOffset;
    uint64_t word;
    if (end <= 8) {
        word = at[0];
    } else if (end <= 16) {
        uint16_t value;
        std::memcpy(&value, at, sizeof value);
        word = value;
    } else if (end > 24 && end <= 32) {
        uint32_t value;
        std::memcpy(&value, at, sizeof value);
        word = value;
    } else if (end > 56) {
        std::memcpy(&word, at, sizeof word);
    } else {
        return Mf4AnyUnsigned(field, record);
    }
    word >>= field.bitOffset;
    return field.bitCount < 64 ? word & ((uint64_t{1} << field.bitCount) - 1) : word;
}
// A float or integer field as a number.
double Mf4Number(const Mf4Field& field, const uint8_t* record);

} // namespace canrx

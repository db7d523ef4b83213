#pragma once
// The block layouts of MF4 shared by its reader and writer. A file is a 64-byte
// identification, then blocks anywhere in the file, each a 24-byte header ("##" and two
// letters, its length, its count of links), its links (absolute file offsets, 0 for
// none) and its fields. Offsets of fields are from the start of the fields, after the
// links; every field is little-endian. Blocks start on 8-byte boundaries.

#include <cstddef>
#include <cstdint>

namespace canrx::Mf4 {

// The identification at the start of the file.
inline constexpr std::size_t IdentificationSize = 64;
inline constexpr char FinishedMagic[] = "MDF     ";
inline constexpr char UnfinishedMagic[] = "UnFinMF ";
namespace IdField {
constexpr std::size_t Magic = 0;            // 8 characters
constexpr std::size_t VersionText = 8;      // "4.10    "
constexpr std::size_t Program = 16;         // 8 characters
constexpr std::size_t Version = 28;         // u16: 410
constexpr std::size_t UnfinishedFlags = 60; // u16: what a writer left unfinished
constexpr std::size_t CustomUnfinishedFlags = 62;
} // namespace IdField
namespace Unfinished {
constexpr uint16_t CycleCounts = 0x01;
constexpr uint16_t LastDataLength = 0x04;  // the last DT block's length is not written
constexpr uint16_t LastListLength = 0x10;  // the last DL block's count is not written
constexpr uint16_t SignalDataSize = 0x20;
constexpr uint16_t SignalDataOffsets = 0x40;
} // namespace Unfinished

inline constexpr std::size_t HeaderSize = 24;
namespace HeaderField {
constexpr std::size_t Id = 0;         // "##HD"
constexpr std::size_t Length = 8;     // u64, header, links and fields
constexpr std::size_t LinkCount = 16; // u64
} // namespace HeaderField

constexpr uint32_t BlockId(const char (&name)[3])
{
    return uint32_t('#') | uint32_t('#') << 8 | uint32_t(uint8_t(name[0])) << 16 | uint32_t(uint8_t(name[1])) << 24;
}
namespace Id {
constexpr uint32_t Header = BlockId("HD");
constexpr uint32_t History = BlockId("FH");
constexpr uint32_t DataGroup = BlockId("DG");
constexpr uint32_t ChannelGroup = BlockId("CG");
constexpr uint32_t Channel = BlockId("CN");
constexpr uint32_t Conversion = BlockId("CC");
constexpr uint32_t Source = BlockId("SI");
constexpr uint32_t Text = BlockId("TX");
constexpr uint32_t Metadata = BlockId("MD");
constexpr uint32_t Data = BlockId("DT");
constexpr uint32_t SignalData = BlockId("SD");
constexpr uint32_t DataList = BlockId("DL");
constexpr uint32_t Zipped = BlockId("DZ");
constexpr uint32_t HeaderList = BlockId("HL");
} // namespace Id

// HD: the file's header.
namespace Hd {
constexpr std::size_t LinkCount = 6;
constexpr std::size_t FirstDataGroup = 0, FirstHistory = 1;
constexpr std::size_t FieldsSize = 32;
constexpr std::size_t StartNanoseconds = 0;  // u64 since 1970
constexpr std::size_t ZoneMinutes = 8;       // i16
constexpr std::size_t DaylightMinutes = 10;  // i16
constexpr std::size_t TimeFlags = 12;        // u8
constexpr uint8_t LocalTime = 0x01;          // the start is wall-clock time of an unknown zone
constexpr uint8_t OffsetsValid = 0x02;       // the start is UTC; the offsets give the local time
} // namespace Hd

// FH: one entry of the file's history.
namespace Fh {
constexpr std::size_t LinkCount = 2;
constexpr std::size_t Comment = 1;
constexpr std::size_t FieldsSize = 16;
constexpr std::size_t Nanoseconds = 0;
} // namespace Fh

// DG: a data group, the records of its channel groups in one stream of data blocks.
namespace Dg {
constexpr std::size_t LinkCount = 4;
constexpr std::size_t Next = 0, FirstChannelGroup = 1, Data = 2;
constexpr std::size_t FieldsSize = 8;
constexpr std::size_t RecordIdSize = 0;  // u8: 0 (one channel group), 1, 2, 4 or 8
} // namespace Dg

// CG: a channel group, records of one layout.
namespace Cg {
constexpr std::size_t LinkCount = 6;
constexpr std::size_t Next = 0, FirstChannel = 1, AcquisitionName = 2, AcquisitionSource = 3, Comment = 5;
constexpr std::size_t FieldsSize = 32;
constexpr std::size_t RecordId = 0;       // u64
constexpr std::size_t CycleCount = 8;     // u64: records
constexpr std::size_t Flags = 16;         // u16
constexpr std::size_t PathSeparator = 18; // u16
constexpr std::size_t DataBytes = 24;     // u32
constexpr std::size_t InvalidBytes = 28;  // u32
constexpr uint16_t VariableLength = 0x01; // records of signal data for a channel of another group
constexpr uint16_t BusEvent = 0x02;
constexpr uint16_t PlainBusEvent = 0x04;
} // namespace Cg

// CN: a channel, a value at a bit position of each record.
namespace Cn {
constexpr std::size_t LinkCount = 8;
constexpr std::size_t Next = 0, Composition = 1, Name = 2, Source = 3, Conversion = 4, Data = 5, Unit = 6, Comment = 7;
constexpr std::size_t FieldsSize = 72;
constexpr std::size_t Type = 0;       // u8
constexpr std::size_t SyncType = 1;   // u8
constexpr std::size_t DataType = 2;   // u8
constexpr std::size_t BitOffset = 3;  // u8
constexpr std::size_t ByteOffset = 4; // u32
constexpr std::size_t BitCount = 8;   // u32
constexpr std::size_t Flags = 12;     // u32
constexpr std::size_t LimitMinimum = 40;  // f64, physical
constexpr std::size_t LimitMaximum = 48;  // f64
constexpr uint32_t LimitRange = 0x10;     // the limits are valid
namespace Kind {
constexpr uint8_t Fixed = 0, VariableLength = 1, Master = 2, VirtualMaster = 3, Sync = 4, MaximumLength = 5;
} // namespace Kind
constexpr uint8_t SyncTime = 1;
namespace Value {
constexpr uint8_t UnsignedLe = 0, UnsignedBe = 1, SignedLe = 2, SignedBe = 3, FloatLe = 4, FloatBe = 5;
constexpr uint8_t ByteArray = 10;
} // namespace Value
} // namespace Cn

// CC: a conversion from a channel's raw value to its physical one.
namespace Cc {
constexpr std::size_t LinkCount = 4;   // name, unit, comment, inverse; then the references
constexpr std::size_t Type = 0;        // u8
constexpr std::size_t RefCount = 4;    // u16
constexpr std::size_t ValueCount = 6;  // u16
constexpr std::size_t Values = 24;     // f64 each
// linear: value[0] + value[1] * raw. Value to text: a text per value, then the default
// (a text or a conversion) as the last reference.
constexpr uint8_t Identity = 0, Linear = 1, ValueToText = 7;
} // namespace Cc

// SI: where a channel group's values came from.
namespace Si {
constexpr std::size_t LinkCount = 3;
constexpr std::size_t Name = 0, Path = 1;
constexpr std::size_t FieldsSize = 8;
constexpr std::size_t SourceType = 0;  // u8
constexpr std::size_t BusType = 1;     // u8
constexpr uint8_t SourceBus = 2;
constexpr uint8_t BusCan = 2;
} // namespace Si

// DL: a list of data blocks, chained.
namespace Dl {
constexpr std::size_t Next = 0, FirstData = 1;  // links
constexpr std::size_t Flags = 0;        // u8
constexpr std::size_t Count = 4;        // u32: data links
constexpr std::size_t EqualLength = 8;  // u64 when Flags has EqualLengthFlag, else u64 offsets
constexpr uint8_t EqualLengthFlag = 0x01;
} // namespace Dl

// DZ: a data block deflated, its bytes transposed first or not.
namespace Dz {
constexpr std::size_t FieldsSize = 24;
constexpr std::size_t OriginalId = 0;       // 2 characters: "DT", "SD"
constexpr std::size_t Method = 2;           // u8
constexpr std::size_t Parameter = 4;        // u32: the columns of a transposition
constexpr std::size_t OriginalLength = 8;   // u64
constexpr std::size_t PackedLength = 16;    // u64
constexpr uint8_t Deflate = 0, TransposedDeflate = 1;
} // namespace Dz

// HL: the head of a list of compressed data blocks.
namespace Hl {
constexpr std::size_t LinkCount = 1;
constexpr std::size_t FirstList = 0;
constexpr std::size_t FieldsSize = 8;
constexpr std::size_t Flags = 0;   // u16
constexpr std::size_t Method = 2;  // u8
} // namespace Hl

} // namespace canrx::Mf4

#pragma once
// The record layouts of BLF shared by its reader and writer. Offsets are from the start
// of the record they belong to; every field is little-endian.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace canrx {

class TimeZoneInfo;

namespace Blf {

// The file header.
inline constexpr uint8_t FileSignature[4] = {'L', 'O', 'G', 'G'};
inline constexpr std::size_t FileHeaderSize = 144;
// Up to and including the stop time: what a header must hold to be read.
inline constexpr std::size_t FileHeaderMinimum = 72;
namespace FileField {
constexpr std::size_t HeaderSize = 4;          // u32
constexpr std::size_t ApplicationId = 8;       // u8, then its major, minor and build
constexpr std::size_t FormatVersion = 12;      // u8 major, minor, build, patch
constexpr std::size_t FileSize = 16;           // u64
constexpr std::size_t UncompressedSize = 24;   // u64: the header and the containers inflated
constexpr std::size_t ObjectCount = 32;        // u32: the objects inside the containers
constexpr std::size_t StartTime = 40;          // SYSTEMTIME, 8 x u16
constexpr std::size_t StopTime = 56;
} // namespace FileField

// Every object's base header.
inline constexpr uint8_t ObjectSignature[4] = {'L', 'O', 'B', 'J'};
inline constexpr std::size_t BaseHeaderSize = 16;
namespace BaseField {
constexpr std::size_t HeaderSize = 4;     // u16: where the object's fields begin
constexpr std::size_t HeaderVersion = 6;  // u16: 1 or 2
constexpr std::size_t ObjectSize = 8;     // u32: the whole object without padding
constexpr std::size_t ObjectType = 12;    // u32
} // namespace BaseField
// Versions 1 and 2 of the object header put the time flags and stamp in the same place;
// version 2 adds the original stamp.
inline constexpr std::size_t HeaderV1Size = 32;
inline constexpr std::size_t HeaderV2Size = 40;
namespace HeaderField {
constexpr std::size_t TimeFlags = 16;  // u32
constexpr std::size_t TimeStamp = 24;  // u64
} // namespace HeaderField
namespace TimeFlag {
constexpr uint32_t TenMicroseconds = 1;
constexpr uint32_t Nanoseconds = 2;
} // namespace TimeFlag
// A writer pads an object by its size modulo 4; readers look for the next signature
// within this many bytes after an object, as the peers do.
inline constexpr std::size_t SignatureSearch = 8;

namespace ObjectType {
constexpr uint32_t CanMessage = 1;
constexpr uint32_t CanError = 2;
constexpr uint32_t LogContainer = 10;
constexpr uint32_t CanErrorExt = 73;
constexpr uint32_t CanMessage2 = 86;
constexpr uint32_t CanFdMessage = 100;
constexpr uint32_t CanFdMessage64 = 101;
constexpr uint32_t CanFdError64 = 104;
} // namespace ObjectType

// LOG_CONTAINER: after the base header, the method and the inflated size, then the data.
inline constexpr std::size_t ContainerHeaderSize = 32;
namespace ContainerField {
constexpr std::size_t Method = 16;            // u16
constexpr std::size_t InflatedSize = 24;      // u32
} // namespace ContainerField
namespace Compression {
constexpr uint16_t None = 0;
constexpr uint16_t Zlib = 2;
} // namespace Compression

inline constexpr uint32_t ExtendedIdentifier = 0x80000000u;

// CAN_MESSAGE and CAN_MESSAGE2 (which adds frame length and bit count after the data).
namespace Message {
constexpr std::size_t Channel = 0;     // u16
constexpr std::size_t Flags = 2;       // u8
constexpr std::size_t Dlc = 3;         // u8
constexpr std::size_t Identifier = 4;  // u32
constexpr std::size_t Data = 8;        // 8 bytes
constexpr std::size_t Size = 16;
constexpr uint8_t Transmitted = 0x01;
constexpr uint8_t Remote = 0x80;
} // namespace Message

// CAN_FD_MESSAGE: the message's first fields, then FD flags and 64 data bytes.
namespace FdMessage {
constexpr std::size_t FdFlags = 13;    // u8
constexpr std::size_t ValidBytes = 14; // u8
constexpr std::size_t Data = 20;       // 64 bytes
constexpr std::size_t Size = 84;
constexpr uint8_t Edl = 0x01;
constexpr uint8_t Brs = 0x02;
constexpr uint8_t Esi = 0x04;
} // namespace FdMessage

// CAN_FD_MESSAGE_64: a one-byte channel, the data after 40 bytes of fields, then an
// optional extended-data part where the offset field points (0: none).
namespace Fd64 {
constexpr std::size_t Channel = 0;     // u8
constexpr std::size_t Dlc = 1;         // u8
constexpr std::size_t ValidBytes = 2;  // u8
constexpr std::size_t Identifier = 4;  // u32
constexpr std::size_t Flags = 12;      // u32
constexpr std::size_t Direction = 34;  // u8: 1 transmitted
constexpr std::size_t ExtendedDataOffset = 35;  // u8
constexpr std::size_t Data = 40;
constexpr uint32_t Remote = 0x0010;
constexpr uint32_t Edl = 0x1000;
constexpr uint32_t Brs = 0x2000;
constexpr uint32_t Esi = 0x4000;
} // namespace Fd64

// CAN_ERROR holds the channel alone; CAN_ERROR_EXT adds what the controller captured.
namespace Error {
constexpr std::size_t Channel = 0;     // u16
constexpr std::size_t Size = 4;
} // namespace Error
namespace ErrorExt {
constexpr std::size_t Flags = 4;       // u32
constexpr std::size_t Ecc = 8;         // u8: the SJA1000 error code capture register
constexpr std::size_t Dlc = 10;        // u8
constexpr std::size_t Identifier = 16; // u32
constexpr std::size_t Data = 24;       // 8 bytes
constexpr std::size_t Size = 32;
constexpr uint32_t EccValid = 0x01;
} // namespace ErrorExt
// CAN_FD_ERROR_64: the error frame of a CAN FD channel.
namespace FdError64 {
constexpr std::size_t Channel = 0;     // u8
constexpr std::size_t Ecc = 3;         // u8
constexpr std::size_t Flags = 4;       // u16: bit 0 as CAN_ERROR_EXT's
constexpr std::size_t Size = 6;        // what the reader needs of it
} // namespace FdError64

// SYSTEMTIME: year, month, day of week, day, hour, minute, second, milliseconds.
struct SystemTime {
    uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};
// Zero fields stand for "no start time": object times are then from 1970, as the peers
// write a log whose times are not of a calendar.
inline constexpr int64_t CalendarStart = 631152000;  // 1990-01-01, below which times are relative

// The UTC microseconds of a wall-clock time in `zone`; nothing when it is no date. All
// zero fields are 0.
std::optional<uint64_t> SystemTimeToMicros(const SystemTime& time, const TimeZoneInfo& zone);
// The wall-clock time in `zone`, cut to the millisecond; zero fields below CalendarStart.
SystemTime MicrosToSystemTime(uint64_t utcMicros, const TimeZoneInfo& zone);

} // namespace Blf
} // namespace canrx

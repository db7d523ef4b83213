#pragma once
// BLF, the binary logging format of the common commercial CAN analysis tools, which
// python-can reads and writes. A file is a 144-byte header ("LOGG", the measurement's
// start and stop as local wall-clock SYSTEMTIMEs, object counts and sizes) and a stream
// of objects, each behind a "LOBJ" header. Nearly all objects sit inside LOG_CONTAINER
// objects: pieces of an inner object stream, zlib-compressed, which an object may span.
//
// Read: CAN_MESSAGE, CAN_MESSAGE2, CAN_FD_MESSAGE and CAN_FD_MESSAGE_64 become telegrams,
// CAN_ERROR, CAN_ERROR_EXT and CAN_FD_ERROR_64 error frames (with the SJA1000 error code
// capture byte where the object holds one); objects of other kinds carry no telegram and
// are passed over, counted by kind. A frame object that claims more data bytes than it
// holds gives those it holds and zeros after them, as the analysers show it; a length code
// beyond the frame's range is read as the longest payload the object holds. A record's
// time is the header's start plus the object's offset (10 us or 1 ns units, object header
// version 1 or 2), kept to the microsecond. One container at a time is held, and its
// declared sizes are checked before it is inflated, so memory is bounded however large
// the file, and a compressed container never inflates beyond what it declares (a stored
// one is read whole, and holding more than it declares stops reading after it, as for a
// compressed one). A file that turns bad midway keeps the records before the fault;
// Failure() names the byte offset and the cause.
//
// Written: CAN_MESSAGE for classic frames, CAN_FD_MESSAGE_64 for CAN FD frames (the
// older CAN_FD_MESSAGE on channels above 255, which the newer one cannot name) and
// CAN_ERROR_EXT for error frames, in zlib-compressed containers of 128 KiB, times in
// nanoseconds from the earliest record's millisecond: taken from the first records, and
// when a later one is earlier still, the file is written again from that one's. Overruns,
// bus-off and the controller's and the user's events have no object of those kinds and
// are left out.

#include "document/LogFormat.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

namespace canrx {

class TimeZoneInfo;

const LogFormat& BlfLogFormat();

// The checks against damaged or hostile files: no container may declare more than this
// (compressed or inflated), no CAN object be larger than BlfObjectLimit.
inline constexpr std::size_t BlfContainerLimit = 16u << 20;
inline constexpr std::size_t BlfObjectLimit = 4096;

bool StartsLikeBlf(std::span<const uint8_t> head);

// The header's wall-clock times are read and written in `zone`; the format's table uses
// the machine's zone, as the peers do. The zone must outlive the reader or writer.
std::unique_ptr<LogReader> OpenBlfReader(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                         Result& result);
// The same, starting at a place a reader of the file gave (LogReader::ResumePoint).
std::unique_ptr<LogReader> OpenBlfReaderAt(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                           const LogResumePoint& point, Result& result);
std::unique_ptr<LogWriter> OpenBlfWriter(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                         Result& result);

} // namespace canrx

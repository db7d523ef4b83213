#pragma once
// BLF, the binary logging format of the common commercial CAN analysis tools, which
// python-can reads and writes. A file is a 144-byte header ("LOGG", the measurement's
// start and stop as local wall-clock SYSTEMTIMEs, object counts and sizes) and a stream
// of objects, each behind a "LOBJ" header. Nearly all objects sit inside LOG_CONTAINER
// objects: pieces of an inner object stream, zlib-compressed, which an object may span.
//
// Read: CAN_MESSAGE, CAN_MESSAGE2, CAN_FD_MESSAGE and CAN_FD_MESSAGE_64 become telegrams,
// CAN_ERROR and CAN_ERROR_EXT error frames (with the SJA1000 error code capture byte
// where the object holds one); other objects are skipped and counted. A record's time is
// the header's start plus the object's offset (10 us or 1 ns units), kept to the
// microsecond. One container at a time is held, and its declared sizes are checked
// before it is inflated, so memory is bounded however large the file, and a container
// never inflates beyond what it declares. A file that turns bad midway keeps the records
// before the fault; Failure() names the byte offset and the cause.
//
// Written: CAN_MESSAGE for classic frames, CAN_FD_MESSAGE_64 for CAN FD frames (the
// older CAN_FD_MESSAGE on channels above 255, which the newer one cannot name) and
// CAN_ERROR_EXT for error frames, in zlib-compressed containers of 128 KiB, times in
// nanoseconds from a start time taken from the first records. Overruns, bus-off and the
// controller's and the user's events have no object of those kinds and are left out.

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
std::unique_ptr<LogWriter> OpenBlfWriter(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                         Result& result);

} // namespace canrx

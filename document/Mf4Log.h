#pragma once
// MF4, the measurement files of data loggers and of the Python measurement tools, in
// their bus-logging form: CAN traffic as records of channel groups named CAN_DataFrame,
// CAN_ErrorFrame and CAN_RemoteFrame, whose members (".ID", ".IDE", ".DLC",
// ".DataLength", ".DataBytes", ".BusChannel", ".Dir", ".EDL", ".BRS", ".ESI") are found
// by name, each one optional.
//
// Read: every data group holding such channel groups, sorted (one channel group) or
// unsorted (several, each record behind its record ID), its data in DT blocks, in DZ
// blocks deflated with or without transposition, listed by DL blocks and HL blocks.
// DataBytes may be held in the record or, variable in length, as an offset into signal
// data (an SD block or a variable-length channel group of the same data group). A
// record's time is the header's start plus its group's master channel (seconds as a
// float, or an integer through a linear conversion), kept to the microsecond; the data
// groups are merged by time as they are read. Channel groups of other buses and of
// measurement signals carry no telegram and are passed over. The groups' streams share
// one budget for their buffers, and inflated DZ blocks (none larger than Mf4BlockLimit)
// are reserved against a budget of their own, beyond which deflated blocks inflate piece
// by piece; so memory is bounded however large the file and however many its groups. A
// data block listed by two groups, a bit offset above 7 and a data block running past
// the file's end are damage. Signal data named out of order are found again through an
// index of their blocks. Links and sizes are checked before use; a fault names the
// block and its offset and keeps what came before it. A file its writer did not finalize
// (a logger that lost power) is read up to the file's end, and Failure() says so.
//
// Written: MDF 4.10 as the Python measurement tools write CAN: one data group for each
// of CAN_DataFrame, CAN_ErrorFrame and CAN_RemoteFrame, in that order, sourced from a CAN
// bus, DataBytes 64 bytes in the record, a float64 master channel in seconds from the
// header's start (the first record's second). Data blocks of 4 MiB are written as they
// fill, plain or deflated into DZ blocks, and linked by a DL block at the end. Events
// other than frames and error frames, and channels above 255, have no place and are left
// out.

#include "document/LogFormat.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace canrx {

const LogFormat& Mf4LogFormat();

// No DZ block may declare more than this inflated or compressed, no metadata block more
// than Mf4MetadataLimit, no record more than Mf4RecordLimit.
inline constexpr std::size_t Mf4BlockLimit = 32u << 20;
inline constexpr std::size_t Mf4MetadataLimit = 1u << 20;
inline constexpr std::size_t Mf4RecordLimit = 1u << 20;

bool StartsLikeMf4(std::span<const uint8_t> head);

std::unique_ptr<LogReader> OpenMf4Reader(const std::filesystem::path& path, Result& result);
// What reading an MF4 file has cost so far, for benchmarks and tests: the most the data
// streams held at once (buffers and inflated blocks), the data bytes read from the file
// (compressed ones as stored), and the data groups read.
struct Mf4ReadFigures {
    std::size_t peakHeld = 0;
    uint64_t dataRead = 0;
    std::size_t dataGroups = 0;
};
// Zeros for a reader of another format.
Mf4ReadFigures Mf4Figures(const LogReader& reader);

// Plain DT blocks, or DZ blocks deflated when `compressed`.
std::unique_ptr<LogWriter> OpenMf4Writer(const std::filesystem::path& path, bool compressed, Result& result);

} // namespace canrx

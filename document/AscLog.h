#pragma once
// ASC logs, the text logs of the widespread commercial CAN analysis tools, which python-can
// reads and writes and can-utils converts (asc2log, log2asc):
//
//     date Sun Dec 13 07:06:27.123 pm 2026
//     base hex  timestamps absolute
//     no internal events logged
//     Begin Triggerblock Sun Dec 13 07:06:27.123 pm 2026
//        0.000000 1  123             Rx   d 8 11 22 33 44 55 66 77 88
//        0.000100 2  18DAF110x       Tx   d 2 01 02  Length = 240000 BitCount = 124 ID = 417001744x
//        0.000200 1  7FF             Rx   r 4
//        0.000300 CANFD   1 Rx   18DAF110x  Engine_1   1 0 9 12 00 01 02 03 04 05 06 07 08 09 0A 0B  0 0 3000 0 0 0 0 0
//        0.000400 1  ErrorFrame
//        0.000500 CANFD   1 Rx ErrorFrame ...
//     End TriggerBlock
//
// The times of the lines count from the trigger block's date (from the header's date when
// there is no block), or from the line before under "timestamps relative". Dates are the
// recording machine's local time, as the tools write and read them, with English or German
// month names and a 12- or 24-hour clock; a date that names no day (30 February) is a
// damaged line. "base dec" gives identifiers and data in decimal; a length code is read
// in either base, a data length in decimal. The channel is kept with each record. A sent
// frame (Tx) becomes a self-received record. A line may name the frame's symbol after its
// identifier, or in its place with "ID = <decimal>" at its end. A classic frame's length
// code 9 to 15 stands for 8 bytes; a remote frame's length code is optional.
// A CAN FD line's data are counted by its decimal data length, whatever follows them (the
// tools' versions write 0, 6, 7 or 8 fields); under the current eight, the flags field
// tells a classic frame carried in that form (no EDL bit 0x1000) and a remote one (0x10).
// A length code longer than the data gives zeros after them.
//
// Lines the format defines that carry no telegram are passed over and counted by kind:
// comments, "Start of measurement", statistics, chip and controller status, transmit
// requests (TxRq), records of other buses and other events. Blank lines and the header and
// trigger block lines are the file's frame and not counted. A line that claims to be a
// frame and cannot be read, and a line that is no ASC at all, is damaged: skipped and named.
//
// Writing gives the header above with the date of the earliest record (to the
// millisecond: the first one's, and when a later record is earlier still, the file is
// written again from that one's, so that no time changes), one trigger block, CAN and CAN
// FD frames (with their error state indicator) in the column layout of those tools, and
// error frames; an error frame with a recorded code capture byte carries it as "ECC: <8 bits>",
// which the other readers pass over. Overruns, bus-off and the controller's and the user's
// events have no ASC form and are left out and counted.

#include "document/LogFormat.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace canrx {

const LogFormat& AscLogFormat();
std::unique_ptr<LogReader> OpenAscReader(const std::filesystem::path& path, Result& result);
// The same, starting at a place a reader of the file gave (LogReader::ResumePoint).
std::unique_ptr<LogReader> OpenAscReaderAt(const std::filesystem::path& path, const LogResumePoint& point,
                                           Result& result);
std::unique_ptr<LogWriter> OpenAscWriter(const std::filesystem::path& path, Result& result);

// Whether the first bytes of a file are an ASC log's: its first line that is not blank or
// a comment is one of the header's or a trigger block's start.
bool StartsLikeAsc(std::span<const uint8_t> head);

// A reader of ASC text in memory (the text must outlive the reader), for the fuzz target.
std::unique_ptr<LogReader> ReadAscText(std::string_view text);

} // namespace canrx

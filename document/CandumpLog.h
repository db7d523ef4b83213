#pragma once
// candump logs, the text form in which can-utils (candump -l, log2asc, asc2log,
// canplayer) and python-can exchange recordings: one frame per line,
//
//     (1700000000.123456) can0 123#DEADBEEF
//     (1700000000.123500) can1 18DAF110##1DEADBEEF                    (CAN FD, flags: BRS)
//     (1700000000.124000) can0 7FF#R5 T                               (remote, length 5, sent)
//     (1700000000.125000) can0 20000088#0000190000000000              (kernel error frame)
//
// Reading turns each line into the RxTelegram the link would have delivered, so an
// import takes the same road through the store as live traffic. Each interface is a
// channel of the log, numbered from 1 in the order the interfaces first appear; the
// names themselves are not kept, and rows with a channel are written on "can<N-1>"; a line
// of a 65,536th interface is damaged, as no channel can name it. Time stamps are UTC
// seconds and microseconds, read as integers so that no microsecond is lost. The error
// state indicator of CAN FD frames ("##3") has no place in the store but is kept from log
// to log. A classic frame's length code above 8 is read from "_F" after its 8 data bytes
// (candump -8); it is not written, as python-can would not read it. Lines that start with
// "#" are comments, passed over.
//
// Kernel error frames (CAN_ERR_FLAG in the identifier) become the store's records: the
// bus-off class a bus-off event, a controller overflow an overrun, anything else an
// error frame whose code capture byte is put together from the protocol class's type,
// direction and location bytes (the kernel's locations are the SJA1000 segment codes),
// or "no recorded code" (0xFF) without the protocol class.
//
// Writing produces what the readers of can-utils and python-can take: telegrams, error
// frames, overruns and bus-off events. The controller's start and stop and the user's
// pause and continue have no candump form and are left out, as are the rows that
// symbolic decoding adds.

#include "document/LogFormat.h"
#include "platform/Result.h"
#include "store/EntryKind.h"
#include "store/RxTelegram.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

class TelegramStore;
struct ListEntry;

inline constexpr std::size_t CandumpRecordLimit = 1'000'000;

enum class CandumpLineKind { Frame, Blank, Comment, Bad };

// Reads one line without its line break (a trailing CR is allowed). Frame: `record`
// holds it. Bad: `error` says why; `record` is undefined. Blank and comment lines carry
// nothing.
CandumpLineKind ParseCandumpLine(std::string_view line, RxTelegram& record, const char*& error);

// Reads the frame of a line alone ("123#DEADBEEF", "123##1DEADBEEF", "123#R5",
// "20000080#..."), as cansend takes it; the record has no time.
bool ParseCandumpFrame(std::string_view frame, RxTelegram& record, const char*& error);

// A record's channel and the CAN FD error state indicator, which the store's record has
// no place for.
struct CandumpChannel {
    uint16_t channel = 0;
    bool errorState = false;
};

struct CandumpRecords {
    Result result;                     // failure: the file could not be read at all
    std::vector<RxTelegram> records;   // the good lines, up to the limit (none with a sink)
    std::size_t recordCount = 0;       // of the good lines, also those handed to a sink
    std::size_t badLineCount = 0;      // the bad lines, as report.skippedCount
    // The bad lines by cause (lines are its places), the comments passed over.
    LogReadReport report;
    bool atLimit = false;              // the walk stopped at the record limit

    // "N lines are not candump frames and were left out: lines 3, 8 (cause); ...", in
    // the words candump users know; empty when every line was read.
    std::string BadLineReport() const;
};

// Takes the records read so far, a few thousand at a time, so that a million of them
// need not be held twice on their way into the store.
using CandumpSink = std::function<void(const std::vector<RxTelegram>& records)>;

// At most `limit` records are read; the file is read in pieces and only up to the
// limit. Messages name the file. With a sink the records go to it instead of `records`.
CandumpRecords ReadCandump(std::string_view text, std::size_t limit = CandumpRecordLimit);
CandumpRecords ReadCandumpFile(const std::filesystem::path& path, std::size_t limit = CandumpRecordLimit,
                               const CandumpSink& sink = {});

// Whether the first line of `head` (the first bytes of a file) that is neither blank nor
// a comment has the shape of a candump line: a time stamp in parentheses, an interface
// and a frame.
// Whether the frame is good is the reader's question, so a log whose first line is
// damaged is still a log with a bad line. A last line cut off by the end of a full
// LogHeadSize head does not count. A whole file of comment lines is a candump log without
// telegrams.
bool StartsLikeCandump(std::span<const uint8_t> head);

// The candump log in the log-format table: told by its first frame line. Each interface
// is a channel, numbered from 1 in the order the interfaces first appear; the writer
// names channel N "can<N-1>".
const LogFormat& CandumpLogFormat();
std::unique_ptr<LogWriter> OpenCandumpWriter(const std::filesystem::path& path, Result& result);

// A kernel error frame: the class bits of its identifier (without CAN_ERR_FLAG) and its
// eight data bytes.
struct KernelErrorFrame {
    uint32_t classes = 0;
    std::array<uint8_t, 8> data{};
};
// The store's record for a kernel error frame (time not set).
RxTelegram FromKernelErrorFrame(const KernelErrorFrame& frame);
// The kernel error frame of an error-frame, overrun or bus-off row.
KernelErrorFrame ToKernelErrorFrame(EntryKind kind, uint8_t errorCode);

// Appends the line of a row (with its line break) to `out`. False, and nothing
// appended, for a row that has no candump form. A row without a time (an overrun) takes
// `lastMicros`, the time of the line before it, so that the log's times never go back;
// a row with a time sets it.
// `errorState` sets a CAN FD frame's ESI flag.
bool AppendCandumpLine(std::string& out, const ListEntry& row, uint64_t& lastMicros,
                       std::string_view interfaceName = "can0", bool errorState = false);

// Every row of the store's full scroll list that has a candump form.
std::string CandumpText(const TelegramStore& store, std::string_view interfaceName = "can0");
// Replaces the file atomically (platform/FileIo.h); a file another program holds locked
// is not replaced.
Result ExportCandump(const TelegramStore& store, const std::filesystem::path& path,
                     std::string_view interfaceName = "can0");

} // namespace canrx

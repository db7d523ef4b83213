#pragma once
// Binary trace files (".trc", magic "@TESKA-CANTRACE") recorded by the handheld tester.
// Reading turns each record into the RxTelegram the link would have delivered, so an
// import takes the same road through the store as live traffic.

#include "document/LogFormat.h"
#include "platform/Locale.h"
#include "platform/Result.h"
#include "store/RxTelegram.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace canrx {

inline constexpr std::size_t TraceHeaderSize = 32;
inline constexpr std::size_t TraceRecordLimit = 1'000'000;

struct TraceRecords {
    Result result;
    std::vector<RxTelegram> records;  // empty when the file was refused
    // Why the walk ended before the file did, with how many records were kept; empty
    // when it read to the end or to the limit.
    std::string stopReason;
};

// Reads at most `limit` records. A truncated last record is read as far as the file
// goes, its missing bytes as zeros. A record of an event kind without a defined length
// ends the walk: what came before it is kept and the stop reason says so. The file is
// read in pieces and only up to the limit; messages name it.
TraceRecords ReadTrace(std::span<const uint8_t> file, const TimeZoneInfo& zone,
                       std::size_t limit = TraceRecordLimit);
TraceRecords ReadTraceFile(const std::filesystem::path& path, const TimeZoneInfo& zone,
                           std::size_t limit = TraceRecordLimit);

// The trace in the log-format table: told by its magic, read with its limit.
const LogFormat& TraceLogFormat();

// A trace record as the hub and the benchmarks write it.
struct TraceRecord {
    uint32_t offsetMs = 0;
    bool extended = false;
    bool remote = false;
    bool selfReceived = false;
    uint8_t dlc = 0;
    uint32_t identifier = 0;
    std::vector<uint8_t> data;         // at most 8 bytes are written
    std::optional<uint8_t> eventKind;  // 1 overrun, 2 error frame, 8 bus off
};

std::vector<uint8_t> TraceHeader(uint64_t baseTimeMs);
void AppendTraceRecord(std::vector<uint8_t>& file, const TraceRecord& record);

} // namespace canrx

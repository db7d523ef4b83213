#pragma once
// The invariants every log reader keeps whatever its input: the report counts what was
// handed out, skipped and passed over, names at most the first few skips of each cause,
// and lists every channel of a record; every record is a frame with an identifier and
// length of its format or an error frame.

#include "document/LogFormat.h"
#include "fuzz/FuzzCheck.h"
#include "store/EntryKind.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A folder of its own under the temporary folder ("canrx-fuzz-<target>-XXXXXX") for the
// files a target reads and writes; a target makes it once and keeps it.
inline std::filesystem::path MakeFuzzFolder(const char* target)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("canrx-fuzz-" + std::string(target) + "-XXXXXX")).string();
    return std::filesystem::path(::mkdtemp(pattern.data()));
}

// The input bytes as the file `path`, for readers that take a file.
inline void WriteFuzzInput(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

// The report names at most the first few places of each cause and counts every damaged
// and passed record once, by cause and by kind.
inline void CheckLogReadReport(const canrx::LogReadReport& report)
{
    std::size_t damaged = 0;
    for (const auto& cause : report.skippedCauses) {
        const auto named = static_cast<std::size_t>(std::count_if(
            report.skipped.begin(), report.skipped.end(), [&](const auto& one) { return one.cause == cause.cause; }));
        FUZZ_CHECK(cause.count > 0 && named == std::min(cause.count, canrx::LogSkippedNamedPerCause));
        damaged += cause.count;
    }
    FUZZ_CHECK(damaged == report.skippedCount);
    FUZZ_CHECK(report.skipped.size() <= report.skippedCount);
    std::size_t passed = 0;
    for (const auto& kind : report.passed)
        passed += kind.count;
    FUZZ_CHECK(passed == report.passedCount);
    FUZZ_CHECK((report.skippedCount == 0) == report.SkippedReport("log").empty());
    FUZZ_CHECK((report.passedCount == 0) == report.PassedReport("log").empty());
}

inline void CheckLogReader(canrx::LogReader& reader)
{
    std::vector<canrx::LogRecord> records;
    std::size_t total = 0;
    while (reader.Read(records, 7)) {
        FUZZ_CHECK(records.size() <= 7);
        const auto& channels = reader.Report().channels;
        for (const auto& record : records) {
            const auto& t = record.telegram;
            FUZZ_CHECK(record.channel == 0 || std::binary_search(channels.begin(), channels.end(), record.channel));
            FUZZ_CHECK(!t.Time().IsNoTime());
            FUZZ_CHECK(t.Time().milliseconds < 1000 && t.Time().microseconds < 1000);
            if (t.Info() & canrx::RxInfo::EventRecord) {
                FUZZ_CHECK(t.Kind() == canrx::EntryKind::Error);
            } else {
                FUZZ_CHECK(t.Identifier() <= (t.IsExtended() ? 0x1FFFFFFFu : 0x7FFu));
            }
        }
        total += records.size();
        records.clear();
    }
    const auto& report = reader.Report();
    FUZZ_CHECK(reader.Failure());
    FUZZ_CHECK(report.recordCount == total);
    CheckLogReadReport(report);
    FUZZ_CHECK(std::is_sorted(report.channels.begin(), report.channels.end()));
    FUZZ_CHECK(reader.BytesRead() == reader.BytesTotal());
}

// Reads a whole log 97 records at a time with the checks every reader keeps; `failed` when
// it could not be opened or stopped at a fault, which it then names. A reader whose batch
// may come back empty after records it passed over or skipped gets that many calls more.
inline std::vector<canrx::LogRecord> ReadWholeLog(std::unique_ptr<canrx::LogReader> reader,
                                                  const canrx::Result& opened, bool& failed,
                                                  bool emptyBatchesAfterSkips = false)
{
    std::vector<canrx::LogRecord> records;
    failed = !opened;
    if (!reader)
        return records;
    std::size_t calls = 0;
    while (reader->Read(records, 97)) {
        const auto& report = reader->Report();
        FUZZ_CHECK(++calls <= records.size() / 97 + 2
                                  + (emptyBatchesAfterSkips ? report.passedCount + report.skippedCount : 0));
    }
    const canrx::LogReadReport& report = reader->Report();
    CheckLogReadReport(report);
    FUZZ_CHECK(std::is_sorted(report.channels.begin(), report.channels.end()));
    FUZZ_CHECK(reader->BytesRead() <= reader->BytesTotal());
    failed = !reader->Failure();
    if (failed)
        FUZZ_CHECK(!reader->Failure().Message().empty());
    return records;
}

// Every record read is a frame with an identifier of its format or an error record.
inline void CheckFramesAndErrors(const std::vector<canrx::LogRecord>& records)
{
    for (const auto& record : records) {
        const auto& telegram = record.telegram;
        const auto kind = telegram.Kind();
        FUZZ_CHECK(kind == canrx::EntryKind::Message || kind == canrx::EntryKind::Error);
        FUZZ_CHECK(!telegram.Time().IsNoTime() && telegram.Time().milliseconds < 1000
                   && telegram.Time().microseconds < 1000);
        if (kind == canrx::EntryKind::Message)
            FUZZ_CHECK(telegram.Identifier() <= (telegram.IsExtended() ? 0x1FFFFFFFu : 0x7FFu));
    }
}

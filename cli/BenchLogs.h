#pragma once
// The parts of `canrx-cli bench logs`: each log format written and read over the same
// generated frames, and python-can's reader of the format on the same file in the same
// run, so that the ratio of the two is measured, not remembered.

#include "document/LogFormat.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace canrx::cli {

using BenchClock = std::chrono::steady_clock;
double BenchSeconds(BenchClock::duration duration);

// A busy vehicle bus on two channels: 2,000 identifiers (every fourth extended), 0 to 8
// data bytes, a few remote frames and sent frames, one frame every 100 microseconds.
std::vector<LogRecord> BenchLogFrames(std::size_t count);

// python-can's reader class (`ASCReader`, `BLFReader`) over the file, timed inside Python
// so that starting the interpreter does not count; nothing (said why) when python-can is
// missing or reads another number of frames than `expected`.
std::optional<double> PythonReaderSeconds(std::string_view readerClass, const std::filesystem::path& path,
                                          std::size_t expected);

// Reads every record of an opened reader into a batch that is emptied each time, as the
// window hands each batch to its store; the count, or nothing with the message printed
// (also when the reader skipped records of `formatName`).
std::optional<std::size_t> CountLogRecords(LogReader& reader, std::string_view formatName);

// Each prints its figures; false (message printed) when a step failed.
bool BenchAsc(const std::filesystem::path& folder, const std::vector<LogRecord>& records, bool python);
bool BenchAscGarbage(const std::filesystem::path& folder, uint64_t gigabytes);
bool BenchBlf(const std::filesystem::path& folder, const std::vector<LogRecord>& records, bool python);
bool BenchBlfLarge(const std::filesystem::path& folder, std::vector<LogRecord>& records, std::size_t megabytes);
// MF4 has no reader in python-can's Debian version to compare with.
bool BenchMf4(const std::filesystem::path& folder, const std::vector<LogRecord>& records);
bool BenchMf4Large(const std::filesystem::path& folder, const std::vector<LogRecord>& records, std::size_t megabytes);

} // namespace canrx::cli

#pragma once
// Decoded signals as wide CSV, the table analysis tools read: a time column, then one
// column per chosen signal headed "Message.Signal [unit]", semicolons between cells.
// Without a raster a row is written for each telegram that carries a chosen signal, the
// other columns holding the value they last had (empty before their first); with a
// raster of S seconds a row is written every S seconds from the span's start, each
// column holding its last value at that moment. A value with a text in its value table
// (or enumeration) is written as the text, an integer unscaled signal as its exact
// integer (64 bits survive), any other as the shortest decimal that reads back as the
// same double, with the given decimal separator.

#include "document/SignalExport.h"
#include "platform/Locale.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace canrx {

struct SignalCsvOptions {
    const LocaleFormat* locale = nullptr;      // the decimal separator; dates of absolute times
    const TimeZoneInfo* timeZone = nullptr;    // absolute times
    bool relativeTime = false;                 // seconds from the recording's start
    std::optional<uint64_t> rasterMicros;      // a row every so many microseconds
};

// The writer of `path`, through a temporary file put in place by Finish; null with the
// cause in `result` when the file cannot be begun.
std::unique_ptr<SignalOutput> OpenSignalCsv(const std::filesystem::path& path,
                                            const std::vector<ExportedSignal>& chosen,
                                            const SignalCsvOptions& options, Result& result);

// The cell of one sample, as the writer writes it.
void AppendSignalCell(std::string& out, const ExportedSignal& signal, const PhysicalValue& value, char separator);

} // namespace canrx

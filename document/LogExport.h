#pragma once
// A recording written as a log of the format table (ASC, BLF, candump): every telegram,
// error frame and event of the full scroll list that the format has a form for, whatever
// the view shows. The file is replaced only once it is complete.

#include "document/LogFormat.h"
#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace canrx {

class TelegramStore;

// `channel` (1-based) is written for rows that name none, the rows a window received on
// its one channel; rows imported with their own channel keep it. A failure names the
// file and the cause. `leftOut` counts the rows the format has no form for. `proceed`
// hears the share done now and then, and ends the export, the file untouched, with
// Result::Cancelled() when it answers false: a recording of any size takes as long as
// reading it.
Result ExportLog(const TelegramStore& store, const LogFormat& format, const std::filesystem::path& path,
                 uint16_t channel, std::size_t* leftOut = nullptr,
                 const std::function<bool(double done)>& proceed = {});

} // namespace canrx

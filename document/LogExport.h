#pragma once
// A recording written as a log of the format table (ASC, BLF, candump): every telegram,
// error frame and event of the full scroll list that the format has a form for, whatever
// the view shows. The file is replaced only once it is complete.

#include "document/LogFormat.h"
#include "platform/Result.h"

#include <cstdint>
#include <filesystem>

namespace canrx {

class TelegramStore;

// `channel` (1-based) is written for rows that name none, the rows a window received on
// its one channel; rows imported with their own channel keep it. A failure names the
// file and the cause. `leftOut` counts the rows the format has no form for.
Result ExportLog(const TelegramStore& store, const LogFormat& format, const std::filesystem::path& path,
                 uint16_t channel, std::size_t* leftOut = nullptr);

} // namespace canrx

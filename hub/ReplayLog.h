#pragma once
// A log the hub replays, read through the log-format table whatever its format, split
// by channel: each channel of the log is served to a window of its own, and all keep
// the log's one timeline.

#include "store/RxTelegram.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace canrx::hub {

// At most this many records are replayed; the rest of a longer log is not read.
inline constexpr std::size_t ReplayRecordLimit = 1'000'000;

struct ReplayChannel {
    uint16_t channel = 0;  // as the log numbers it; 0 when it names none
    std::shared_ptr<const std::vector<RxTelegram>> records;
};

struct ReplayLog {
    std::vector<ReplayChannel> channels;  // ascending by channel
    uint64_t firstMicros = 0;             // the log's first and last record time
    uint64_t lastMicros = 0;
    std::string error;                    // the log cannot be replayed: why, naming it
    std::vector<std::string> notes;       // entries left out, a part not read
};

ReplayLog ReadReplayLog(const std::filesystem::path& path);

} // namespace canrx::hub

#pragma once
// The inputs `canrx-cli bench inputs` reads, generated in a scratch folder: a file of
// every format the log-format table reads, and the receive lists that cost the most per
// byte. Each is written a block at a time or from records generated once, so that the
// benchmark holds no copy of a file while it measures.

#include "document/LogFormat.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace canrx::cli {

struct BenchInputFile {
    std::string name;  // as the table prints it: "ASC", "XML list of <E/>"
    std::filesystem::path path;
    std::size_t records = 0;  // what a read gives
};

// The tester's binary trace: `records` records of 2,000 keys.
bool WriteBenchTrace(const std::filesystem::path& path, std::size_t records);

// A receive list whose scroll list holds `entries` short entries (every fourth an event,
// data lengths 0 to 8, as on a busy bus) and whose overwrite list holds 0x600 groups.
bool WriteBenchReceiveList(const std::filesystem::path& path, std::size_t entries);
// A scroll list of `entries` empty `<E/>` entries: the most rows per byte a list can give.
bool WriteEmptyEntryList(const std::filesystem::path& path, std::size_t entries);
// An overwrite list of `entries` groups of one key: each entry joins the key's chain.
bool WriteOneKeyOverwriteList(const std::filesystem::path& path, std::size_t entries);

// One file of every other format the table reads (candump, ASC, BLF, text trace,
// receive journal, document) holding the same `records` frames; false (message printed)
// when one could not be written.
bool WriteBenchLogs(const std::filesystem::path& folder, std::size_t records, std::vector<BenchInputFile>& files);

} // namespace canrx::cli

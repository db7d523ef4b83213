#pragma once
// Which symbol files a window decodes with, in the order the user set: each file for
// every channel or for one. It is kept in the settings beside the single chosen file of
// earlier versions, which keeps its key and its meaning: the first file of the list is
// the one chosen file, so settings read by a version that knows only that key still
// name the file the window decodes with first.

#include "platform/SettingsStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

inline constexpr const char* KeySymbolFileList = "SymbolFileList";

struct SymbolFileListEntry {
    std::string fileName;  // within the symbol folder, as the single-file key holds it
    uint8_t channel = 0;   // 0: every channel; 1-15: that channel only

    friend bool operator==(const SymbolFileListEntry&, const SymbolFileListEntry&) = default;
};

using SymbolFileList = std::vector<SymbolFileListEntry>;

// One line per file: the channel ("*" for every channel), a tab, the file name.
std::string SymbolFileListText(const SymbolFileList& list);
// Nothing when a line does not read as a channel and a name; empty lines are skipped.
std::optional<SymbolFileList> ParseSymbolFileList(std::string_view text);

// The saved list; without one (or with a damaged one), the single remembered file for
// every channel, or an empty list when none is remembered either. singleFileKey is the
// key of the one chosen file (ui/SymbolFileChoice.h).
SymbolFileList LoadSymbolFileList(const SettingsStore& settings, const std::string& section,
                                  const std::string& singleFileKey);
// Writes the list and, when it is not empty, its first file under the single-file key. A
// list of one file for every channel is the single-file key alone.
void SaveSymbolFileList(SettingsStore& settings, const std::string& section, const std::string& singleFileKey,
                        const SymbolFileList& list);

// Moves the entry at `from` to `to` (both within the list); the rest keep their order.
void MoveSymbolFile(SymbolFileList& list, std::size_t from, std::size_t to);

} // namespace canrx

#pragma once
// Which symbol file a window loads when it starts: the remembered file of the symbol
// folder, else the folder's first ".symx" file (by name, so the choice is stable).

#include "symbols/SymbolFile.h"

#include <filesystem>
#include <optional>
#include <string>

namespace canrx {

class SettingsStore;

inline constexpr const char* KeySymbolFileName = "DUVUvarizoZeTessalyFileName";

std::optional<std::filesystem::path> ChooseSymbolFile(const std::filesystem::path& folder,
                                                      const std::string& rememberedName);

// Reads the remembered name, chooses, clears the database and loads the file into it.
// No file is success with nothing loaded; a file that fails to read reports why.
struct StartSymbolFile {
    std::filesystem::path file;  // empty when none was chosen
    Result result;
};
StartSymbolFile LoadStartSymbolFile(const SettingsStore& settings, const std::string& section,
                                     const std::filesystem::path& folder, SymbolDatabase& database,
                                     SymbolFileSideData& sideData);

} // namespace canrx

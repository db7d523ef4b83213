#pragma once
// The one place that decides how a symbol file is read: a ".dbc" file (or one whose text
// is not XML) into a database under the DBC rule, anything else with the .symx reader.
// The window's panel and every canrx-cli command load symbol files through here.

#include "platform/Result.h"
#include "symbols/SymbolFile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

enum class SymbolFileKind { Symx, Dbc };

inline constexpr const char* DbcFileExtension = ".dbc";

// By the extension (any case), else by the first bytes: XML is a .symx file.
SymbolFileKind SymbolFileKindOf(const std::filesystem::path& path, std::string_view bytes);

// Fills the database (which the caller has cleared) from the text of a DBC file (UTF-8,
// or Windows-1252/Latin-1 when it is not valid UTF-8). Warnings read "line N: what". A
// syntax error names its line and column and fills nothing.
Result ReadDbcText(std::string_view text, SymbolDatabase& database, SymbolFileSideData& sideData,
                   std::vector<std::string>* warnings = nullptr);

// Reads a symbol file of either kind; a .symx read keeps what it read before a failure.
Result ReadAnySymbolFile(const std::filesystem::path& path, SymbolDatabase& database, SymbolFileSideData& sideData,
                         SymbolFileProgress* progress = nullptr, std::vector<std::string>* warnings = nullptr);

} // namespace canrx

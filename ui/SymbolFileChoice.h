#pragma once
// Which symbol files a window offers and which one it loads: the ".symx" and ".dbc" files
// of the symbol folder by name, the remembered file when it is still there, else the first.
// Also the names the panel gives new files, and which names it accepts at all.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

inline constexpr const char* KeySymbolFileName = "DUVUvarizoZeTessalyFileName";
inline constexpr const char* SymbolFileExtension = ".symx";

// Whether the path ends in ".symx", in any case: files copied from elsewhere often
// arrive as ".SYMX".
bool HasSymbolFileExtension(const std::filesystem::path& path);

// Whether the path ends in ".dbc", in any case.
bool HasDbcFileExtension(const std::filesystem::path& path);

// File names (without folder) of the folder's ".symx" and ".dbc" files (any case), sorted so the list and the
// first-file fallback are stable. A missing folder gives none.
std::vector<std::string> ListSymbolFiles(const std::filesystem::path& folder);

// Position of the remembered name in the list, else 0; nothing for an empty list.
std::optional<std::size_t> ChooseSymbolFile(const std::vector<std::string>& files, const std::string& rememberedName);

// The file that takes the place of a removed one in the list: the one after it, else the
// one before it; empty when it was the only one or is not listed.
std::string FileAfterRemoval(const std::vector<std::string>& files, const std::string& removed);

// The candidate, made unique against the list: while candidate + ".symx" is taken, a
// trailing "(n)" counts up, or "(1)" is appended when there is none.
std::string UniqueSymbolFileName(std::string candidate, const std::vector<std::string>& files);

// Size and time of a file, to tell whether it changed since; empty when it is not there.
std::string SymbolFileStamp(const std::filesystem::path& file);

// A name the panel may create inside the folder: not empty, no folder separator, no
// "..", so that the file cannot land anywhere else.
bool IsPlainFileName(const std::string& name);

} // namespace canrx

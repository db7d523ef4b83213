/*
 * Picks symbol files in a folder and names new ones. Listing filters by extension without regard
 * to case and sorts the names by byte order. Choosing, replacing after a removal and making names
 * unique all work on that sorted name list, matching names exactly.
 */
#include "SymbolFileChoice.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <system_error>

namespace canrx {

namespace {

bool HasExtension(const std::filesystem::path& path, const char* lowerCaseExtension)
{
    const std::string extension = path.extension().string();
    // The four-iterator form of std::equal also requires equal lengths, so ".SYMX" matches ".symx"
    // but an empty extension or ".symx2" does not. Only the path's characters are lowered, so the
    // given extension must be lower case.
    return std::equal(extension.begin(), extension.end(), lowerCaseExtension,
                      lowerCaseExtension + std::char_traits<char>::length(lowerCaseExtension),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

bool HasSymbolFileExtension(const std::filesystem::path& path)
{
    return HasExtension(path, SymbolFileExtension);
}

bool HasDbcFileExtension(const std::filesystem::path& path)
{
    return HasExtension(path, ".dbc");
}

std::vector<std::string> ListSymbolFiles(const std::filesystem::path& folder)
{
    std::error_code error;
    std::vector<std::string> files;
    // Any error from opening, advancing or checking an entry ends the walk quietly, leaving the
    // names gathered so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if ((HasSymbolFileExtension(it->path()) || HasDbcFileExtension(it->path())) && it->is_regular_file(error))
            files.push_back(it->path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<std::size_t> ChooseSymbolFile(const std::vector<std::string>& files, const std::string& rememberedName)
{
    if (files.empty())
        return std::nullopt;
    const auto found = std::find(files.begin(), files.end(), rememberedName);
    // A remembered name that is no longer listed falls back to the first file, e.g. position 0 of
    // {"a.dbc", "b.symx"}.
    return found == files.end() ? 0 : std::size_t(found - files.begin());
}

std::string FileAfterRemoval(const std::vector<std::string>& files, const std::string& removed)
{
    const auto found = std::find(files.begin(), files.end(), removed);
    if (found == files.end() || files.size() == 1)
        return {};
    // For {a, b, c}, removing b or a gives the next name, while removing the last, c, gives b.
    return found + 1 != files.end() ? *(found + 1) : *(found - 1);
}

namespace {

// The number of a trailing "(n)" and where it starts; nothing without one.
std::optional<std::pair<std::size_t, unsigned>> TrailingNumber(const std::string& name)
{
    if (name.size() < 3 || name.back() != ')')
        return std::nullopt;
    const std::size_t open = name.rfind('(');
    // At least one character must lie between the brackets, so "x()" has no number but "x(7)"
    // does.
    if (open == std::string::npos || open + 2 > name.size() - 1)
        return std::nullopt;
    unsigned number = 0;
    const char* first = name.data() + open + 1;
    const char* last = name.data() + name.size() - 1;
    const auto [end, error] = std::from_chars(first, last, number);
    // Signs, other characters and values too large for unsigned all fail here, and such a name
    // gets "(1)" appended instead.
    if (error != std::errc() || end != last)
        return std::nullopt;
    return std::pair{open, number};
}

} // namespace

std::string UniqueSymbolFileName(std::string candidate, const std::vector<std::string>& files)
{
    const auto taken = [&files](const std::string& name) {
        return std::find(files.begin(), files.end(), name + SymbolFileExtension) != files.end();
    };
    while (taken(candidate)) {
        // "Bus" becomes "Bus(1)"; if "Bus(1).symx" is also taken, "Bus(2)", and so on until no
        // listed name matches exactly.
        if (const auto number = TrailingNumber(candidate))
            candidate = candidate.substr(0, number->first) + "(" + std::to_string(number->second + 1) + ")";
        else
            candidate += "(1)";
    }
    return candidate;
}

bool IsPlainFileName(const std::string& name)
{
    // Any "..", even inside a name such as "a..b", is rejected.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos
           && name.find("..") == std::string::npos;
}

std::string SymbolFileStamp(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return {};
    const auto time = std::filesystem::last_write_time(file, error).time_since_epoch().count();
    // Size and write time are joined by a tab; the time is the raw tick count of the file clock,
    // only good for comparing with an earlier stamp.
    return std::to_string(size) + '\t' + std::to_string(time);
}

} // namespace canrx

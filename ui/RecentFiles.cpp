/*
 * Keeps up to four paths, newest first, in numbered settings keys; Add reads the list, moves the
 * path to the front and rewrites all four keys.
 */
#include "RecentFiles.h"

#include "platform/SettingsStore.h"

#include <algorithm>

namespace canrx {

RecentFiles::RecentFiles(SettingsStore& settings, std::string section)
    : m_settings(settings), m_section(std::move(section))
{
}

std::string RecentFiles::Key(std::size_t index)
{
    // Numbering starts at 1: index 0 is "RecentFile1".
    return "RecentFile" + std::to_string(index + 1);
}

std::vector<std::string> RecentFiles::Files() const
{
    std::vector<std::string> files;
    for (std::size_t i = 0; i < Count; ++i) {
        const std::string path = m_settings.GetString(m_section, Key(i), "");
        // Empty and repeated entries are skipped, so the list can be shorter than Count.
        if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    return files;
}

void RecentFiles::Add(const std::string& path)
{
    std::vector<std::string> files = Files();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    files.resize(std::min(files.size(), Count));
    for (std::size_t i = 0; i < Count; ++i)
        m_settings.SetString(m_section, Key(i), i < files.size() ? files[i] : std::string());
}

} // namespace canrx

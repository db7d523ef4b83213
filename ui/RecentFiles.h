#pragma once
// The four documents opened or saved last, newest first, kept in the settings section as
// "RecentFile1" to "RecentFile4". Start-up may reopen the first; the File menu lists all.

#include <string>
#include <vector>

namespace canrx {

class SettingsStore;

class RecentFiles {
public:
    static constexpr std::size_t Count = 4;

    RecentFiles(SettingsStore& settings, std::string section);

    // Newest first, no empty entries.
    std::vector<std::string> Files() const;
    // Puts the path first (once) and writes the list back.
    void Add(const std::string& path);

    // The settings key of an entry, 0 for the newest.
    static std::string Key(std::size_t index);

private:
    SettingsStore& m_settings;
    std::string m_section;
};

} // namespace canrx

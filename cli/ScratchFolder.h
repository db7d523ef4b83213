#pragma once
// A private folder for a benchmark's scratch files, made fresh by mkdtemp (mode 0700)
// under the temporary folder and removed with its content afterwards. A fixed name
// under /tmp could be a link another user planted, and two runs would share it.

#include "platform/Result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace canrx::cli {

class ScratchFolder {
public:
    ScratchFolder();
    // A folder the user named to keep the files (--keep DIR): made when missing, never
    // removed. Nothing: a fresh scratch folder as above.
    explicit ScratchFolder(const std::optional<std::filesystem::path>& kept);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Failure (with the system's reason) when no folder could be made.
    const Result& Created() const { return m_created; }
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    void MakeFresh();

    Result m_created;
    std::filesystem::path m_path;
    bool m_kept = false;
};

} // namespace canrx::cli

#pragma once
// A private folder for a benchmark's scratch files, made fresh by mkdtemp (mode 0700)
// under the temporary folder and removed with its content afterwards. A fixed name
// under /tmp could be a link another user planted, and two runs would share it.

#include "platform/Result.h"

#include <filesystem>
#include <string>

namespace canrx::cli {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Failure (with the system's reason) when no folder could be made.
    const Result& Created() const { return m_created; }
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    Result m_created;
    std::filesystem::path m_path;
};

} // namespace canrx::cli

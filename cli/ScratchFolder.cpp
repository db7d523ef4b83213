/*
 * Makes a folder for scratch files, either fresh from mkdtemp or one the user names, records in
 * Created whether it worked, and removes only a fresh one when destroyed.
 */
#include "cli/ScratchFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace canrx::cli {

ScratchFolder::ScratchFolder()
{
    MakeFresh();
}

void ScratchFolder::MakeFresh()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "canrx-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so pattern then holds the made path. On
    // failure m_path stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
    else
        m_created = Result::Failure("cannot make a scratch folder in " + base.string() + ": " + std::strerror(errno));
}

ScratchFolder::ScratchFolder(const std::optional<std::filesystem::path>& kept)
{
    if (!kept) {
        MakeFresh();
        return;
    }
    m_kept = true;
    m_path = *kept;
    std::error_code error;
    std::filesystem::create_directories(m_path, error);
    if (error)
        m_created = Result::Failure("cannot make the folder " + m_path.string() + ": " + error.message());
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    if (!m_path.empty() && !m_kept)
        std::filesystem::remove_all(m_path, ignored);
}

} // namespace canrx::cli

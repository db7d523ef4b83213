#include "cli/ScratchFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace canrx::cli {

ScratchFolder::ScratchFolder()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "canrx-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
    else
        m_created = Result::Failure("cannot make a scratch folder in " + base.string() + ": " + std::strerror(errno));
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

} // namespace canrx::cli

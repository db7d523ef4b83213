#include "LogFileOutput.h"

#include "platform/FileIo.h"
#include "platform/Translatable.h"

#include <cerrno>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace canrx {

Result LogFileOutput::Open(const std::filesystem::path& path, LogFileOutput& output)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return Result::Failure(Substituted(Translated("LogFormat", "cannot write %1: it is a folder"), {path.string()}));
    output.m_path = path;
    std::string name = (path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path()).string() + "/."
                     + path.filename().string() + ".XXXXXX";
    output.m_descriptor = ::mkstemp(name.data());
    if (output.m_descriptor < 0)
        return output.Failed(errno);
    output.m_temporary = name;
    ::fchmod(output.m_descriptor, 0644);
    return Result::Success();
}

LogFileOutput::~LogFileOutput()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (!m_temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_temporary, ignored);
    }
}

Result LogFileOutput::Failed(int error)
{
    return Result::Failure(
        Substituted(Translated("LogFormat", "cannot write %1: %2"), {m_path.string(), SystemReason(error)}));
}

Result LogFileOutput::Write(std::span<const uint8_t> bytes)
{
    if (m_descriptor < 0)
        return Failed(EBADF);
    if (!WriteAll(m_descriptor, bytes))
        return Failed(errno);
    return Result::Success();
}

Result LogFileOutput::ReadBack(const std::function<bool(std::span<const uint8_t>)>& take) const
{
    if (m_descriptor < 0)
        return Result::Failure(
            Substituted(Translated("LogFormat", "cannot write %1: %2"), {m_path.string(), SystemReason(EBADF)}));
    std::vector<uint8_t> piece(1 << 20);
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(m_descriptor, piece.data(), piece.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Result::Failure(
                Substituted(Translated("LogFormat", "cannot write %1: %2"), {m_path.string(), SystemReason(errno)}));
        if (got == 0 || !take(std::span<const uint8_t>(piece.data(), static_cast<std::size_t>(got))))
            return Result::Success();
        at += got;
    }
}

Result LogFileOutput::Finish()
{
    if (m_descriptor < 0)
        return Failed(EBADF);
    if (::fsync(m_descriptor) != 0)
        return Failed(errno);
    ::close(m_descriptor);
    m_descriptor = -1;
    if (::rename(m_temporary.c_str(), m_path.c_str()) != 0)
        return Failed(errno);
    m_temporary.clear();
    return Result::Success();
}

} // namespace canrx

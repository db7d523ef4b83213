#include "LogFileOutput.h"

#include "platform/FileIo.h"
#include "platform/Translatable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace canrx {

LogFileOutput::~LogFileOutput()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        ::unlink(m_temporary.c_str());
    }
}

Result LogFileOutput::WriteFailure(int error) const
{
    return Result::Failure(Substituted(Translated("FileIo", CANRX_TRANSLATABLE("FileIo", "cannot write %1: %2")),
                                       {m_path.string(), SystemReason(error)}));
}

Result LogFileOutput::Open(const std::filesystem::path& path)
{
    m_path = path;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return Result::Failure(
            Substituted(Translated("FileIo", "cannot write %1: it is %2, not a file"),
                        {path.string(), Translated("FileIo", S_ISDIR(status.st_mode) ? "a folder" : "a special file")}));
    m_temporary = path.string() + ".XXXXXX";
    m_descriptor = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_descriptor < 0)
        return WriteFailure(errno);
    // mkstemp makes the file private; a log is as readable as any other file the user writes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    static_cast<void>(::fchmod(m_descriptor, 0666 & ~mask));
    return Result::Success();
}

Result LogFileOutput::Pass(std::string& text)
{
    if (!m_failed)
        return m_failed;
    if (m_descriptor < 0)
        return m_failed = WriteFailure(EBADF);
    if (!WriteAll(m_descriptor, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
        return m_failed = WriteFailure(errno);
    text.clear();
    return Result::Success();
}

Result LogFileOutput::Commit(std::string& text)
{
    if (Result passed = Pass(text); !passed)
        return passed;
    if (::fsync(m_descriptor) != 0 || ::close(m_descriptor) != 0) {
        const int error = errno;
        m_descriptor = -1;
        ::unlink(m_temporary.c_str());
        return m_failed = WriteFailure(error);
    }
    m_descriptor = -1;
    if (std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_temporary.c_str());
        return m_failed = WriteFailure(error);
    }
    return Result::Success();
}

} // namespace canrx

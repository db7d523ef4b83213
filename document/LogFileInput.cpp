/*
 * Reads a log file piece by piece with one buffer, sized at open. Next refills that buffer and
 * returns a view of it, so each piece stays valid only until the next call. m_read is the absolute
 * offset in the file and m_total the size taken at open. A read failure is kept in m_failure
 * rather than returned.
 */
#include "LogFileInput.h"

#include "platform/FileIo.h"
#include "platform/Translatable.h"

#include <cerrno>
#include <cstring>

namespace canrx {

Result LogFileInput::Open(const std::filesystem::path& path, LogFileInput& input, std::size_t pieceSize)
{
    // Checking first gives a named failure for a missing file or a folder before fopen is tried.
    if (Result regular = CheckRegularFile(path); !regular)
        return regular;
    input.m_path = path;
    input.m_file = std::fopen(path.c_str(), "rb");
    if (!input.m_file)
        return Result::Failure(Substituted(Translated("FileIo", "cannot read %1: %2"),
                                           {path.string(), std::strerror(errno)}));
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // An unreadable size gives 0, after which OpenAt and Seek reject every offset above 0.
    input.m_total = error ? 0 : size;
    input.m_buffer.resize(pieceSize);
    return Result::Success();
}

Result LogFileInput::OpenAt(const std::filesystem::path& path, uint64_t offset, LogFileInput& input,
                            std::size_t pieceSize)
{
    if (Result opened = Open(path, input, pieceSize); !opened)
        return opened;
    // An offset past the size taken at open means the file has shrunk, for example offset 5000
    // with m_total 4096.
    if (offset > input.m_total || fseeko(input.m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return Result::Failure(Substituted(Translated("FileIo", "cannot read %1: %2"),
                                           {path.string(), Translated("FileIo", "it is shorter than when it was read")}));
    input.m_read = offset;
    return Result::Success();
}

bool LogFileInput::Seek(uint64_t offset)
{
    if (!m_file || offset > m_total || fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        m_failure = Result::Failure(Substituted(Translated("FileIo", "cannot read %1: %2"),
                                                {m_path.string(), Translated("FileIo", "it is shorter than when it was read")}));
        return false;
    }
    m_read = offset;
    // Clearing the end mark lets Next read again after a seek back from the end.
    m_atEnd = false;
    return true;
}

LogFileInput::~LogFileInput()
{
    if (m_file)
        std::fclose(m_file);
}

std::span<const uint8_t> LogFileInput::Next()
{
    if (!m_file || m_atEnd)
        return {};
    const std::size_t got = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    m_read += got;
    // A short read marks the end, and ferror tells a read error from the end of the file. With 256
    // KiB pieces and a 300 KiB file, the second call gives 44 KiB and sets m_atEnd, and the third
    // gives nothing.
    if (got < m_buffer.size()) {
        m_atEnd = true;
        if (std::ferror(m_file))
            m_failure = Result::Failure(Substituted(Translated("FileIo", "cannot read %1: %2"),
                                                    {m_path.string(), std::strerror(errno)}));
    }
    return {m_buffer.data(), got};
}

} // namespace canrx

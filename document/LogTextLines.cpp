/*
 * Hands out a text log's lines from one fixed buffer. Open checks that the path is a regular file
 * and sizes the buffer. OpenAt then seeks to a known line start. OpenText instead points at text
 * in memory with nothing left to read. Next looks for a newline among the held bytes and calls
 * Refill when there is none; Refill moves the unfinished line to the front and appends what the
 * next read brings. A line over LineLimit is passed over as its bytes arrive, with m_skipping
 * carried across refills, so memory never grows with it.
 */
#include "LogTextLines.h"

#include "platform/FileIo.h"
#include "platform/Translatable.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace canrx {

namespace {

constexpr std::size_t PieceSize = 256 * 1024;

Result SystemFailure(const char* format, const std::filesystem::path& path, int error)
{
    return Result::Failure(Substituted(Translated("FileIo", format), {path.string(), SystemReason(error)}));
}

} // namespace

LogTextLines::~LogTextLines()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

Result LogTextLines::Open(const std::filesystem::path& path)
{
    if (Result regular = CheckRegularFile(path); !regular)
        return regular;
    m_path = path;
    m_descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_descriptor < 0)
        return SystemFailure(CANRX_TRANSLATABLE("FileIo", "cannot open %1: %2"), path, errno);
    struct stat status {};
    // A failed fstat leaves m_total at 0, so OpenAt then refuses any offset above zero.
    if (::fstat(m_descriptor, &status) == 0)
        m_total = static_cast<uint64_t>(status.st_size);
    // Held bytes are at most LineLimit when a read starts (more starts skipping), so each read has
    // room for at least PieceSize.
    m_buffer.resize(PieceSize + LineLimit);
    m_data = m_buffer.data();
    return Result::Success();
}

Result LogTextLines::OpenAt(const std::filesystem::path& path, uint64_t offset, std::size_t lineNumber)
{
    if (Result opened = Open(path); !opened)
        return opened;
    // An offset beyond the file's present size means the file lost bytes since those lines were
    // read.
    if (offset > m_total || ::lseek(m_descriptor, static_cast<off_t>(offset), SEEK_SET) < 0)
        return Result::Failure(Substituted(Translated("FileIo", "cannot read %1: %2"),
                                           {path.string(), Translated("FileIo", "it is shorter than when it was read")}));
    // BytesRead is m_consumed minus held bytes, so it counts from the file's start.
    m_consumed = offset;
    m_lineNumber = lineNumber;
    return Result::Success();
}

void LogTextLines::OpenText(std::string_view text)
{
    m_data = text.data();
    m_begin = 0;
    m_end = text.size();
    // m_atEnd keeps Refill from ever reading, so every line comes from `text` and m_buffer stays
    // unused.
    m_consumed = m_total = text.size();
    m_atEnd = true;
}

bool LogTextLines::Refill()
{
    if (m_atEnd)
        return false;
    const std::size_t held = m_end - m_begin;
    // The unfinished line moves to the front so that the bytes read next continue it contiguously.
    if (held && m_begin)
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, held);
    m_begin = 0;
    m_end = held;
    for (;;) {
        // One read per call; Next searches again after any bytes arrive, however few.
        const ssize_t got = ::read(m_descriptor, m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_failure = SystemFailure(CANRX_TRANSLATABLE("FileIo", "cannot read %1: %2"), m_path, errno);
            m_atEnd = true;
            return false;
        }
        if (got == 0) {
            m_atEnd = true;
            return false;
        }
        m_end += static_cast<std::size_t>(got);
        m_consumed += static_cast<uint64_t>(got);
        return true;
    }
}

LogTextLines::Got LogTextLines::Next(std::string_view& line)
{
    for (;;) {
        const char* const begin = m_data + m_begin;
        const std::size_t held = m_end - m_begin;
        // An empty view may have no data pointer at all, which memchr must not be given.
        const void* found = held ? std::memchr(begin, '\n', held) : nullptr;
        if (found) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
            m_begin += length + 1;
            ++m_lineNumber;
            // The end of a line whose start was already dropped, or a line found whole but over
            // the limit (say 5000 bytes), counts as one line and is reported as too long.
            if (m_skipping || length > LineLimit) {
                m_skipping = false;
                return Got::TooLong;
            }
            // The view points into the buffer, which the next Refill moves, so it holds only until
            // the next call.
            line = std::string_view(begin, length);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            return Got::Line;
        }
        // Example: 5000 bytes held without a newline are dropped at once, and so is each later
        // read until a newline ends the line.
        if (m_skipping || held > LineLimit) {
            m_skipping = true;
            m_begin = m_end;
        }
        if (!Refill()) {
            if (m_skipping) {
                m_skipping = false;
                ++m_lineNumber;
                return Got::TooLong;
            }
            // After a read failure the held bytes are not handed out as a line; Failure() names
            // the cause.
            if (m_begin == m_end || !m_failure.Ok())
                return Got::End;
            line = std::string_view(m_data + m_begin, m_end - m_begin);
            m_begin = m_end;
            ++m_lineNumber;
            // The last line had no line break, so AtLineStart turns false: the file may still be
            // growing there.
            m_unterminated = true;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            return Got::Line;
        }
    }
}

} // namespace canrx

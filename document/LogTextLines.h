#pragma once
// The lines of a text log, handed out one at a time from a file read in pieces (or from
// text in memory), so that a log of any size is read with a fixed buffer. A line longer
// than any line of a log is not held whole: it is handed out as too long, and its bytes
// are passed over as they arrive. This is what keeps a file of garbage without line
// breaks from growing memory.

#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace canrx {

class LogTextLines {
public:
    // Longer than any line of the text logs (an ASC CAN FD line with 64 bytes and a long
    // symbolic name is below 600 bytes).
    static constexpr std::size_t LineLimit = 4096;

    LogTextLines() = default;
    ~LogTextLines();
    LogTextLines(const LogTextLines&) = delete;
    LogTextLines& operator=(const LogTextLines&) = delete;

    // Only a regular file is opened; a failure names the file and the reason.
    Result Open(const std::filesystem::path& path);
    // Opens the file at byte `offset`, a line start where the lines handed out before
    // ended at line `lineNumber` (AtLineStart, BytesRead).
    Result OpenAt(const std::filesystem::path& path, uint64_t offset, std::size_t lineNumber);
    // Reads `text`, which must outlive the lines.
    void OpenText(std::string_view text);

    enum class Got { Line, TooLong, End };
    // The next line without its line break and a trailing carriage return. At End, also
    // after a read error, which Failure() then names.
    Got Next(std::string_view& line);
    // 1-based number of the line last handed out.
    std::size_t LineNumber() const { return m_lineNumber; }
    const Result& Failure() const { return m_failure; }

    uint64_t BytesRead() const { return m_consumed - (m_end - m_begin); }
    // Whether the lines handed out end where reading can start again: not within a line
    // too long, nor after a last line without its line break, which may still be growing.
    bool AtLineStart() const { return !m_skipping && !m_unterminated; }
    uint64_t BytesTotal() const { return m_total; }

private:
    bool Refill();

    int m_descriptor = -1;
    std::filesystem::path m_path;
    std::vector<char> m_buffer;
    const char* m_data = nullptr;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_atEnd = false;
    bool m_skipping = false;  // within the rest of a line that is too long
    bool m_unterminated = false;
    std::size_t m_lineNumber = 0;
    uint64_t m_consumed = 0;  // bytes taken from the file into the buffer
    uint64_t m_total = 0;
    Result m_failure;
};

} // namespace canrx

#pragma once
// A log file read a piece at a time on demand, for readers that hand out records as
// they are asked for them: one buffer, reused, whatever the file's size.

#include "platform/Result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

namespace canrx {

class LogFileInput {
public:
    // A failure names the file: missing, not a regular file, unreadable.
    static Result Open(const std::filesystem::path& path, LogFileInput& input, std::size_t pieceSize = 256 * 1024);
    // The same, the first piece starting `offset` bytes into the file; BytesRead counts
    // from the file's start.
    static Result OpenAt(const std::filesystem::path& path, uint64_t offset, LogFileInput& input,
                         std::size_t pieceSize = 256 * 1024);

    LogFileInput() = default;
    ~LogFileInput();
    LogFileInput(const LogFileInput&) = delete;
    LogFileInput& operator=(const LogFileInput&) = delete;

    // Goes on reading at `offset`; false (Failure() says why) when the file is shorter.
    bool Seek(uint64_t offset);
    // The next piece; empty at the end of the file or after a read error (Failure()).
    std::span<const uint8_t> Next();
    bool AtEnd() const { return m_atEnd; }
    const Result& Failure() const { return m_failure; }
    uint64_t BytesRead() const { return m_read; }
    uint64_t BytesTotal() const { return m_total; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    std::vector<uint8_t> m_buffer;
    uint64_t m_read = 0;
    uint64_t m_total = 0;
    bool m_atEnd = false;
    Result m_failure;
};

} // namespace canrx

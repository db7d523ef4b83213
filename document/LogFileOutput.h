#pragma once
// A log file written a piece at a time, through the one way files are replaced here
// (platform/FileIo.h FileReplacement): the bytes go to a hidden temporary file beside the
// target, which takes the target's place (through a link, keeping the old file's mode)
// only when Finish succeeds, so that a failed, abandoned or interrupted write leaves the
// old file as it was.

#include "platform/FileIo.h"
#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace canrx {

class LogFileOutput {
public:
    // A failure names the file: its folder is missing or not writable, it is a folder.
    static Result Open(const std::filesystem::path& path, LogFileOutput& output)
    {
        return FileReplacement::Begin(path, output.m_file);
    }

    Result Write(std::span<const uint8_t> bytes) { return m_file.Write(bytes); }
    Result Write(std::string_view text)
    {
        return Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    // Hands the bytes written so far to `take` in pieces, from the first; for a writer
    // that learns only at its end how its beginning must read and writes the file again.
    Result ReadBack(const std::function<bool(std::span<const uint8_t>)>& take) const;
    // Flushes the file to the disk and puts it in the target's place.
    Result Finish() { return m_file.Commit(); }

private:
    FileReplacement m_file;
};

} // namespace canrx

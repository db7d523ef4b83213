#pragma once
// A log file written a piece at a time: the bytes go to a temporary file beside the
// target, which takes the target's place only when Finish succeeds, so that a failed or
// abandoned write leaves the old file as it was.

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
    static Result Open(const std::filesystem::path& path, LogFileOutput& output);

    LogFileOutput() = default;
    // Removes the temporary file unless Finish put it in place.
    ~LogFileOutput();
    LogFileOutput(const LogFileOutput&) = delete;
    LogFileOutput& operator=(const LogFileOutput&) = delete;

    Result Write(std::span<const uint8_t> bytes);
    Result Write(std::string_view text)
    {
        return Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    // Hands the bytes written so far to `take` in pieces, from the first; for a writer
    // that learns only at its end how its beginning must read and writes the file again.
    Result ReadBack(const std::function<bool(std::span<const uint8_t>)>& take) const;
    // Flushes the file to the disk and renames it over the target.
    Result Finish();

private:
    Result Failed(int error);

    std::filesystem::path m_path;
    std::filesystem::path m_temporary;
    int m_descriptor = -1;
};

} // namespace canrx

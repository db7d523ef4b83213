#pragma once
// A log file written in pieces as records arrive: into a temporary file beside the
// target, renamed over it only when the writer finishes, so that a failed or abandoned
// write leaves the old file as it was and no half file under the target's name.

#include "platform/Result.h"

#include <filesystem>
#include <string>

namespace canrx {

class LogFileOutput {
public:
    // Text is handed to the file once this much has gathered.
    static constexpr std::size_t PieceSize = 1 << 20;

    LogFileOutput() = default;
    ~LogFileOutput();  // removes the temporary file unless committed
    LogFileOutput(const LogFileOutput&) = delete;
    LogFileOutput& operator=(const LogFileOutput&) = delete;

    // A failure names the file and the system's reason.
    Result Open(const std::filesystem::path& path);
    // Writes `text` when it holds a piece and empties it.
    Result PassFull(std::string& text) { return text.size() < PieceSize ? Result::Success() : Pass(text); }
    Result Pass(std::string& text);
    // Writes what is left, flushes and puts the file in place.
    Result Commit(std::string& text);

private:
    Result WriteFailure(int error) const;

    int m_descriptor = -1;
    std::filesystem::path m_path;
    std::string m_temporary;
    Result m_failed;
};

} // namespace canrx

#pragma once
// Whole-file reads and atomic file replacement for the file codecs: a save or export
// either puts the complete new file in place or leaves the old one as it was. Failures
// name the file and the system's reason.

#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace canrx {

// The reason a failed system call gives, in the user's language where it is ours: a file
// that may not grow further (EFBIG, under `ulimit -f`) reads "file size limit reached".
std::string SystemReason(int error);

// Writes every byte, going on after interrupted or partial writes; false on an error
// (errno tells which).
bool WriteAll(int descriptor, std::span<const uint8_t> bytes);

struct WholeFile {
    Result result;
    std::vector<uint8_t> bytes;  // empty when the file could not be read
};

// Only regular files are read: a folder, a device such as /dev/zero or a pipe is
// refused with a message naming the file, since it either fails obscurely deep in a
// reader or never ends.
WholeFile ReadWholeFile(const std::filesystem::path& path);

// The same check for readers that open the file themselves.
Result CheckRegularFile(const std::filesystem::path& path);

// Hands a regular file to `consume` in pieces of at most `pieceSize` bytes, all read into
// one buffer of that size, so that memory stays fixed however large the file is.
// `consume` returns false to stop reading early, which is a success.
using ConsumePiece = std::function<bool(std::span<const uint8_t> piece)>;
Result ReadFileInPieces(const std::filesystem::path& path, std::size_t pieceSize, const ConsumePiece& consume);

// Hands one piece of a file's new content to the file; false once writing failed.
using WritePiece = std::function<bool(std::span<const uint8_t> piece)>;
// Hands the whole content to `write`, piece by piece; false when it stopped early.
using ProduceContent = std::function<bool(const WritePiece& write)>;

// Whether both paths name one existing file, under any name, hard link or symbolic link:
// the way to notice that an output would replace an input.
bool IsSameFile(const std::filesystem::path& first, const std::filesystem::path& second);

// Whether a target that another program holds under an exclusive lock (flock) may be
// replaced. Refuse is how an export tells the user the file is in use elsewhere.
enum class LockedTarget { Replace, Refuse };

// A file's new content on its way: written to a hidden temporary file beside the target,
// which takes the target's place only on Commit, so that a failed, abandoned or
// interrupted write leaves the old file as it was. A symbolic link is followed to the
// file it names, which is replaced while the link stays (as cp writes through it). Only
// a regular file is replaced: a folder, pipe, device or socket is refused with its kind
// named. An existing target keeps its permissions and, where the process may set them,
// its owner and group; a write-protected one is refused, since renaming would replace it
// anyway. Every writer that replaces a file goes through here.
class FileReplacement {
public:
    static Result Begin(const std::filesystem::path& path, FileReplacement& replacement,
                        LockedTarget locked = LockedTarget::Replace);

    FileReplacement() = default;
    // Removes the temporary file unless Commit put it in place.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    Result Write(std::span<const uint8_t> bytes);
    // Writes over bytes written before (a header completed at the end).
    Result WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Reads bytes written before, from `offset`; `got` is fewer than asked at the end.
    // For a writer that learns only at its end how its beginning must read.
    Result ReadAt(uint64_t offset, std::span<uint8_t> into, std::size_t& got) const;
    // Flushes the file to the disk and renames it over the target.
    Result Commit();
    // Removes the temporary file now; the target stays as it was.
    void Abandon();

private:
    Result Failed(int error) const;

    std::filesystem::path m_given;   // the path the user named
    std::filesystem::path m_target;  // where its links lead
    std::string m_temporary;
    int m_descriptor = -1;
    int m_lock = -1;
    bool m_exists = false;
    unsigned m_mode = 0;
    unsigned m_owner = 0;
    unsigned m_group = 0;
};

// Removes every temporary file of a replacement still in progress, from a signal
// handler: only async-signal-safe calls. The program ends right after.
void RemoveTemporaryFilesNow();

// Writes the content through a FileReplacement. Content is produced in pieces so that a
// large export never has to be held in memory at once.
Result ReplaceFile(const std::filesystem::path& path, const ProduceContent& produce,
                   LockedTarget locked = LockedTarget::Replace);
Result ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

} // namespace canrx

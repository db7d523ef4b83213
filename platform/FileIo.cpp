#include "FileIo.h"

#include "Translatable.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace canrx {

namespace {

// `format` is a marked text of the context "FileIo": %1 the path, %2 the system's reason.
std::string ErrnoText(const char* format, const std::filesystem::path& path, int error = errno)
{
    return Substituted(Translated("FileIo", format), {path.string(), SystemReason(error)});
}

// Closes the descriptor on every way out of a function.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~OpenDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

    int Get() const { return m_descriptor; }
    // Closes now, for the callers that must know whether the last write-back failed.
    bool Close()
    {
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        return ::close(descriptor) == 0;
    }

private:
    int m_descriptor;
};


// A new file gets the usual permissions, not the owner-only ones of mkstemp.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a write to `path` lands in: symbolic links are followed to their final target,
// so that the link stays and the file it names gets the new content.
bool FollowLinks(std::filesystem::path& path, int& error)
{
    // As many hops as the kernel allows before it reports a loop.
    constexpr int MaxLinks = 40;
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        std::error_code status;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, status)))
            return true;
        std::error_code read;
        const std::filesystem::path target = std::filesystem::read_symlink(path, read);
        if (read) {
            error = read.value();
            return false;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = ELOOP;
    return false;
}

std::string KindName(mode_t mode)
{
    if (S_ISDIR(mode))
        return Translated("FileIo", "a folder");
    if (S_ISFIFO(mode))
        return Translated("FileIo", "a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Translated("FileIo", "a device");
    if (S_ISSOCK(mode))
        return Translated("FileIo", "a socket");
    return Translated("FileIo", "a special file");
}

// The name a message uses: the path the user gave, and where its links lead.
std::string Named(const std::filesystem::path& given, const std::filesystem::path& target)
{
    return given == target ? given.string() : given.string() + " (" + target.string() + ")";
}

// The written file becomes the old one, so it takes over its owner and group. Only root
// may give a file away; others may still keep the group when they belong to it.
void KeepOwner(int descriptor, const struct stat& old)
{
    if (::fchown(descriptor, old.st_uid, old.st_gid) != 0)
        static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), old.st_gid));
}

// A rename is only durable once the folder that holds the new name is on disk too.
void SyncFolder(const std::filesystem::path& folder)
{
    OpenDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.Get() >= 0)
        static_cast<void>(::fsync(descriptor.Get()));
}

Result RegularFileResult(const std::filesystem::path& path, const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return Result::Success();
    if (S_ISDIR(status.st_mode))
        return Result::Failure(
            Substituted(Translated("FileIo", "cannot read %1: it is a folder, not a file"), {path.string()}));
    return Result::Failure(Substituted(
        Translated("FileIo", "cannot read %1: not a regular file (a device, pipe or socket)"), {path.string()}));
}

// O_NONBLOCK keeps the open of a pipe without a writer from waiting; it changes nothing
// for the regular files that pass the check.
int OpenRegularFile(const std::filesystem::path& path, Result& result, off_t& size)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        result = Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot open %1: %2"), path));
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        result = Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot read %1: %2"), path));
    } else {
        result = RegularFileResult(path, status);
        size = status.st_size;
    }
    if (!result) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

ssize_t ReadSome(int descriptor, uint8_t* bytes, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(descriptor, bytes, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

std::string SystemReason(int error)
{
    if (error == EFBIG)
        return Translated("FileIo", "file size limit reached");
    return std::strerror(error);
}

bool WriteAll(int descriptor, std::span<const uint8_t> bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

Result CheckRegularFile(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot open %1: %2"), path));
    return RegularFileResult(path, status);
}

WholeFile ReadWholeFile(const std::filesystem::path& path)
{
    WholeFile file;
    off_t size = 0;
    OpenDescriptor descriptor(OpenRegularFile(path, file.result, size));
    if (!file.result)
        return file;
    // The extra byte lets the read see the end, also of a file that grew meanwhile.
    std::vector<uint8_t>& bytes = file.bytes;
    bytes.resize(static_cast<std::size_t>(size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ReadSome(descriptor.Get(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            file.result = Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot read %1: %2"), path));
            bytes.clear();
            return file;
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return file;
}

Result ReadFileInPieces(const std::filesystem::path& path, std::size_t pieceSize, const ConsumePiece& consume)
{
    Result result;
    off_t size = 0;
    OpenDescriptor descriptor(OpenRegularFile(path, result, size));
    if (!result)
        return result;
    std::vector<uint8_t> buffer(std::max<std::size_t>(pieceSize, 1));
    for (;;) {
        const ssize_t n = ReadSome(descriptor.Get(), buffer.data(), buffer.size());
        if (n < 0)
            return Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot read %1: %2"), path));
        if (n == 0 || !consume(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(n))))
            return Result::Success();
    }
}


bool IsSameFile(const std::filesystem::path& first, const std::filesystem::path& second)
{
    struct stat a {};
    struct stat b {};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

namespace {

// The temporary files in flight, for a signal handler to remove: fixed slots, so that
// the handler reads no memory that is being freed. A program writes one or two at once.
constexpr std::size_t TemporarySlots = 16;
constexpr std::size_t TemporaryPathBytes = 4096;
struct TemporarySlot {
    std::atomic<bool> used{false};
    char path[TemporaryPathBytes] = {};
};
TemporarySlot g_temporaries[TemporarySlots];

// The slot the path went into; TemporarySlots when none was free or the path too long,
// in which case an interruption leaves the file (it is hidden and named after the target).
std::size_t RegisterTemporary(const std::string& path)
{
    if (path.size() >= TemporaryPathBytes)
        return TemporarySlots;
    for (std::size_t i = 0; i < TemporarySlots; ++i) {
        if (g_temporaries[i].used.load())
            continue;
        std::memcpy(g_temporaries[i].path, path.c_str(), path.size() + 1);
        g_temporaries[i].used.store(true);
        return i;
    }
    return TemporarySlots;
}

// Holds back the signals that end a program with its temporary files removed while a
// temporary file comes into being or goes, so that none is made and never registered.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &m_before);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_before;
};

void ForgetTemporary(const std::string& path)
{
    for (TemporarySlot& slot : g_temporaries)
        if (slot.used.load() && path == slot.path)
            slot.used.store(false);
}

} // namespace

void RemoveTemporaryFilesNow()
{
    for (TemporarySlot& slot : g_temporaries)
        if (slot.used.load())
            ::unlink(slot.path);
}

Result FileReplacement::Begin(const std::filesystem::path& given, FileReplacement& replacement, LockedTarget locked)
{
    std::filesystem::path path = given;
    if (int error = 0; !FollowLinks(path, error))
        return Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot follow the link %1: %2"), given, error));

    // Only a regular file can be replaced by renaming; a pipe or device would lose its
    // kind, and a folder cannot be replaced at all.
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot write %1: %2"), given));
    if (exists && !S_ISREG(old.st_mode))
        return Result::Failure(Substituted(Translated("FileIo", "cannot write %1: it is %2, not a file"),
                                           {Named(given, path), KindName(old.st_mode)}));

    // Renaming would replace a write-protected file; the user protected it for a reason.
    if (exists && ::access(path.c_str(), W_OK) != 0)
        return Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot write %1: %2"), given));

    // The lock on the old file is held until the new one took its place, so that nobody
    // takes it in between and then finds the file gone.
    if (exists && locked == LockedTarget::Refuse) {
        replacement.m_lock = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (replacement.m_lock < 0 || ::flock(replacement.m_lock, LOCK_EX | LOCK_NB) != 0)
            return Result::Failure(
                ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot open %1 for exclusive access: %2"), given));
    }

    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const SignalsHeld held;
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot write in the folder of %1: %2"), given));
    replacement.m_descriptor = descriptor;
    replacement.m_temporary = temporary;
    RegisterTemporary(temporary);
    replacement.m_given = given;
    replacement.m_target = path;
    replacement.m_exists = exists;
    replacement.m_mode = exists ? old.st_mode & 07777 : NewFileMode();
    replacement.m_owner = old.st_uid;
    replacement.m_group = old.st_gid;
    return Result::Success();
}

FileReplacement::~FileReplacement()
{
    Abandon();
    if (m_lock >= 0)
        ::close(m_lock);
}

void FileReplacement::Abandon()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporary.empty()) {
        const SignalsHeld held;
        ::unlink(m_temporary.c_str());
        ForgetTemporary(m_temporary);
        m_temporary.clear();
    }
}

Result FileReplacement::Failed(int error) const
{
    return Result::Failure(ErrnoText(CANRX_TRANSLATABLE("FileIo", "cannot write %1: %2"), m_given, error));
}

Result FileReplacement::Write(std::span<const uint8_t> bytes)
{
    if (m_descriptor < 0)
        return Failed(EBADF);
    if (!WriteAll(m_descriptor, bytes))
        return Failed(errno);
    return Result::Success();
}

Result FileReplacement::WriteAt(uint64_t offset, std::span<const uint8_t> bytes)
{
    if (m_descriptor < 0)
        return Failed(EBADF);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::pwrite(m_descriptor, bytes.data() + written, bytes.size() - written, off_t(offset + written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Failed(n < 0 ? errno : EIO);
        written += std::size_t(n);
    }
    return Result::Success();
}

Result FileReplacement::ReadAt(uint64_t offset, std::span<uint8_t> into, std::size_t& got) const
{
    got = 0;
    if (m_descriptor < 0)
        return Failed(EBADF);
    while (got < into.size()) {
        const ssize_t n = ::pread(m_descriptor, into.data() + got, into.size() - got, off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failed(errno);
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return Result::Success();
}

Result FileReplacement::Commit()
{
    if (m_descriptor < 0)
        return Failed(EBADF);
    if (::fsync(m_descriptor) != 0) {
        const Result failed = Failed(errno);
        Abandon();
        return failed;
    }
    // Owner first: changing it clears the set-user and set-group bits the mode may restore.
    if (m_exists) {
        struct stat old {};
        old.st_uid = m_owner;
        old.st_gid = m_group;
        KeepOwner(m_descriptor, old);
    }
    ::fchmod(m_descriptor, static_cast<mode_t>(m_mode));
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (::close(descriptor) != 0) {
        const Result failed = Failed(errno);
        Abandon();
        return failed;
    }
    {
        // Once renamed, the file is the output: an interruption must not remove it.
        const SignalsHeld held;
        if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            const Result failed = Failed(errno);
            ::unlink(m_temporary.c_str());
            ForgetTemporary(m_temporary);
            m_temporary.clear();
            return failed;
        }
        ForgetTemporary(m_temporary);
        m_temporary.clear();
    }
    SyncFolder(m_target.has_parent_path() ? m_target.parent_path() : std::filesystem::path("."));
    return Result::Success();
}

Result ReplaceFile(const std::filesystem::path& given, const ProduceContent& produce, LockedTarget locked)
{
    FileReplacement replacement;
    if (Result begun = FileReplacement::Begin(given, replacement, locked); !begun)
        return begun;
    Result written;
    const bool produced = produce([&](std::span<const uint8_t> piece) {
        written = replacement.Write(piece);
        return written.Ok();
    });
    if (!produced)
        return written.Ok() ? Result::Failure(Substituted(Translated("FileIo", "cannot write %1"), {given.string()}))
                            : written;
    return replacement.Commit();
}

Result ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    return ReplaceFile(path, [bytes](const WritePiece& write) { return write(bytes); });
}

} // namespace canrx

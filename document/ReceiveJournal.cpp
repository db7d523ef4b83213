/*
 * Keeps received telegrams on disk in a per-process folder of two alternating files, and reads
 * back folders whose writer has ended. JournalWriter buffers record bytes on the caller's thread;
 * Flush hands full buffers to a worker thread through a task queue, whose tasks (StartFile, Write)
 * open the files, write their headers and append, and set the health through Fail and Succeed. The
 * queue, m_busy, m_spare and m_health are shared under m_lockTasks; the open file and its length
 * are touched only by tasks, and the caller's buffer and counters only by the caller.
 * ClaimAbandonedJournals takes each folder whose lock is free as an AbandonedJournal, and Read
 * merges its two files oldest first.
 */
#include "ReceiveJournal.h"

#include "document/JournalFileWalk.h"

#include "platform/FileIo.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace canrx {

namespace {

constexpr const char* LockName = "lock";
constexpr const char* FolderPrefix = "journal-";
// Written when this much is buffered, whatever the flush timer says. At the bus limit the
// window's tick comes first, so that each tick costs one write and one wake-up of the
// writer; the buffers are handed back and forth, not made anew.
constexpr std::size_t BufferLimit = 1024 * 1024;
// Initial capacity of the caller's buffer and of any new write buffer that Flush makes.
constexpr std::size_t BufferStart = 256 * 1024;

// Index 0 names file "a"; any other index names file "b".
std::filesystem::path FileOf(const std::filesystem::path& folder, int index)
{
    return folder / (std::string(index == 0 ? "a" : "b") + JournalExtension);
}

// Takes the folder's lock without waiting; -1 when its writer still holds it.
int TryLock(const std::filesystem::path& folder)
{
    // O_CREAT makes the lock file on first use, so a folder without one can still be claimed. A
    // flock lock ends when its descriptor is closed, also when the process ends, so the folder of
    // a writer that has ended can be locked again.
    const int lock = ::open((folder / LockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return -1;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return -1;
    }
    return lock;
}

std::string JournalFailureCause(int error)
{
    // The system's own word for a file-size limit ("File too large") sends users looking
    // for a large file.
    if (error == EFBIG)
        return Translated("ReceiveJournal", "file size limit reached");
    return std::strerror(error);
}

} // namespace

// ---- writing ------------------------------------------------------------------------

std::unique_ptr<JournalWriter> JournalWriter::Open(const std::filesystem::path& root, std::size_t recordsPerFile)
{
    // The process id and the clock keep two windows, and two runs, apart.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::filesystem::path folder =
        root / (FolderPrefix + std::to_string(::getpid()) + "-"
                + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    std::unique_ptr<JournalWriter> writer(new JournalWriter(root, std::move(folder), recordsPerFile));
    // StartFile runs on the worker, so Open cannot fail; a failure shows only in the health that
    // Sync or CurrentHealth reports.
    writer->Post([w = writer.get()] { w->StartFile(0); });
    return writer;
}

std::unique_ptr<JournalWriter> JournalWriter::Create(const std::filesystem::path& root, std::size_t recordsPerFile,
                                                     Result& result)
{
    // Waits for the first StartFile; if the folder or file could not be made, the partial folder
    // is removed and nullptr is returned with the reason.
    std::unique_ptr<JournalWriter> writer = Open(root, recordsPerFile);
    result = writer->Sync();
    if (!result) {
        writer->Discard();
        return nullptr;
    }
    return writer;
}

// A limit of 0 is raised to 1.
JournalWriter::JournalWriter(std::filesystem::path root, std::filesystem::path folder, std::size_t recordsPerFile)
    : m_root(std::move(root)), m_folder(std::move(folder)), m_recordsPerFile(recordsPerFile == 0 ? 1 : recordsPerFile)
{
    m_buffer.reserve(BufferStart);
    // Started last, after every member the worker reads has been constructed.
    m_thread = std::thread([this] { Run(); });
}

// Pending records are posted before the stop flag is set, and Run returns only once the queue is
// empty, so every write handed over finishes before the descriptors are closed.
JournalWriter::~JournalWriter()
{
    if (!m_discarded)
        Flush();
    {
        const std::lock_guard guard(m_lockTasks);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    if (m_file >= 0)
        ::close(m_file);
    if (m_lock >= 0)
        ::close(m_lock);
}

void JournalWriter::Post(std::function<void()> task)
{
    {
        const std::lock_guard guard(m_lockTasks);
        m_tasks.push_back(std::move(task));
    }
    m_changed.notify_all();
}

void JournalWriter::Run()
{
    std::unique_lock guard(m_lockTasks);
    for (;;) {
        m_changed.wait(guard, [this] { return m_stop || !m_tasks.empty(); });
        // Only a stop with an empty queue ends the loop; tasks left at stop are still run.
        if (m_tasks.empty())
            return;  // stopped, and everything handed over is done
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // m_busy covers the time a task runs with the lock released, when the queue may already be
        // empty; Sync waits on both, and the notify below wakes it.
        m_busy = true;
        guard.unlock();
        task();
        guard.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

// failures counts the switches from writing to failing, not each failed call: three failed writes
// in a row add 1. Cause and message always describe the latest failure.
void JournalWriter::Fail(const std::string& message, int error)
{
    const std::lock_guard guard(m_lockTasks);
    if (m_health.writing)
        ++m_health.failures;
    m_health.writing = false;
    m_health.cause = JournalFailureCause(error);
    m_health.message = message;
}

// Only the flag goes back; the last failure's cause and message stay, and Sync reads only the
// flag.
void JournalWriter::Succeed()
{
    const std::lock_guard guard(m_lockTasks);
    if (m_health.writing)
        return;
    m_health.writing = true;
}

JournalWriter::Health JournalWriter::CurrentHealth() const
{
    const std::lock_guard guard(m_lockTasks);
    return m_health;
}

// Runs on the worker. A held lock means the folder was already made and locked, so later calls
// return at once. Errors from creating the root are dropped, because creating the folder reports
// the same problem. When the folder already exists, create_directory returns false without an
// error, and the lock is still taken.
bool JournalWriter::MakeFolder()
{
    if (m_lock >= 0)
        return true;
    std::error_code error;
    std::filesystem::create_directories(m_root, error);
    error.clear();
    if (!std::filesystem::create_directory(m_folder, error) && error) {
        Fail(Substituted(Translated("ReceiveJournal", "cannot create the receive journal %1: %2"),
                         {m_folder.string(), JournalFailureCause(error.value())}),
             error.value());
        return false;
    }
    m_lock = TryLock(m_folder);
    if (m_lock < 0) {
        // Read right after TryLock, before Translated or Substituted can change errno.
        const int lockError = errno;
        Fail(Substituted(Translated("ReceiveJournal", "cannot lock the receive journal %1: %2"),
                         {m_folder.string(), JournalFailureCause(lockError)}),
             lockError);
        return false;
    }
    return true;
}

// Closes any current file and truncates the chosen one to a fresh header: JournalMagic, then the
// generation little-endian at offset 8, the rest zero. m_fileIndex is set first so that, if this
// fails, the next Write retries the same file. Example: with m_generation at 6 the header carries
// 7 as 07 00 00 00.
void JournalWriter::StartFile(int index)
{
    m_fileIndex = index;
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_fileLength = 0;
    if (!MakeFolder())
        return;
    const std::filesystem::path path = FileOf(m_folder, index);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const auto failed = [&](int error) {
        Fail(Substituted(Translated("ReceiveJournal", "cannot write the receive journal %1: %2"),
                         {path.string(), JournalFailureCause(error)}),
             error);
    };
    if (file < 0) {
        failed(errno);
        return;
    }
    std::array<uint8_t, JournalHeaderSize> header{};
    std::copy(JournalMagic.begin(), JournalMagic.end(), header.begin());
    // Incremented on every attempt, so within one writer a later file always has the higher
    // generation; Read sorts the two files by it.
    const uint32_t generation = ++m_generation;
    for (int i = 0; i < 4; ++i)
        header[8 + i] = uint8_t(generation >> (8 * i));
    if (!WriteAll(file, header)) {
        // Without its header the file is started again at the next write.
        const int error = errno;
        ::close(file);
        failed(error);
        return;
    }
    m_file = file;
    m_fileLength = JournalHeaderSize;
}

// Runs on the worker. Each call gets whole records, because Append adds records whole and Flush
// hands over the entire buffer, so m_fileLength always lies on a record boundary.
void JournalWriter::Write(std::span<const uint8_t> bytes)
{
    if (m_file < 0) {
        StartFile(m_fileIndex);
        if (m_file < 0)
            return;  // still off: these records are only in the caller's memory
    }
    if (WriteAll(m_file, bytes)) {
        m_fileLength += static_cast<int64_t>(bytes.size());
        Succeed();
        return;
    }
    // Read before ftruncate or lseek can change errno.
    const int error = errno;
    // A record cut in the middle of the file would be damage to the reader: the file goes
    // back to its last whole record, and the next write starts there.
    if (::ftruncate(m_file, m_fileLength) != 0 || ::lseek(m_file, m_fileLength, SEEK_SET) != m_fileLength) {
        ::close(m_file);
        // The file could not be cut back: the next Write calls StartFile, which truncates the file
        // and writes a new header, so that file's earlier records are dropped.
        m_file = -1;
    }
    Fail(Substituted(Translated("ReceiveJournal", "cannot write the receive journal %1: %2"),
                     {FileOf(m_folder, m_fileIndex).string(), JournalFailureCause(error)}),
         error);
}

// Runs on the caller's thread. Example with 1000 records per file: record 1001 flushes records
// 1–1000 towards file a, switches to b and posts StartFile(1) after that write. Tasks run in
// order, so a is complete before b is truncated; a is truncated in turn at record 2001.
void JournalWriter::Append(const RxTelegram& record)
{
    if (m_discarded)
        return;
    if (m_recordsInFile == m_recordsPerFile) {
        // The other file starts afresh: the journal keeps this file's records and those
        // that follow, never more than two files' worth.
        Flush();
        // m_index is the caller's view of the current file; the worker's m_fileIndex changes only
        // when the posted StartFile runs.
        m_index = 1 - m_index;
        m_recordsInFile = 0;
        Post([this, index = m_index] { StartFile(index); });
    }
    const auto bytes = record.Bytes();
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    ++m_recordsInFile;
    if (m_buffer.size() >= BufferLimit)
        Flush();
}

// The full buffer is swapped out for the spare that the last finished write handed back, so while
// writes keep up the same two vectors circulate. If the spare is still held by a pending write or
// was never made, a new vector with BufferStart capacity is used.
void JournalWriter::Flush()
{
    if (m_buffer.empty() || m_discarded)
        return;
    std::vector<uint8_t> bytes;
    {
        const std::lock_guard guard(m_lockTasks);
        bytes.swap(m_spare);
    }
    if (bytes.capacity() == 0)
        bytes.reserve(BufferStart);
    // After the swap m_buffer is the empty spare and `bytes` holds the records.
    bytes.swap(m_buffer);
    Post([this, bytes = std::move(bytes)]() mutable {
        Write(bytes);
        bytes.clear();
        const std::lock_guard guard(m_lockTasks);
        // Cleared but keeps its capacity; taken under the lock because Flush reads m_spare on the
        // caller's thread.
        m_spare = std::move(bytes);
    });
}

// Waits until every task posted so far has finished, including one already taken off the queue.
// Records still in m_buffer are not flushed, so they are not covered.
Result JournalWriter::Sync()
{
    std::unique_lock guard(m_lockTasks);
    m_changed.wait(guard, [this] { return m_tasks.empty() && !m_busy; });
    return m_health.writing ? Result::Success() : Result::Failure(m_health.message);
}

// Drops the unflushed records and restarts the current file. Writes posted earlier still run
// first, but the posted StartFile then truncates that file, so they are erased too. Removing the
// other file leaves no older records behind. The lock check means files are removed only in a
// folder this writer holds.
void JournalWriter::Restart()
{
    if (m_discarded)
        return;
    m_buffer.clear();
    m_recordsInFile = 0;
    Post([this, index = m_index] {
        std::error_code ignored;
        if (m_lock >= 0)
            std::filesystem::remove(FileOf(m_folder, 1 - index), ignored);
        StartFile(index);
    });
}

// Afterwards Append, Flush and Restart do nothing and the destructor skips its Flush. The posted
// task closes the file and removes the whole folder, lock file included; Sync waits for it, so the
// folder is gone when Discard returns. The lock descriptor stays open until the destructor.
void JournalWriter::Discard()
{
    if (m_discarded)
        return;
    m_discarded = true;
    m_buffer.clear();
    Post([this] {
        if (m_file >= 0)
            ::close(m_file);
        m_file = -1;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    });
    (void)Sync();
}

// ---- reading ------------------------------------------------------------------------

AbandonedJournal::AbandonedJournal(std::filesystem::path folder, int lock) : m_folder(std::move(folder)), m_lock(lock)
{
}

// Takes over the lock descriptor and leaves -1 behind, so that only one object closes it.
AbandonedJournal::AbandonedJournal(AbandonedJournal&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_lock(std::exchange(other.m_lock, -1))
{
}

AbandonedJournal::~AbandonedJournal()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

// Orders the files oldest first, then walks all of them into NewestRecords, which keeps at most
// `limit` of the newest. Files are ordered by generation when both headers can be read, otherwise
// by first record time, with 0 for a file without a record, which sorts it first. Example: a with
// generation 9 and b with 8 are read b then a, so a's records count as newest.
TraceRecords AbandonedJournal::Read(std::size_t limit) const
{
    struct File {
        std::filesystem::path path;
        uint64_t order = 0;
    };
    std::vector<File> files;
    bool headersOrder = true;
    for (int index = 0; index < 2; ++index) {
        const std::filesystem::path path = FileOf(m_folder, index);
        std::error_code error;
        // A file whose existence check itself fails is still listed, so its walk reports the
        // problem.
        if (!std::filesystem::exists(path, error) && !error)
            continue;
        const std::optional<uint32_t> generation = ReadJournalGeneration(path);
        headersOrder = headersOrder && generation.has_value();
        files.push_back({path, generation.value_or(0)});
    }
    if (!headersOrder) {
        for (File& file : files) {
            const std::optional<TimeStamp> first = FirstJournalRecordTime(file.path);
            file.order = first ? first->TotalMicros() : 0;
        }
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.order < b.order; });

    TraceRecords read;
    NewestRecords newest(limit);
    for (const File& file : files) {
        const JournalFileWalk walk = WalkJournalFile(file.path, [&](const RxTelegram& record) {
            newest.Add(record);
            return true;
        });
        // The damage texts of both files are joined with "; ".
        const std::string damage = JournalDamageText(file.path, walk);
        if (!damage.empty())
            read.stopReason += (read.stopReason.empty() ? "" : "; ") + damage;
    }
    read.records = newest.Take();
    return read;
}

void AbandonedJournal::Remove()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

// On success m_folder follows the rename, so later Read and Remove act on the new place. The lock
// stays held, because a flock lock belongs to the open file, not to its path.
Result AbandonedJournal::MoveToDamaged(const std::filesystem::path& root, std::filesystem::path& movedTo)
{
    const std::filesystem::path damaged = root / DamagedJournalFolder;
    std::error_code error;
    std::filesystem::create_directories(damaged, error);
    if (!error) {
        movedTo = damaged / m_folder.filename();
        std::filesystem::rename(m_folder, movedTo, error);
    }
    if (error)
        return Result::Failure(Substituted(Translated("ReceiveJournal", "cannot move %1 to %2: %3"),
                                           {m_folder.string(), damaged.string(), error.message()}));
    m_folder = movedTo;
    return Result::Success();
}

// Only directories whose names start with FolderPrefix are considered. TryLock fails while a
// writer, in this process or another, holds that folder's lock, so live journals are skipped. A
// claimed folder stays locked until its AbandonedJournal is destroyed, which keeps other processes
// from claiming it too. If root cannot be listed, the result is empty.
std::vector<AbandonedJournal> ClaimAbandonedJournals(const std::filesystem::path& root)
{
    std::vector<AbandonedJournal> journals;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        if (!entry.is_directory(error) || entry.path().filename().string().rfind(FolderPrefix, 0) != 0)
            continue;
        const int lock = TryLock(entry.path());
        if (lock >= 0)
            journals.emplace_back(entry.path(), lock);
    }
    return journals;
}

// A failed walk returns only its result. A file with no records and no generation is reported as
// not a journal; otherwise the newest records are returned, with damage text added only when the
// result is a success.
TraceRecords ReadJournalFile(const std::filesystem::path& path, std::size_t limit)
{
    TraceRecords read;
    NewestRecords newest(limit);
    const JournalFileWalk walk = WalkJournalFile(path, [&](const RxTelegram& record) {
        newest.Add(record);
        return true;
    });
    if (!walk.result) {
        read.result = walk.result;
        return read;
    }
    if (walk.records == 0 && !walk.generation)
        read.result =
            Result::Failure(Substituted(Translated("ReceiveJournal", "%1 is not a receive journal"), {path.string()}));
    else
        read.records = newest.Take();
    read.stopReason = read.result ? JournalDamageText(path, walk) : std::string();
    return read;
}

namespace {

// The journal behind the log-format table. Only the newest records are wanted, so the
// whole file is walked when it is opened (the ring holds at most the limit) and the
// records are handed out from the ring.
class JournalLogReader final : public LogReader {
public:
    // Uses ReadJournalFile's default limit. If the file size cannot be read, it counts as 0.
    static std::unique_ptr<LogReader> Open(const std::filesystem::path& path, Result& result)
    {
        auto reader = std::make_unique<JournalLogReader>();
        TraceRecords read = ReadJournalFile(path);
        result = read.result;
        if (!result)
            return nullptr;
        reader->m_records = std::move(read.records);
        reader->m_damage = std::move(read.stopReason);
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        reader->m_size = error ? 0 : size;
        return reader;
    }

    // Hands out up to `maximum` records in order, each with channel 0, and returns true while more
    // remain. Example: 250 records read with a maximum of 100 give 100, 100 and 50, and the third
    // call returns false.
    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        std::size_t given = 0;
        for (; given < maximum && m_next < m_records.size(); ++given)
            out.push_back({m_records[m_next++], 0});
        m_report.recordCount += given;
        return m_next < m_records.size();
    }

    const LogReadReport& Report() const override { return m_report; }
    // Any damage found while opening is reported with the number of records that were kept.
    Result Failure() const override
    {
        return m_damage.empty() ? Result::Success()
                                : Result::Failure(JournalDamageReport(m_records.size(), m_damage));
    }
    // The file was read whole when it was opened.
    uint64_t BytesRead() const override { return m_size; }
    uint64_t BytesTotal() const override { return m_size; }

private:
    std::vector<RxTelegram> m_records;
    std::string m_damage;
    std::size_t m_next = 0;
    uint64_t m_size = 0;
    LogReadReport m_report;
};

// Accepts any head that starts with JournalMagic; shorter heads are rejected.
bool IsJournalHead(std::span<const uint8_t> head)
{
    return head.size() >= JournalMagic.size() && std::equal(JournalMagic.begin(), JournalMagic.end(), head.begin());
}

} // namespace

// Lists journal files for reading only; no writer factory is given.
const LogFormat& JournalLogFormat()
{
    static const LogFormat format{"receive journal", JournalExtension, IsJournalHead, JournalLogReader::Open,
                                  nullptr, nullptr, false, CANRX_TRANSLATABLE("StringTable", "An error has occurred while importing the telegrams from a trace file.")};
    return format;
}

// Exactly one telegram takes the singular text; any other count, 0 included, takes the plural.
std::string JournalDamageReport(std::size_t readCount, const std::string& cause)
{
    if (readCount == 1)
        return Substituted(Translated("ReceiveJournal", "1 telegram could be read; the rest of the journal is damaged: %1"),
                           {cause});
    return Substituted(Translated("ReceiveJournal", "%1 telegrams could be read; the rest of the journal is damaged: %2"),
                       {std::to_string(readCount), cause});
}

} // namespace canrx

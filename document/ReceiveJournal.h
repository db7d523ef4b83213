#pragma once
// The receive journal: a crash-safe copy of every record a window receives, so that a
// recording survives the window's end without a save. A journal is a folder of its own
// with two files written in turn (each up to a given number of records, so the journal
// always holds at least that many of the newest and never twice as many) and a lock
// file its writer holds. A journal folder whose lock nobody holds was left behind by a
// writer that ended without saving.
//
// A journal file: the 8 bytes "CANRXJ01", a 32-bit little-endian generation that rises
// with every file the writer starts, 4 reserved bytes, then 78-byte RxTelegram records
// as the link delivered them (every field, CAN FD data included). A record cut short by
// a crash at the end of a file is ignored.
//
// Reading never takes a damaged journal for an empty one. Files are read in pieces, so
// that a journal costs the same memory whatever its size. Bytes that cannot be a record
// the journal wrote (unknown info bits, an unknown event kind, a sub-second part beyond
// 999, neither kind nor time as in a stretch of zeros) are skipped up to the next place
// where three records in a row are plausible, and the read says how much was damaged.

#include "document/LogFormat.h"
#include "document/TraceFile.h"
#include "platform/Result.h"
#include "store/RxTelegram.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace canrx {

inline constexpr const char* JournalExtension = ".rxj";
inline constexpr std::size_t JournalHeaderSize = 16;
// Where journals that could not be read whole are kept, below the journals' folder.
inline constexpr const char* DamagedJournalFolder = "damaged";

// The caller (the window's user-interface thread) only copies records into a buffer;
// a thread of the writer's own does every file operation, in order, so that a disk
// that stalls never holds up the caller.
//
// A journal that cannot be written (a full disk, a file-size limit, a read-only folder) is
// off: what the caller appends is dropped, and every later write tries again, so that the
// journal resumes by itself once writing works. A write that failed half-way is cut back
// to the last whole record.
class JournalWriter {
public:
    // Whether the journal writes, and why not.
    struct Health {
        bool writing = true;
        // Of the latest failure, also once the journal writes again.
        std::string cause;    // short, for the status bar: "No space left on device"
        std::string message;  // naming the file
        uint64_t failures = 0;  // how often the journal went off, so that a short outage is seen
    };

    // Starts a new journal folder below root (created when missing) and holds its lock.
    // Null, with the reason, when it cannot be started.
    static std::unique_ptr<JournalWriter> Create(const std::filesystem::path& root, std::size_t recordsPerFile,
                                                 Result& result);
    // The same, but a journal that cannot be started yet is returned off and keeps trying.
    static std::unique_ptr<JournalWriter> Open(const std::filesystem::path& root, std::size_t recordsPerFile);
    // Writes what is buffered; the files stay (only Discard removes them).
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Buffered; written after the next Flush, or when the buffer is full.
    void Append(const RxTelegram& record);
    // Hands the buffer to the writer thread, which hands it to the system: from then on
    // it survives the process within moments.
    void Flush();
    // Waits until everything handed over is written; the failure while the journal is off.
    Result Sync();
    // Forgets what was written (the recording was saved or replaced).
    void Restart();
    void SetRecordsPerFile(std::size_t records) { m_recordsPerFile = records == 0 ? 1 : records; }
    // Removes the journal: the window closed normally.
    void Discard();

    const std::filesystem::path& Folder() const { return m_folder; }
    Health CurrentHealth() const;

private:
    JournalWriter(std::filesystem::path root, std::filesystem::path folder, std::size_t recordsPerFile);
    void Post(std::function<void()> task);
    void Run();
    // Writer thread: the folder and its lock, once they are there.
    bool MakeFolder();
    // Writer thread: truncates a file and writes its header.
    void StartFile(int index);
    // Writer thread: appends whole records to the current file.
    void Write(std::span<const uint8_t> bytes);
    // Writer thread: the journal is off; `error` is the errno of the failed call.
    void Fail(const std::string& message, int error);
    // Writer thread: a write worked.
    void Succeed();

    std::filesystem::path m_root;
    std::filesystem::path m_folder;
    // Caller's side.
    int m_index = 0;  // which of the two files is written
    std::size_t m_recordsPerFile;
    std::size_t m_recordsInFile = 0;
    std::vector<uint8_t> m_buffer;
    bool m_discarded = false;
    // Writer thread's side.
    int m_lock = -1;
    int m_file = -1;
    int m_fileIndex = 0;
    int64_t m_fileLength = 0;  // what is known to be written whole
    uint32_t m_generation = 0;
    // Between them.
    mutable std::mutex m_lockTasks;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;  // guarded by m_lockTasks
    bool m_busy = false;                        // guarded by m_lockTasks
    bool m_stop = false;                        // guarded by m_lockTasks
    Health m_health;                            // guarded by m_lockTasks
    std::vector<uint8_t> m_spare;               // guarded by m_lockTasks: a written buffer, kept for the next
    std::thread m_thread;
};

// A journal left behind, held (locked) so that no other window offers it at the same time.
class AbandonedJournal {
public:
    AbandonedJournal(std::filesystem::path folder, int lock);
    ~AbandonedJournal();
    AbandonedJournal(AbandonedJournal&& other) noexcept;
    AbandonedJournal(const AbandonedJournal&) = delete;
    AbandonedJournal& operator=(const AbandonedJournal&) = delete;
    AbandonedJournal& operator=(AbandonedJournal&&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }
    // Both files in the order they were written, at most `limit` of the newest records.
    // A journal that could not be read whole says why in stopReason (naming the file),
    // with what could be read in records; a file that cannot be read at all is damage too.
    TraceRecords Read(std::size_t limit) const;
    // For a journal read whole, after the user answered its offer.
    void Remove();
    // Keeps a damaged journal out of the way, below root's DamagedJournalFolder, under a
    // name of its own; the new folder, or why it stays where it is.
    Result MoveToDamaged(const std::filesystem::path& root, std::filesystem::path& movedTo);

private:
    std::filesystem::path m_folder;
    int m_lock = -1;
};

// The journals below root whose writers are gone, each taken for this process.
std::vector<AbandonedJournal> ClaimAbandonedJournals(const std::filesystem::path& root);

// Whether 78 bytes can be a record the journal wrote.
bool IsPlausibleJournalRecord(std::span<const uint8_t, RxTelegram::Size> bytes);

// One journal file, as File > Open and canrx-cli import read it: the newest `limit`
// records; damage as in AbandonedJournal::Read. A file that is no journal and holds no
// record either is refused.
TraceRecords ReadJournalFile(const std::filesystem::path& path, std::size_t limit = TraceRecordLimit);

// The journal in the log-format table: told by its magic; the newest records up to the
// trace limit are read, as ReadJournalFile reads them.
const LogFormat& JournalLogFormat();

// "N telegrams could be read; the rest of the journal is damaged: <cause>".
std::string JournalDamageReport(std::size_t readCount, const std::string& cause);

} // namespace canrx

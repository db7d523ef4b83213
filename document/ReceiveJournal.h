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
// a crash is ignored.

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
#include <string>
#include <thread>
#include <vector>

namespace canrx {

inline constexpr const char* JournalExtension = ".rxj";
inline constexpr std::size_t JournalHeaderSize = 16;

// The caller (the window's user-interface thread) only copies records into a buffer;
// a thread of the writer's own does every file operation, in order, so that a disk
// that stalls never holds up the caller.
class JournalWriter {
public:
    // Starts a new journal folder below root (created when missing) and holds its lock.
    static std::unique_ptr<JournalWriter> Create(const std::filesystem::path& root, std::size_t recordsPerFile,
                                                 Result& result);
    // Writes what is buffered; the files stay (only Discard removes them).
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Buffered; written after the next Flush, or when the buffer is full.
    void Append(const RxTelegram& record);
    // Hands the buffer to the writer thread, which hands it to the system: from then on
    // it survives the process within moments.
    void Flush();
    // Waits until everything handed over is written; the first write error, if any.
    Result Sync();
    // Forgets what was written (the recording was saved or replaced).
    void Restart();
    void SetRecordsPerFile(std::size_t records) { m_recordsPerFile = records == 0 ? 1 : records; }
    // Removes the journal: the window closed normally.
    void Discard();

    const std::filesystem::path& Folder() const { return m_folder; }

private:
    JournalWriter(std::filesystem::path folder, int lock, std::size_t recordsPerFile);
    void Post(std::function<void()> task);
    void Run();
    // Writer thread: truncates a file and writes its header.
    void StartFile(int index);
    // Writer thread: keeps the first failure, a write to `path` that set errno.
    void Fail(const std::filesystem::path& path);

    std::filesystem::path m_folder;
    int m_lock = -1;
    // Caller's side.
    int m_index = 0;  // which of the two files is written
    std::size_t m_recordsPerFile;
    std::size_t m_recordsInFile = 0;
    std::vector<uint8_t> m_buffer;
    bool m_discarded = false;
    // Writer thread's side.
    int m_file = -1;
    uint32_t m_generation = 0;
    // Between them.
    std::mutex m_lockTasks;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;  // guarded by m_lockTasks
    bool m_busy = false;                        // guarded by m_lockTasks
    bool m_stop = false;                        // guarded by m_lockTasks
    std::string m_error;                        // guarded by m_lockTasks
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
    TraceRecords Read(std::size_t limit) const;
    void Remove();

private:
    std::filesystem::path m_folder;
    int m_lock = -1;
};

// The journals below root whose writers are gone, each taken for this process.
std::vector<AbandonedJournal> ClaimAbandonedJournals(const std::filesystem::path& root);

// One journal file, as File > Open and canrx-cli import read it.
TraceRecords ReadJournalFile(const std::filesystem::path& path, std::size_t limit = TraceRecordLimit);

} // namespace canrx

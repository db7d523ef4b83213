#include "ReceiveJournal.h"

#include "platform/FileIo.h"
#include "platform/Translatable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace canrx {

namespace {

constexpr std::array<uint8_t, 8> Magic = {'C', 'A', 'N', 'R', 'X', 'J', '0', '1'};
constexpr const char* LockName = "lock";
constexpr const char* FolderPrefix = "journal-";
// Written when this much is buffered, whatever the flush timer says.
constexpr std::size_t BufferLimit = 64 * 1024;

std::filesystem::path FileOf(const std::filesystem::path& folder, int index)
{
    return folder / (std::string(index == 0 ? "a" : "b") + JournalExtension);
}

// Takes the folder's lock without waiting; -1 when its writer still holds it.
int TryLock(const std::filesystem::path& folder)
{
    const int lock = ::open((folder / LockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return -1;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return -1;
    }
    return lock;
}

struct JournalFile {
    uint32_t generation = 0;
    std::vector<RxTelegram> records;
};

Result ReadOne(const std::filesystem::path& path, JournalFile& file)
{
    const WholeFile whole = ReadWholeFile(path);
    if (!whole.result)
        return whole.result;
    const std::vector<uint8_t>& bytes = whole.bytes;
    if (bytes.size() < JournalHeaderSize || !std::equal(Magic.begin(), Magic.end(), bytes.begin()))
        return Result::Failure(
            Substituted(Translated("ReceiveJournal", "%1 is not a receive journal"), {path.string()}));
    file.generation = uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24;
    const std::size_t count = (bytes.size() - JournalHeaderSize) / RxTelegram::Size;
    file.records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* at = bytes.data() + JournalHeaderSize + i * RxTelegram::Size;
        file.records.push_back(RxTelegram::FromBytes(std::span<const uint8_t, RxTelegram::Size>(at, RxTelegram::Size)));
    }
    return Result::Success();
}

void KeepNewest(std::vector<RxTelegram>& records, std::size_t limit)
{
    if (records.size() > limit)
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(limit));
}

} // namespace

// ---- writing ------------------------------------------------------------------------

std::unique_ptr<JournalWriter> JournalWriter::Create(const std::filesystem::path& root, std::size_t recordsPerFile,
                                                     Result& result)
{
    std::error_code error;
    std::filesystem::create_directories(root, error);
    // The process id and the clock keep two windows, and two runs, apart.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::filesystem::path folder =
        root / (FolderPrefix + std::to_string(::getpid()) + "-"
                + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    if (!std::filesystem::create_directory(folder, error)) {
        result = Result::Failure(Substituted(Translated("ReceiveJournal", "cannot create the receive journal %1: %2"),
                                             {folder.string(), error.message()}));
        return nullptr;
    }
    const int lock = TryLock(folder);
    if (lock < 0) {
        const int lockError = errno;
        result = Result::Failure(Substituted(Translated("ReceiveJournal", "cannot lock the receive journal %1: %2"),
                                             {folder.string(), std::strerror(lockError)}));
        return nullptr;
    }
    std::unique_ptr<JournalWriter> writer(new JournalWriter(folder, lock, recordsPerFile));
    writer->Post([w = writer.get()] { w->StartFile(0); });
    result = writer->Sync();
    if (!result)
        return nullptr;
    return writer;
}

JournalWriter::JournalWriter(std::filesystem::path folder, int lock, std::size_t recordsPerFile)
    : m_folder(std::move(folder)), m_lock(lock), m_recordsPerFile(recordsPerFile == 0 ? 1 : recordsPerFile)
{
    m_buffer.reserve(BufferLimit + RxTelegram::Size);
    m_thread = std::thread([this] { Run(); });
}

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
        if (m_tasks.empty())
            return;  // stopped, and everything handed over is done
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_busy = true;
        guard.unlock();
        task();
        guard.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

void JournalWriter::Fail(const std::filesystem::path& path)
{
    const int error = errno;
    const std::lock_guard guard(m_lockTasks);
    if (m_error.empty())
        m_error = Substituted(Translated("ReceiveJournal", "cannot write the receive journal %1: %2"),
                              {path.string(), std::strerror(error)});
}

void JournalWriter::StartFile(int index)
{
    if (m_file >= 0)
        ::close(m_file);
    const std::filesystem::path path = FileOf(m_folder, index);
    m_file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_file < 0) {
        Fail(path);
        return;
    }
    std::array<uint8_t, JournalHeaderSize> header{};
    std::copy(Magic.begin(), Magic.end(), header.begin());
    const uint32_t generation = ++m_generation;
    for (int i = 0; i < 4; ++i)
        header[8 + i] = uint8_t(generation >> (8 * i));
    if (!WriteAll(m_file, header))
        Fail(path);
}

void JournalWriter::Append(const RxTelegram& record)
{
    if (m_discarded)
        return;
    if (m_recordsInFile == m_recordsPerFile) {
        // The other file starts afresh: the journal keeps this file's records and those
        // that follow, never more than two files' worth.
        Flush();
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

void JournalWriter::Flush()
{
    if (m_buffer.empty() || m_discarded)
        return;
    std::vector<uint8_t> bytes;
    bytes.reserve(BufferLimit + RxTelegram::Size);
    bytes.swap(m_buffer);
    Post([this, bytes = std::move(bytes)] {
        if (m_file >= 0 && !WriteAll(m_file, bytes))
            Fail(m_folder);
    });
}

Result JournalWriter::Sync()
{
    std::unique_lock guard(m_lockTasks);
    m_changed.wait(guard, [this] { return m_tasks.empty() && !m_busy; });
    return m_error.empty() ? Result::Success() : Result::Failure(m_error);
}

void JournalWriter::Restart()
{
    if (m_discarded)
        return;
    m_buffer.clear();
    m_recordsInFile = 0;
    Post([this, index = m_index] {
        std::error_code ignored;
        std::filesystem::remove(FileOf(m_folder, 1 - index), ignored);
        StartFile(index);
    });
}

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

AbandonedJournal::AbandonedJournal(AbandonedJournal&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_lock(std::exchange(other.m_lock, -1))
{
}

AbandonedJournal::~AbandonedJournal()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

TraceRecords AbandonedJournal::Read(std::size_t limit) const
{
    TraceRecords read;
    std::vector<JournalFile> files;
    for (int index = 0; index < 2; ++index) {
        JournalFile file;
        if (std::filesystem::exists(FileOf(m_folder, index)) && ReadOne(FileOf(m_folder, index), file))
            files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(),
              [](const JournalFile& a, const JournalFile& b) { return a.generation < b.generation; });
    for (JournalFile& file : files)
        read.records.insert(read.records.end(), file.records.begin(), file.records.end());
    KeepNewest(read.records, limit);
    return read;
}

void AbandonedJournal::Remove()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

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

TraceRecords ReadJournalFile(const std::filesystem::path& path, std::size_t limit)
{
    TraceRecords read;
    JournalFile file;
    read.result = ReadOne(path, file);
    if (!read.result)
        return read;
    read.records = std::move(file.records);
    KeepNewest(read.records, limit);
    return read;
}

} // namespace canrx

#include "ReceiveJournal.h"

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
    writer->Post([w = writer.get()] { w->StartFile(0); });
    return writer;
}

std::unique_ptr<JournalWriter> JournalWriter::Create(const std::filesystem::path& root, std::size_t recordsPerFile,
                                                     Result& result)
{
    std::unique_ptr<JournalWriter> writer = Open(root, recordsPerFile);
    result = writer->Sync();
    if (!result) {
        writer->Discard();
        return nullptr;
    }
    return writer;
}

JournalWriter::JournalWriter(std::filesystem::path root, std::filesystem::path folder, std::size_t recordsPerFile)
    : m_root(std::move(root)), m_folder(std::move(folder)), m_recordsPerFile(recordsPerFile == 0 ? 1 : recordsPerFile)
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

void JournalWriter::Fail(const std::string& message, int error)
{
    const std::lock_guard guard(m_lockTasks);
    if (m_health.writing)
        ++m_health.failures;
    m_health.writing = false;
    m_health.cause = JournalFailureCause(error);
    m_health.message = message;
}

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
        const int lockError = errno;
        Fail(Substituted(Translated("ReceiveJournal", "cannot lock the receive journal %1: %2"),
                         {m_folder.string(), JournalFailureCause(lockError)}),
             lockError);
        return false;
    }
    return true;
}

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
    std::copy(Magic.begin(), Magic.end(), header.begin());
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
    const int error = errno;
    // A record cut in the middle of the file would be damage to the reader: the file goes
    // back to its last whole record, and the next write starts there.
    if (::ftruncate(m_file, m_fileLength) != 0 || ::lseek(m_file, m_fileLength, SEEK_SET) != m_fileLength) {
        ::close(m_file);
        m_file = -1;
    }
    Fail(Substituted(Translated("ReceiveJournal", "cannot write the receive journal %1: %2"),
                     {FileOf(m_folder, m_fileIndex).string(), JournalFailureCause(error)}),
         error);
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
    Post([this, bytes = std::move(bytes)] { Write(bytes); });
}

Result JournalWriter::Sync()
{
    std::unique_lock guard(m_lockTasks);
    m_changed.wait(guard, [this] { return m_tasks.empty() && !m_busy; });
    return m_health.writing ? Result::Success() : Result::Failure(m_health.message);
}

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

// ---- reading ------------------------------------------------------------------------

bool IsPlausibleJournalRecord(std::span<const uint8_t, RxTelegram::Size> bytes)
{
    constexpr uint16_t KnownInfo = RxInfo::DlcMask | RxInfo::EventRecord | RxInfo::Trigger | RxInfo::Remote
                                 | RxInfo::Extended | RxInfo::SelfReceived | RxInfo::CanFd | RxInfo::BitRateSwitch;
    const RxTelegram record = RxTelegram::FromBytes(bytes);
    const uint16_t info = record.Info();
    if (info & ~KnownInfo)
        return false;
    const TimeStamp time = record.Time();
    if (!time.IsNoTime() && (time.milliseconds >= 1000 || time.microseconds >= 1000))
        return false;
    if (info & RxInfo::EventRecord) {
        switch (record.Kind()) {
        case EntryKind::Overrun:
        case EntryKind::Error:
        case EntryKind::Start:
        case EntryKind::Stop:
        case EntryKind::Pause:
        case EntryKind::Continue:
        case EntryKind::BusOff: break;
        default: return false;
        }
    }
    // No kind and no time: a hole in the file, not a telegram.
    return info != 0 || !time.IsZero();
}

namespace {

// Files are read in pieces of this size.
constexpr std::size_t PieceSize = 1 << 20;

// What one walk over a journal file found.
struct FileWalk {
    Result result;                        // the file could not be read (from where it says)
    std::optional<uint32_t> generation;   // empty when the header is damaged or missing
    bool headerDamaged = false;
    uint64_t records = 0;
    uint64_t damagedBytes = 0;
    uint64_t firstDamage = 0;  // offset in the file
    std::size_t damagedPlaces = 0;

    bool Damaged() const { return !result || headerDamaged || damagedBytes > 0; }
};

// Out of step, this many plausible records in a row are where the records go on: one
// alone is found by chance in a few hundred thousand places of noise, three hardly ever.
constexpr std::size_t RecordsInARow = 3;
// Bytes a walk wants ahead of where it stands (but at the end of the file): a record, and
// the records in a row that may start anywhere within it.
constexpr std::size_t Lookahead = (RecordsInARow + 1) * RxTelegram::Size;

// Returns false to end the walk early.
using RecordSink = std::function<bool(const RxTelegram& record)>;

// Walks the records as the pieces of a file arrive. Where a record is not plausible the
// walk goes on byte by byte until two records in a row are, so that records after a
// damaged or missing stretch are found again.
class RecordWalk {
public:
    explicit RecordWalk(const RecordSink& sink) : m_sink(sink) {}

    bool Take(std::span<const uint8_t> piece)
    {
        m_bytes.insert(m_bytes.end(), piece.begin(), piece.end());
        return Walk(false);
    }

    FileWalk Finish()
    {
        Walk(true);
        if (!m_inSync) {
            Damage(m_offset + m_bytes.size());
        } else if (!m_headerRead && !m_bytes.empty()) {
            // A header cut short: damage unless it is the start of one.
            const std::size_t compared = std::min(m_bytes.size(), Magic.size());
            m_walk.headerDamaged = !std::equal(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(compared),
                                               Magic.begin());
        }
        return std::move(m_walk);
    }

private:
    uint64_t Offset(std::size_t at) const { return m_offset + at; }

    bool Walk(bool atEnd)
    {
        if (m_stopped)
            return false;
        if (!m_headerRead) {
            if (m_bytes.size() < JournalHeaderSize)
                return true;
            m_headerRead = true;
            if (std::equal(Magic.begin(), Magic.end(), m_bytes.begin()))
                m_walk.generation = ReadU32(std::span<const uint8_t>(m_bytes), 8);
            else
                m_walk.headerDamaged = true;
            m_at = JournalHeaderSize;
        }
        for (;;) {
            const std::size_t left = m_bytes.size() - m_at;
            if (left < RxTelegram::Size || (!atEnd && left < Lookahead))
                break;  // more to come, or at the end a record cut short by a crash
            if (m_inSync) {
                if (!Plausible(m_at)) {
                    m_inSync = false;
                    m_damageStart = Offset(m_at);
                    continue;
                }
                // A plausible record before an implausible one may be the head of a record
                // cut short with the next record's start behind it: then the records go on
                // from within it.
                if (left >= 2 * RxTelegram::Size && !Plausible(m_at + RxTelegram::Size)) {
                    std::size_t from = m_at + 1;
                    while (from <= m_at + RxTelegram::Size && !StartsRecords(from, false))
                        ++from;
                    if (from <= m_at + RxTelegram::Size) {
                        m_damageStart = Offset(m_at);
                        m_at = from;
                        Damage(Offset(m_at));
                        continue;
                    }
                }
            } else {
                if (SkipZeros())
                    continue;
                if (!StartsRecords(m_at, atEnd)) {
                    ++m_at;
                    continue;
                }
                Damage(Offset(m_at));
                m_inSync = true;
            }
            ++m_walk.records;
            if (!m_sink(RxTelegram::FromBytes(std::span<const uint8_t, RxTelegram::Size>(m_bytes.data() + m_at,
                                                                                          RxTelegram::Size)))) {
                m_stopped = true;
                return false;
            }
            m_at += RxTelegram::Size;
        }
        // What is walked need not stay: only the bytes from m_at on are kept.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at));
        m_offset += m_at;
        m_at = 0;
        return true;
    }

    // Where records start again: as many plausible records in a row as RecordsInARow, or
    // at the end of the file as many as there are, if they stand where the writer put
    // records (fewer in a row are found by chance where zeros meet a record).
    bool StartsRecords(std::size_t at, bool atEnd) const
    {
        std::size_t count = 0;
        for (; count < RecordsInARow && at + (count + 1) * RxTelegram::Size <= m_bytes.size(); ++count) {
            if (!Plausible(at + count * RxTelegram::Size))
                return false;
        }
        const bool onGrid = (Offset(at) - JournalHeaderSize) % RxTelegram::Size == 0;
        return count == RecordsInARow || (atEnd && count > 0 && onGrid);
    }

    bool Plausible(std::size_t at) const
    {
        return IsPlausibleJournalRecord(std::span<const uint8_t, RxTelegram::Size>(m_bytes.data() + at, RxTelegram::Size));
    }

    // Out of step, a stretch of zeros (a hole in a sparse file) is passed in one step up to
    // where a record could end on its first byte that is not zero.
    bool SkipZeros()
    {
        if (m_bytes[m_at] != 0)
            return false;
        const auto nonZero = std::find_if(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), m_bytes.end(),
                                          [](uint8_t b) { return b != 0; });
        const std::size_t next = static_cast<std::size_t>(nonZero - m_bytes.begin());
        if (next - m_at < RxTelegram::Size)
            return false;
        m_at = next - (RxTelegram::Size - 1);
        return true;
    }

    void Damage(uint64_t end)
    {
        if (m_walk.damagedPlaces++ == 0)
            m_walk.firstDamage = m_damageStart;
        m_walk.damagedBytes += end - m_damageStart;
    }

    const RecordSink& m_sink;
    std::vector<uint8_t> m_bytes;  // the part of the file not walked yet
    std::size_t m_at = 0;          // where the walk stands in m_bytes
    uint64_t m_offset = 0;         // the offset of m_bytes[0] in the file
    bool m_headerRead = false;
    bool m_inSync = true;
    bool m_stopped = false;
    uint64_t m_damageStart = 0;
    FileWalk m_walk;
};

FileWalk WalkFile(const std::filesystem::path& path, const RecordSink& sink)
{
    RecordWalk walk(sink);
    const Result read = ReadFileInPieces(path, PieceSize, [&](std::span<const uint8_t> piece) { return walk.Take(piece); });
    FileWalk walked = walk.Finish();
    if (!read)
        walked.result = read;
    return walked;
}

// What went wrong with one file, naming it; empty when it was read whole.
std::string DamageText(const std::filesystem::path& path, const FileWalk& walk)
{
    std::vector<std::string> causes;
    if (!walk.result)
        causes.push_back(walk.result.Message());
    if (walk.headerDamaged)
        causes.push_back(Substituted(Translated("ReceiveJournal", "the header of %1 is damaged"), {path.string()}));
    if (walk.damagedBytes > 0)
        causes.push_back(Substituted(
            Translated("ReceiveJournal", "%1: %2 bytes are not records of the journal (%3 places, the first at byte %4)"),
            {path.string(), std::to_string(walk.damagedBytes), std::to_string(walk.damagedPlaces),
             std::to_string(walk.firstDamage)}));
    std::string text;
    for (const std::string& cause : causes)
        text += (text.empty() ? "" : "; ") + cause;
    return text;
}

// Keeps the newest `limit` records of those handed to it, in a ring that never grows
// beyond the limit.
class NewestRecords {
public:
    explicit NewestRecords(std::size_t limit) : m_limit(limit) {}

    void Add(const RxTelegram& record)
    {
        if (m_limit == 0)
            return;
        if (m_records.size() < m_limit) {
            m_records.push_back(record);
            return;
        }
        m_records[m_next] = record;
        m_next = (m_next + 1) % m_limit;
    }

    std::vector<RxTelegram> Take()
    {
        std::rotate(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(m_next), m_records.end());
        m_next = 0;
        return std::move(m_records);
    }

private:
    std::size_t m_limit;
    std::vector<RxTelegram> m_records;
    std::size_t m_next = 0;  // the oldest record once the ring is full
};

// The generation in a file's header; empty when the header is damaged or missing.
std::optional<uint32_t> ReadGeneration(const std::filesystem::path& path)
{
    std::array<uint8_t, JournalHeaderSize> header{};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size())
        || !std::equal(Magic.begin(), Magic.end(), header.begin()))
        return std::nullopt;
    return ReadU32(header, 8);
}

// The time of a file's first record, to order two files whose headers cannot.
std::optional<TimeStamp> FirstRecordTime(const std::filesystem::path& path)
{
    std::optional<TimeStamp> first;
    WalkFile(path, [&](const RxTelegram& record) {
        first = record.Time();
        return false;
    });
    return first;
}

} // namespace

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
    struct File {
        std::filesystem::path path;
        uint64_t order = 0;
    };
    std::vector<File> files;
    bool headersOrder = true;
    for (int index = 0; index < 2; ++index) {
        const std::filesystem::path path = FileOf(m_folder, index);
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !error)
            continue;
        const std::optional<uint32_t> generation = ReadGeneration(path);
        headersOrder = headersOrder && generation.has_value();
        files.push_back({path, generation.value_or(0)});
    }
    if (!headersOrder) {
        for (File& file : files) {
            const std::optional<TimeStamp> first = FirstRecordTime(file.path);
            file.order = first ? first->TotalMicros() : 0;
        }
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.order < b.order; });

    TraceRecords read;
    NewestRecords newest(limit);
    for (const File& file : files) {
        const FileWalk walk = WalkFile(file.path, [&](const RxTelegram& record) {
            newest.Add(record);
            return true;
        });
        const std::string damage = DamageText(file.path, walk);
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
    NewestRecords newest(limit);
    const FileWalk walk = WalkFile(path, [&](const RxTelegram& record) {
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
    read.stopReason = read.result ? DamageText(path, walk) : std::string();
    return read;
}

std::string JournalDamageReport(std::size_t readCount, const std::string& cause)
{
    return Substituted(Translated("ReceiveJournal", "%1 telegrams could be read; the rest of the journal is damaged: %2"),
                       {std::to_string(readCount), cause});
}

} // namespace canrx

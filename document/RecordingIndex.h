#pragma once
// A recording of one or more logs of any size, held as an index instead of as telegrams.
// One pass through the files notes, every few thousand records, where each file's reader
// can start again (LogReader::ResumePoint) and how far the merge of the files had got, so
// that any stretch of the recording is read again from the files when it is wanted, in
// about the time a few thousand records take. Several files are one recording merged by
// time, as LogMerge merges them; a channel choice keeps the records of one channel.
//
// What it holds grows with the file by some 100 bytes per 4096 records: 100 million
// telegrams take a few megabytes. Qt-free; one thread at a time.

#include "document/LogFormat.h"
#include "document/LogMerge.h"
#include "platform/Result.h"
#include "store/PagedScroll.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

class TimeZoneInfo;

class RecordingIndex {
public:
    // Merged records between two places noted for the recording.
    static constexpr std::size_t StretchRecords = 4096;

    // Whether a file of the format can be indexed: its readers can start again within it.
    static bool CanIndex(const LogFormat& format) { return format.openReaderAt != nullptr && !format.isDocument; }
    // Whether the file is of such a format and laid out so that its reader can start again.
    static bool CanIndex(const std::filesystem::path& path, const TimeZoneInfo& zone);

    // Opens the files for the pass. Fails, naming the file, when one cannot be read or is
    // of a format that cannot be indexed.
    static std::unique_ptr<RecordingIndex> Open(const std::vector<std::filesystem::path>& paths,
                                                LogChannelChoice channels, const TimeZoneInfo& zone, Result& result);
    ~RecordingIndex();
    RecordingIndex(const RecordingIndex&) = delete;
    RecordingIndex& operator=(const RecordingIndex&) = delete;

    // The pass: reads on by up to `maximum` records of the files and appends those of the
    // chosen channels to `taken`. False once every file is read to its end.
    bool IndexMore(std::vector<LogRecord>& taken, std::size_t maximum);
    bool Complete() const { return m_complete; }
    // Records of the chosen channels the pass has met so far.
    uint64_t RecordCount() const { return m_taken; }
    // How far the pass got through the files' bytes, for a progress bar.
    uint64_t BytesRead() const;
    uint64_t BytesTotal() const;
    // What the pass left out or could not read, a line per cause, each naming its file,
    // in the words an import uses; empty while nothing was.
    std::vector<std::string> Warnings() const;
    const std::vector<std::filesystem::path>& Paths() const { return m_paths; }
    const LogChannelChoice& Channels() const { return m_channels; }

    // ---- files that change ----
    // Whether a file's size is another than when the pass last read it: a log still being
    // written grew; one that shrank was cut or replaced, and `file` names it.
    enum class FileChange { None, Grew, Shrank };
    FileChange CheckFiles(std::filesystem::path& file) const;
    // After the pass reached the files' ends: it goes on from there (IndexMore) over what
    // the files gained since, as `tail -f` follows a log.
    Result ReadOn();

    // Records `first` .. `first + count - 1` of the chosen channels, read again from the
    // files; fewer at the end of what the pass has met. A failure names the file that
    // could no longer be read (it changed or went away).
    Result ReadRecords(uint64_t first, std::size_t count, std::vector<LogRecord>& out) const;

private:
    // A place where one file's reader can start again: after `records` of its records;
    // no point: the file's start.
    struct FilePlace {
        uint64_t records = 0;
        std::optional<LogResumePoint> point;
    };
    struct File {
        std::filesystem::path path;
        const LogFormat* format = nullptr;
        std::vector<FilePlace> places;
        uint64_t size = 0;       // the file's size when the pass last read on
        uint64_t consumed = 0;   // records taken by merges the pass ended before this one
    };
    // Where the merge stood before a stretch: the records of the chosen channels before
    // it, and for each file the records the merge had taken from it and the time a record
    // without one sorts at.
    struct Stretch {
        uint64_t taken = 0;
        std::vector<uint64_t> consumed;
        std::vector<uint64_t> lastMicros;
    };
    class NotingReader;

    RecordingIndex() = default;
    std::unique_ptr<LogReader> OpenFileAt(std::size_t file, uint64_t records, Result& result) const;

    std::vector<std::filesystem::path> m_paths;
    LogChannelChoice m_channels;
    std::vector<File> m_files;
    std::vector<Stretch> m_stretches;
    std::unique_ptr<LogMerge> m_pass;
    uint64_t m_merged = 0;
    uint64_t m_taken = 0;
    bool m_complete = false;
    std::vector<LogRecord> m_scratch;
};

// The records of a recording as a store takes them (with their channel when every
// channel is shown, as an import gives them): the source of a store's paged scroll list.
class RecordingRecords final : public ScrollRecordSource {
public:
    explicit RecordingRecords(std::unique_ptr<RecordingIndex> index) : m_index(std::move(index)) {}

    RecordingIndex& Index() { return *m_index; }
    const RecordingIndex& Index() const { return *m_index; }
    RxTelegram StoreForm(const LogRecord& record) const;
    bool ReadRecords(uint64_t first, std::size_t count, std::vector<RxTelegram>& out,
                     std::string& failure) const override;

private:
    std::unique_ptr<RecordingIndex> m_index;
    mutable std::vector<LogRecord> m_scratch;
};

} // namespace canrx

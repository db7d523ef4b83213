/*
 * Keeps a recording of log files as an index from which any part can be read again. Open wraps
 * each file's reader in a NotingReader, which notes resume places in that file's File entry while
 * the merge reads. IndexMore drives the merge and notes a Stretch every StretchRecords merged
 * records, holding each file's consumed count and last time. ReadRecords works back from a
 * Stretch: OpenFileAt starts each file at its nearest noted place, and a SkippingReader passes
 * over records up to where the merge stood. ReadOn swaps a finished merge for new readers that
 * skip what was already merged, so the pass can go on over files that grew.
 */
#include "document/RecordingIndex.h"

#include "platform/Translatable.h"

#include <algorithm>

namespace canrx {

namespace {

// A file's places are noted no closer than this: a reader that can start again after
// every piece it reads would otherwise note one per Read.
constexpr uint64_t FilePlaceSpacing = 2048;

// A reader that passes over its first `skip` records: a file's reader opened at a place
// before the record the merge stood at.
class SkippingReader final : public LogReader {
public:
    SkippingReader(std::unique_ptr<LogReader> inner, uint64_t skip) : m_inner(std::move(inner)), m_skip(skip) {}

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        // Discards in pieces of at most 4096 records so that a long skip never holds more than
        // that in memory. If the file ends before the skip is used up, the reader reports no more
        // records.
        while (m_skip > 0) {
            m_scratch.clear();
            const bool more = m_inner->Read(m_scratch, std::size_t(std::min<uint64_t>(m_skip, 4096)));
            m_skip -= std::min<uint64_t>(m_skip, m_scratch.size());
            if (!more)
                return false;
        }
        return m_inner->Read(out, maximum);
    }
    const LogReadReport& Report() const override { return m_inner->Report(); }
    Result Failure() const override { return m_inner->Failure(); }
    uint64_t BytesRead() const override { return m_inner->BytesRead(); }
    uint64_t BytesTotal() const override { return m_inner->BytesTotal(); }

private:
    std::unique_ptr<LogReader> m_inner;
    uint64_t m_skip = 0;
    std::vector<LogRecord> m_scratch;
};

} // namespace

// The pass's reader of one file: notes the places where it can start again as it goes.
class RecordingIndex::NotingReader final : public LogReader {
public:
    // `records` were read from the file before the inner reader's place, of which it
    // passes over the first `skip`.
    NotingReader(std::unique_ptr<LogReader> inner, File& file, uint64_t records = 0, uint64_t skip = 0)
        : m_inner(std::move(inner)), m_file(file), m_records(records), m_skip(skip)
    {
    }

    // m_records counts every record this file has given from its start, skipped ones included,
    // because the inner reader begins at a place that already lies `records` into the file.
    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        while (m_skip > 0) {
            m_scratch.clear();
            const bool more = m_inner->Read(m_scratch, std::size_t(std::min<uint64_t>(m_skip, 4096)));
            m_skip -= std::min<uint64_t>(m_skip, m_scratch.size());
            m_records += m_scratch.size();
            if (!more)
                return false;
        }
        const std::size_t before = out.size();
        const bool more = m_inner->Read(out, maximum);
        m_records += out.size() - before;
        // Tries to note a place only while the file goes on and only once 2048 records have passed
        // since the last one. Example: last place at 0, 2100 records read, so a ResumePoint is
        // asked for. If none is given, nothing is noted and the next Read tries again.
        // places.back() is valid because Open and ReadOn give each file at least one place.
        if (more && m_records - m_file.places.back().records >= FilePlaceSpacing)
            if (std::optional<LogResumePoint> point = m_inner->ResumePoint())
                m_file.places.push_back({m_records, std::move(*point)});
        return more;
    }
    const LogReadReport& Report() const override { return m_inner->Report(); }
    Result Failure() const override { return m_inner->Failure(); }
    uint64_t BytesRead() const override { return m_inner->BytesRead(); }
    uint64_t BytesTotal() const override { return m_inner->BytesTotal(); }
    std::string SkippedText(std::string_view formatName) const override { return m_inner->SkippedText(formatName); }

private:
    std::unique_ptr<LogReader> m_inner;
    File& m_file;
    uint64_t m_records = 0;
    uint64_t m_skip = 0;
    std::vector<LogRecord> m_scratch;
};

// Any failing step returns null with `result` set, either by the detecting or opening call or
// here, naming the file.
std::unique_ptr<RecordingIndex> RecordingIndex::Open(const std::vector<std::filesystem::path>& paths,
                                                     LogChannelChoice channels, const TimeZoneInfo& zone,
                                                     Result& result)
{
    std::unique_ptr<RecordingIndex> index(new RecordingIndex);
    index->m_paths = paths;
    index->m_channels = channels;
    // m_files is sized before any File& is handed out. NotingReader keeps that reference, so the
    // vector must not be resized afterwards.
    index->m_files.resize(paths.size());
    std::vector<std::unique_ptr<LogReader>> readers;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const LogFormat* format = DetectLogFormat(paths[i], result);
        if (!format)
            return nullptr;
        if (!CanIndex(*format)) {
            result = Result::Failure(Substituted(Translated("RecordingIndex", "%1: a %2 file is not read in pieces"),
                                                 {paths[i].string(), std::string(format->name)}));
            return nullptr;
        }
        std::unique_ptr<LogReader> reader = OpenLogReader(*format, paths[i], zone, result);
        if (!reader)
            return nullptr;
        if (!reader->CanResume()) {
            result = Result::Failure(Substituted(
                Translated("RecordingIndex", "%1: this %2 file is laid out so that it cannot be read in pieces"),
                {paths[i].string(), std::string(format->name)}));
            return nullptr;
        }
        File& file = index->m_files[i];
        file.path = paths[i];
        file.format = format;
        // The first place has records 0 and no point, meaning the file's start. OpenFileAt depends
        // on it.
        file.places.push_back({});
        file.size = reader->BytesTotal();
        readers.push_back(std::make_unique<NotingReader>(std::move(reader), file));
    }
    index->m_pass = std::make_unique<LogMerge>(std::move(readers));
    result = Result::Success();
    return index;
}

bool RecordingIndex::CanIndex(const std::filesystem::path& path, const TimeZoneInfo& zone)
{
    // The reason for a refusal is thrown away: only the yes or no matters here.
    Result why;
    const LogFormat* format = DetectLogFormat(path, why);
    if (!format || !CanIndex(*format))
        return false;
    const std::unique_ptr<LogReader> reader = OpenLogReader(*format, path, zone, why);
    return reader && reader->CanResume();
}

RecordingIndex::~RecordingIndex() = default;

bool RecordingIndex::IndexMore(std::vector<LogRecord>& taken, std::size_t maximum)
{
    std::size_t read = 0;
    while (!m_complete && read < maximum) {
        // The second condition keeps a read that returned no records from noting the same stretch
        // twice.
        const std::size_t intoStretch = std::size_t(m_merged % StretchRecords);
        if (intoStretch == 0 && m_stretches.size() * StretchRecords == m_merged) {
            Stretch stretch{m_taken, {}, {}};
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                // The count includes merges that ReadOn ended, so a Stretch counts from each
                // file's start, not from the start of the current merge.
                stretch.consumed.push_back(m_files[i].consumed + m_pass->RecordsOf(i));
                stretch.lastMicros.push_back(m_pass->LastMicrosOf(i));
            }
            m_stretches.push_back(std::move(stretch));
        }
        m_scratch.clear();
        // The request is capped so that no read crosses a stretch boundary. Example: with m_merged
        // at 5000, intoStretch is 904, so at most 3192 records are asked for.
        const bool more = m_pass->Read(m_scratch, std::min(maximum - read, StretchRecords - intoStretch));
        // m_merged counts every merged record and decides where stretches fall. m_taken counts
        // only the chosen channels.
        m_merged += m_scratch.size();
        read += m_scratch.size();
        for (LogRecord& record : m_scratch) {
            if (!m_channels.Takes(record.channel))
                continue;
            taken.push_back(std::move(record));
            ++m_taken;
        }
        m_complete = !more;
    }
    return !m_complete;
}

uint64_t RecordingIndex::BytesRead() const
{
    uint64_t bytes = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        bytes += m_complete ? m_pass->Input(i).BytesTotal() : m_pass->Input(i).BytesRead();
    return bytes;
}

uint64_t RecordingIndex::BytesTotal() const
{
    uint64_t bytes = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        bytes += m_pass->Input(i).BytesTotal();
    return bytes;
}

std::vector<std::string> RecordingIndex::Warnings() const
{
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const LogReader& reader = m_pass->Input(i);
        // A Result that tests false is a failure, so only real failures are listed.
        if (const Result failure = reader.Failure(); !failure)
            warnings.push_back(failure.Message());
        if (const std::string skipped = reader.SkippedText(m_files[i].format->name); !skipped.empty())
            warnings.push_back(m_files[i].path.string() + ": " + skipped);
    }
    return warnings;
}

RecordingIndex::FileChange RecordingIndex::CheckFiles(std::filesystem::path& changed) const
{
    FileChange change = FileChange::None;
    for (const File& file : m_files) {
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(file.path, error);
        // A file that cannot be sized any more counts as shrunk. Shrank is returned as soon as one
        // file shows it, even if another grew.
        if (error || size < file.size) {
            changed = file.path;
            return FileChange::Shrank;
        }
        if (size > file.size)
            change = FileChange::Grew;
    }
    return change;
}

Result RecordingIndex::ReadOn()
{
    // While the pass is still reading, there is nothing to follow, and nothing changes.
    if (!m_complete)
        return Result::Success();
    // Each file's reader starts again at its last place and passes over what the pass
    // took after it; the merge goes on as this one would have.
    std::vector<std::unique_ptr<LogReader>> readers;
    std::vector<uint64_t> lastMicros;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        File& file = m_files[i];
        // The records merged so far from this file, counted from its start. The reader opened at
        // `place` must pass over the difference.
        const uint64_t consumed = file.consumed + m_pass->RecordsOf(i);
        const FilePlace& place = file.places.back();
        Result opened;
        std::unique_ptr<LogReader> reader = place.point ? file.format->openReaderAt(file.path, *place.point, opened)
                                                        : file.format->openReader(file.path, opened);
        // Returning here leaves m_pass and m_complete as they were, so a later ReadOn can try
        // again.
        if (!reader)
            return opened;
        // The new size becomes the base that CheckFiles compares against.
        file.size = reader->BytesTotal();
        readers.push_back(std::make_unique<NotingReader>(std::move(reader), file, place.records, consumed - place.records));
        lastMicros.push_back(m_pass->LastMicrosOf(i));
    }
    // This runs only after every reader is open and before m_pass is replaced, because RecordsOf
    // must still read the old merge.
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_files[i].consumed += m_pass->RecordsOf(i);
    m_pass = std::make_unique<LogMerge>(std::move(readers));
    // Carries each file's last time over, so records without one sort as they would have in the
    // old merge.
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_pass->SetLastMicros(i, lastMicros[i]);
    m_complete = false;
    return Result::Success();
}

std::unique_ptr<LogReader> RecordingIndex::OpenFileAt(std::size_t file, uint64_t records, Result& result) const
{
    const File& source = m_files[file];
    // Picks the last place at or before `records`. places rises in records, and its first entry is
    // 0, so `after - 1` always exists. Example: places 0, 2100, 4300 and records 3000 give place
    // 2100 and a skip of 900.
    const auto after = std::upper_bound(source.places.begin(), source.places.end(), records,
                                        [](uint64_t wanted, const FilePlace& place) { return wanted < place.records; });
    const FilePlace& place = *(after - 1);
    std::unique_ptr<LogReader> reader = place.point
                                            ? source.format->openReaderAt(source.path, *place.point, result)
                                            : source.format->openReader(source.path, result);
    if (!reader)
        return nullptr;
    return std::make_unique<SkippingReader>(std::move(reader), records - place.records);
}

Result RecordingIndex::ReadRecords(uint64_t first, std::size_t count, std::vector<LogRecord>& out) const
{
    if (first >= m_taken || count == 0 || m_stretches.empty())
        return Result::Success();
    // count is clamped to what the pass has met. Records are appended to `out`, so `wanted` below
    // counts from its current size.
    count = std::size_t(std::min<uint64_t>(count, m_taken - first));
    // The last stretch that starts at or before the first record wanted: with a channel
    // choice several may start at the same record, and the last is the nearest.
    const auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), first,
                                        [](uint64_t wanted, const Stretch& stretch) { return wanted < stretch.taken; });
    // Example: stretches with taken 0, 4000, 8100 and 12000, and `first` 10000. The stretch at
    // 8100 is chosen, and 1900 chosen-channel records are skipped.
    const Stretch& stretch = *(after - 1);
    std::vector<std::unique_ptr<LogReader>> readers;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        Result opened;
        std::unique_ptr<LogReader> reader = OpenFileAt(i, stretch.consumed[i], opened);
        if (!reader)
            return opened;
        readers.push_back(std::move(reader));
    }
    LogMerge merge(std::move(readers));
    for (std::size_t i = 0; i < m_files.size(); ++i)
        merge.SetLastMicros(i, stretch.lastMicros[i]);

    uint64_t skip = first - stretch.taken;
    std::vector<LogRecord> piece;
    const std::size_t wanted = out.size() + count;
    bool more = true;
    while (more && out.size() < wanted) {
        piece.clear();
        more = merge.Read(piece, StretchRecords);
        for (LogRecord& record : piece) {
            if (!m_channels.Takes(record.channel))
                continue;
            // Only chosen-channel records count toward the skip, just as Stretch::taken counts
            // only them.
            if (skip > 0) {
                --skip;
                continue;
            }
            out.push_back(std::move(record));
            if (out.size() == wanted)
                break;
        }
    }
    // A reader's own failure is reported before the shortfall check, because it names the real
    // cause.
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (const Result failure = merge.Input(i).Failure(); !failure)
            return failure;
    // Falling short of a count the pass already met means the records can no longer be found where
    // they were.
    if (out.size() < wanted)
        return Result::Failure(
            Substituted(Translated("RecordingIndex", "%1 holds fewer records than when it was read: it has changed"),
                        {m_paths.front().string()}));
    return Result::Success();
}

RxTelegram RecordingRecords::StoreForm(const LogRecord& record) const
{
    // A window that holds one channel needs no word of where a row came from.
    return m_index->Channels().channel ? record.telegram : StoreRecord(record);
}

bool RecordingRecords::ReadRecords(uint64_t first, std::size_t count, std::vector<RxTelegram>& out,
                                   std::string& failure) const
{
    // m_scratch is reused between calls. `out` is changed only after a successful read, so a
    // failure leaves it as it was.
    m_scratch.clear();
    const Result read = m_index->ReadRecords(first, count, m_scratch);
    if (!read) {
        failure = read.Message();
        return false;
    }
    out.reserve(out.size() + m_scratch.size());
    for (const LogRecord& record : m_scratch)
        out.push_back(StoreForm(record));
    return true;
}

} // namespace canrx

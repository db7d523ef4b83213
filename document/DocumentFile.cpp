#include "DocumentFile.h"

#include "document/Archive.h"
#include "store/TelegramStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace canrx {

namespace {

// ---- entry records ------------------------------------------------------------------

bool IsCanFd(FrameType type)
{
    return type == FrameType::CanFd || type == FrameType::CanFdBitRateSwitch;
}

void WriteStamp(ArchiveWriter& out, const TimeStamp& stamp)
{
    out.U32(stamp.seconds);
    out.U16(stamp.milliseconds);
    out.U16(stamp.microseconds);
}

TimeStamp ReadStamp(ArchiveReader& in)
{
    TimeStamp stamp;
    stamp.seconds = in.U32();
    stamp.milliseconds = in.U16();
    stamp.microseconds = in.U16();
    return stamp;
}

void WriteEntry(ArchiveWriter& out, const ListEntry& e)
{
    out.U32(e.number);
    out.U32(e.count);
    WriteStamp(out, e.time);
    WriteStamp(out, e.deltaTime);
    out.U32(static_cast<uint32_t>(e.kind));
    out.U8(e.errorCode);
    out.U32(e.extended);
    out.U32(e.identifier);
    out.U32(static_cast<uint32_t>(e.frameType));
    out.U32(e.selfReceived);
    out.U8(e.dlc);
    out.Bytes(std::span(e.data).first(IsCanFd(e.frameType) ? 64 : 8));
    out.Bytes(e.reserved2);
    out.U32(uint32_t(e.flags) | (uint32_t(e.subIndex) << 16));
    out.U8(e.decodeGroup);
    out.U32(e.textColour);
    out.String(e.decodedText);
}

void ReadEntry(ArchiveReader& in, ListEntry& e)
{
    e.number = in.U32();
    e.count = in.U32();
    e.time = ReadStamp(in);
    e.deltaTime = ReadStamp(in);
    e.kind = static_cast<EntryKind>(in.U32());
    e.errorCode = in.U8();
    e.extended = in.U32();
    e.identifier = in.U32();
    e.frameType = static_cast<FrameType>(in.U32());
    e.selfReceived = in.U32();
    e.dlc = in.U8();
    e.data.fill(0);
    in.Bytes(std::span(e.data).first(IsCanFd(e.frameType) ? 64 : 8));
    in.Bytes(e.reserved2);
    const uint32_t flags = in.U32();
    e.flags = static_cast<uint16_t>(flags);
    e.subIndex = static_cast<uint16_t>(flags >> 16);
    e.decodeGroup = in.U8();
    e.textColour = in.U32();
    e.decodedText = in.String();
}

// Entries of schemas 1 to 5: no microseconds, no count, no flags or texts.
void ReadOldEntry(ArchiveReader& in, uint16_t schema, uint32_t windowTextColour, ListEntry& e)
{
    e = ListEntry();
    e.number = in.U32();
    e.time.seconds = in.U32();
    e.time.milliseconds = in.U16();
    e.time.microseconds = 0;
    e.deltaTime.seconds = in.U32();
    e.deltaTime.milliseconds = in.U16();
    e.deltaTime.microseconds = 0;
    if (schema >= 4) {
        e.kind = static_cast<EntryKind>(in.U32());
        e.errorCode = in.U8();
    } else if (schema == 3) {
        const uint32_t overrun = in.U32();
        const uint32_t error = in.U32();
        e.errorCode = in.U8();
        e.kind = error ? EntryKind::Error : overrun ? EntryKind::Overrun : EntryKind::Message;
    } else {
        e.kind = in.U32() ? EntryKind::Overrun : EntryKind::Message;
    }
    e.extended = in.U32();
    e.identifier = in.U32();
    e.frameType = static_cast<FrameType>(in.U32());
    e.dlc = in.U8();
    in.Bytes(std::span(e.data).first(8));
    e.textColour = windowTextColour;
}

// ---- the file's layout --------------------------------------------------------------

struct StoredStatistics {
    uint32_t key = 0;
    IntervalStatistics statistics;
};

struct StoreSettings {
    bool hasSettings = false;  // schema 1 files end after the lists
    uint32_t recordInteractions = 1;
    uint32_t recordErrorFrames = 1;
    uint32_t telegramLimit = TelegramStore::DefaultTelegramLimit;
    TriggerSettings trigger;
    bool hasTail = false;      // trigger number, marks: schema 6
    uint32_t triggerNumber = 0xFFFFFFFFu;
    uint32_t markChanges = 1;
    uint32_t markColour = 0;
};

// Where each section of a checked file starts, and the small sections themselves.
struct Layout {
    uint16_t schema = DocumentSchema;
    std::size_t scrollOffset = 0;
    uint32_t scrollCount = 0;
    uint32_t telegramCounter = 0;
    std::size_t overwriteOffset = 0;
    uint32_t overwriteCount = 0;
    StoreSettings settings;
    bool hasFilter = false;
    IdentifierFilterBlock filter;
    bool hasNames = false;
    std::size_t scrollNamesOffset = 0;
    std::size_t overwriteNamesOffset = 0;
    std::vector<StoredStatistics> statistics;
};

void WriteFilter(ArchiveWriter& out, const IdentifierFilterBlock& f)
{
    out.U8(f.maskOn);
    out.U16(f.mask);
    out.U16(f.value);
    out.U8(f.mask2On);
    out.U16(f.mask2);
    out.U16(f.value2);
    out.U8(f.listEdited);
    out.Bytes(f.accepted);
    out.U8(f.enabled);
}

IdentifierFilterBlock ReadFilter(ArchiveReader& in)
{
    IdentifierFilterBlock f;
    f.maskOn = in.U8();
    f.mask = in.U16();
    f.value = in.U16();
    f.mask2On = in.U8();
    f.mask2 = in.U16();
    f.value2 = in.U16();
    f.listEdited = in.U8();
    in.Bytes(f.accepted);
    f.enabled = in.U8();
    return f;
}

void WriteTrigger(ArchiveWriter& out, const TriggerSettings& t)
{
    out.U32(t.enabled);
    out.U32(t.condition);
    out.U32(t.behaviour);
    out.U16(t.after);
    out.U32(t.identifierType);
    out.U32(t.identifier);
    out.U32(t.remote);
    out.U8(t.dlc);
    out.Bytes(t.data);
}

void ReadTriggerStart(ArchiveReader& in, TriggerSettings& t)
{
    t.enabled = in.U32();
    t.condition = in.U32();
    t.behaviour = in.U32();
    t.after = in.U16();
    t.identifierType = in.U32();
    t.identifier = in.U32();
}

void ReadTriggerEnd(ArchiveReader& in, TriggerSettings& t)
{
    t.remote = in.U32();
    t.dlc = in.U8();
    in.Bytes(t.data);
}

void WriteStatistics(ArchiveWriter& out, const TelegramStore& store)
{
    std::vector<std::pair<uint32_t, IntervalStatistics>> records;
    for (uint32_t number = 1; number <= store.OverwriteGroupCount(); ++number) {
        if (const auto statistics = store.GetStatistics(number))
            records.emplace_back(number, *statistics);
    }
    out.U32(static_cast<uint32_t>(records.size()));
    for (const auto& [key, s] : records) {
        out.U32(key);
        WriteStamp(out, s.Minimum());
        WriteStamp(out, s.Maximum());
        WriteStamp(out, s.Average());
        out.U64(s.SumMicros());
        out.U32(s.Count());
    }
    for (const auto& [key, s] : records) {
        WriteStamp(out, s.StandardDeviation());
        out.F64(s.MeanCopy());
        out.F64(s.Mean());
        out.F64(s.Variance());
    }
}

// A section count no file of this size can hold is damage, not a reason to allocate.
bool CountFits(const ArchiveReader& in, uint32_t count, std::size_t minimumBytesEach)
{
    return in.Ok() && in.Remaining() / minimumBytesEach >= count;
}

constexpr std::size_t MinimumEntryBytes = 77;      // schema 6 record with an empty text
constexpr std::size_t MinimumOldEntryBytes = 39;   // schema 1 and 2 records
constexpr std::size_t StatisticsRecordBytes = 34 + 32;

std::string Damaged(const char* section)
{
    return std::string("the file is damaged or truncated (") + section + ")";
}

// Walks the whole file without keeping rows. Everything a load needs besides the rows
// ends up in the layout; an error text when the file cannot be loaded.
std::string Scan(std::span<const uint8_t> bytes, Layout& layout)
{
    ArchiveReader in(bytes);
    const auto documentClass = in.ClassRecord();
    if (!documentClass || documentClass->name != DocumentDataClassName)
        return "not a CMR document";
    const auto storeClass = in.ClassRecord();
    if (!storeClass || storeClass->name != StoreClassName)
        return "not a CMR document";
    const uint16_t schema = storeClass->schema;
    if (documentClass->schema > DocumentSchema || schema > DocumentSchema)
        return "the file was written by a newer program version (schema "
             + std::to_string(std::max(documentClass->schema, schema)) + ")";
    if (documentClass->schema == 0 || schema == 0)
        return "not a CMR document (schema 0)";
    layout.schema = schema;
    const bool current = schema == DocumentSchema;
    ListEntry entry;
    auto skipEntries = [&](uint32_t count) {
        for (uint32_t i = 0; i < count && in.Ok(); ++i) {
            if (current)
                ReadEntry(in, entry);
            else
                ReadOldEntry(in, schema, 0, entry);
        }
    };
    const std::size_t minimumEntry = current ? MinimumEntryBytes : MinimumOldEntryBytes;

    if (!current) {
        in.U32();  // not used by this program
        layout.settings.recordInteractions = in.U32();
    }
    layout.scrollCount = in.U32();
    if (!CountFits(in, layout.scrollCount, minimumEntry))
        return Damaged("scroll list");
    layout.scrollOffset = in.Offset();
    skipEntries(layout.scrollCount);
    layout.telegramCounter = in.U32();
    layout.overwriteCount = in.U32();
    if (!CountFits(in, layout.overwriteCount, minimumEntry))
        return Damaged("overwrite list");
    layout.overwriteOffset = in.Offset();
    skipEntries(layout.overwriteCount);
    if (!in.Ok())
        return Damaged("lists");

    StoreSettings& settings = layout.settings;
    if (!current) {
        if (schema == 1)
            return {};  // schema 1 files end after the lists
        settings.hasSettings = true;
        settings.recordErrorFrames = in.U32();
        if (schema < 5)
            settings.recordErrorFrames = 1;
        settings.telegramLimit = in.U32();
        ReadTriggerStart(in, settings.trigger);
        if (schema >= 4)
            ReadTriggerEnd(in, settings.trigger);
        if (!in.Ok())
            return Damaged("settings");
        // The sections that follow in these versions are not known to this program.
        if (!in.AtEnd())
            return "documents of schema " + std::to_string(schema) + " are not supported";
        return {};
    }

    settings.hasSettings = true;
    settings.recordInteractions = in.U32();
    settings.recordErrorFrames = in.U32();
    settings.telegramLimit = in.U32();
    ReadTriggerStart(in, settings.trigger);
    ReadTriggerEnd(in, settings.trigger);
    settings.hasTail = true;
    settings.triggerNumber = in.U32();
    settings.markChanges = in.U32();
    settings.markColour = in.U32();
    layout.filter = ReadFilter(in);
    layout.hasFilter = true;
    if (!in.Ok())
        return Damaged("settings");
    if (in.AtEnd())
        return {};  // files that end after the filter block have no names or statistics

    layout.hasNames = true;
    layout.scrollNamesOffset = in.Offset();
    for (uint32_t i = 0; i < layout.scrollCount && in.Ok(); ++i)
        in.String();
    layout.overwriteNamesOffset = in.Offset();
    for (uint32_t i = 0; i < layout.overwriteCount && in.Ok(); ++i)
        in.String();
    if (!in.Ok())
        return Damaged("names");

    const uint32_t keys = in.U32();
    if (!CountFits(in, keys, StatisticsRecordBytes))
        return Damaged("statistics");
    layout.statistics.resize(keys);
    struct First {
        TimeStamp minimum, maximum;
        uint64_t sum;
        uint32_t count;
    };
    std::vector<First> first(keys);
    for (uint32_t i = 0; i < keys; ++i) {
        layout.statistics[i].key = in.U32();
        first[i].minimum = ReadStamp(in);
        first[i].maximum = ReadStamp(in);
        ReadStamp(in);  // the average follows from sum and count
        first[i].sum = in.U64();
        first[i].count = in.U32();
    }
    for (uint32_t i = 0; i < keys; ++i) {
        ReadStamp(in);  // the standard deviation follows from the variance
        in.F64();       // the mean copy equals the mean after the second interval
        const double mean = in.F64();
        const double variance = in.F64();
        layout.statistics[i].statistics =
            IntervalStatistics::FromState(first[i].minimum, first[i].maximum, first[i].sum, first[i].count, mean, variance);
    }
    if (!in.Ok())
        return Damaged("statistics");
    return {};
}

bool SameTelegram(const ListEntry& a, const ListEntry& b)
{
    return a.time == b.time && a.kind == b.kind && a.extended == b.extended && a.identifier == b.identifier
        && a.frameType == b.frameType && a.dlc == b.dlc && a.data == b.data;
}

// Rows of one telegram (its key row and decoded rows) were written one after another.
std::vector<std::vector<ListEntry>> Regroup(std::vector<ListEntry> rows)
{
    std::vector<std::vector<ListEntry>> groups;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 || !SameTelegram(rows[i], rows[i - 1]))
            groups.emplace_back();
        groups.back().push_back(std::move(rows[i]));
    }
    return groups;
}

// Groups go into the store by their numbers when those are 1..N, so that the numbers,
// and the statistics keyed by them, survive; otherwise in file order, renumbered.
void AppendGroups(TelegramStore& store, std::vector<std::vector<ListEntry>> groups)
{
    std::vector<std::size_t> byNumber(groups.size(), SIZE_MAX);
    bool numbered = true;
    for (std::size_t i = 0; i < groups.size() && numbered; ++i) {
        const uint32_t number = groups[i].front().number;
        numbered = number >= 1 && number <= groups.size() && byNumber[number - 1] == SIZE_MAX;
        if (numbered)
            byNumber[number - 1] = i;
    }
    for (std::size_t i = 0; i < groups.size(); ++i)
        store.AppendLoadedGroup(std::move(groups[numbered ? byNumber[i] : i]));
}

void Apply(std::span<const uint8_t> bytes, const Layout& layout, TelegramStore& store,
           IdentifierFilterBlock& filter, uint32_t windowTextColour)
{
    const bool current = layout.schema == DocumentSchema;
    auto readAt = [&](std::size_t offset) { return ArchiveReader(bytes.subspan(offset)); };
    auto readRow = [&](ArchiveReader& rows, ArchiveReader& names, ListEntry& e) {
        if (current)
            ReadEntry(rows, e);
        else
            ReadOldEntry(rows, layout.schema, windowTextColour, e);
        e.name = layout.hasNames ? names.String() : std::string();
    };

    store.Reset();
    ListEntry entry;
    ArchiveReader rows = readAt(layout.scrollOffset);
    ArchiveReader names = readAt(layout.scrollNamesOffset);
    for (uint32_t i = 0; i < layout.scrollCount; ++i) {
        readRow(rows, names, entry);
        store.AppendLoadedRow(entry);
    }
    store.SetTelegramCounter(layout.telegramCounter);

    std::vector<ListEntry> overwrite(layout.overwriteCount);
    rows = readAt(layout.overwriteOffset);
    names = readAt(layout.overwriteNamesOffset);
    for (ListEntry& row : overwrite)
        readRow(rows, names, row);
    AppendGroups(store, Regroup(std::move(overwrite)));

    const StoreSettings& s = layout.settings;
    store.SetRecordInteractions(s.recordInteractions != 0);
    store.SetRecordErrorFrames(s.recordErrorFrames != 0);
    store.SetTelegramLimit(s.telegramLimit);
    store.SetTrigger(s.trigger);
    if (s.hasTail) {
        store.SetTriggerNumber(static_cast<int32_t>(s.triggerNumber));
        store.SetMarkChanges(s.markChanges != 0);
        store.SetMarkColour(s.markColour);
    }
    for (const StoredStatistics& record : layout.statistics)
        store.RestoreStatistics(record.key, record.statistics);
    filter = layout.hasFilter ? layout.filter : IdentifierFilterBlock::Default();
    store.RebuildFilteredLists();
}

std::string ErrnoText(const char* what, const std::filesystem::path& path)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

} // namespace

std::vector<uint8_t> DocumentBytes(const TelegramStore& store, const IdentifierFilterBlock& filter)
{
    ArchiveWriter out;
    out.ClassRecord(DocumentSchema, DocumentDataClassName);
    out.ClassRecord(DocumentSchema, StoreClassName);

    ListEntry entry;
    const auto scrollCount = static_cast<uint32_t>(store.ScrollSize());
    out.U32(scrollCount);
    for (uint32_t i = 0; i < scrollCount; ++i) {
        store.GetEntry(static_cast<int>(i), entry, true);
        WriteEntry(out, entry);
    }
    out.U32(store.TelegramCounter());
    uint32_t overwriteCount = 0;
    store.ForEachOverwriteGroup([&](const OverwriteGroup& group) { overwriteCount += static_cast<uint32_t>(group.size()); });
    out.U32(overwriteCount);
    store.ForEachOverwriteGroup([&](const OverwriteGroup& group) {
        for (std::size_t i = 0; i < group.size(); ++i)
            WriteEntry(out, group[i]);
    });

    out.U32(store.RecordInteractions() ? 1 : 0);
    out.U32(store.RecordErrorFrames() ? 1 : 0);
    out.U32(store.TelegramLimit());
    WriteTrigger(out, store.Trigger());
    out.U32(static_cast<uint32_t>(store.TriggerNumber()));
    out.U32(store.MarkChanges() ? 1 : 0);
    out.U32(store.MarkColour());
    WriteFilter(out, filter);

    for (uint32_t i = 0; i < scrollCount; ++i) {
        store.GetEntry(static_cast<int>(i), entry, true);
        out.String(entry.name);
    }
    store.ForEachOverwriteGroup([&](const OverwriteGroup& group) {
        for (std::size_t i = 0; i < group.size(); ++i)
            out.String(group[i].name);
    });
    WriteStatistics(out, store);
    return out.Data();
}

DocumentFileResult LoadDocumentBytes(std::span<const uint8_t> bytes, TelegramStore& store,
                                     IdentifierFilterBlock& filter, uint32_t windowTextColour)
{
    DocumentFileResult result;
    Layout layout;
    result.error = Scan(bytes, layout);
    if (!result.error.empty())
        return result;
    Apply(bytes, layout, store, filter, windowTextColour);
    result.ok = true;
    result.earlierVersion = layout.schema < DocumentSchema;
    return result;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = ErrnoText("cannot open", path);
        return false;
    }
    bytes.clear();
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < 0) {
        error = ErrnoText("cannot read", path);
        std::fclose(file);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0 || read != bytes.size();
    std::fclose(file);
    if (failed) {
        error = "cannot read " + path.string();
        return false;
    }
    return true;
}

DocumentFileResult LoadDocumentFile(const std::filesystem::path& path, TelegramStore& store,
                                    IdentifierFilterBlock& filter, uint32_t windowTextColour)
{
    std::vector<uint8_t> bytes;
    DocumentFileResult result;
    if (!ReadWholeFile(path, bytes, result.error))
        return result;
    result = LoadDocumentBytes(bytes, store, filter, windowTextColour);
    if (!result.ok)
        result.error = path.string() + ": " + result.error;
    return result;
}

DocumentFileResult ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    DocumentFileResult result;
    // Renaming would replace a write-protected file; the user protected it for a reason.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
        result.error = ErrnoText("cannot write", path);
        return result;
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        result.error = ErrnoText("cannot write in the folder of", path);
        return result;
    }
    std::size_t written = 0;
    bool failed = false;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (failed || ::fsync(descriptor) != 0) {
        result.error = ErrnoText("cannot write", path);
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return result;
    }
    // Keep the permissions an existing file had; a new one gets the usual ones.
    mode_t mode = 0666;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
    std::error_code ignored;
    const auto status = std::filesystem::status(path, ignored);
    if (!ignored && std::filesystem::exists(status))
        mode = static_cast<mode_t>(status.permissions()) & 07777;
    ::fchmod(descriptor, mode);
    if (::close(descriptor) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        result.error = ErrnoText("cannot write", path);
        ::unlink(temporary.c_str());
        return result;
    }
    result.ok = true;
    return result;
}

DocumentFileResult SaveDocumentFile(const std::filesystem::path& path, const TelegramStore& store,
                                    const IdentifierFilterBlock& filter)
{
    return ReplaceFile(path, DocumentBytes(store, filter));
}

} // namespace canrx

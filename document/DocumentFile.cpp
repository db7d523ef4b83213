/*
 * Writes the ".cmr" document and loads it in two passes. DocumentBytes writes the two class
 * records, the scroll rows, the telegram counter, the overwrite rows, the settings and the filter,
 * then the names of both lists, the statistics and, only when they differ from the defaults, the
 * reception figures. On load, Scan walks the whole file and checks each section count against the
 * bytes left. It records in a Layout where the row and name sections start, along with the small
 * sections. Only when Scan returns no error does Apply reset the store and read the rows again
 * from those offsets, pairing each row with its name through a second reader.
 */
#include "DocumentFile.h"

#include "document/DocumentFileFormat.h"
#include "platform/FileIo.h"
#include "store/TelegramStore.h"

#include <algorithm>
#include <utility>

namespace canrx {

namespace {

// Where each section of a checked file starts, and the small sections themselves.
struct Layout {
    // The store class record's schema; below DocumentSchema it selects the earlier row layout and
    // marks the load as an earlier version.
    uint16_t schema = DocumentSchema;
    std::size_t scrollOffset = 0;
    uint32_t scrollCount = 0;
    uint32_t telegramCounter = 0;
    std::size_t overwriteOffset = 0;
    uint32_t overwriteCount = 0;
    StoreSettings settings;
    // Stays false for earlier schemas, which carry no filter block; Apply then gives the default
    // block.
    bool hasFilter = false;
    IdentifierFilterBlock filter;
    // False when a current-schema file ends after the filter block; every row then gets an empty
    // name.
    bool hasNames = false;
    std::size_t scrollNamesOffset = 0;
    std::size_t overwriteNamesOffset = 0;
    std::vector<std::pair<uint32_t, IntervalStatistics>> statistics;
    ReceptionFigures reception;
};

// Current-schema rows are read by EntryFields; earlier ones by ReadEarlierEntry, which takes the
// text colour from windowTextColour.
void ReadEntry(ArchiveReader& in, uint16_t schema, uint32_t windowTextColour, ListEntry& e)
{
    if (schema == DocumentSchema)
        EntryFields(in, e);
    else
        ReadEarlierEntry(in, schema, windowTextColour, e);
}

// The store's switches become 0 or 1 as the file keeps them; Apply turns them back with != 0.
StoreSettings SettingsOf(const TelegramStore& store)
{
    StoreSettings settings;
    settings.recordInteractions = store.RecordInteractions() ? 1 : 0;
    settings.recordErrorFrames = store.RecordErrorFrames() ? 1 : 0;
    settings.telegramLimit = store.TelegramLimit();
    settings.trigger = store.Trigger();
    settings.triggerNumber = static_cast<uint32_t>(store.TriggerNumber());
    settings.markChanges = store.MarkChanges() ? 1 : 0;
    settings.markColour = store.MarkColour();
    return settings;
}

void WriteStatistics(ArchiveWriter& out, const TelegramStore& store)
{
    std::vector<std::pair<uint32_t, IntervalStatistics>> records;
    // Statistics are keyed by overwrite group number 1..OverwriteGroupCount; groups without
    // statistics are skipped, so the keys may have gaps.
    for (uint32_t number = 1; number <= store.OverwriteGroupCount(); ++number) {
        if (const auto statistics = store.GetStatistics(number))
            records.emplace_back(number, *statistics);
    }
    out.U32(static_cast<uint32_t>(records.size()));
    // All heads come first, then all tails in the same key order; ScanStatistics reads them back
    // in that order.
    for (const auto& [key, s] : records) {
        const StatisticsHead head{key, s.Minimum(), s.Maximum(), s.Average(), s.SumMicros(), s.Count()};
        StatisticsHeadFields(out, head);
    }
    for (const auto& [key, s] : records) {
        const StatisticsTail tail{s.StandardDeviation(), s.MeanCopy(), s.Mean(), s.Variance()};
        StatisticsTailFields(out, tail);
    }
}

void WriteReceptionFigures(ArchiveWriter& out, const TelegramStore& store)
{
    const ReceptionFigures figures{store.ChannelBitRates(), store.Losses()};
    // Default figures write nothing, so the file ends after the statistics, which
    // ScanReceptionFigures accepts.
    if (figures.IsDefault())
        return;
    out.ClassRecord(ReceptionSchema, ReceptionClassName);
    ReceptionFields(out, figures, ReceptionSchema);
}

// A section count no file of this size can hold is damage, not a reason to allocate.
bool CountFits(const ArchiveReader& in, uint32_t count, std::size_t minimumBytesEach)
{
    // Dividing rather than multiplying cannot overflow: with 1000 bytes left and 77 bytes each,
    // 1000 / 77 = 12, so a count of 13 is damage.
    return in.Ok() && in.Remaining() / minimumBytesEach >= count;
}

constexpr std::size_t MinimumEntryBytes = 77;  // schema 6 entry with an empty text
// A key costs one head and one tail, which sit in separate sections; the sum bounds the key count.
constexpr std::size_t StatisticsRecordBytes = 34 + 32;

std::string ScanStatistics(ArchiveReader& in, Layout& layout)
{
    const uint32_t keys = in.U32();
    if (!CountFits(in, keys, StatisticsRecordBytes))
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "statistics"));
    // Every head and tail is read before any statistic is built, so a damaged section adds nothing
    // to the layout.
    std::vector<StatisticsHead> heads(keys);
    std::vector<StatisticsTail> tails(keys);
    for (StatisticsHead& head : heads)
        StatisticsHeadFields(in, head);
    for (StatisticsTail& tail : tails)
        StatisticsTailFields(in, tail);
    if (!in.Ok())
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "statistics"));
    layout.statistics.reserve(keys);
    for (uint32_t i = 0; i < keys; ++i) {
        const StatisticsHead& h = heads[i];
        layout.statistics.emplace_back(
            h.key, IntervalStatistics::FromState(h.minimum, h.maximum, h.sumMicros, h.count, tails[i].mean,
                                                 tails[i].variance));
    }
    return {};
}

// After the statistics a file ends or an object follows. An object of another class
// belongs to a newer program and is left alone, as an older reader leaves ours alone.
std::string ScanReceptionFigures(ArchiveReader& in, Layout& layout)
{
    // A file may end right after the statistics; the figures then stay at their defaults.
    if (in.AtEnd())
        return {};
    const auto record = in.ClassRecord();
    if (!record || record->schema == 0)
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "reception figures"));
    // Another class is left unread and the scan succeeds; whatever follows it is not looked at.
    if (record->name != ReceptionClassName)
        return {};
    ReceptionFigures figures;
    ReceptionFields(in, figures, record->schema);
    if (!in.Ok())
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "reception figures"));
    layout.reception = figures;
    return {};
}

// Walks the whole file without keeping rows. Everything a load needs besides the rows
// ends up in the layout; an error text when the file cannot be loaded.
std::string Scan(std::span<const uint8_t> bytes, Layout& layout)
{
    ArchiveReader in(bytes);
    const auto documentClass = in.ClassRecord();
    if (!documentClass || documentClass->name != DocumentDataClassName)
        return Translated("DocumentFile", "not a CMR document");
    const auto storeClass = in.ClassRecord();
    if (!storeClass || storeClass->name != StoreClassName)
        return Translated("DocumentFile", "not a CMR document");
    const uint16_t schema = storeClass->schema;
    // A newer schema in either record refuses the file, naming the larger one: document 6 and
    // store 7 give "schema 7".
    if (documentClass->schema > DocumentSchema || schema > DocumentSchema)
        return Substituted(Translated("DocumentFile", "the file was written by a newer program version (schema %1)"),
                           {std::to_string(std::max(documentClass->schema, schema))});
    if (documentClass->schema == 0 || schema == 0)
        return Translated("DocumentFile", "not a CMR document (schema 0)");
    layout.schema = schema;
    const bool current = schema == DocumentSchema;
    ListEntry entry;
    // Rows are read into one scratch entry and thrown away; the loop stops as soon as the reader
    // fails, and the check after both lists reports it.
    auto skipEntries = [&](uint32_t count) {
        for (uint32_t i = 0; i < count && in.Ok(); ++i)
            ReadEntry(in, schema, 0, entry);
    };
    // Earlier schemas have their own row layout and so their own smallest row.
    const std::size_t minimumEntry = current ? MinimumEntryBytes : MinimumEarlierEntryBytes;

    // Earlier files hold two values before the scroll count, the second being the interactions
    // switch.
    if (!current)
        ReadEarlierPrefix(in, layout.settings);
    layout.scrollCount = in.U32();
    if (!CountFits(in, layout.scrollCount, minimumEntry))
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "scroll list"));
    // The offset is taken after the count, so Apply starts reading right at the first row.
    layout.scrollOffset = in.Offset();
    skipEntries(layout.scrollCount);
    layout.telegramCounter = in.U32();
    layout.overwriteCount = in.U32();
    if (!CountFits(in, layout.overwriteCount, minimumEntry))
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "overwrite list"));
    layout.overwriteOffset = in.Offset();
    skipEntries(layout.overwriteCount);
    if (!in.Ok())
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "lists"));
    // Earlier schemas end with their settings: no filter, names or statistics follow, and
    // hasFilter stays false.
    if (!current)
        return ReadEarlierSettings(in, schema, layout.settings);

    SettingsFields(in, layout.settings);
    // hasTail tells Apply to restore the trigger number and the change marking, which earlier
    // files do not hold.
    layout.settings.hasTail = true;
    FilterFields(in, layout.filter);
    layout.hasFilter = true;
    if (!in.Ok())
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "settings"));
    if (in.AtEnd())
        return {};  // files that end after the filter block have no names or statistics

    // One string per row of each list, in row order; only the offsets are kept, and Apply reads
    // the names beside the rows.
    layout.hasNames = true;
    layout.scrollNamesOffset = in.Offset();
    for (uint32_t i = 0; i < layout.scrollCount && in.Ok(); ++i)
        in.String();
    layout.overwriteNamesOffset = in.Offset();
    for (uint32_t i = 0; i < layout.overwriteCount && in.Ok(); ++i)
        in.String();
    if (!in.Ok())
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "names"));
    if (std::string error = ScanStatistics(in, layout); !error.empty())
        return error;
    return ScanReceptionFigures(in, layout);
}

bool SameTelegram(const ListEntry& a, const ListEntry& b)
{
    // Name and number are not compared: a key row and its decoded rows share these fields and
    // differ in those.
    return a.time == b.time && a.kind == b.kind && a.extended == b.extended && a.identifier == b.identifier
        && a.frameType == b.frameType && a.dlc == b.dlc && a.data == b.data;
}

// Rows of one telegram (its key row and decoded rows) were written one after another.
std::vector<std::vector<ListEntry>> Regroup(std::vector<ListEntry> rows)
{
    std::vector<std::vector<ListEntry>> groups;
    // A row that differs from the one before starts a new group: rows A, A', B with A' matching A
    // give [A, A'] and [B]. No group is ever empty, so front() is always valid.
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
    // byNumber[n - 1] is the index of the group numbered n. A number outside 1..N or a repeated
    // one ends the check, and file order is used: numbers 2, 1 append the second group first,
    // while 1, 1 keep file order.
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
    // Scan has already read every section through, so Apply reads without checking the readers.
    auto readAt = [&](std::size_t offset) { return ArchiveReader(bytes.subspan(offset)); };
    auto readRow = [&](ArchiveReader& rows, ArchiveReader& names, ListEntry& e) {
        ReadEntry(rows, layout.schema, windowTextColour, e);
        // Without names, the names reader is never advanced, although it was opened at offset 0.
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

    // All overwrite rows are read before grouping, since Regroup needs consecutive rows together.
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
    // Statistics are restored after the groups, as they are keyed by the group numbers
    // AppendGroups kept.
    for (const auto& [key, statistics] : layout.statistics)
        store.RestoreStatistics(key, statistics);
    store.SetChannelBitRates(layout.reception.bitRates);
    store.SetLosses(layout.reception.losses);
    filter = layout.hasFilter ? layout.filter : IdentifierFilterBlock::Default();
    // The rebuild comes last, so the filtered lists reflect the loaded rows and settings.
    store.RebuildFilteredLists();
}

} // namespace

std::vector<uint8_t> DocumentBytes(const TelegramStore& store, const IdentifierFilterBlock& filter)
{
    ArchiveWriter out;
    // Both records carry DocumentSchema; earlier schemas are never written.
    out.ClassRecord(DocumentSchema, DocumentDataClassName);
    out.ClassRecord(DocumentSchema, StoreClassName);

    ListEntry entry;
    // A recording read from its files may hold any number of telegrams; a document holds
    // the first of them up to the most a store keeps.
    std::size_t rows = store.ScrollSize();
    if (store.IsPaged())
        rows = store.FirstScrollRowFrom(TelegramStore::MaxTelegramLimit + 1).value_or(rows);
    const auto scrollCount = static_cast<uint32_t>(rows);
    out.U32(scrollCount);
    for (uint32_t i = 0; i < scrollCount; ++i) {
        store.GetEntry(static_cast<int>(i), entry, true);
        EntryFields(out, std::as_const(entry));
    }
    out.U32(store.TelegramCounter());
    // The count precedes the rows in the file, so the groups are walked once to count and once to
    // write.
    uint32_t overwriteCount = 0;
    store.ForEachOverwriteGroup([&](const OverwriteGroup& group) { overwriteCount += static_cast<uint32_t>(group.size()); });
    out.U32(overwriteCount);
    store.ForEachOverwriteGroup([&](const OverwriteGroup& group) {
        for (std::size_t i = 0; i < group.size(); ++i)
            EntryFields(out, group[i]);
    });

    const StoreSettings settings = SettingsOf(store);
    SettingsFields(out, settings);
    FilterFields(out, filter);

    // Names follow in the same row order as the rows above, which is how Apply pairs them.
    for (uint32_t i = 0; i < scrollCount; ++i) {
        store.GetEntry(static_cast<int>(i), entry, true);
        out.String(entry.name);
    }
    store.ForEachOverwriteGroup([&](const OverwriteGroup& group) {
        for (std::size_t i = 0; i < group.size(); ++i)
            out.String(group[i].name);
    });
    WriteStatistics(out, store);
    WriteReceptionFigures(out, store);
    return out.Data();
}

DocumentLoad LoadDocumentBytes(std::span<const uint8_t> bytes, TelegramStore& store, IdentifierFilterBlock& filter,
                               uint32_t windowTextColour)
{
    DocumentLoad load;
    Layout layout;
    if (std::string error = Scan(bytes, layout); !error.empty()) {
        load.result = Result::Failure(std::move(error));
        return load;
    }
    Apply(bytes, layout, store, filter, windowTextColour);
    // A load from a schema below the current one is flagged so the window can ask before saving
    // over it.
    load.earlierVersion = layout.schema < DocumentSchema;
    return load;
}

DocumentLoad LoadDocumentFile(const std::filesystem::path& path, TelegramStore& store, IdentifierFilterBlock& filter,
                              uint32_t windowTextColour)
{
    const WholeFile file = ReadWholeFile(path);
    if (!file.result)
        return {file.result};
    DocumentLoad load = LoadDocumentBytes(file.bytes, store, filter, windowTextColour);
    // A failed load is prefixed with the path, so the message names the file.
    if (!load.result)
        load.result = Result::Failure(path.string() + ": " + load.result.Message());
    return load;
}

Result SaveDocumentFile(const std::filesystem::path& path, const TelegramStore& store,
                        const IdentifierFilterBlock& filter)
{
    // The bytes are built in full before ReplaceFile touches the file.
    return ReplaceFile(path, DocumentBytes(store, filter));
}

} // namespace canrx

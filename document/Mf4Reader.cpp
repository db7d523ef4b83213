#include "document/Mf4Log.h"

#include "document/LogLocalTime.h"
#include "document/Mf4Blocks.h"
#include "document/Mf4Groups.h"
#include "document/Mf4Layout.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/Translatable.h"
#include "store/ListEntry.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <queue>
#include <unordered_map>

namespace canrx {

namespace {

namespace Cause {
const char* const Standard = CANRX_TRANSLATABLE("LogFormat", "a standard identifier above 7FF");
const char* const Late = CANRX_TRANSLATABLE("LogFormat", "a time after the year 2106");
const char* const Early = CANRX_TRANSLATABLE("LogFormat", "a time before 1970");
const char* const NoSignal = CANRX_TRANSLATABLE("LogFormat", "data bytes missing from the signal data");
const char* const OutOfOrder =
    CANRX_TRANSLATABLE("Mf4Log", "signal data named so far out of order that reading them again would not end");
const char* const Untrusted = CANRX_TRANSLATABLE("Mf4Log", "a record of a data block that runs past the file's end");
// Reading a data group stops at these.
const char* const UnknownId = CANRX_TRANSLATABLE("Mf4Log", "a record ID that no channel group of the data group has");
const char* const HugeSignal = CANRX_TRANSLATABLE("Mf4Log", "a signal data record larger than 1 MiB");
const char* const CutRecord = CANRX_TRANSLATABLE("Mf4Log", "the data end inside a record");
} // namespace Cause

const char* const PassedGroups =
    CANRX_TRANSLATABLE("LogFormat", "channel groups of other buses and of measurement signals");

std::string BlockName(uint32_t id)
{
    return {char(id >> 16), char(id >> 24)};
}

// Payloads of a variable-length channel group recently met in the stream, by their
// offset in its signal data, for the frame records that follow and name them.
class RecentSignals {
public:
    void Add(std::span<const uint8_t> payload)
    {
        if (m_kept.size() == Kept)
            m_kept.pop_front();
        Entry entry;
        entry.offset = m_next;
        entry.size = static_cast<uint8_t>(std::min<std::size_t>(payload.size(), entry.bytes.size()));
        std::memcpy(entry.bytes.data(), payload.data(), entry.size);
        m_kept.push_back(entry);
        m_next += 4 + payload.size();
    }
    std::optional<std::span<const uint8_t>> Find(uint64_t offset) const
    {
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it)
            if (it->offset == offset)
                return std::span<const uint8_t>(it->bytes.data(), it->size);
        return std::nullopt;
    }

private:
    static constexpr std::size_t Kept = 1024;
    struct Entry {
        uint64_t offset = 0;
        std::array<uint8_t, 64> bytes{};
        uint8_t size = 0;
    };
    std::deque<Entry> m_kept;
    uint64_t m_next = 0;
};

// Where one data group's cursor can start again.
struct Mf4GroupPlace {
    std::optional<Mf4DataStream::Mark> data;
    std::vector<std::optional<Mf4DataStream::Mark>> signals;  // by frame group
    std::vector<uint64_t> records;                             // by frame group
};

// What opening a file learnt, shared by every place a reader of it gives.
struct Mf4Opened {
    std::vector<Mf4DataGroup> groups;
    std::size_t passedGroups = 0;
    int64_t start = 0;  // nanoseconds since 1970
};

// A place to start again at: each data group's, none for a group read to its end.
struct Mf4ResumeState final : LogResumeContext {
    std::shared_ptr<const Mf4Opened> opened;
    std::vector<std::optional<Mf4GroupPlace>> groups;
    uint16_t lastChannel = 0;
    uint64_t records = 0;
};

// A place holds a mark for each group; a file of more than these gives none.
constexpr std::size_t ResumableGroups = 64;

// One data group read record by record: its frames in the order they are stored.
class GroupCursor {
public:
    GroupCursor(const Mf4File& file, Mf4DataGroup group, int64_t startNanoseconds, bool unfinished,
                LogReadReport& report)
        : m_file(file), m_group(std::move(group)), m_stream(file, m_group.dataLink, unfinished),
          m_start(startNanoseconds), m_unfinished(unfinished), m_report(report)
    {
        for (const Mf4FrameGroup& frames : m_group.frames)
            m_signals.push_back(frames.dataBytes.variable && IsSignalData(frames.dataBytes.signalLink)
                                    ? std::make_unique<Mf4DataStream>(file, frames.dataBytes.signalLink, unfinished)
                                    : nullptr);
        m_indices.resize(m_group.frames.size());
        m_lastSought.resize(m_group.frames.size());
        for (const Mf4OtherGroup& other : m_group.others)
            if (other.variableLength)
                m_recent.try_emplace(other.offset);
        // An ID listed twice names the first group that has it.
        for (std::size_t i = 0; i < m_group.frames.size(); ++i)
            m_routes.try_emplace(m_group.frames[i].recordId, Route{true, i});
        for (std::size_t i = 0; i < m_group.others.size(); ++i)
            m_routes.try_emplace(m_group.others[i].recordId, Route{false, i});
    }

    // The next frame and its time in microseconds since 1970; false at the end.
    bool Next(LogRecord& record, uint64_t& micros);

    // Where the cursor stood before its last Next, so that a cursor over the same group
    // goes on from there, giving that frame again: its data's place, its signal data's,
    // and the records of each frame group so far. Nothing when the group has variable-
    // length channel groups of its own, whose recent payloads a place does not hold.
    std::optional<Mf4GroupPlace> Place() const;
    // Whether Place gives places.
    bool CanPlace() const { return m_recent.empty(); }
    // Before the first Next: goes on from a place a cursor over the same group gave.
    bool Restore(const Mf4GroupPlace& place);

private:
    bool IsSignalData(uint64_t link) const
    {
        uint8_t id[4] = {};
        return link != 0 && m_file.ReadAt(link, id, 4) && ReadU32(std::span<const uint8_t>(id, 4), 0) != Mf4::Id::ChannelGroup;
    }
    void Stop(const char* cause)
    {
        m_file.Fault(Mf4::Id::Data, m_stream.Place(), cause);
        m_ended = true;
    }
    // A record cut by the end of the data is damage, unless the writer never finished the file.
    void EndOfData()
    {
        if (m_stream.More() && !m_unfinished)
            Stop(Cause::CutRecord);
        m_ended = true;
    }
    std::optional<std::span<const uint8_t>> Payload(std::size_t frameIndex, uint64_t offset);
    bool Decode(std::size_t frameIndex, const uint8_t* bytes, uint64_t place, LogRecord& record, uint64_t& micros);

    const Mf4File& m_file;
    const Mf4DataGroup m_group;
    Mf4DataStream m_stream;
    const int64_t m_start;
    const bool m_unfinished;
    LogReadReport& m_report;
    std::vector<std::unique_ptr<Mf4DataStream>> m_signals;  // a frame group's SD data
    std::vector<uint64_t> m_indices;  // records of each frame group so far
    // Before the last Next: where the data stood and the records of each frame group.
    uint64_t m_startPosition = 0;
    std::vector<uint64_t> m_startIndices;
    std::vector<uint64_t> m_lastSought;  // the signal data offset each frame group named last
    std::unordered_map<uint64_t, RecentSignals> m_recent;  // by the CG's offset
    std::vector<uint8_t> m_payload;
    // The channel group of each record ID: a file of thousands of groups costs each record
    // one look-up.
    struct Route {
        bool frames = false;
        std::size_t index = 0;
    };
    std::unordered_map<uint64_t, Route> m_routes;
    bool m_ended = false;
};

std::optional<Mf4GroupPlace> GroupCursor::Place() const
{
    if (!m_recent.empty())
        return std::nullopt;
    Mf4GroupPlace place;
    place.data = m_stream.MarkAt(m_startPosition);
    place.records = m_startIndices;
    for (std::size_t i = 0; i < m_signals.size(); ++i) {
        std::optional<Mf4DataStream::Mark> mark = m_signals[i] ? m_signals[i]->MarkAt(m_lastSought[i]) : std::nullopt;
        // From the block's start: a later record may name an earlier payload of it.
        if (mark)
            mark->position = mark->blockStart;
        place.signals.push_back(mark);
    }
    return place;
}

bool GroupCursor::Restore(const Mf4GroupPlace& place)
{
    if (place.records.size() != m_indices.size() || place.signals.size() != m_signals.size())
        return false;
    m_indices = place.records;
    if (place.data && !m_stream.Restore(*place.data))
        return false;
    for (std::size_t i = 0; i < m_signals.size(); ++i)
        if (m_signals[i] && place.signals[i] && !m_signals[i]->Restore(*place.signals[i]))
            return false;
    return true;
}

bool GroupCursor::Next(LogRecord& record, uint64_t& micros)
{
    m_startPosition = m_stream.Position();
    m_startIndices = m_indices;
    const uint8_t idSize = m_group.recordIdSize;
    while (!m_ended) {
        const uint64_t place = m_stream.Place();
        std::size_t frameIndex = 0;
        if (idSize > 0) {
            const uint8_t* idBytes = m_stream.Take(idSize);
            if (!idBytes) {
                EndOfData();
                return false;
            }
            uint64_t id = 0;
            std::memcpy(&id, idBytes, idSize);
            const auto route = m_routes.find(id);
            if (route == m_routes.end()) {
                Stop(Cause::UnknownId);
                return false;
            }
            if (!route->second.frames) {
                const Mf4OtherGroup* other = &m_group.others[route->second.index];
                if (!other->variableLength) {
                    if (!m_stream.Skip(other->recordSize))
                        Stop(Cause::CutRecord);
                    continue;
                }
                const uint8_t* length = m_stream.Take(4);
                const uint32_t size = length ? ReadU32(std::span<const uint8_t>(length, 4), 0) : 0;
                if (!length || size > Mf4RecordLimit) {
                    Stop(length ? Cause::HugeSignal : Cause::CutRecord);
                    return false;
                }
                const uint8_t* payload = m_stream.Take(size);
                if (!payload) {
                    Stop(Cause::CutRecord);
                    return false;
                }
                if (const auto recent = m_recent.find(other->offset); recent != m_recent.end())
                    recent->second.Add(std::span<const uint8_t>(payload, size));
                continue;
            }
            frameIndex = route->second.index;
        }
        const uint8_t* bytes = m_stream.Take(m_group.frames[frameIndex].recordSize);
        if (!bytes) {
            EndOfData();
            return false;
        }
        if (m_stream.Position() > m_stream.TrustedEnd()) {
            m_report.Skip(place, Cause::Untrusted);
            continue;
        }
        if (Decode(frameIndex, bytes, place, record, micros))
            return true;
    }
    return false;
}

std::optional<std::span<const uint8_t>> GroupCursor::Payload(std::size_t frameIndex, uint64_t offset)
{
    const Mf4FrameGroup& frames = m_group.frames[frameIndex];
    if (Mf4DataStream* signal = m_signals[frameIndex].get()) {
        m_lastSought[frameIndex] = offset;
        if (!signal->Seek(offset))
            return std::nullopt;
        const uint8_t* length = signal->Take(4);
        if (!length)
            return std::nullopt;
        const uint32_t size = ReadU32(std::span<const uint8_t>(length, 4), 0);
        if (size > Mf4RecordLimit)
            return std::nullopt;
        const uint8_t* payload = signal->Take(size);
        if (!payload)
            return std::nullopt;
        m_payload.assign(payload, payload + std::min<uint32_t>(size, 64));
        return std::span<const uint8_t>(m_payload);
    }
    const auto recent = m_recent.find(frames.dataBytes.signalLink);
    return recent != m_recent.end() ? recent->second.Find(offset) : std::nullopt;
}

bool GroupCursor::Decode(std::size_t frameIndex, const uint8_t* bytes, uint64_t place, LogRecord& record,
                         uint64_t& micros)
{
    const Mf4FrameGroup& g = m_group.frames[frameIndex];
    const uint64_t index = m_indices[frameIndex]++;
    const double seconds = g.shift + g.scale * (g.virtualMaster ? double(index) : Mf4Number(g.master, bytes));
    // Seconds since 1970 fit (a master counting from a start of 0), a sum with the
    // start (at most LatestStart in Open) does not overflow.
    constexpr double Range = 5e9;
    if (!(std::fabs(seconds) < Range)) {
        m_report.Skip(place, seconds < 0 ? Cause::Early : Cause::Late);
        return false;
    }
    const int64_t nanoseconds = m_start + std::llround(seconds * 1e9);
    if (nanoseconds < 0) {
        m_report.Skip(place, Cause::Early);
        return false;
    }
    micros = (static_cast<uint64_t>(nanoseconds) + 500) / 1000;
    constexpr uint64_t Latest = 0xFFFFFFFFull * 1000000u + 999999u;
    if (micros > Latest) {
        m_report.Skip(place, Cause::Late);
        return false;
    }
    const auto value = [bytes](const Mf4Field& field, uint64_t otherwise) {
        return field.present ? Mf4Unsigned(field, bytes) : otherwise;
    };
    record = LogRecord{};
    RxTelegram& telegram = record.telegram;
    const auto sub = static_cast<uint32_t>(micros % 1000000u);
    telegram.SetTime({static_cast<uint32_t>(micros / 1000000u), static_cast<uint16_t>(sub / 1000u),
                      static_cast<uint16_t>(sub % 1000u)});
    record.channel = static_cast<uint16_t>(std::min<uint64_t>(value(g.busChannel, 0), UINT16_MAX));
    if (g.kind == Mf4FrameKind::Error) {
        telegram.SetInfo(RxInfo::EventRecord);
        telegram[RxTelegram::IdentifierOffset] = static_cast<uint8_t>(EntryKind::Error);
        telegram[RxTelegram::IdentifierOffset + 1] = 0xFF;  // no error code recorded
        return true;
    }
    const uint64_t rawIdentifier = value(g.identifier, 0);
    const bool extended = g.extended.present ? value(g.extended, 0) != 0 : (rawIdentifier & 0x80000000u) != 0;
    const auto identifier = static_cast<uint32_t>(rawIdentifier & 0x1FFFFFFFu);
    if (!extended && identifier > 0x7FF) {
        m_report.Skip(place, Cause::Standard);
        return false;
    }
    uint16_t info = extended ? RxInfo::Extended : 0;
    if (value(g.direction, 0) == 1)
        info |= RxInfo::SelfReceived;
    const bool fd = g.kind == Mf4FrameKind::Data && value(g.edl, 0) != 0;
    if (fd) {
        info |= RxInfo::CanFd | (value(g.brs, 0) ? RxInfo::BitRateSwitch : 0);
        record.errorState = value(g.esi, 0) != 0;
    }
    if (g.kind == Mf4FrameKind::Remote)
        info |= RxInfo::Remote;
    const uint64_t length = value(g.dataLength, g.dlc.present ? (fd ? DlcToByteCount(uint8_t(std::min<uint64_t>(value(g.dlc, 0), 15))) : std::min<uint64_t>(value(g.dlc, 0), 8)) : 0);
    uint64_t dlc = value(g.dlc, 16);
    if (dlc > 15) {
        // No length code, or one beyond the frame's range: the shortest that holds the data.
        dlc = 0;
        if (fd)
            while (dlc < 15 && DlcToByteCount(uint8_t(dlc)) < length)
                ++dlc;
        else
            dlc = std::min<uint64_t>(length, 8);
    }
    info |= static_cast<uint16_t>(dlc);
    telegram.SetInfo(info);
    telegram.SetIdentifier(identifier);
    if (g.kind == Mf4FrameKind::Data && g.dataBytes.present) {
        std::span<const uint8_t> data;
        if (g.dataBytes.variable) {
            const auto payload = Payload(frameIndex, Mf4Unsigned(Mf4Field{true, g.dataBytes.byteOffset, 0, 64, 0}, bytes));
            if (!payload) {
                const Mf4DataStream* signal = m_signals[frameIndex].get();
                m_report.Skip(place, signal && signal->BackBudgetSpent() ? Cause::OutOfOrder : Cause::NoSignal);
                return false;
            }
            data = *payload;
        } else {
            data = std::span<const uint8_t>(bytes + g.dataBytes.byteOffset, g.dataBytes.bitCount / 8);
        }
        const std::size_t frameLength = fd ? DlcToByteCount(uint8_t(dlc)) : std::min<std::size_t>(dlc, 8);
        const std::size_t count = std::min({std::size_t(length), data.size(), frameLength, RxTelegram::DataSize});
        std::memcpy(telegram.Data().data(), data.data(), count);
    }
    return true;
}

class Mf4Reader final : public LogReader {
public:
    explicit Mf4Reader(std::filesystem::path path) : m_path(std::move(path)) { m_report.placesAreOffsets = true; }

    // `from`: a place a reader of the same file gave, or null for the file's start.
    Result Open(const Mf4ResumeState* from = nullptr);

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override;
    std::optional<LogResumePoint> ResumePoint() const override;
    bool CanResume() const override { return m_resumable; }
    const LogReadReport& Report() const override { return m_report; }
    Result Failure() const override;
    uint64_t BytesRead() const override { return std::min(m_file.DataRead(), m_file.Size()); }
    uint64_t BytesTotal() const override { return m_file.Size(); }
    Mf4ReadFigures Figures() const { return {m_file.PeakHeld(), m_file.DataRead(), m_groups.size()}; }

private:
    Result OpenFailure(const char* cause) const
    {
        return Result::Failure(
            Substituted(Translated("Mf4Log", "cannot read %1: %2"), {m_path.string(), Translated("Mf4Log", cause)}));
    }

    struct Pending {
        std::unique_ptr<GroupCursor> cursor;
        LogRecord record;
        uint64_t micros = 0;
    };
    // The next record of group `group` into the merge, or the group closed.
    void Advance(std::size_t group);

    // What the header and the data groups say, read when the file is opened at its start.
    std::shared_ptr<const Mf4Opened> ReadStructure();

    const std::filesystem::path m_path;
    Mf4File m_file;
    LogReadReport m_report;
    bool m_unfinished = false;
    std::shared_ptr<const Mf4Opened> m_opened;
    bool m_resumable = false;
    std::vector<Pending> m_groups;
    // Groups by the time of their next record, the first group first among equals.
    using Due = std::pair<uint64_t, std::size_t>;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;
    uint16_t m_lastChannel = 0;
};

Result Mf4Reader::Open(const Mf4ResumeState* from)
{
    if (Result regular = CheckRegularFile(m_path); !regular)
        return regular;
    if (const int error = m_file.Open(m_path); error != 0)
        return Result::Failure(
            Substituted(Translated("Mf4Log", "cannot open %1: %2"), {m_path.string(), SystemReason(error)}));
    std::array<uint8_t, Mf4::IdentificationSize> id{};
    if (!m_file.ReadAt(0, id.data(), id.size()) || !StartsLikeMf4(id))
        return OpenFailure(CANRX_TRANSLATABLE("Mf4Log", "not an MF4 file (it does not begin with an MDF 4 identification)"));
    m_unfinished = std::memcmp(id.data(), Mf4::UnfinishedMagic, 8) == 0
                || ReadU16(id, Mf4::IdField::UnfinishedFlags) != 0;
    m_opened = from ? from->opened : ReadStructure();
    if (!m_opened)
        return OpenFailure(CANRX_TRANSLATABLE("Mf4Log", "its header block cannot be read"));
    for (std::size_t i = 0; i < m_opened->passedGroups; ++i)
        m_report.Pass(PassedGroups);
    m_resumable = m_opened->groups.size() <= ResumableGroups;
    if (from) {
        m_lastChannel = from->lastChannel;
        m_report.recordCount = from->records;
    }
    for (std::size_t i = 0; i < m_opened->groups.size(); ++i) {
        m_groups.push_back({});
        if (from && !from->groups[i])
            continue;  // read to its end before the place
        m_groups.back().cursor =
            std::make_unique<GroupCursor>(m_file, m_opened->groups[i], m_opened->start, m_unfinished, m_report);
        if (from && !m_groups.back().cursor->Restore(*from->groups[i]))
            return m_file.FirstFault() ? Failure()
                                       : OpenFailure(CANRX_TRANSLATABLE("Mf4Log", "it changed since it was read"));
        m_resumable = m_resumable && m_groups.back().cursor->CanPlace();
        Advance(i);
    }
    return Result::Success();
}

std::shared_ptr<const Mf4Opened> Mf4Reader::ReadStructure()
{
    const std::optional<Mf4Block> header = m_file.ReadBlock(Mf4::IdentificationSize, {Mf4::Id::Header}, Mf4::Hd::FieldsSize);
    if (!header)
        return nullptr;
    const std::span<const uint8_t> fields = header->fields;
    auto opened = std::make_shared<Mf4Opened>();
    // Beyond the year 2103 no time is kept anyway; the sum with a record's time stays in range.
    constexpr uint64_t LatestStart = 4'200'000'000'000'000'000;
    opened->start = static_cast<int64_t>(std::min(ReadU64(fields, Mf4::Hd::StartNanoseconds), LatestStart));
    if (fields[Mf4::Hd::TimeFlags] & Mf4::Hd::LocalTime) {
        // Wall-clock time of the recording machine, read in this machine's zone.
        const int64_t seconds = opened->start / 1000000000;
        if (const auto utc = LocalToUtcSeconds(seconds))
            opened->start = *utc * 1000000000 + opened->start % 1000000000;
    }
    Mf4Structure structure = ReadMf4Structure(m_file, header->Link(Mf4::Hd::FirstDataGroup));
    opened->groups = std::move(structure.groups);
    opened->passedGroups = structure.passedGroups;
    return opened;
}

std::optional<LogResumePoint> Mf4Reader::ResumePoint() const
{
    if (!m_resumable || m_file.FirstFault())
        return std::nullopt;
    auto state = std::make_shared<Mf4ResumeState>();
    state->opened = m_opened;
    state->lastChannel = m_lastChannel;
    state->records = m_report.recordCount;
    for (const Pending& pending : m_groups) {
        std::optional<Mf4GroupPlace> place;
        if (pending.cursor) {
            place = pending.cursor->Place();
            if (!place)
                return std::nullopt;
        }
        state->groups.push_back(std::move(place));
    }
    return LogResumePoint{BytesRead(), 0, m_report.recordCount, std::move(state)};
}

void Mf4Reader::Advance(std::size_t group)
{
    Pending& pending = m_groups[group];
    if (pending.cursor->Next(pending.record, pending.micros))
        m_due.push({pending.micros, group});
    else
        pending.cursor.reset();  // its buffers go with it
}

bool Mf4Reader::Read(std::vector<LogRecord>& out, std::size_t maximum)
{
    const std::size_t before = out.size();
    while (out.size() - before < maximum && !m_due.empty()) {
        const std::size_t group = m_due.top().second;
        m_due.pop();
        const LogRecord& record = m_groups[group].record;
        if (record.channel != 0 && record.channel != m_lastChannel) {
            m_report.SawChannel(record.channel);
            m_lastChannel = record.channel;
        }
        out.push_back(record);
        ++m_report.recordCount;
        Advance(group);
    }
    return out.size() > before;
}

Result Mf4Reader::Failure() const
{
    if (const std::optional<Mf4Fault>& fault = m_file.FirstFault())
        return Result::Failure(Substituted(Translated("Mf4Log", "cannot read all of %1: the %2 block at offset %3: %4"),
                                           {m_path.string(), BlockName(fault->block), std::to_string(fault->offset),
                                            Translated("Mf4Log", fault->cause)}));
    if (m_unfinished)
        return Result::Failure(Substituted(
            Translated("Mf4Log", "%1 was not finalized by the program that recorded it; it was read up to its end"),
            {m_path.string()}));
    return Result::Success();
}

std::unique_ptr<LogWriter> OpenPlainWriter(const std::filesystem::path& path, Result& result)
{
    return OpenMf4Writer(path, false, result);
}

std::unique_ptr<LogWriter> OpenCompressedWriter(const std::filesystem::path& path, Result& result)
{
    return OpenMf4Writer(path, true, result);
}

} // namespace

bool StartsLikeMf4(std::span<const uint8_t> head)
{
    if (head.size() < Mf4::IdentificationSize)
        return false;
    const bool magic = std::memcmp(head.data(), Mf4::FinishedMagic, 8) == 0
                    || std::memcmp(head.data(), Mf4::UnfinishedMagic, 8) == 0;
    return magic && head[Mf4::IdField::VersionText] == '4' && head[Mf4::IdField::VersionText + 1] == '.';
}

Mf4ReadFigures Mf4Figures(const LogReader& reader)
{
    const auto* mf4 = dynamic_cast<const Mf4Reader*>(&reader);
    return mf4 ? mf4->Figures() : Mf4ReadFigures{};
}

std::unique_ptr<LogReader> OpenMf4Reader(const std::filesystem::path& path, Result& result)
{
    auto reader = std::make_unique<Mf4Reader>(path);
    result = reader->Open();
    if (!result)
        return nullptr;
    return reader;
}

std::unique_ptr<LogReader> OpenMf4ReaderAt(const std::filesystem::path& path, const LogResumePoint& point,
                                           Result& result)
{
    const auto* from = dynamic_cast<const Mf4ResumeState*>(point.context.get());
    if (!from) {
        result = Result::Failure(Substituted(Translated("Mf4Log", "cannot read %1: %2"),
                                             {path.string(), Translated("Mf4Log", "no place of an MF4 file")}));
        return nullptr;
    }
    auto reader = std::make_unique<Mf4Reader>(path);
    result = reader->Open(from);
    if (!result)
        return nullptr;
    return reader;
}

const LogFormat& Mf4LogFormat()
{
    static const LogFormat format = [] {
        LogFormat mf4{"MF4", ".mf4", StartsLikeMf4, OpenMf4Reader, OpenPlainWriter};
        mf4.openCompressedWriter = OpenCompressedWriter;
        mf4.openReaderAt = OpenMf4ReaderAt;
        return mf4;
    }();
    return format;
}

} // namespace canrx

/*
 * Writes CAN log records as an MF4 file with three data groups, for data frames, error frames and
 * remote frames, each holding one channel group whose records start with a 64-bit float time in
 * seconds, followed by a fixed frame layout. Open lays out every describing block in memory and
 * writes it first. Write sorts each record into its group's buffer and turns a buffer into a data
 * block once it reaches BlockSize. Finish flushes the buffers, links each group's blocks, patches
 * the data links, cycle counts and start time, and commits. A failure kept in m_result ends all
 * later Write and Finish work.
 */
#include "document/Mf4Log.h"

#include "document/Mf4BlockBuilder.h"
#include "document/Mf4DataWriter.h"
#include "document/Mf4Layout.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/Translatable.h"
#include "store/ListEntry.h"
#include "store/LittleEndian.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

namespace canrx {

namespace {

// Data blocks are written when this much of a group's records has gathered.
constexpr std::size_t BlockSize = 4u << 20;

// One member channel of a frame: its name, which is appended to the group's after a '.', its place
// in the record as a byte offset and a size in bits, and its MF4 data type.
struct Member {
    const char* name;
    uint32_t byteOffset;
    uint32_t bitCount;
    uint8_t dataType;
};

// The record layouts, after the 8-byte master channel.
namespace Frame {
// Byte offsets in an 84-byte data or error frame record: bytes 0 to 7 hold the time, the
// identifier takes 9 to 12, the payload 16 to 79 (64 bytes), and four one-byte flags end the
// record at 84.
constexpr uint32_t BusChannel = 8, Identifier = 9, Extended = 13, Dlc = 14, DataLength = 15, DataBytes = 16,
                   Direction = 80, Edl = 81, Brs = 82, Esi = 83, Size = 84;
} // namespace Frame
namespace Remote {
// A remote record has no payload, so its direction byte follows DataLength directly, making it 17
// bytes.
constexpr uint32_t Direction = 16, Size = 17;
} // namespace Remote

constexpr uint8_t U = Mf4::Cn::Value::UnsignedLe;
// The data and error frame groups share these ten members; an error record fills only the time and
// BusChannel and leaves the rest zero.
constexpr std::array<Member, 10> FrameMembers = {{
    {"BusChannel", Frame::BusChannel, 8, U}, {"ID", Frame::Identifier, 32, U}, {"IDE", Frame::Extended, 8, U},
    {"DLC", Frame::Dlc, 8, U}, {"DataLength", Frame::DataLength, 8, U},
    {"DataBytes", Frame::DataBytes, 512, Mf4::Cn::Value::ByteArray}, {"Dir", Frame::Direction, 8, U},
    {"EDL", Frame::Edl, 8, U}, {"BRS", Frame::Brs, 8, U}, {"ESI", Frame::Esi, 8, U},
}};
// Six members, with the payload and the FD flags left out; DataLength stays zero in every remote
// record because Write never sets it there.
constexpr std::array<Member, 6> RemoteMembers = {{
    {"BusChannel", Frame::BusChannel, 8, U}, {"ID", Frame::Identifier, 32, U}, {"IDE", Frame::Extended, 8, U},
    {"DLC", Frame::Dlc, 8, U}, {"DataLength", Frame::DataLength, 8, U}, {"Dir", Remote::Direction, 8, U},
}};

// Indexes into m_groups, in the order the data groups are chained from the header; GroupCount
// sizes the array.
enum GroupIndex { DataFrames, ErrorFrames, RemoteFrames, GroupCount };

// Per-group state: the fixed description, the block offsets Finish patches, the records gathered
// since the last data block, the blocks written so far, and the total record count that becomes
// the cycle count.
struct Group {
    const char* name;
    uint32_t recordSize;
    std::span<const Member> members;
    uint64_t dataGroup = 0;     // offsets of the blocks describing it
    uint64_t channelGroup = 0;
    std::vector<uint8_t> records;  // not yet in a block
    Mf4BlockList blocks;
    uint64_t count = 0;
};

// A data group with its one channel group: the master channel, then the frame channel
// composed of its members.
void Describe(Mf4BlockBuilder& file, Group& group, uint64_t source)
{
    group.dataGroup = file.Block(Mf4::Id::DataGroup, Mf4::Dg::LinkCount, Mf4::Dg::FieldsSize);
    group.channelGroup = file.Block(Mf4::Id::ChannelGroup, Mf4::Cg::LinkCount, Mf4::Cg::FieldsSize);
    file.Link(group.dataGroup, Mf4::Dg::FirstChannelGroup, group.channelGroup);
    file.Link(group.channelGroup, Mf4::Cg::AcquisitionName, file.Text(group.name));
    file.Link(group.channelGroup, Mf4::Cg::AcquisitionSource, source);
    const std::span<uint8_t> cg = file.Fields(group.channelGroup);
    WriteU16(cg, Mf4::Cg::Flags, Mf4::Cg::BusEvent);
    WriteU16(cg, Mf4::Cg::PathSeparator, '.');
    // Every record of the group is recordSize bytes: 84 for data and error frames, 17 for remote
    // frames.
    WriteU32(cg, Mf4::Cg::DataBytes, group.recordSize);

    const uint64_t master = LayOutChannel(file, "timestamps", Mf4::Cn::Kind::Master, Mf4::Cn::Value::FloatLe, 0, 64);
    file.Fields(master)[Mf4::Cn::SyncType] = Mf4::Cn::SyncTime;
    file.Link(master, Mf4::Cn::Unit, file.Text("s"));
    file.Link(group.channelGroup, Mf4::Cg::FirstChannel, master);
    // The frame channel spans everything after the time: (84 − 8) × 8 = 608 bits for a frame
    // record, 72 bits for a remote record.
    const uint64_t frame = LayOutChannel(file, group.name, Mf4::Cn::Kind::Fixed, Mf4::Cn::Value::ByteArray, 8,
                                   (group.recordSize - 8) * 8);
    file.Link(master, Mf4::Cn::Next, frame);
    uint64_t before = 0;
    for (const Member& member : group.members) {
        const uint64_t at = LayOutChannel(file, std::string(group.name) + "." + member.name, Mf4::Cn::Kind::Fixed,
                                    member.dataType, member.byteOffset, member.bitCount);
        // The first member hangs from the frame channel as its composition; each later member is
        // chained by Next from the one before.
        file.Link(before ? before : frame, before ? Mf4::Cn::Next : Mf4::Cn::Composition, at);
        before = at;
    }
}

class Mf4Writer final : public LogWriter {
public:
    Mf4Writer(std::filesystem::path path, bool compressed) : m_path(std::move(path)), m_compressed(compressed) {}

    Result Open();
    Result Write(std::span<const LogRecord> records) override;
    Result Finish() override;
    std::size_t LeftOutCount() const override { return m_leftOut; }

private:
    uint8_t* Record(Group& group, const LogRecord& record);
    bool WriteBlock(Group& group);

    const std::filesystem::path m_path;
    const bool m_compressed;
    Mf4DataWriter m_file;
    Result m_result;
    bool m_started = false;
    bool m_finished = false;
    uint64_t m_startMicros = 0;
    std::size_t m_leftOut = 0;
    std::array<Group, GroupCount> m_groups = {{
        {"CAN_DataFrame", Frame::Size, FrameMembers},
        {"CAN_ErrorFrame", Frame::Size, FrameMembers},
        {"CAN_RemoteFrame", Remote::Size, RemoteMembers},
    }};
};

Result Mf4Writer::Open()
{
    // The output is opened before anything is laid out, so a failed open leaves nothing to
    // describe.
    if (Result begun = m_file.Open(m_path, m_compressed); !begun)
        return begun;
    Mf4BlockBuilder file;
    // All describing blocks are built in memory first, so every link can be set before any byte is
    // written; the data blocks follow them in the file.
    const uint64_t header = Mf4DataWriter::LayOutHeader(file);
    // One source block, with the name and path "CAN", serves as the acquisition source of all
    // three channel groups.
    const uint64_t source = file.Block(Mf4::Id::Source, Mf4::Si::LinkCount, Mf4::Si::FieldsSize);
    const uint64_t bus = file.Text("CAN");
    file.Link(source, Mf4::Si::Name, bus);
    file.Link(source, Mf4::Si::Path, bus);
    file.Fields(source)[Mf4::Si::SourceType] = Mf4::Si::SourceBus;
    file.Fields(source)[Mf4::Si::BusType] = Mf4::Si::BusCan;
    uint64_t before = 0;
    for (Group& group : m_groups) {
        Describe(file, group, source);
        // The header links to the first data group, and each later group is reached by Next from
        // the one before, in GroupIndex order.
        file.Link(before ? before : header, before ? Mf4::Dg::Next : Mf4::Hd::FirstDataGroup, group.dataGroup);
        before = group.dataGroup;
        // Write flushes a buffer once it reaches BlockSize, checking after each append, so a
        // buffer never exceeds BlockSize plus one record; reserving that much keeps it from
        // reallocating.
        group.records.reserve(BlockSize + Frame::Size);
    }
    // Pads the description to a multiple of 8 bytes (an end of 1234 becomes 1240), so the first
    // data block starts on an 8-byte boundary.
    file.Bytes().resize((file.End() + 7) & ~uint64_t(7), 0);
    m_file.Write(file.Bytes());
    return m_result = m_file.Outcome();
}

// Appends a zeroed record of the group's size and fills in only the time and bus channel; the
// returned pointer holds only until the buffer grows again.
uint8_t* Mf4Writer::Record(Group& group, const LogRecord& record)
{
    const std::size_t at = group.records.size();
    group.records.resize(at + group.recordSize);
    uint8_t* bytes = group.records.data() + at;
    std::memset(bytes, 0, group.recordSize);
    const TimeStamp time = record.telegram.Time();
    // Times are seconds after m_startMicros and can be negative for a record older than the start;
    // 1709634031.250000 s against a start of 1709634030 s gives 1.25. Records without a time get
    // 0.
    const double seconds =
        time.IsNoTime() ? 0.0 : double(int64_t(time.TotalMicros()) - int64_t(m_startMicros)) / 1e6;
    std::memcpy(bytes, &seconds, 8);
    bytes[Frame::BusChannel] = static_cast<uint8_t>(record.channel);
    ++group.count;
    return bytes;
}

Result Mf4Writer::Write(std::span<const LogRecord> records)
{
    if (!m_result)
        return m_result;
    for (const LogRecord& record : records) {
        const RxTelegram& telegram = record.telegram;
        const EntryKind kind = telegram.Kind();
        // Only messages and error entries are written, and only on channels that fit BusChannel's
        // single byte; everything else is counted for LeftOutCount.
        if ((kind != EntryKind::Message && kind != EntryKind::Error) || record.channel > 255) {
            ++m_leftOut;
            continue;
        }
        if (!m_started && !telegram.Time().IsNoTime()) {
            m_started = true;
            // The start is the first timed record's time cut down to the whole second:
            // 1709634030.750000 s gives 1709634030 s.
            m_startMicros = telegram.Time().TotalMicros() / 1000000u * 1000000u;
        }
        const uint16_t info = telegram.Info();
        // An error entry goes to the error group whatever its flags; a message with the remote
        // flag goes to the remote group, and any other message to the data group.
        Group& group = m_groups[kind == EntryKind::Error ? ErrorFrames
                                : (info & RxInfo::Remote) ? RemoteFrames
                                                          : DataFrames];
        uint8_t* bytes = Record(group, record);
        if (kind == EntryKind::Message) {
            const auto dlc = static_cast<uint8_t>(info & RxInfo::DlcMask);
            const bool fd = info & RxInfo::CanFd;
            // A classic frame carries at most 8 bytes even when its DLC says more, so DLC 12 gives
            // 8; a CAN FD frame's DLC is mapped to its byte count.
            const std::size_t length = fd ? DlcToByteCount(dlc) : std::min<std::size_t>(dlc, 8);
            const uint32_t identifier = telegram.Identifier();
            std::memcpy(bytes + Frame::Identifier, &identifier, 4);
            bytes[Frame::Extended] = (info & RxInfo::Extended) ? 1 : 0;
            bytes[Frame::Dlc] = dlc;
            const bool self = info & RxInfo::SelfReceived;
            // Remote records have no payload fields, so only the direction is set, at its own
            // offset of 16.
            if (&group == &m_groups[RemoteFrames]) {
                bytes[Remote::Direction] = self ? 1 : 0;
            } else {
                bytes[Frame::DataLength] = static_cast<uint8_t>(length);
                std::memcpy(bytes + Frame::DataBytes, telegram.Data().data(), length);
                bytes[Frame::Direction] = self ? 1 : 0;
                bytes[Frame::Edl] = fd ? 1 : 0;
                bytes[Frame::Brs] = (info & RxInfo::BitRateSwitch) ? 1 : 0;
                // ESI comes from the record's error state, not from the info bits.
                bytes[Frame::Esi] = record.errorState ? 1 : 0;
            }
        }
        // A failed block write ends the batch at once; m_result keeps the failure for later calls.
        if (group.records.size() >= BlockSize && !WriteBlock(group))
            return m_result;
    }
    return m_result;
}

// The group's gathered records as a data block.
bool Mf4Writer::WriteBlock(Group& group)
{
    // The buffer is cleared even when the write failed, and the outcome is stored so that Write
    // and Finish stop on it.
    const bool written = m_file.DataBlock(group.records, group.blocks);
    group.records.clear();
    m_result = m_file.Outcome();
    return written;
}

Result Mf4Writer::Finish()
{
    // Finish runs only once; a repeated call, or a call after a failure, returns the stored
    // result.
    if (!m_result || m_finished)
        return m_result;
    m_finished = true;
    for (Group& group : m_groups) {
        // Each group's last, partial buffer is written as a block before its list of blocks is
        // reduced to the one link the data group holds.
        if (!WriteBlock(group))
            return m_result;
        uint64_t data = 0;
        if (!m_file.DataLink(group.blocks, data))
            return m_result = m_file.Outcome();
        // A link sits after the block header, and a channel group's fields sit after its links as
        // well; the data link is Dg::Data links in, and the cycle count is at Cg::CycleCount
        // within the fields.
        const uint64_t links = group.dataGroup + Mf4::HeaderSize;
        const uint64_t cg = group.channelGroup + Mf4::HeaderSize + 8 * Mf4::Cg::LinkCount;
        if (!m_file.Patch(links + 8 * Mf4::Dg::Data, data) || !m_file.Patch(cg + Mf4::Cg::CycleCount, group.count))
            return m_result = m_file.Outcome();
    }
    // The start passes in nanoseconds; when no timed record arrived it stays 0.
    if (!m_file.PatchStart(m_startMicros * 1000))
        return m_result = m_file.Outcome();
    m_result = m_file.Commit();
    return m_result;
}

} // namespace

// Returns null when opening fails, with the reason in result.
std::unique_ptr<LogWriter> OpenMf4Writer(const std::filesystem::path& path, bool compressed, Result& result)
{
    auto writer = std::make_unique<Mf4Writer>(path, compressed);
    result = writer->Open();
    if (!result)
        return nullptr;
    return writer;
}

} // namespace canrx

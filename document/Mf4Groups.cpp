/*
 * Turns an MF4 file's chain of data groups into the frame layout the reader uses. ReadMf4Structure
 * walks the DG chain and hands each group's CG chain to ReadChannelGroups. That function gathers
 * each channel group's channels, composed members depth first, through CollectChannels, then takes
 * the frame kind from the first channel whose name carries a CAN frame prefix and maps the members
 * by name in FrameGroupOf. A failed check is reported through the file's Fault: an unreadable
 * frame group becomes one skipped by size, a bad channel group or record ID size drops its data
 * group, and a loop or an unreadable DG block ends the walk. Mf4AnyUnsigned and Mf4Number then
 * read the mapped fields from each record.
 */
#include "document/Mf4Groups.h"

#include "document/Mf4Layout.h"
#include "document/Mf4Log.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace canrx {

namespace {

namespace Cause {
// Reasons handed to the file's Fault with a block id and offset; FieldFault returns one of them,
// or null when the field can be read.
const char* const Loop = CANRX_TRANSLATABLE("Mf4Log", "the chain of blocks leads back into itself");
const char* const RecordIdSize = CANRX_TRANSLATABLE("Mf4Log", "the data group's record IDs have a size of no kind");
const char* const EmptyRecord = CANRX_TRANSLATABLE("Mf4Log", "the channel group's records have a size of zero");
const char* const HugeRecord = CANRX_TRANSLATABLE("Mf4Log", "the channel group's records are larger than 1 MiB");
const char* const PastRecord = CANRX_TRANSLATABLE("Mf4Log", "the channel lies past the end of its record");
const char* const Shared = CANRX_TRANSLATABLE("Mf4Log", "the channel group is listed by more than one data group");
const char* const BitOffset = CANRX_TRANSLATABLE("Mf4Log", "the channel's bit offset is above 7");
const char* const NoMaster = CANRX_TRANSLATABLE("Mf4Log", "the channel group of CAN frames has no time channel");
const char* const Conversion = CANRX_TRANSLATABLE("Mf4Log", "the time channel's conversion is not linear");
const char* const Sorted =
    CANRX_TRANSLATABLE("Mf4Log", "the data group holds several channel groups but its records carry no record IDs");
} // namespace Cause

// One CN block as read: its offset names it in faults, its name is matched by prefix and member,
// type and syncType pick the master, conversion links the master's CC block, and field is where
// the value lies in the record.
struct Channel {
    uint64_t offset = 0;
    std::string name;
    uint8_t type = 0;
    uint8_t syncType = 0;
    uint64_t conversion = 0;
    Mf4Field field;
};

// Composition links are followed from depth 0 while the depth is below this, so at most five
// levels of channels are read; the visited set still catches loops within them.
constexpr int CompositionDepth = 4;

// Only a nonzero link whose first four bytes are the CN id counts, so a composition linking to any
// other block is not followed.
bool IsChannelBlock(const Mf4File& file, uint64_t offset)
{
    uint8_t id[4] = {};
    return offset != 0 && file.ReadAt(offset, id, 4) && ReadU32(std::span<const uint8_t>(id, 4), 0) == Mf4::Id::Channel;
}

// The channels of a group and, for those composed of others (a CAN frame's members), the
// members after them.
void CollectChannels(const Mf4File& file, uint64_t first, int depth, Mf4Visited& seen, std::vector<Channel>& into)
{
    // `seen` is shared by the recursion, so a chain that links back to any channel already read,
    // at any level, ends this walk with a Loop fault; channels gathered before stay in `into`.
    for (uint64_t at = first; at != 0;) {
        if (!seen.First(at)) {
            file.Fault(Mf4::Id::Channel, at, Cause::Loop);
            return;
        }
        // An unreadable block ends this chain, with no fault raised here, and keeps what was
        // gathered; an outer level then goes on with its own next channel.
        const std::optional<Mf4Block> block = file.ReadBlock(at, {Mf4::Id::Channel}, Mf4::Cn::FieldsSize);
        if (!block)
            return;
        const std::span<const uint8_t> f = block->fields;
        Channel channel;
        channel.offset = at;
        channel.name = file.Text(block->Link(Mf4::Cn::Name));
        channel.type = f[Mf4::Cn::Type];
        channel.syncType = f[Mf4::Cn::SyncType];
        channel.conversion = block->Link(Mf4::Cn::Conversion);
        Mf4Field& field = channel.field;
        field.present = true;
        field.dataType = f[Mf4::Cn::DataType];
        field.bitOffset = f[Mf4::Cn::BitOffset];
        field.byteOffset = ReadU32(f, Mf4::Cn::ByteOffset);
        field.bitCount = ReadU32(f, Mf4::Cn::BitCount);
        // A variable-length channel holds an offset into signal data in the record; FitsRecord
        // counts it as 64 bits.
        field.variable = channel.type == Mf4::Cn::Kind::VariableLength;
        field.signalLink = block->Link(Mf4::Cn::Data);
        into.push_back(channel);
        // Members follow their parent depth first: a parent CAN_DataFrame with members
        // CAN_DataFrame.ID and CAN_DataFrame.DLC yields the parent, ID, DLC, then the parent's
        // next sibling.
        const uint64_t composition = block->Link(Mf4::Cn::Composition);
        if (depth < CompositionDepth && IsChannelBlock(file, composition))
            CollectChannels(file, composition, depth + 1, seen, into);
        at = block->Link(Mf4::Cn::Next);
    }
}

// Text after the last dot: "CAN_DataFrame.ID" gives "ID"; a name without a dot is returned whole.
std::string_view Member(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// Text before the first dot: "CAN_DataFrame.DataBytes" gives "CAN_DataFrame"; a name without a
// dot, such as a composed frame's parent, is its own prefix.
std::string_view Prefix(std::string_view name)
{
    return name.substr(0, name.find('.'));
}

// The first channel in collection order whose prefix names a frame kind decides, and later
// channels of another kind do not change it; nullopt marks a group of other signals.
std::optional<Mf4FrameKind> FrameKindOf(const std::vector<Channel>& channels)
{
    for (const Channel& channel : channels) {
        const std::string_view prefix = Prefix(channel.name);
        if (prefix == "CAN_DataFrame")
            return Mf4FrameKind::Data;
        if (prefix == "CAN_ErrorFrame")
            return Mf4FrameKind::Error;
        if (prefix == "CAN_RemoteFrame")
            return Mf4FrameKind::Remote;
    }
    return std::nullopt;
}

// An absent field always fits. Example: byte offset 4, bit offset 3 and 11 bits span (3 + 11 + 7)
// / 8 = 2 bytes and end at byte 6, so dataBytes must be at least 6. A bit count of 0 never fits.
bool FitsRecord(const Mf4Field& field, uint32_t dataBytes)
{
    if (!field.present)
        return true;
    const uint64_t bits = field.variable ? 64 : field.bitCount;
    return bits > 0 && field.byteOffset + (field.bitOffset + bits + 7) / 8 <= dataBytes;
}

// Floats need exactly 32 or 64 bits; integers are the four types up to SignedBe with at most 64
// bits, so a byte array is no number.
bool IsNumber(const Mf4Field& field)
{
    const bool floating = field.dataType == Mf4::Cn::Value::FloatLe || field.dataType == Mf4::Cn::Value::FloatBe;
    if (floating)
        return field.bitCount == 32 || field.bitCount == 64;
    return field.dataType <= Mf4::Cn::Value::SignedBe && field.bitCount <= 64;
}

// Why a field cannot be read from the records, or null. A bit offset is at most 7 (larger
// ones belong in the byte offset); beyond, the shifts that read the value are undefined.
const char* FieldFault(const Mf4Field& field, uint32_t dataBytes, bool number)
{
    if (field.bitOffset > 7)
        return Cause::BitOffset;
    // `number` is false for the payload and for variable fields, which then only need to fit. A
    // bad type is reported with the same cause as a field past the record.
    if (!FitsRecord(field, dataBytes) || (number && !IsNumber(field)))
        return Cause::PastRecord;
    return nullptr;
}

// The frame group of a channel group's channels; a fault kept and nothing when they
// cannot be read as one.
std::optional<Mf4FrameGroup> FrameGroupOf(const Mf4File& file, const std::vector<Channel>& channels,
                                          Mf4FrameKind kind, uint32_t dataBytes)
{
    Mf4FrameGroup group;
    group.kind = kind;
    const std::string_view prefix = kind == Mf4FrameKind::Data    ? "CAN_DataFrame"
                                  : kind == Mf4FrameKind::Error ? "CAN_ErrorFrame"
                                                                : "CAN_RemoteFrame";
    // Master and virtual master channels are not members. The first one found is kept unless it is
    // not time-synchronised and a later one is.
    const Channel* master = nullptr;
    for (const Channel& channel : channels) {
        if (channel.type == Mf4::Cn::Kind::Master || channel.type == Mf4::Cn::Kind::VirtualMaster) {
            if (!master || (master->syncType != Mf4::Cn::SyncTime && channel.syncType == Mf4::Cn::SyncTime))
                master = &channel;
            continue;
        }
        // Skips channels of other frame kinds and the composed parent itself, whose name is the
        // bare prefix.
        if (Prefix(channel.name) != prefix || channel.name.size() == prefix.size())
            continue;
        const std::string_view member = Member(channel.name);
        Mf4Field* into = member == "BusChannel" ? &group.busChannel
                       : member == "ID"         ? &group.identifier
                       : member == "IDE"        ? &group.extended
                       : member == "DLC"        ? &group.dlc
                       : member == "DataLength" ? &group.dataLength
                       : member == "DataBytes"  ? &group.dataBytes
                       : member == "Dir"        ? &group.direction
                       : member == "EDL"        ? &group.edl
                       : member == "BRS"        ? &group.brs
                       : member == "ESI"        ? &group.esi
                                                : nullptr;
        // Unknown members are ignored, and of two channels with the same member the first wins.
        if (!into || into->present)
            continue;
        const bool bytes = into == &group.dataBytes;
        // Checked before the variable-length test below, so a faulty variable member other than
        // DataBytes still drops the whole frame group.
        if (const char* cause = FieldFault(channel.field, dataBytes, !bytes && !channel.field.variable)) {
            file.Fault(Mf4::Id::Channel, channel.offset, cause);
            return std::nullopt;
        }
        // Only the payload may be held as signal data.
        if (channel.field.variable && !bytes)
            continue;
        *into = channel.field;
    }
    if (!master) {
        file.Fault(Mf4::Id::Channel, channels.empty() ? 0 : channels.front().offset, Cause::NoMaster);
        return std::nullopt;
    }
    group.virtualMaster = master->type == Mf4::Cn::Kind::VirtualMaster;
    // A virtual master has no field, since its time comes from the record's index; a real one must
    // be a fixed numeric field inside the record.
    if (!group.virtualMaster) {
        const char* cause = master->field.variable ? Cause::PastRecord : FieldFault(master->field, dataBytes, true);
        if (cause) {
            file.Fault(Mf4::Id::Channel, master->offset, cause);
            return std::nullopt;
        }
        group.master = master->field;
    }
    // No conversion leaves scale 1 and shift 0. Linear needs two values and 40 bytes of fields,
    // because the values start at 24; shift is value[0] and scale is value[1]. Identity keeps the
    // defaults, and any other type, or a linear one with fewer than two values, is a fault.
    if (master->conversion != 0) {
        const std::optional<Mf4Block> cc = file.ReadBlock(master->conversion, {Mf4::Id::Conversion}, Mf4::Cc::Values);
        if (!cc)
            return std::nullopt;
        const uint8_t type = cc->fields[Mf4::Cc::Type];
        const uint16_t values = ReadU16(cc->fields, Mf4::Cc::ValueCount);
        if (type == Mf4::Cc::Linear && values >= 2 && cc->fields.size() >= Mf4::Cc::Values + 16) {
            group.shift = std::bit_cast<double>(ReadU64(cc->fields, Mf4::Cc::Values));
            group.scale = std::bit_cast<double>(ReadU64(cc->fields, Mf4::Cc::Values + 8));
        } else if (type != Mf4::Cc::Identity) {
            file.Fault(Mf4::Id::Conversion, master->conversion, Cause::Conversion);
            return std::nullopt;
        }
    }
    return group;
}

// The channel groups of one data group; false when its records cannot be told apart.
// `owners`: the data group of every channel group met so far. A channel group listed by
// two data groups is damage: each would read all its channels, so that a few blocks would
// describe groups without end.
bool ReadChannelGroups(const Mf4File& file, uint64_t first, Mf4DataGroup& group, std::size_t& passed,
                       std::unordered_map<uint64_t, uint64_t>& owners)
{
    for (uint64_t at = first; at != 0;) {
        // `owners` spans all data groups: meeting a CG again under the same data group is a loop
        // in its chain, and under another one it is shared.
        const auto [owner, added] = owners.try_emplace(at, group.offset);
        if (!added) {
            file.Fault(Mf4::Id::ChannelGroup, at, owner->second == group.offset ? Cause::Loop : Cause::Shared);
            return false;
        }
        const std::optional<Mf4Block> block = file.ReadBlock(at, {Mf4::Id::ChannelGroup}, Mf4::Cg::FieldsSize);
        if (!block)
            return false;
        const std::span<const uint8_t> f = block->fields;
        Mf4OtherGroup other{at, ReadU64(f, Mf4::Cg::RecordId), 0, false};
        // A variable-length group holds signal data for another group's channels; its record size
        // stays 0 and its channels are not read.
        if (ReadU16(f, Mf4::Cg::Flags) & Mf4::Cg::VariableLength) {
            other.variableLength = true;
            group.others.push_back(other);
            at = block->Link(Mf4::Cg::Next);
            continue;
        }
        const uint32_t dataBytes = ReadU32(f, Mf4::Cg::DataBytes);
        // Summed in 64 bits so two large u32 counts cannot wrap; invalid bytes count toward the
        // record size, while field fits use dataBytes alone.
        const uint64_t size = uint64_t(dataBytes) + ReadU32(f, Mf4::Cg::InvalidBytes);
        if (size == 0 || size > Mf4RecordLimit) {
            file.Fault(Mf4::Id::ChannelGroup, at, size == 0 ? Cause::EmptyRecord : Cause::HugeRecord);
            return false;
        }
        other.recordSize = static_cast<uint32_t>(size);
        std::vector<Channel> channels;
        Mf4Visited channelsSeen;
        CollectChannels(file, block->Link(Mf4::Cg::FirstChannel), 0, channelsSeen, channels);
        const std::optional<Mf4FrameKind> kind = FrameKindOf(channels);
        std::optional<Mf4FrameGroup> frames = kind ? FrameGroupOf(file, channels, *kind, dataBytes) : std::nullopt;
        // `passed` counts only groups whose channels name no frame kind, not the unreadable frame
        // groups that also land in `others`.
        if (frames) {
            frames->offset = at;
            frames->recordId = other.recordId;
            frames->recordSize = other.recordSize;
            group.frames.push_back(*frames);
        } else {
            // A frame group that cannot be read is skipped by its size, its fault kept.
            if (!kind)
                ++passed;
            group.others.push_back(other);
        }
        at = block->Link(Mf4::Cg::Next);
    }
    return true;
}

} // namespace

Mf4Structure ReadMf4Structure(const Mf4File& file, uint64_t firstDataGroup)
{
    Mf4Structure structure;
    Mf4Visited seen;
    std::unordered_map<uint64_t, uint64_t> owners;
    for (uint64_t at = firstDataGroup; at != 0;) {
        // A repeated DG offset ends the walk, and the groups pushed so far are returned.
        if (!seen.First(at)) {
            file.Fault(Mf4::Id::DataGroup, at, Cause::Loop);
            break;
        }
        const std::optional<Mf4Block> block = file.ReadBlock(at, {Mf4::Id::DataGroup}, Mf4::Dg::FieldsSize);
        // An unreadable DG block ends the walk too, because its next link cannot be read.
        if (!block)
            break;
        Mf4DataGroup group;
        group.offset = at;
        group.dataLink = block->Link(Mf4::Dg::Data);
        group.recordIdSize = block->fields[Mf4::Dg::RecordIdSize];
        const uint8_t size = group.recordIdSize;
        // A bad record ID size drops this data group without reading its channel groups, and the
        // walk goes on to the next one.
        if (size != 0 && size != 1 && size != 2 && size != 4 && size != 8) {
            file.Fault(Mf4::Id::DataGroup, at, Cause::RecordIdSize);
        } else if (ReadChannelGroups(file, block->Link(Mf4::Dg::FirstChannelGroup), group, structure.passedGroups,
                                     owners)
                   && !group.frames.empty()) {
            // Without record IDs a record's channel group cannot be told apart, so several groups
            // are a fault. A data group without frames, or whose channel groups failed, is dropped
            // here without a fault of its own.
            if (size == 0 && group.frames.size() + group.others.size() > 1)
                file.Fault(Mf4::Id::DataGroup, at, Cause::Sorted);
            else
                structure.groups.push_back(std::move(group));
        }
        at = block->Link(Mf4::Dg::Next);
    }
    return structure;
}

uint64_t Mf4AnyUnsigned(const Mf4Field& field, const uint8_t* record)
{
    // The value's bytes, read in its byte order as one number (of up to 72 bits: a bit
    // offset of up to 7 before 64 bits), shifted down by the bit offset and masked.
    const uint8_t* at = record + field.byteOffset;
    const uint32_t bits = field.bitCount;
    const uint32_t shift = field.bitOffset;
    // Example: bit offset 3 with 12 bits takes (3 + 12 + 7) / 8 = 2 bytes, while bit offset 7 with
    // 64 bits takes 9, the one case that needs `high`.
    const uint32_t bytes = (shift + bits + 7) / 8;
    const bool bigEndian = field.dataType == Mf4::Cn::Value::UnsignedBe || field.dataType == Mf4::Cn::Value::SignedBe
                        || field.dataType == Mf4::Cn::Value::FloatBe;
    uint64_t low = 0;   // the number's lowest 64 bits
    uint64_t high = 0;  // its ninth byte, when it has one
    for (uint32_t i = 0; i < std::min<uint32_t>(bytes, 8); ++i) {
        // Big-endian bytes run from the most significant. With 2 bytes, at[0] has significance 1
        // and at[1] has 0; with 9, at[0] lands in `high` here and at[8] is added below at
        // significance 0.
        const uint32_t significance = bigEndian ? bytes - 1 - i : i;
        const uint8_t byte = at[i];
        if (significance < 8)
            low |= uint64_t(byte) << (8 * significance);
        else
            high = byte;
    }
    // In little-endian order the ninth byte is the most significant, so it becomes `high`.
    if (bytes > 8) {
        if (bigEndian)
            low |= uint64_t(at[8]);
        else
            high = at[8];
    }
    // In the 9-byte case the high byte fills the top bits: with shift 7, high << 57 supplies bits
    // 57 to 63. The test on the shift avoids a shift by 64, which C++ leaves undefined.
    uint64_t value = low >> shift;
    if (bytes > 8 && shift > 0)
        value |= high << (64 - shift);
    // A 64-bit field takes no mask, since 1 << 64 is undefined; a 12-bit field keeps bits 0 to 11.
    if (bits < 64)
        value &= (uint64_t(1) << bits) - 1;
    return value;
}

double Mf4Number(const Mf4Field& field, const uint8_t* record)
{
    // Mf4Unsigned reads whole little-endian words where it can and falls back to Mf4AnyUnsigned
    // otherwise.
    const uint64_t raw = Mf4Unsigned(field, record);
    switch (field.dataType) {
    case Mf4::Cn::Value::FloatLe:
    case Mf4::Cn::Value::FloatBe:
        // A 64-bit float is the raw bits as a double; otherwise the low 32 bits are taken as a
        // float.
        return field.bitCount == 64 ? std::bit_cast<double>(raw)
                                    : double(std::bit_cast<float>(static_cast<uint32_t>(raw)));
    case Mf4::Cn::Value::SignedLe:
    case Mf4::Cn::Value::SignedBe:
        // Sign extension: with 12 bits, raw 0xFFF has bit 11 set, so every bit above 11 is set as
        // well and the value is -1. A 64-bit value is already two's complement and is cast
        // directly.
        if (field.bitCount < 64 && field.bitCount > 0 && (raw >> (field.bitCount - 1)) & 1)
            return double(static_cast<int64_t>(raw | ~((uint64_t(1) << field.bitCount) - 1)));
        return double(static_cast<int64_t>(raw));
    // Unsigned integers, and any other data type, are converted as unsigned values.
    default:
        return double(raw);
    }
}

} // namespace canrx

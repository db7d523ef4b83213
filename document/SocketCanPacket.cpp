/*
 * Converts between a LogRecord and the bytes of a SocketCAN packet, in both directions. Reading
 * decodes the big-endian identifier word, then takes one of three paths: an error frame, a CAN FD
 * frame or a classic frame. For frames it builds the telegram's info word from the flags and the
 * length code. Writing goes the other way through BuildEntry, so only rows that become an error,
 * overrun, bus-off or message kind yield bytes. Each written packet carries the full 8- or 64-byte
 * data area, padded with zeros.
 */
#include "document/SocketCanPacket.h"

#include "document/CandumpLog.h"
#include "platform/Translatable.h"
#include "store/KernelErrorFrame.h"
#include "store/ListEntry.h"

#include <algorithm>

namespace canrx {

namespace {

constexpr uint32_t ExtendedFlag = 0x80000000u;
constexpr uint32_t RemoteFlag = 0x40000000u;

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

} // namespace

std::optional<LogRecord> ReadSocketCanPacket(std::span<const uint8_t> packet, const char*& cause)
{
    if (packet.size() < SocketCan::HeaderSize) {
        cause = CANRX_TRANSLATABLE("LogFormat", "a packet too short for a CAN frame");
        return std::nullopt;
    }
    const uint32_t word = BigEndian32(packet.data());
    const std::size_t length = packet[4];
    const uint8_t flags = packet[5];
    // A 72-byte packet counts as CAN FD even with the FdFrame flag clear, and a shorter one counts
    // as CAN FD when the flag is set.
    const bool fd = packet.size() == SocketCan::FdSize || (flags & SocketCan::FdFrame);
    const std::span<const uint8_t> data = packet.subspan(SocketCan::HeaderSize);
    LogRecord record;
    // Tested before the length, so an error frame's length byte is not checked; up to 8 data bytes
    // are copied, fewer when the packet holds fewer.
    if (word & KernelError::Flag) {
        KernelErrorFrame error;
        error.classes = word & KernelError::ClassMask;
        std::copy_n(data.begin(), std::min<std::size_t>(8, data.size()), error.data.begin());
        record.telegram = FromKernelErrorFrame(error);
        return record;
    }
    // The length must fit both the frame kind and the bytes present: a 16-byte classic packet
    // claiming 9 bytes fails on the 8-byte limit.
    if (length > (fd ? 64u : 8u) || length > data.size()) {
        cause = CANRX_TRANSLATABLE("LogFormat", "a CAN frame whose length its packet cannot hold");
        return std::nullopt;
    }
    const bool extended = (word & ExtendedFlag) != 0;
    uint16_t info = extended ? RxInfo::Extended : 0;
    uint8_t code = static_cast<uint8_t>(length);
    if (fd) {
        // Only lengths with a CAN FD length code pass; 12 has one, 13 has none and is refused.
        const auto fdCode = FdLengthCode(length);
        if (!fdCode) {
            cause = CANRX_TRANSLATABLE("LogFormat", "a CAN FD frame of a length no frame has");
            return std::nullopt;
        }
        code = *fdCode;
        info |= RxInfo::CanFd;
        if (flags & SocketCan::BitRateSwitch)
            info |= RxInfo::BitRateSwitch;
        record.errorState = (flags & SocketCan::ErrorState) != 0;
    } else if (word & RemoteFlag) {
        info |= RxInfo::Remote;
    }
    // The info word's low bits carry the length code, so the code is OR-ed in beside the flags.
    record.telegram.SetInfo(static_cast<uint16_t>(info | code));
    record.telegram.SetIdentifier(extended ? (word & 0x1FFFFFFFu) : (word & 0x7FFu));
    // A remote frame's length is a request, not data, so its data stays empty.
    if (!(info & RxInfo::Remote))
        std::copy_n(data.begin(), length, record.telegram.Data().begin());
    return record;
}

bool AppendSocketCanPacket(std::vector<uint8_t>& out, const LogRecord& record)
{
    // The counter is a local value BuildEntry needs; nothing reads it afterwards.
    uint32_t counter = 0;
    const auto row = BuildEntry(record.telegram, record.telegram.Kind(), counter, {}, 0);
    if (!row)
        return false;
    // Error kinds go out as a kernel error frame with length 8 and three zero bytes after it.
    if (row->kind == EntryKind::Error || row->kind == EntryKind::Overrun || row->kind == EntryKind::BusOff) {
        const KernelErrorFrame error = ToKernelErrorFrame(row->kind, row->errorCode);
        PutBigEndian32(out, KernelError::Flag | error.classes);
        out.insert(out.end(), {8, 0, 0, 0});
        out.insert(out.end(), error.data.begin(), error.data.end());
        return true;
    }
    // Other kinds have no SocketCAN form; every check so far comes before any byte is appended, so
    // a false return leaves `out` unchanged.
    if (row->kind != EntryKind::Message)
        return false;
    const bool fd = row->frameType == FrameType::CanFd || row->frameType == FrameType::CanFdBitRateSwitch;
    uint32_t word = row->extended ? ((row->identifier & 0x1FFFFFFFu) | ExtendedFlag) : (row->identifier & 0x7FFu);
    if (row->frameType == FrameType::Remote)
        word |= RemoteFlag;
    // A classic length code of 9 to 15 sends 8 bytes; a CAN FD code goes through the table, e.g.
    // 13 to 32 bytes.
    const std::size_t length = fd ? DlcToByteCount(row->dlc) : std::min<uint8_t>(row->dlc, 8);
    uint8_t flags = 0;
    if (fd) {
        flags = SocketCan::FdFrame;
        if (row->frameType == FrameType::CanFdBitRateSwitch)
            flags |= SocketCan::BitRateSwitch;
        if (record.errorState)
            flags |= SocketCan::ErrorState;
    }
    PutBigEndian32(out, word);
    out.insert(out.end(), {static_cast<uint8_t>(length), flags, 0, 0});
    const std::size_t room = fd ? 64 : 8;
    const bool remote = row->frameType == FrameType::Remote;
    // The whole data area is written; a remote frame's bytes are zeros although its length byte
    // keeps the requested count.
    for (std::size_t i = 0; i < room; ++i)
        out.push_back(!remote && i < length ? row->data[i] : 0);
    return true;
}

} // namespace canrx

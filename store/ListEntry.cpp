/*
 * Builds list rows from received records and supplies the length-code and frame-type conversions
 * that rows share. BuildEntry chooses the filled fields by kind and advances the caller's counter
 * only for telegrams and recorded error frames. It refuses the kinds that the recording switches
 * turn off. operator<< prints a row field by field.
 */
#include "ListEntry.h"

#include <algorithm>
#include <iomanip>

namespace canrx {

uint8_t DlcToByteCount(uint8_t dlc)
{
    static constexpr uint8_t table[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};
    // A stored row may carry a code above 15 (imported files): it means the largest frame.
    return dlc >= 15 ? 64 : table[dlc];
}

std::optional<uint8_t> FdLengthCode(uint64_t byteCount)
{
    // Counts 0 to 8 are their own code. A longer count must equal a table entry exactly, so 12
    // gives 9 and 64 gives 15, while 10 or 65 give nothing.
    if (byteCount <= 8)
        return static_cast<uint8_t>(byteCount);
    static constexpr uint64_t longer[] = {12, 16, 20, 24, 32, 48, 64};
    for (uint8_t i = 0; i < 7; ++i)
        if (longer[i] == byteCount)
            return static_cast<uint8_t>(9 + i);
    return std::nullopt;
}

FrameType FrameTypeOf(uint16_t info)
{
    // Later tests override earlier ones: a CAN FD remote request reads as CAN FD.
    FrameType type = FrameType::Data;
    if (info & RxInfo::Remote)
        type = FrameType::Remote;
    if (info & RxInfo::CanFd)
        type = FrameType::CanFd;
    if (info & RxInfo::BitRateSwitch)
        type = FrameType::CanFdBitRateSwitch;
    return type;
}

namespace {

void FillFrame(ListEntry& entry, const RxTelegram& record)
{
    const uint16_t info = record.Info();
    entry.extended = (info & RxInfo::Extended) ? 1 : 0;
    entry.identifier = record.Identifier();
    entry.frameType = FrameTypeOf(info);
    entry.selfReceived = (info & RxInfo::SelfReceived) ? 1 : 0;
    // Only the length code is kept; the byte count is derived later through DlcToByteCount.
    entry.dlc = static_cast<uint8_t>(info & RxInfo::DlcMask);
    const auto data = record.Data();
    std::copy(data.begin(), data.end(), entry.data.begin());
}

} // namespace

std::optional<ListEntry> BuildEntry(const RxTelegram& record, EntryKind kind, uint32_t& telegramCounter,
                                     const EntryRecording& recording, uint32_t windowTextColour)
{
    ListEntry entry;
    entry.kind = kind;
    entry.textColour = windowTextColour;
    entry.channel = static_cast<uint8_t>(record.Channel());
    switch (kind) {
    case EntryKind::Message:
        // Pre-increment: a counter at 0 makes the first telegram number 1.
        entry.number = ++telegramCounter;
        entry.time = record.Time();
        FillFrame(entry, record);
        break;
    case EntryKind::Error:
        // A refused error frame returns before the counter advances, so later telegrams keep
        // gapless numbers.
        if (!recording.recordErrorFrames)
            return std::nullopt;
        entry.number = ++telegramCounter;
        entry.time = record.Time();
        // Error records carry their capture byte at record byte 11. It is also stored as the
        // identifier, which the overwrite list's group key uses.
        entry.errorCode = record[11];
        entry.identifier = record[11];
        break;
    case EntryKind::Start:
    case EntryKind::Stop:
    case EntryKind::Pause:
    case EntryKind::Continue:
        if (!recording.recordInteractions)
            return std::nullopt;
        entry.time = record.Time();
        break;
    // Bus-off rows are listed whatever the switches say; they get a time but no number.
    case EntryKind::BusOff:
        entry.time = record.Time();
        break;
    default:
        // Overruns and unknown kinds carry no time and no number but are still listed.
        break;
    }
    return entry;
}

std::ostream& operator<<(std::ostream& out, const ListEntry& e)
{
    // The base flags are restored before returning, so the hex and dec switching inside does not
    // carry over to the caller's stream.
    const auto flags = out.flags();
    out << "{#" << e.number << " count " << e.count << " kind " << static_cast<uint32_t>(e.kind) << " t " << e.time
        << " dt " << e.deltaTime << " id 0x" << std::hex << e.identifier << (e.extended ? "x" : "") << " type "
        << static_cast<uint32_t>(e.frameType) << " dlc " << std::dec << unsigned(e.dlc) << " data";
    for (uint8_t i = 0; i < DlcToByteCount(e.dlc); ++i)
        out << ' ' << std::hex << std::setw(2) << std::setfill('0') << unsigned(e.data[i]);
    out << std::dec << " flags " << e.flags << " sub " << e.subIndex;
    if (!e.name.empty())
        out << " name '" << e.name << "'";
    if (!e.decodedText.empty())
        out << " text '" << e.decodedText << "'";
    if (e.textPending)
        out << " text pending";
    out.flags(flags);
    return out << '}';
}

} // namespace canrx

/*
 * Moves received telegrams between 82-byte wire entries, WireTelegram values and receive-buffer
 * records. Reading walks TelegramCount and TelegramAt, which ParseTelegrams collects into a
 * vector, and each entry goes through ToRxTelegram. Sending packs up to 50 entries back to back
 * through WriteTo.
 */
#include "WireTelegram.h"

#include "store/LittleEndian.h"

#include <algorithm>

namespace canrx {

// Offsets are time 0, flags 8, identifier 10, data 14 to 77, flags2 78 and unused 80, filling all
// 82 bytes.
void WireTelegram::WriteTo(std::span<uint8_t, Size> bytes) const
{
    WriteU64(bytes, 0, timeMicros);
    WriteU16(bytes, 8, flags);
    WriteU32(bytes, 10, identifier);
    std::copy(data.begin(), data.end(), bytes.begin() + 14);
    WriteU16(bytes, 78, flags2);
    WriteU16(bytes, 80, unused);
}

WireTelegram WireTelegram::FromBytes(std::span<const uint8_t, Size> bytes)
{
    WireTelegram telegram;
    telegram.timeMicros = ReadU64(bytes, 0);
    telegram.flags = ReadU16(bytes, 8);
    telegram.identifier = ReadU32(bytes, 10);
    std::copy(bytes.begin() + 14, bytes.begin() + 78, telegram.data.begin());
    telegram.flags2 = ReadU16(bytes, 78);
    telegram.unused = ReadU16(bytes, 80);
    return telegram;
}

RxTelegram ToRxTelegram(const WireTelegram& telegram)
{
    RxTelegram record;
    // For example, t = 1234567890 us gives 1234 s, 567 ms and 890 us.
    const uint64_t t = telegram.timeMicros;
    // Integer division gives the same seconds as the double-precision quotient for every
    // stamp up to 2^53 us and cannot round up into the next second.
    record.SetTime({static_cast<uint32_t>(t / 1000000u), static_cast<uint16_t>((t % 1000000u) / 1000u),
                    static_cast<uint16_t>(t % 1000u)});
    // Error, overrun and frame records carry the trigger bit; plain events never do.
    const uint16_t triggerBit = (telegram.flags2 & WireFlags::TriggerFulfilled) ? RxInfo::Trigger : 0;
    if (telegram.flags & WireFlags::ErrorFrame) {
        record.SetInfo(RxInfo::EventRecord | triggerBit);
        record[10] = static_cast<uint8_t>(EntryKind::Error);
        record[11] = telegram.data[0];
        return record;
    }
    if (telegram.flags & WireFlags::Overrun) {
        record.SetInfo(RxInfo::EventRecord | triggerBit);
        record[10] = static_cast<uint8_t>(EntryKind::Overrun);
        record.SetWithheldCount(ReadU32(telegram.data, 0));
        return record;
    }
    if (telegram.flags & WireFlags::Event) {
        record.SetInfo(RxInfo::EventRecord);
        record[10] = telegram.data[0];
        return record;
    }
    const bool extended = telegram.identifier & WireExtendedBit;
    // The 0x070F mask keeps the dlc and the self-received, FD and bit-rate-switch flags in place;
    // remote and extended come back as RxInfo bits.
    uint16_t info = telegram.flags & 0x070F;
    if (extended)
        info |= RxInfo::Extended;
    if (telegram.flags & WireFlags::Remote)
        info |= RxInfo::Remote;
    info |= triggerBit;
    record.SetInfo(info);
    // Bits 29 and above are dropped, so 0x20000123 becomes 0x123.
    record.SetIdentifier(telegram.identifier & WireIdentifierMask);
    const auto data = record.Data();
    std::copy(telegram.data.begin(), telegram.data.end(), data.begin());
    return record;
}

std::size_t TelegramCount(const LinkPackage& package)
{
    // For example, a 500-byte payload holds 6 entries (492 bytes) and its last 8 bytes are
    // ignored; 4100 bytes or more give 50.
    return std::min(package.Payload().size() / WireTelegram::Size, WireTelegram::MaxPerPackage);
}

WireTelegram TelegramAt(const LinkPackage& package, std::size_t index)
{
    // Entry i starts at i * 82 in the payload, and index is meant to stay below TelegramCount.
    return WireTelegram::FromBytes(std::span<const uint8_t, WireTelegram::Size>(
        package.payload.data() + index * WireTelegram::Size, WireTelegram::Size));
}

std::vector<WireTelegram> ParseTelegrams(const LinkPackage& package)
{
    const std::size_t count = TelegramCount(package);
    std::vector<WireTelegram> telegrams;
    telegrams.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        telegrams.push_back(TelegramAt(package, i));
    return telegrams;
}

WireTelegram MakeWithheldRecord(uint32_t count, uint64_t timeMicros)
{
    // Only the Overrun flag is set and the identifier is 0, so ToRxTelegram makes this an overrun
    // record with `count` withheld.
    WireTelegram record;
    record.timeMicros = timeMicros;
    record.flags = WireFlags::Overrun;
    WriteU32(record.data, 0, count);
    return record;
}

LinkPackage MakeTelegramsPackage(const StationRecord& station, std::span<const WireTelegram> telegrams)
{
    const std::size_t count = std::min(telegrams.size(), WireTelegram::MaxPerPackage);
    LinkPackage package = MakePackage(station, PackageType::Telegrams);
    package.payloadLength = static_cast<uint16_t>(count * WireTelegram::Size);
    // For example, 120 telegrams put the first 50 in, 4100 payload bytes, and the caller sends the
    // other 70.
    for (std::size_t i = 0; i < count; ++i)
        telegrams[i].WriteTo(
            std::span<uint8_t, WireTelegram::Size>(package.payload.data() + i * WireTelegram::Size, WireTelegram::Size));
    return package;
}

} // namespace canrx

#include "TraceFile.h"

#include "platform/FileIo.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace canrx {

namespace {

constexpr char Magic[] = "@TESKA-CANTRACE";
constexpr std::size_t MagicSize = 15;
constexpr std::size_t MaxRecordSize = 17;

namespace TraceInfo {
constexpr uint8_t DlcMask = 0x0F;
constexpr uint8_t Event = 0x10;
constexpr uint8_t SelfReceived = 0x20;
constexpr uint8_t Remote = 0x40;
constexpr uint8_t Extended = 0x80;
} // namespace TraceInfo

// Local time of the recording to UTC with the zone's rule in force now, as the tester's
// files have always been read.
TimeStamp RecordTime(uint64_t baseMs, uint32_t offsetMs, int biasMinutes)
{
    const uint64_t t = baseMs + offsetMs;
    const int64_t seconds = static_cast<int64_t>(t / 1000) + int64_t(biasMinutes) * 60;
    return {static_cast<uint32_t>(seconds), static_cast<uint16_t>(t % 1000), 0};
}

} // namespace

TraceRecords ReadTrace(std::span<const uint8_t> file, const TimeZoneInfo& zone, std::size_t limit)
{
    if (file.size() < TraceHeaderSize || std::memcmp(file.data(), Magic, MagicSize) != 0)
        return {Result::Failure("not a trace file")};
    if (file[15] != 1)
        return {Result::Failure("unsupported trace file version " + std::to_string(file[15]))};
    TraceRecords trace;
    const uint64_t baseMs = ReadU64(file, 16);
    const int bias = zone.BiasMinutes();
    std::size_t offset = TraceHeaderSize;
    while (offset < file.size() && trace.records.size() < limit) {
        // Copy at most one record's worth; bytes past the end of a truncated file stay 0.
        std::array<uint8_t, MaxRecordSize> bytes{};
        std::copy_n(file.begin() + offset, std::min(MaxRecordSize, file.size() - offset), bytes.begin());
        const uint8_t info = bytes[4];
        RxTelegram record;
        record.SetTime(RecordTime(baseMs, ReadU32(bytes, 0), bias));
        uint16_t word = info & TraceInfo::DlcMask;
        if (info & TraceInfo::Event)
            word |= RxInfo::EventRecord;
        if (info & TraceInfo::Remote)
            word |= RxInfo::Remote;
        if (info & TraceInfo::Extended)
            word |= RxInfo::Extended;
        if (info & TraceInfo::SelfReceived)
            word |= RxInfo::SelfReceived;
        record.SetInfo(word);
        std::size_t length = 0;
        if (info & TraceInfo::Event) {
            const uint8_t kind = bytes[5];
            if (kind == 1 || kind == 8) {
                record[10] = kind;
                length = 6;
            } else if (kind == 2) {
                record[10] = 2;
                record[11] = 0xFF;
                length = 7;
            } else {
                break;
            }
        } else {
            record.SetIdentifier(ReadU32(bytes, 5));
            const std::size_t n = (info & TraceInfo::Remote) ? 0 : std::min<std::size_t>(info & TraceInfo::DlcMask, 8);
            std::copy_n(bytes.begin() + 9, n, record.Data().begin());
            length = 9 + n;
        }
        trace.records.push_back(record);
        offset += length;
    }
    return trace;
}

TraceRecords ReadTraceFile(const std::filesystem::path& path, const TimeZoneInfo& zone, std::size_t limit)
{
    const WholeFile file = ReadWholeFile(path);
    if (!file.result)
        return {file.result};
    return ReadTrace(file.bytes, zone, limit);
}

std::vector<uint8_t> TraceHeader(uint64_t baseTimeMs)
{
    std::vector<uint8_t> header(TraceHeaderSize, 0);
    std::memcpy(header.data(), Magic, MagicSize);
    header[15] = 1;
    WriteU64(header, 16, baseTimeMs);
    return header;
}

void AppendTraceRecord(std::vector<uint8_t>& file, const TraceRecord& record)
{
    std::array<uint8_t, MaxRecordSize> bytes{};
    WriteU32(bytes, 0, record.offsetMs);
    uint8_t info = record.dlc & TraceInfo::DlcMask;
    if (record.extended)
        info |= TraceInfo::Extended;
    if (record.remote)
        info |= TraceInfo::Remote;
    if (record.selfReceived)
        info |= TraceInfo::SelfReceived;
    std::size_t length = 0;
    if (record.eventKind) {
        info |= TraceInfo::Event;
        bytes[5] = *record.eventKind;
        length = *record.eventKind == 2 ? 7 : 6;
    } else {
        WriteU32(bytes, 5, record.identifier);
        const std::size_t n = record.remote ? 0 : std::min<std::size_t>(record.dlc & TraceInfo::DlcMask, 8);
        std::copy_n(record.data.begin(), std::min(n, record.data.size()), bytes.begin() + 9);
        length = 9 + n;
    }
    bytes[4] = info;
    file.insert(file.end(), bytes.begin(), bytes.begin() + static_cast<long>(length));
}

} // namespace canrx

#include "document/BlfLog.h"

#include "document/BlfLayout.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"
#include "store/ListEntry.h"

#include <libdeflate.h>
#include <zlib.h>


#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>

namespace canrx {

namespace {

// The container size the peers write; the inner stream is cut at it, objects may span.
constexpr std::size_t ContainerSize = 128 * 1024;
// The fastest level: on CAN traffic it packs within a few percent of the default and
// takes a third of its time, which decides the speed of a long export.
constexpr int CompressionLevel = 1;

// Deflates a piece of the inner stream into a complete LOG_CONTAINER object. Two of
// them pack two containers at once: deflating is nearly all of a writer's time.
class ContainerPacker {
public:
    ContainerPacker() = default;
    ContainerPacker(const ContainerPacker&) = delete;
    ContainerPacker& operator=(const ContainerPacker&) = delete;
    ~ContainerPacker() { libdeflate_free_compressor(m_compressor); }

    bool Start()
    {
        m_compressor = libdeflate_alloc_compressor(CompressionLevel);
        return m_compressor != nullptr;
    }

    // False when deflating failed.
    bool Pack(const uint8_t* bytes, std::size_t count)
    {
        const std::size_t bound = Blf::ContainerHeaderSize + libdeflate_zlib_compress_bound(m_compressor, count) + 4;
        if (m_container.size() < bound)
            m_container.resize(bound);
        const std::size_t packed = libdeflate_zlib_compress(m_compressor, bytes, count,
                                                            m_container.data() + Blf::ContainerHeaderSize,
                                                            m_container.size() - Blf::ContainerHeaderSize);
        if (packed == 0)
            return false;
        const std::size_t objectSize = Blf::ContainerHeaderSize + packed;
        m_size = objectSize + objectSize % 4;
        const std::span<uint8_t> out(m_container.data(), m_size);
        std::fill(out.begin(), out.begin() + Blf::ContainerHeaderSize, 0);
        std::fill(out.begin() + static_cast<long>(objectSize), out.end(), 0);
        std::memcpy(out.data(), Blf::ObjectSignature, 4);
        WriteU16(out, Blf::BaseField::HeaderSize, static_cast<uint16_t>(Blf::BaseHeaderSize));
        WriteU16(out, Blf::BaseField::HeaderVersion, 1);
        WriteU32(out, Blf::BaseField::ObjectSize, static_cast<uint32_t>(objectSize));
        WriteU32(out, Blf::BaseField::ObjectType, Blf::ObjectType::LogContainer);
        WriteU16(out, Blf::ContainerField::Method, Blf::Compression::Zlib);
        WriteU32(out, Blf::ContainerField::InflatedSize, static_cast<uint32_t>(count));
        return true;
    }

    // The object with its padding.
    std::span<const uint8_t> Container() const { return {m_container.data(), m_size}; }

private:
    libdeflate_compressor* m_compressor = nullptr;
    std::vector<uint8_t> m_container;
    std::size_t m_size = 0;
};

class BlfWriter final : public LogWriter {
public:
    BlfWriter(std::filesystem::path path, const TimeZoneInfo& zone) : m_path(std::move(path)), m_zone(zone) {}

    Result Open();
    Result Write(std::span<const LogRecord> records) override;
    Result Finish() override;
    std::size_t LeftOutCount() const override { return m_leftOut; }

private:
    void ChooseStart(std::span<const LogRecord> records);
    void StartAt(uint64_t earliest);
    bool OpenTemporary();
    bool StartAtEarliest();
    void Append(const LogRecord& record);
    uint8_t* Object(uint32_t type, std::size_t fieldsSize, uint64_t micros);
    bool WriteContainers(std::size_t count, std::size_t bytes);
    bool WriteOut(std::span<const uint8_t> bytes);

    const std::filesystem::path m_path;
    const TimeZoneInfo& m_zone;
    // Replaced by a new one when the file is written again from an earlier start.
    std::unique_ptr<FileReplacement> m_file;
    Result m_result;
    bool m_finished = false;
    bool m_started = false;
    uint64_t m_startMicros = 0;
    Blf::SystemTime m_startTime;
    uint64_t m_lastMicros = 0;
    uint64_t m_earliestMicros = UINT64_MAX;
    std::size_t m_leftOut = 0;
    uint32_t m_objectCount = 0;
    uint64_t m_fileSize = Blf::FileHeaderSize;
    uint64_t m_inflatedSize = Blf::FileHeaderSize;
    std::vector<uint8_t> m_stream;  // the inner stream not yet in a container
    std::array<ContainerPacker, 2> m_packers;
};

Result BlfWriter::Open()
{
    // Written beside the target and put in its place when complete, so that a failed or
    // abandoned export leaves an older file as it was.
    if (!OpenTemporary())
        return m_result;
    if (!m_packers[0].Start() || !m_packers[1].Start())
        return Result::Failure(Substituted(Translated("BlfLog", "cannot write %1: the compressor could not be started"),
                                           {m_path.string()}));
    m_stream.reserve(2 * ContainerSize + 256);
    return Result::Success();
}

// Exactly `into.size()` bytes written before, from `offset`.
bool ReadExactly(const FileReplacement& file, uint64_t offset, std::span<uint8_t> into)
{
    std::size_t got = 0;
    return file.ReadAt(offset, into, got).Ok() && got == into.size();
}

// A new temporary file beside the target, with room for the header.
bool BlfWriter::OpenTemporary()
{
    m_file = std::make_unique<FileReplacement>();
    m_result = FileReplacement::Begin(m_path, *m_file);
    if (!m_result)
        return false;
    m_fileSize = Blf::FileHeaderSize;
    m_inflatedSize = Blf::FileHeaderSize;
    const std::array<uint8_t, Blf::FileHeaderSize> placeholder{};
    return WriteOut(placeholder);
}

// A record earlier than the start chosen from the first records (logs merged, a log that
// goes back) was written with an offset below zero: the file is written again from a
// start at the earliest record, each object's offset moved up by the same amount, so that
// no time changes. The objects are ours: a version 1 header each, in containers one after
// the other. Logs in order never come here.
bool BlfWriter::StartAtEarliest()
{
    const uint64_t oldStart = m_startMicros;
    StartAt(m_earliestMicros);
    const uint64_t shift = (oldStart - m_startMicros) * 1000;
    // The old temporary file goes with this pointer.
    const std::unique_ptr<FileReplacement> old = std::move(m_file);
    const uint64_t oldSize = m_fileSize;
    if (!OpenTemporary())
        return false;
    std::vector<uint8_t> packed;
    std::vector<uint8_t> inflated;
    std::size_t next = 0;  // of the next object's header in m_stream
    uint64_t at = Blf::FileHeaderSize;
    bool ok = true;
    while (ok && at + Blf::ContainerHeaderSize <= oldSize) {
        std::array<uint8_t, Blf::ContainerHeaderSize> header{};
        ok = ReadExactly(*old, at, header);
        const uint32_t objectSize = ReadU32(header, Blf::BaseField::ObjectSize);
        uLongf size = ReadU32(header, Blf::ContainerField::InflatedSize);
        packed.resize(objectSize - Blf::ContainerHeaderSize);
        inflated.resize(size);
        ok = ok && ReadExactly(*old, at + Blf::ContainerHeaderSize, packed)
          && uncompress(inflated.data(), &size, packed.data(), packed.size()) == Z_OK;
        at += objectSize + objectSize % 4;
        m_stream.insert(m_stream.end(), inflated.begin(), inflated.begin() + static_cast<long>(size));
        while (next + Blf::HeaderV1Size <= m_stream.size()) {
            const std::span<uint8_t> object(m_stream.data() + next, Blf::HeaderV1Size);
            WriteU64(object, Blf::HeaderField::TimeStamp, ReadU64(object, Blf::HeaderField::TimeStamp) + shift);
            const uint32_t objectBytes = ReadU32(object, Blf::BaseField::ObjectSize);
            next += objectBytes + objectBytes % 4;
        }
        // The objects counted again as they go into containers.
        while (ok && next >= 2 * ContainerSize && m_stream.size() >= 2 * ContainerSize) {
            ok = WriteContainers(2, ContainerSize);
            next -= 2 * ContainerSize;
        }
    }
    if (!ok && m_result)
        m_result = Result::Failure(
            Substituted(Translated("BlfLog", "cannot write %1: %2"), {m_path.string(), SystemReason(EIO)}));
    return ok && m_result;
}

bool BlfWriter::WriteOut(std::span<const uint8_t> bytes)
{
    m_result = m_file->Write(bytes);
    return m_result.Ok();
}

// The start is the earliest time of the first records, cut to what the header's
// wall-clock time holds, so that every object's offset from it is exact.
void BlfWriter::ChooseStart(std::span<const LogRecord> records)
{
    uint64_t earliest = UINT64_MAX;
    for (const LogRecord& record : records) {
        const TimeStamp time = record.telegram.Time();
        const EntryKind kind = record.telegram.Kind();
        if ((kind == EntryKind::Message || kind == EntryKind::Error) && !time.IsNoTime())
            earliest = std::min(earliest, time.TotalMicros());
    }
    if (earliest == UINT64_MAX)
        return;
    m_started = true;
    StartAt(earliest);
}

void BlfWriter::StartAt(uint64_t earliest)
{
    m_startTime = Blf::MicrosToSystemTime(earliest, m_zone);
    // A wall-clock time that reads back later than it was (the hour repeated when daylight
    // saving time ends) is not used; times are then from 1970.
    const auto start = Blf::SystemTimeToMicros(m_startTime, m_zone);
    if (!start || *start > earliest) {
        m_startTime = {};
        m_startMicros = 0;
    } else {
        m_startMicros = *start;
    }
}

uint8_t* BlfWriter::Object(uint32_t type, std::size_t fieldsSize, uint64_t micros)
{
    const std::size_t objectSize = Blf::HeaderV1Size + fieldsSize;
    const std::size_t at = m_stream.size();
    m_stream.resize(at + objectSize + objectSize % 4);
    const std::span<uint8_t> object(m_stream.data() + at, objectSize + objectSize % 4);
    std::memcpy(object.data(), Blf::ObjectSignature, 4);
    WriteU16(object, Blf::BaseField::HeaderSize, static_cast<uint16_t>(Blf::HeaderV1Size));
    WriteU16(object, Blf::BaseField::HeaderVersion, 1);
    WriteU32(object, Blf::BaseField::ObjectSize, static_cast<uint32_t>(objectSize));
    WriteU32(object, Blf::BaseField::ObjectType, type);
    WriteU32(object, Blf::HeaderField::TimeFlags, Blf::TimeFlag::Nanoseconds);
    // A record before the start (a log that goes back in time) gets the offset below zero,
    // modulo 2^64, which StartAtEarliest moves up when the file is complete.
    WriteU64(object, Blf::HeaderField::TimeStamp, (micros - m_startMicros) * 1000);
    m_lastMicros = std::max(m_lastMicros, micros);
    m_earliestMicros = std::min(m_earliestMicros, micros);
    ++m_objectCount;
    return object.data() + Blf::HeaderV1Size;
}

void BlfWriter::Append(const LogRecord& record)
{
    const RxTelegram& telegram = record.telegram;
    const EntryKind kind = telegram.Kind();
    const TimeStamp time = telegram.Time();
    if ((kind != EntryKind::Message && kind != EntryKind::Error) || time.IsNoTime()) {
        ++m_leftOut;
        return;
    }
    const uint64_t micros = time.TotalMicros();
    const uint16_t channel = record.channel == 0 ? 1 : record.channel;
    const uint16_t info = telegram.Info();
    if (kind == EntryKind::Error) {
        uint8_t* fields = Object(Blf::ObjectType::CanErrorExt, Blf::ErrorExt::Size, micros);
        const std::span<uint8_t> out(fields, Blf::ErrorExt::Size);
        WriteU16(out, Blf::Error::Channel, channel);
        const uint8_t code = telegram[RxTelegram::IdentifierOffset + 1];
        if (code != 0xFF) {
            WriteU32(out, Blf::ErrorExt::Flags, Blf::ErrorExt::EccValid);
            out[Blf::ErrorExt::Ecc] = code;
        }
        return;
    }
    const uint8_t dlc = info & RxInfo::DlcMask;
    const uint32_t identifier = telegram.Identifier() | (telegram.IsExtended() ? Blf::ExtendedIdentifier : 0);
    if ((info & RxInfo::CanFd) && channel > 0xFF) {
        // CAN_FD_MESSAGE_64 has room for 255 channels; the older object for more.
        uint8_t* fields = Object(Blf::ObjectType::CanFdMessage, Blf::FdMessage::Size, micros);
        const std::span<uint8_t> out(fields, Blf::FdMessage::Size);
        WriteU16(out, Blf::Message::Channel, channel);
        out[Blf::Message::Flags] = (info & RxInfo::SelfReceived) ? Blf::Message::Transmitted : 0;
        out[Blf::Message::Dlc] = dlc;
        WriteU32(out, Blf::Message::Identifier, identifier);
        out[Blf::FdMessage::FdFlags] =
            static_cast<uint8_t>(Blf::FdMessage::Edl | ((info & RxInfo::BitRateSwitch) ? Blf::FdMessage::Brs : 0)
                                 | (record.errorState ? Blf::FdMessage::Esi : 0));
        out[Blf::FdMessage::ValidBytes] = DlcToByteCount(dlc);
        std::memcpy(out.data() + Blf::FdMessage::Data, telegram.Data().data(), DlcToByteCount(dlc));
        return;
    }
    if (info & RxInfo::CanFd) {
        const std::size_t length = DlcToByteCount(dlc);
        uint8_t* fields = Object(Blf::ObjectType::CanFdMessage64, Blf::Fd64::Data + length, micros);
        const std::span<uint8_t> out(fields, Blf::Fd64::Data + length);
        out[Blf::Fd64::Channel] = static_cast<uint8_t>(channel);
        out[Blf::Fd64::Dlc] = dlc;
        out[Blf::Fd64::ValidBytes] = static_cast<uint8_t>(length);
        WriteU32(out, Blf::Fd64::Identifier, identifier);
        WriteU32(out, Blf::Fd64::Flags,
                 Blf::Fd64::Edl | ((info & RxInfo::BitRateSwitch) ? Blf::Fd64::Brs : 0)
                     | (record.errorState ? Blf::Fd64::Esi : 0));
        out[Blf::Fd64::Direction] = (info & RxInfo::SelfReceived) ? 1 : 0;
        std::memcpy(out.data() + Blf::Fd64::Data, telegram.Data().data(), length);
        return;
    }
    uint8_t* fields = Object(Blf::ObjectType::CanMessage, Blf::Message::Size, micros);
    const std::span<uint8_t> out(fields, Blf::Message::Size);
    WriteU16(out, Blf::Message::Channel, channel);
    out[Blf::Message::Flags] = static_cast<uint8_t>(((info & RxInfo::Remote) ? Blf::Message::Remote : 0)
                                                    | ((info & RxInfo::SelfReceived) ? Blf::Message::Transmitted : 0));
    out[Blf::Message::Dlc] = dlc;
    WriteU32(out, Blf::Message::Identifier, identifier);
    if (!(info & RxInfo::Remote))
        std::memcpy(out.data() + Blf::Message::Data, telegram.Data().data(), std::min<std::size_t>(dlc, 8));
}

// Packs the first `count` pieces of `bytes` of the stream (one or two) into containers,
// writes them and keeps the rest of the stream.
bool BlfWriter::WriteContainers(std::size_t count, std::size_t bytes)
{
    bool packed = true;
    if (count == 2) {
        auto other = std::async(std::launch::async, [this, bytes] { return m_packers[1].Pack(m_stream.data() + bytes, bytes); });
        packed = m_packers[0].Pack(m_stream.data(), bytes);
        packed = other.get() && packed;
    } else {
        packed = m_packers[0].Pack(m_stream.data(), bytes);
    }
    if (!packed) {
        m_result = Result::Failure(
            Substituted(Translated("BlfLog", "cannot write %1: the compressor failed"), {m_path.string()}));
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const uint8_t> container = m_packers[i].Container();
        if (!WriteOut(container))
            return false;
        m_fileSize += container.size();
        m_inflatedSize += Blf::ContainerHeaderSize + bytes;
    }
    m_stream.erase(m_stream.begin(), m_stream.begin() + static_cast<long>(count * bytes));
    return true;
}

Result BlfWriter::Write(std::span<const LogRecord> records)
{
    if (!m_result || m_finished)
        return m_result;
    if (!m_started)
        ChooseStart(records);
    for (const LogRecord& record : records) {
        Append(record);
        if (m_stream.size() >= 2 * ContainerSize && !WriteContainers(2, ContainerSize))
            return m_result;
    }
    return m_result;
}

Result BlfWriter::Finish()
{
    if (!m_result || m_finished)
        return m_result;
    while (!m_stream.empty())
        if (!WriteContainers(1, std::min(m_stream.size(), ContainerSize)))
            return m_result;
    if (m_earliestMicros < m_startMicros) {
        if (!StartAtEarliest())
            return m_result;
        while (!m_stream.empty())
            if (!WriteContainers(1, std::min(m_stream.size(), ContainerSize)))
                return m_result;
    }
    std::array<uint8_t, Blf::FileHeaderSize> header{};
    std::memcpy(header.data(), Blf::FileSignature, 4);
    WriteU32(header, Blf::FileField::HeaderSize, Blf::FileHeaderSize);
    // Application 0 (unknown); the format version the peers write.
    static constexpr uint8_t version[4] = {2, 6, 8, 1};
    std::memcpy(header.data() + Blf::FileField::FormatVersion, version, 4);
    WriteU64(header, Blf::FileField::FileSize, m_fileSize);
    WriteU64(header, Blf::FileField::UncompressedSize, m_inflatedSize);
    WriteU32(header, Blf::FileField::ObjectCount, m_objectCount);
    const auto putTime = [&header](std::size_t at, const Blf::SystemTime& time) {
        const uint16_t fields[] = {time.year, time.month, time.dayOfWeek, time.day,
                                   time.hour, time.minute, time.second, time.milliseconds};
        for (std::size_t i = 0; i < 8; ++i)
            WriteU16(header, at + 2 * i, fields[i]);
    };
    putTime(Blf::FileField::StartTime, m_startTime);
    if (m_startMicros != 0 || m_startTime.year != 0)
        putTime(Blf::FileField::StopTime, Blf::MicrosToSystemTime(std::max(m_lastMicros, m_startMicros), m_zone));
    m_result = m_file->WriteAt(0, header);
    if (m_result)
        m_result = m_file->Commit();
    if (!m_result)
        return m_result;
    m_finished = true;
    return m_result;
}

std::unique_ptr<LogReader> OpenWithMachineZone(const std::filesystem::path& path, Result& result)
{
    static const SystemTimeZone zone;
    return OpenBlfReader(path, zone, result);
}

std::unique_ptr<LogReader> OpenAtWithMachineZone(const std::filesystem::path& path, const LogResumePoint& point,
                                                 Result& result)
{
    static const SystemTimeZone zone;
    return OpenBlfReaderAt(path, zone, point, result);
}

std::unique_ptr<LogWriter> CreateWithMachineZone(const std::filesystem::path& path, Result& result)
{
    static const SystemTimeZone zone;
    return OpenBlfWriter(path, zone, result);
}

} // namespace

std::unique_ptr<LogWriter> OpenBlfWriter(const std::filesystem::path& path, const TimeZoneInfo& zone, Result& result)
{
    auto writer = std::make_unique<BlfWriter>(path, zone);
    result = writer->Open();
    if (!result)
        return nullptr;
    return writer;
}

const LogFormat& BlfLogFormat()
{
    static const LogFormat format{"BLF",   ".blf",  StartsLikeBlf, OpenWithMachineZone, CreateWithMachineZone,
                                  nullptr, false,   nullptr,       nullptr,             OpenAtWithMachineZone};
    return format;
}

} // namespace canrx

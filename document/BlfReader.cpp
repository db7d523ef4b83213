#include "document/BlfLog.h"

#include "document/BlfLayout.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"
#include "store/ListEntry.h"

#include <libdeflate.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

namespace canrx {

namespace {

using Bytes = std::span<const uint8_t>;

// Causes of what is left out or where reading stops; the report translates them.
namespace Cause {
const char* const HeaderVersion = CANRX_TRANSLATABLE("LogFormat", "an object header of an unknown version");
const char* const HeaderSize = CANRX_TRANSLATABLE("LogFormat", "an object whose header size does not fit it");
const char* const Short = CANRX_TRANSLATABLE("LogFormat", "an object shorter than the fields of its kind");
const char* const Large = CANRX_TRANSLATABLE("LogFormat", "a CAN object larger than any CAN frame");
const char* const Standard = CANRX_TRANSLATABLE("LogFormat", "a standard identifier above 7FF");
const char* const Late = CANRX_TRANSLATABLE("LogFormat", "a time after the year 2106");
// Reading stops at these.
const char* const NoObject = CANRX_TRANSLATABLE("BlfLog", "no object begins where the one before ended");
const char* const SmallObject = CANRX_TRANSLATABLE("BlfLog", "an object is smaller than its header");
const char* const CutObject = CANRX_TRANSLATABLE("BlfLog", "the file ends inside an object");
const char* const CutContainer = CANRX_TRANSLATABLE("BlfLog", "the file ends inside a container");
const char* const LastObject = CANRX_TRANSLATABLE("BlfLog", "the last container ends inside an object");
const char* const HugeContainer =
    CANRX_TRANSLATABLE("BlfLog", "a container declares more than 16 MiB, more than any writer puts into one");
const char* const SmallContainer = CANRX_TRANSLATABLE("BlfLog", "a container is smaller than its header");
const char* const Method = CANRX_TRANSLATABLE("BlfLog", "a container's compression method is unknown");
const char* const Beyond = CANRX_TRANSLATABLE("BlfLog", "a container inflates beyond its declared size");
const char* const Fewer = CANRX_TRANSLATABLE("BlfLog", "a container holds fewer bytes than it declares");
const char* const Damaged = CANRX_TRANSLATABLE("BlfLog", "a container's compressed data are damaged");
} // namespace Cause

// The objects that carry no CAN frame, by kind.
const char* ObjectKind(uint32_t type)
{
    switch (type) {
    case 3: case 4: case 31: case 74:  // overload, statistics, driver errors
        return CANRX_TRANSLATABLE("LogFormat", "status and statistics of CAN controllers");
    case 6: case 7: case 8: case 9: case 72:  // environment and system variables
        return CANRX_TRANSLATABLE("LogFormat", "environment and system variables");
    case 5: case 65: case 96:  // application triggers and texts, markers
        return CANRX_TRANSLATABLE("LogFormat", "texts, triggers and markers");
    default:
        return CANRX_TRANSLATABLE("LogFormat", "objects of other buses and kinds");
    }
}

bool IsSignature(const uint8_t* p)
{
    return std::memcmp(p, Blf::ObjectSignature, 4) == 0;
}

bool IsKnownKind(uint32_t type)
{
    using namespace Blf::ObjectType;
    return type == CanMessage || type == CanMessage2 || type == CanFdMessage || type == CanFdMessage64
        || type == CanError || type == CanErrorExt || type == CanFdError64;
}

class BlfReader final : public LogReader {
public:
    BlfReader(std::filesystem::path path, const TimeZoneInfo& zone) : m_path(std::move(path)), m_zone(zone)
    {
        m_report.placesAreOffsets = true;
    }

    ~BlfReader() override
    {
        if (m_file >= 0)
            ::close(m_file);
        if (m_inflating)
            inflateEnd(&m_zlib);
        libdeflate_free_decompressor(m_whole);
    }

    Result Open();
    // Opens the file and starts at a place ResumePoint gave.
    Result OpenAt(const LogResumePoint& point);

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        const std::size_t before = out.size();
        const std::size_t until = maximum > SIZE_MAX - before ? SIZE_MAX : before + maximum;
        while (out.size() < until) {
            if (!m_streamBroken)
                ParseStream(out, until);
            if (out.size() >= until || !NextOuterObject(out))
                break;
        }
        if (out.size() < until)
            EndOfStream();
        return out.size() > before || !m_ended;
    }

    const LogReadReport& Report() const override { return m_report; }
    Result Failure() const override { return m_failure; }
    std::optional<LogResumePoint> ResumePoint() const override
    {
        if (m_streamBroken || m_skip != 0 || !m_failure.Ok() || m_ended || m_outerDone)
            return std::nullopt;
        // Nothing waits in the stream: the next object of the file.
        if (m_at >= m_filled)
            return LogResumePoint{m_position, OutsideContainers, 0, nullptr};
        // The next object begins in a container before the one just loaded.
        if (m_at < m_tailEnd)
            return std::nullopt;
        return LogResumePoint{m_currentPlace, m_at - m_tailEnd, 0, nullptr};
    }
    uint64_t BytesRead() const override { return m_position; }
    uint64_t BytesTotal() const override { return m_fileSize; }

private:
    bool ReadAt(uint64_t offset, uint8_t* into, std::size_t count);
    Result HeaderFailure(const char* cause) const;
    void Fail(uint64_t offset, const char* cause);
    bool NextOuterObject(std::vector<LogRecord>& out);
    void LoadContainer(uint64_t offset, uint32_t objectSize, bool cut);
    std::size_t Inflate(std::size_t packed, uint8_t* into, std::size_t declared, bool cut, uint64_t offset);
    uint8_t* MakeRoom(std::size_t bytes, uint64_t containerOffset);
    void ParseStream(std::vector<LogRecord>& out, std::size_t until);
    void ParseObject(Bytes object, uint64_t place, std::vector<LogRecord>& out);
    void EndOfStream();

    void Saw(uint16_t channel)
    {
        if (channel != 0 && channel != m_lastChannel) {
            m_report.SawChannel(channel);
            m_lastChannel = channel;
        }
    }

    uint64_t StreamPlace(std::size_t at) const { return at < m_tailEnd ? m_tailPlace : m_currentPlace; }

    // A place's `inner` when it names an object of the file, not a place in a container.
    static constexpr uint64_t OutsideContainers = UINT64_MAX;

    const std::filesystem::path m_path;
    const TimeZoneInfo& m_zone;
    int m_file = -1;
    uint64_t m_fileSize = 0;
    uint64_t m_position = 0;  // of the next object in the file
    std::size_t m_padding = 0;  // after the object before, as the peers pad
    uint64_t m_startMicros = 0;
    LogReadReport m_report;
    Result m_failure;
    bool m_outerDone = false;     // no more objects in the file, or reading stopped
    bool m_streamBroken = false;  // the inner stream cannot be followed further
    bool m_ended = false;
    uint16_t m_lastChannel = 0;

    z_stream m_zlib{};
    // A whole container at once, about twice as fast as zlib; zlib takes over for the
    // containers it refuses, to read what they hold and say what is wrong.
    libdeflate_decompressor* m_whole = nullptr;
    bool m_inflating = false;
    std::vector<uint8_t> m_packed;  // one container's compressed data
    std::vector<uint8_t> m_object;  // an object outside any container
    // The inflated object stream: the tail of the container before (an object cut by
    // the container's end), then the current container's data.
    std::vector<uint8_t> m_stream;
    std::size_t m_at = 0;
    std::size_t m_filled = 0;
    std::size_t m_tailEnd = 0;
    uint64_t m_tailPlace = 0;
    uint64_t m_currentPlace = 0;
    uint64_t m_skip = 0;  // of a large object being skipped, the bytes still to come
};

bool BlfReader::ReadAt(uint64_t offset, uint8_t* into, std::size_t count)
{
    while (count > 0) {
        const ssize_t got = ::pread(m_file, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            m_failure = Result::Failure(Substituted(Translated("BlfLog", "cannot read %1: %2"),
                                                    {m_path.string(), got < 0 ? SystemReason(errno) : Translated("BlfLog", "the file ended early")}));
            m_outerDone = true;
            return false;
        }
        into += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

Result BlfReader::HeaderFailure(const char* cause) const
{
    return Result::Failure(
        Substituted(Translated("BlfLog", "cannot read %1: %2"), {m_path.string(), Translated("BlfLog", cause)}));
}

void BlfReader::Fail(uint64_t offset, const char* cause)
{
    if (m_failure.Ok())
        m_failure = Result::Failure(Substituted(Translated("BlfLog", "cannot read %1 beyond offset %2: %3"),
                                                {m_path.string(), std::to_string(offset), Translated("BlfLog", cause)}));
    m_outerDone = true;
}

Result BlfReader::Open()
{
    if (Result regular = CheckRegularFile(m_path); !regular)
        return regular;
    m_file = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (m_file < 0 || ::fstat(m_file, &status) != 0)
        return Result::Failure(
            Substituted(Translated("BlfLog", "cannot open %1: %2"), {m_path.string(), SystemReason(errno)}));
    m_fileSize = static_cast<uint64_t>(status.st_size);

    std::array<uint8_t, Blf::FileHeaderMinimum> header{};
    if (m_fileSize < header.size() || !ReadAt(0, header.data(), header.size())
        || std::memcmp(header.data(), Blf::FileSignature, 4) != 0)
        return HeaderFailure(CANRX_TRANSLATABLE("BlfLog", "not a BLF file (it does not begin with a LOGG header)"));
    const uint32_t headerSize = ReadU32(header, Blf::FileField::HeaderSize);
    if (headerSize < Blf::FileHeaderMinimum || headerSize > m_fileSize)
        return HeaderFailure(CANRX_TRANSLATABLE("BlfLog", "the file header declares a size it cannot have"));
    Blf::SystemTime start;
    uint16_t* fields[] = {&start.year, &start.month, &start.dayOfWeek, &start.day,
                          &start.hour, &start.minute, &start.second, &start.milliseconds};
    for (std::size_t i = 0; i < 8; ++i)
        *fields[i] = ReadU16(header, Blf::FileField::StartTime + 2 * i);
    const auto startMicros = Blf::SystemTimeToMicros(start, m_zone);
    if (!startMicros)
        return HeaderFailure(CANRX_TRANSLATABLE("BlfLog", "the measurement's start time in the file header is no date"));
    m_startMicros = *startMicros;
    m_position = headerSize;

    m_whole = libdeflate_alloc_decompressor();
    if (!m_whole || inflateInit(&m_zlib) != Z_OK)
        return HeaderFailure(CANRX_TRANSLATABLE("BlfLog", "the decompressor could not be started"));
    m_inflating = true;
    return Result::Success();
}

// Handles the object at m_position: a container's data go into the stream, an object
// outside containers is read at once. False when no object follows.
bool BlfReader::NextOuterObject(std::vector<LogRecord>& out)
{
    if (m_outerDone)
        return false;
    if (m_position >= m_fileSize) {
        m_outerDone = true;
        return false;
    }
    // The object before may be followed by padding.
    std::array<uint8_t, Blf::BaseHeaderSize + Blf::SignatureSearch> head{};
    const auto available = static_cast<std::size_t>(std::min<uint64_t>(head.size(), m_fileSize - m_position));
    if (!ReadAt(m_position, head.data(), available))
        return false;
    std::size_t found = 0;
    while (found < Blf::SignatureSearch && (found + 4 > available || !IsSignature(head.data() + found)))
        ++found;
    if (found == Blf::SignatureSearch || found + 4 > available) {
        // Zeros at the very end are padding, not a damaged object.
        if (std::all_of(head.begin(), head.begin() + static_cast<long>(available), [](uint8_t b) { return b == 0; })
            && available < Blf::BaseHeaderSize) {
            m_outerDone = true;
            return false;
        }
        // Named: the first byte after the padding the peers write, where the damage begins.
        std::size_t padding = 0;
        while (padding < m_padding && padding < available && head[padding] == 0)
            ++padding;
        Fail(m_position + padding, Cause::NoObject);
        return false;
    }
    m_position += found;
    if (available < found + Blf::BaseHeaderSize) {
        Fail(m_position, Cause::CutObject);
        return false;
    }
    const Bytes base(head.data() + found, Blf::BaseHeaderSize);
    const uint32_t objectSize = ReadU32(base, Blf::BaseField::ObjectSize);
    const uint32_t type = ReadU32(base, Blf::BaseField::ObjectType);
    if (objectSize < Blf::BaseHeaderSize) {
        Fail(m_position, Cause::SmallObject);
        return false;
    }
    const uint64_t offset = m_position;
    const bool cut = objectSize > m_fileSize - offset;
    if (type == Blf::ObjectType::LogContainer) {
        LoadContainer(offset, objectSize, cut);
    } else if (cut) {
        Fail(offset, Cause::CutObject);
    } else if (!IsKnownKind(type)) {
        m_report.Pass(ObjectKind(type));
    } else if (objectSize > BlfObjectLimit) {
        m_report.Skip(offset, Cause::Large);
    } else {
        m_object.resize(objectSize);
        if (ReadAt(offset, m_object.data(), objectSize))
            ParseObject(m_object, offset, out);
    }
    // Writers pad an object to a multiple of four bytes or by its size modulo four; the
    // search for the next signature takes either.
    if (!cut) {
        m_position = offset + objectSize;
        m_padding = objectSize % 4;
    }
    return !m_outerDone || m_filled > m_at;
}

void BlfReader::LoadContainer(uint64_t offset, uint32_t objectSize, bool cut)
{
    if (objectSize < Blf::ContainerHeaderSize) {
        Fail(offset, Cause::SmallContainer);
        return;
    }
    if (m_fileSize - offset < Blf::ContainerHeaderSize) {
        Fail(offset, Cause::CutContainer);
        return;
    }
    std::array<uint8_t, Blf::ContainerHeaderSize> header{};
    if (!ReadAt(offset, header.data(), header.size()))
        return;
    const uint16_t method = ReadU16(header, Blf::ContainerField::Method);
    const uint32_t declared = ReadU32(header, Blf::ContainerField::InflatedSize);
    const std::size_t packed = objectSize - Blf::ContainerHeaderSize;
    if (declared > BlfContainerLimit || packed > BlfContainerLimit) {
        Fail(offset, Cause::HugeContainer);
        return;
    }
    if (method != Blf::Compression::None && method != Blf::Compression::Zlib) {
        Fail(offset, Cause::Method);
        return;
    }
    const auto present = static_cast<std::size_t>(
        cut ? m_fileSize - offset - Blf::ContainerHeaderSize : static_cast<uint64_t>(packed));
    m_packed.resize(present);
    if (!ReadAt(offset + Blf::ContainerHeaderSize, m_packed.data(), present))
        return;
    std::size_t got = 0;
    if (method == Blf::Compression::None) {
        // A stored container's bytes are all there to read, whatever it declares; holding
        // more than it declares is reported as the compressed one's is, after them.
        uint8_t* into = MakeRoom(std::max<std::size_t>(present, declared), offset);
        got = present;
        if (got > 0)
            std::memcpy(into, m_packed.data(), got);
        if (!cut && got < declared)
            Fail(offset, Cause::Fewer);
        else if (got > declared)
            Fail(offset, Cause::Beyond);
    } else {
        uint8_t* into = MakeRoom(declared, offset);
        got = Inflate(present, into, declared, cut, offset);
    }
    m_filled += got;
    // An object larger than any CAN frame is passed over as its bytes arrive.
    const auto skipped = static_cast<std::size_t>(std::min<uint64_t>(m_skip, got));
    m_at += skipped;
    m_skip -= skipped;
    if (cut)
        Fail(offset, Cause::CutContainer);
}

// Inflates at most `declared` bytes; what came out before a fault is kept.
std::size_t BlfReader::Inflate(std::size_t packed, uint8_t* into, std::size_t declared, bool cut, uint64_t offset)
{
    if (!cut && libdeflate_zlib_decompress(m_whole, m_packed.data(), packed, into, declared, nullptr) == LIBDEFLATE_SUCCESS)
        return declared;
    inflateReset(&m_zlib);
    m_zlib.next_in = m_packed.data();
    m_zlib.avail_in = static_cast<uInt>(packed);
    m_zlib.next_out = into;
    m_zlib.avail_out = static_cast<uInt>(declared);
    int status = inflate(&m_zlib, Z_FINISH);
    const std::size_t got = declared - m_zlib.avail_out;
    if ((status == Z_BUF_ERROR || status == Z_OK) && m_zlib.avail_out == 0) {
        // Full, but the stream may only lack its end marker: one byte more tells.
        uint8_t probe = 0;
        m_zlib.next_out = &probe;
        m_zlib.avail_out = 1;
        status = inflate(&m_zlib, Z_FINISH);
        if (m_zlib.avail_out == 0) {
            Fail(offset, Cause::Beyond);
            return got;
        }
    }
    if (status == Z_STREAM_END) {
        if (got < declared)
            Fail(offset, Cause::Fewer);
    } else if ((status == Z_BUF_ERROR || status == Z_OK) && m_zlib.avail_in == 0) {
        if (!cut)
            Fail(offset, got < declared ? Cause::Fewer : Cause::Damaged);
    } else {
        Fail(offset, Cause::Damaged);
    }
    return got;
}

// Keeps the unread tail of the stream and makes room after it for a container's data.
uint8_t* BlfReader::MakeRoom(std::size_t bytes, uint64_t containerOffset)
{
    const std::size_t tail = m_filled - m_at;
    if (m_at > 0 && tail > 0)
        std::memmove(m_stream.data(), m_stream.data() + m_at, tail);
    m_at = 0;
    m_filled = tail;
    m_tailEnd = tail;
    m_tailPlace = m_currentPlace;
    m_currentPlace = containerOffset;
    // One byte more, so that even an empty container has somewhere to inflate to.
    if (m_stream.size() < tail + bytes + 1)
        m_stream.resize(tail + bytes + 1);
    return m_stream.data() + tail;
}

void BlfReader::ParseStream(std::vector<LogRecord>& out, std::size_t until)
{
    while (out.size() < until) {
        std::size_t available = m_filled - m_at;
        if (available < Blf::BaseHeaderSize)
            return;
        const uint8_t* p = m_stream.data() + m_at;
        if (!IsSignature(p)) {
            std::size_t found = 1;
            while (found < Blf::SignatureSearch && found + 4 <= available && !IsSignature(p + found))
                ++found;
            if (found + 4 > available && found < Blf::SignatureSearch)
                return;  // the padding goes on in the next container
            if (found == Blf::SignatureSearch) {
                Fail(StreamPlace(m_at), Cause::NoObject);
                m_streamBroken = true;
                return;
            }
            m_at += found;
            p += found;
            available -= found;
            if (available < Blf::BaseHeaderSize)
                return;
        }
        const uint32_t objectSize = ReadU32(Bytes(p, Blf::BaseHeaderSize), Blf::BaseField::ObjectSize);
        const uint64_t place = StreamPlace(m_at);
        if (objectSize < Blf::BaseHeaderSize) {
            Fail(place, Cause::SmallObject);
            m_streamBroken = true;
            return;
        }
        if (objectSize > available) {
            if (objectSize <= BlfObjectLimit)
                return;
            const uint32_t type = ReadU32(Bytes(p, Blf::BaseHeaderSize), Blf::BaseField::ObjectType);
            if (IsKnownKind(type))
                m_report.Skip(place, Cause::Large);
            else
                m_report.Pass(ObjectKind(type));
            m_skip = objectSize - available;
            m_at = m_filled;
            return;
        }
        ParseObject(Bytes(p, objectSize), place, out);
        m_at += objectSize;
    }
}

void BlfReader::ParseObject(Bytes object, uint64_t place, std::vector<LogRecord>& out)
{
    namespace Type = Blf::ObjectType;
    const uint32_t type = ReadU32(object, Blf::BaseField::ObjectType);
    if (!IsKnownKind(type)) {
        m_report.Pass(ObjectKind(type));
        return;
    }
    const uint16_t headerSize = ReadU16(object, Blf::BaseField::HeaderSize);
    const uint16_t version = ReadU16(object, Blf::BaseField::HeaderVersion);
    const std::size_t least = version == 1 ? Blf::HeaderV1Size : version == 2 ? Blf::HeaderV2Size : 0;
    if (least == 0) {
        m_report.Skip(place, Cause::HeaderVersion);
        return;
    }
    if (headerSize < least || headerSize > object.size()) {
        m_report.Skip(place, Cause::HeaderSize);
        return;
    }
    const uint32_t timeFlags = ReadU32(object, Blf::HeaderField::TimeFlags);
    const uint64_t stamp = ReadU64(object, Blf::HeaderField::TimeStamp);
    // Nanoseconds to the nearest microsecond: writers that count in floating-point
    // seconds (python-can) land a few hundred nanoseconds beside the microsecond they mean.
    constexpr uint64_t Most = std::numeric_limits<uint64_t>::max();
    uint64_t offsetMicros = stamp > Most - 500 ? Most : (stamp + 500) / 1000;
    if (!(timeFlags & Blf::TimeFlag::Nanoseconds) && (timeFlags & Blf::TimeFlag::TenMicroseconds))
        offsetMicros = stamp > Most / 10 ? Most : stamp * 10;
    constexpr uint64_t Latest = 0xFFFFFFFFull * 1000000u + 999999u;
    if (offsetMicros > Latest || m_startMicros + offsetMicros > Latest) {
        m_report.Skip(place, Cause::Late);
        return;
    }
    const uint64_t micros = m_startMicros + offsetMicros;
    const Bytes body = object.subspan(headerSize);

    // Built in place; taken back when the object proves damaged.
    LogRecord& record = out.emplace_back();
    RxTelegram& telegram = record.telegram;
    const auto damaged = [&](const char* cause) {
        out.pop_back();
        m_report.Skip(place, cause);
    };
    const auto setTime = [&telegram, micros] {
        const auto sub = static_cast<uint32_t>(micros % 1000000u);
        telegram.SetTime({static_cast<uint32_t>(micros / 1000000u), static_cast<uint16_t>(sub / 1000u),
                          static_cast<uint16_t>(sub % 1000u)});
    };

    if (type == Type::CanError || type == Type::CanErrorExt || type == Type::CanFdError64) {
        const std::size_t needed = type == Type::CanErrorExt    ? Blf::ErrorExt::Ecc + 1
                                 : type == Type::CanFdError64 ? Blf::FdError64::Size
                                                              : Blf::Error::Channel + 2;
        if (body.size() < needed) {
            damaged(Cause::Short);
            return;
        }
        bool captured = false;
        uint8_t code = 0;
        if (type == Type::CanFdError64) {
            record.channel = body[Blf::FdError64::Channel];
            captured = ReadU16(body, Blf::FdError64::Flags) & Blf::ErrorExt::EccValid;
            code = body[Blf::FdError64::Ecc];
        } else {
            record.channel = ReadU16(body, Blf::Error::Channel);
            captured = type == Type::CanErrorExt && (ReadU32(body, Blf::ErrorExt::Flags) & Blf::ErrorExt::EccValid);
            code = captured ? body[Blf::ErrorExt::Ecc] : 0;
        }
        telegram.SetInfo(RxInfo::EventRecord);
        telegram[RxTelegram::IdentifierOffset] = static_cast<uint8_t>(EntryKind::Error);
        // 0xFF: no code recorded.
        telegram[RxTelegram::IdentifierOffset + 1] = captured ? code : 0xFF;
        setTime();
        Saw(record.channel);
        return;
    }

    // What a frame object claims and what it holds may differ (an analyser writes CAN FD
    // objects that claim 64 data bytes and hold 48): the bytes held are read and the
    // rest of the frame is zeros, as the analyser shows it.
    uint8_t dlc = 0;
    uint32_t identifier = 0;
    uint16_t info = 0;
    Bytes data;
    if (type == Type::CanFdMessage64) {
        if (body.size() < Blf::Fd64::Data) {
            damaged(Cause::Short);
            return;
        }
        // The extended-data part, where there is one, follows the data; its offset is
        // counted from the object's fields or, by some writers, from the object's start.
        std::size_t dataEnd = body.size();
        const std::size_t extendedAt = body[Blf::Fd64::ExtendedDataOffset];
        if (extendedAt >= Blf::Fd64::Data && extendedAt <= body.size())
            dataEnd = extendedAt;
        else if (extendedAt >= headerSize + Blf::Fd64::Data && extendedAt <= object.size())
            dataEnd = extendedAt - headerSize;
        record.channel = body[Blf::Fd64::Channel];
        dlc = body[Blf::Fd64::Dlc];
        identifier = ReadU32(body, Blf::Fd64::Identifier);
        const uint32_t flags = ReadU32(body, Blf::Fd64::Flags);
        if (flags & Blf::Fd64::Edl) {
            info |= RxInfo::CanFd | ((flags & Blf::Fd64::Brs) ? RxInfo::BitRateSwitch : 0);
            record.errorState = flags & Blf::Fd64::Esi;
        } else if (flags & Blf::Fd64::Remote) {
            info |= RxInfo::Remote;
        }
        if (body[Blf::Fd64::Direction] == 1)
            info |= RxInfo::SelfReceived;
        data = body.subspan(Blf::Fd64::Data, std::min<std::size_t>(body[Blf::Fd64::ValidBytes], dataEnd - Blf::Fd64::Data));
    } else {
        const bool fd = type == Type::CanFdMessage;
        if (body.size() < (fd ? Blf::FdMessage::Data : Blf::Message::Data)) {
            damaged(Cause::Short);
            return;
        }
        record.channel = ReadU16(body, Blf::Message::Channel);
        const uint8_t flags = body[Blf::Message::Flags];
        dlc = body[Blf::Message::Dlc];
        identifier = ReadU32(body, Blf::Message::Identifier);
        const uint8_t fdFlags = fd ? body[Blf::FdMessage::FdFlags] : 0;
        if (fdFlags & Blf::FdMessage::Edl) {
            info |= RxInfo::CanFd | ((fdFlags & Blf::FdMessage::Brs) ? RxInfo::BitRateSwitch : 0);
            record.errorState = fdFlags & Blf::FdMessage::Esi;
        } else if (flags & Blf::Message::Remote) {
            info |= RxInfo::Remote;
        }
        if (flags & Blf::Message::Transmitted)
            info |= RxInfo::SelfReceived;
        const std::size_t held = body.size() - (fd ? Blf::FdMessage::Data : Blf::Message::Data);
        data = fd ? body.subspan(Blf::FdMessage::Data,
                                 std::min<std::size_t>({body[Blf::FdMessage::ValidBytes], 64, held}))
                  : body.subspan(Blf::Message::Data, std::min<std::size_t>(8, held));
    }
    // A length code beyond the frame's range is read as the longest payload the object
    // holds.
    if (dlc > 15) {
        dlc = 0;
        if (info & RxInfo::CanFd)
            while (dlc < 15 && DlcToByteCount(dlc) < data.size())
                ++dlc;
        else
            dlc = static_cast<uint8_t>(std::min<std::size_t>(data.size(), 8));
    }
    const bool extended = identifier & Blf::ExtendedIdentifier;
    identifier &= extended ? 0x1FFFFFFFu : 0x7FFFFFFFu;
    if (!extended && identifier > 0x7FF) {
        damaged(Cause::Standard);
        return;
    }
    info |= dlc | (extended ? RxInfo::Extended : 0);
    telegram.SetInfo(info);
    telegram.SetIdentifier(identifier);
    if (!(info & RxInfo::Remote)) {
        const std::size_t length = (info & RxInfo::CanFd) ? DlcToByteCount(dlc) : std::min<std::size_t>(dlc, 8);
        const std::size_t count = std::min(length, data.size());
        std::memcpy(telegram.Data().data(), data.data(), count);
    }
    setTime();
    Saw(record.channel);
}

void BlfReader::EndOfStream()
{
    if (m_ended || !m_outerDone)
        return;
    // What the stream holds now is less than an object; after a failure it is what the
    // failure cut off.
    if (!m_streamBroken && m_failure.Ok() && m_skip == 0) {
        const uint8_t* rest = m_stream.data() + m_at;
        const uint8_t* end = m_stream.data() + m_filled;
        if (!std::all_of(rest, end, [](uint8_t b) { return b == 0; }))
            Fail(StreamPlace(m_at), Cause::LastObject);
    }
    m_ended = true;
}

} // namespace

bool StartsLikeBlf(std::span<const uint8_t> head)
{
    return head.size() >= Blf::FileHeaderMinimum && std::memcmp(head.data(), Blf::FileSignature, 4) == 0
        && ReadU32(head, Blf::FileField::HeaderSize) >= Blf::FileHeaderMinimum;
}

Result BlfReader::OpenAt(const LogResumePoint& point)
{
    if (Result opened = Open(); !opened)
        return opened;
    const auto changed = [this] {
        return Result::Failure(
            Substituted(Translated("BlfLog", "cannot read %1: it has changed since it was read"), {m_path.string()}));
    };
    if (point.offset >= m_fileSize)
        return changed();
    m_position = point.offset;
    if (point.inner == OutsideContainers)
        return Result::Success();
    // The container's data go into the stream again; reading goes on at the object.
    std::vector<LogRecord> none;
    NextOuterObject(none);
    if (!none.empty() || !m_failure.Ok() || point.inner > m_filled)
        return changed();
    m_at = static_cast<std::size_t>(point.inner);
    return Result::Success();
}

std::unique_ptr<LogReader> OpenBlfReaderAt(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                           const LogResumePoint& point, Result& result)
{
    auto reader = std::make_unique<BlfReader>(path, zone);
    result = reader->OpenAt(point);
    if (!result)
        return nullptr;
    return reader;
}

std::unique_ptr<LogReader> OpenBlfReader(const std::filesystem::path& path, const TimeZoneInfo& zone, Result& result)
{
    auto reader = std::make_unique<BlfReader>(path, zone);
    result = reader->Open();
    if (!result)
        return nullptr;
    return reader;
}

} // namespace canrx

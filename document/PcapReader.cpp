/*
 * Reads pcap and pcapng captures of SocketCAN frames into log records, pulling the file through a
 * ByteStream that joins the input's pieces so a header or block may straddle two reads.
 * PcapReaderBase holds what both readers share: the input, the stream, the report of skipped and
 * passed-over items, and the first failure, after which m_done ends reading. PcapReader learns the
 * byte order, time unit and link type from the file header, then takes fixed-size record headers
 * and their packets. PcapngReader reads block by block, tracking the section's byte order, its
 * interfaces and the last packet time. ResumePoint packs these into a shared context so that
 * OpenAt can start at any block.
 */
#include "document/PcapLog.h"

#include "document/LogFileInput.h"
#include "document/SocketCanPacket.h"
#include "platform/Translatable.h"
#include "store/EntryKind.h"

#include <algorithm>
#include <cstring>

namespace canrx {

namespace {

// The pcap magics for microsecond and nanosecond times; finding either byte-swapped means the
// file's byte order is the opposite of the host's.
constexpr uint32_t PcapMicros = 0xA1B2C3D4;
constexpr uint32_t PcapNanos = 0xA1B23C4D;
// A section header's type reads the same in both byte orders, while the ByteOrderMagic after its
// length tells which order the section uses.
constexpr uint32_t SectionHeader = 0x0A0D0D0A;
constexpr uint32_t ByteOrderMagic = 0x1A2B3C4D;
constexpr uint32_t InterfaceDescription = 1;
constexpr uint32_t SimplePacket = 3;
constexpr uint32_t EnhancedPacket = 6;
// The pcap file header is 24 bytes, with the link type in its last four; each record header is 16
// bytes: seconds, fraction, captured length and original length.
constexpr std::size_t PcapFileHeaderSize = 24;
constexpr std::size_t PcapRecordHeaderSize = 16;

// Categories under which passed-over packets and blocks are counted in the report.
constexpr const char* OtherLinkTypes = CANRX_TRANSLATABLE("LogFormat", "packets of other link types");
constexpr const char* OtherBlocks = CANRX_TRANSLATABLE("LogFormat", "blocks without packets (statistics, names, comments)");

// Copies the bytes with memcpy, so places in the buffer need no alignment; the value comes out in
// host order and is byte-swapped when the file's order differs.
uint32_t Read32(const uint8_t* p, bool swapped)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return swapped ? __builtin_bswap32(value) : value;
}

uint16_t Read16(const uint8_t* p, bool swapped)
{
    uint16_t value;
    std::memcpy(&value, p, 2);
    return swapped ? __builtin_bswap16(value) : value;
}

// The file's bytes in order, whatever pieces the input hands out.
class ByteStream {
public:
    explicit ByteStream(LogFileInput& input) : m_input(input) {}

    // The next `count` bytes, or an empty span when the file ends before them (then
    // `Short()` tells whether any of them came). The span lasts until the next call:
    // refilling the buffer moves its bytes.
    std::span<const uint8_t> Take(std::size_t count)
    {
        const std::span<const uint8_t> taken = Peek(count);
        if (!taken.empty())
            Skip(count);
        return taken;
    }
    // The next `count` bytes without taking them.
    std::span<const uint8_t> Peek(std::size_t count)
    {
        // Each refill first drops the bytes already taken, so the buffer holds only the untaken
        // bytes plus the pieces needed to reach count.
        while (m_buffer.size() - m_at < count) {
            const std::span<const uint8_t> piece = m_input.Next();
            if (piece.empty()) {
                // At the end of the input, Short records whether a partial record was left; the
                // stream stays where it was.
                m_short = m_buffer.size() > m_at;
                return {};
            }
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_at));
            m_at = 0;
            m_buffer.insert(m_buffer.end(), piece.begin(), piece.end());
        }
        return std::span<const uint8_t>(m_buffer.data() + m_at, count);
    }
    // Takes `count` bytes a Peek showed.
    void Skip(std::size_t count)
    {
        // Offset counts every byte taken, starting from the Restart offset, so it is always the
        // file offset of the next byte.
        m_at += count;
        m_offset += count;
    }
    uint64_t Offset() const { return m_offset; }
    bool Short() const { return m_short; }
    // The input was moved to `offset`: what is held of it goes.
    void Restart(uint64_t offset)
    {
        m_buffer.clear();
        m_at = 0;
        m_offset = offset;
        m_short = false;
    }

private:
    LogFileInput& m_input;
    std::vector<uint8_t> m_buffer;
    std::size_t m_at = 0;
    uint64_t m_offset = 0;
    bool m_short = false;
};

class PcapReaderBase : public LogReader {
public:
    const LogReadReport& Report() const override { return m_report; }
    Result Failure() const override { return m_failure; }
    uint64_t BytesRead() const override { return m_input.BytesRead(); }
    uint64_t BytesTotal() const override { return m_input.BytesTotal(); }

protected:
    // Skips are reported by byte offset: the offset of the record or block each came from.
    PcapReaderBase() : m_stream(m_input) { m_report.placesAreOffsets = true; }

    Result OpenInput(const std::filesystem::path& path, std::size_t pieceSize)
    {
        return LogFileInput::Open(path, m_input, pieceSize);
    }
    // Reading goes on at a packet or block a reader of the file named.
    Result MoveTo(uint64_t offset)
    {
        // After a seek the buffered bytes belong to the old place, so the stream drops them.
        if (!m_input.Seek(offset))
            return m_input.Failure();
        m_stream.Restart(offset);
        return Result::Success();
    }

    // Stops reading at `offset` for `cause` (English; translated here).
    void Stop(uint64_t offset, const char* cause)
    {
        // Only the first failure is kept; offset is where the unreadable record or block begins.
        if (m_failure.Ok())
            m_failure = Result::Failure(Substituted(Translated("LogFormat", "cannot read %1 beyond offset %2: %3"),
                                                    {m_input.Path().string(), std::to_string(offset), Translated("LogFormat", cause)}));
        m_done = true;
    }
    // Sorts out the three reasons a Take can come back empty: the input failed, the file ended
    // partway into a record, or it ended cleanly between records.
    void EndOrStop(uint64_t offset)
    {
        if (!m_input.Failure().Ok()) {
            m_failure = m_input.Failure();
            m_done = true;
        } else if (m_stream.Short()) {
            Stop(offset, CANRX_TRANSLATABLE("LogFormat", "the file ends within a record"));
        } else {
            m_done = true;
        }
    }
    void Packet(std::span<const uint8_t> bytes, uint64_t micros, uint16_t channel, uint64_t offset,
                std::vector<LogRecord>& out, bool sent = false)
    {
        // A packet that is no CAN frame is counted as skipped at its offset and adds no record.
        const char* cause = nullptr;
        auto record = ReadSocketCanPacket(bytes, cause);
        if (!record) {
            m_report.Skip(offset, cause);
            return;
        }
        // The time is split into whole seconds (clamped to 32 bits), milliseconds and
        // microseconds: 1709634030123456 µs gives 1709634030 s, 123 ms and 456 µs.
        record->telegram.SetTime(TimeStamp{static_cast<uint32_t>(std::min<uint64_t>(micros / 1000000, 0xFFFFFFFFu)),
                                           static_cast<uint16_t>(micros / 1000 % 1000), static_cast<uint16_t>(micros % 1000)});
        record->channel = channel;
        // Only a message is marked as self-received; an error frame keeps its info.
        if (sent && record->telegram.Kind() == EntryKind::Message)
            record->telegram.SetInfo(record->telegram.Info() | RxInfo::SelfReceived);
        // Channel 0 goes unreported; a pcapng CAN interface gets it once 65535 have been numbered.
        if (channel != 0)
            m_report.SawChannel(channel);
        out.push_back(*record);
        ++m_report.recordCount;
    }

    LogFileInput m_input;
    ByteStream m_stream;
    LogReadReport m_report;
    Result m_failure;
    bool m_done = false;
};

class PcapReader final : public PcapReaderBase {
public:
    static std::unique_ptr<LogReader> Open(const std::filesystem::path& path, Result& result, std::size_t pieceSize)
    {
        auto reader = std::unique_ptr<PcapReader>(new PcapReader);
        result = reader->OpenInput(path, pieceSize);
        if (!result)
            return nullptr;
        // A file shorter than 24 bytes reads as magic 0 and is refused like any other unknown
        // magic.
        const auto header = reader->m_stream.Take(PcapFileHeaderSize);
        const uint32_t magic = header.empty() ? 0 : Read32(header.data(), false);
        // The magic is read in host order; finding it byte-swapped sets m_swapped for every later
        // field.
        reader->m_swapped = magic == __builtin_bswap32(PcapMicros) || magic == __builtin_bswap32(PcapNanos);
        const uint32_t own = reader->m_swapped ? __builtin_bswap32(magic) : magic;
        if (own != PcapMicros && own != PcapNanos) {
            result = Result::Failure(Substituted(Translated("LogFormat", "cannot read %1: %2"),
                                                 {path.string(), Translated("LogFormat", "not a pcap file")}));
            return nullptr;
        }
        reader->m_nanos = own == PcapNanos;
        // The top four bits of the link type field are dropped before the link type is compared
        // with SocketCAN's.
        reader->m_linkType = Read32(header.data() + 20, reader->m_swapped) & 0x0FFFFFFF;
        return reader;
    }

    static std::unique_ptr<LogReader> OpenAt(const std::filesystem::path& path, const LogResumePoint& point,
                                             Result& result)
    {
        // Opening reads the file header again, which supplies the byte order, time unit and link
        // type that a resume point does not carry.
        std::unique_ptr<LogReader> opened = Open(path, result, PcapPieceSize);
        if (!opened)
            return nullptr;
        auto* reader = static_cast<PcapReader*>(opened.get());
        // An offset inside the file header can name no record.
        if (point.offset < PcapFileHeaderSize) {
            result = Result::Failure(Substituted(Translated("LogFormat", "cannot read %1: %2"),
                                                 {path.string(), Translated("LogFormat", "not a pcap file")}));
            return nullptr;
        }
        result = reader->MoveTo(point.offset);
        return result ? std::move(opened) : nullptr;
    }

    // Every record of the file starts where reading can start again.
    std::optional<LogResumePoint> ResumePoint() const override
    {
        if (m_done)
            return std::nullopt;
        // The offset alone is enough, because pcap keeps no state between records beyond the file
        // header.
        return LogResumePoint{m_stream.Offset(), 0, 0, nullptr};
    }

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        const std::size_t before = out.size();
        // Stops after maximum new records, at the end of the file, or at the first failure.
        while (!m_done && out.size() - before < maximum) {
            const uint64_t offset = m_stream.Offset();
            const auto header = m_stream.Take(PcapRecordHeaderSize);
            if (header.empty()) {
                EndOrStop(offset);
                break;
            }
            const uint64_t seconds = Read32(header.data(), m_swapped);
            const uint64_t fraction = Read32(header.data() + 4, m_swapped);
            const uint32_t captured = Read32(header.data() + 8, m_swapped);
            // A captured length above PcapBlockLimit counts as damage and is never read into
            // memory.
            if (captured > PcapBlockLimit) {
                Stop(offset, CANRX_TRANSLATABLE("LogFormat", "a record claims more bytes than a packet can have"));
                break;
            }
            // The packet is taken before the link type is checked, so a passed-over packet still
            // moves the stream on to the next record.
            const auto packet = m_stream.Take(captured);
            // A captured length of 0 also gives an empty span, but that is not the end of the
            // file.
            if (packet.empty() && captured > 0) {
                EndOrStop(offset);
                break;
            }
            if (m_linkType != SocketCan::LinkType) {
                m_report.Pass(OtherLinkTypes);
                continue;
            }
            // Nanosecond fractions are cut to microseconds: 10 s and 500000000 ns give 10500000
            // µs. The file's single interface is channel 1.
            Packet(packet, seconds * 1000000 + (m_nanos ? fraction / 1000 : fraction), 1, offset, out);
        }
        // True while records came or more may come, so a caller can stop on false.
        return out.size() > before || !m_done;
    }

private:
    bool m_swapped = false;
    bool m_nanos = false;
    uint32_t m_linkType = 0;
};

class PcapngReader final : public PcapReaderBase {
public:
    static std::unique_ptr<LogReader> Open(const std::filesystem::path& path, Result& result, std::size_t pieceSize)
    {
        auto reader = std::unique_ptr<PcapngReader>(new PcapngReader);
        result = reader->OpenInput(path, pieceSize);
        if (!result)
            return nullptr;
        // Nothing is read yet; the first block is expected to be a section header, which sets the
        // byte order.
        return reader;
    }

    static std::unique_ptr<LogReader> OpenAt(const std::filesystem::path& path, const LogResumePoint& point,
                                             Result& result)
    {
        auto reader = std::unique_ptr<PcapngReader>(new PcapngReader);
        result = reader->OpenInput(path, PcapPieceSize);
        if (!result)
            return nullptr;
        // A context of another type, or none at all, leaves the defaults: host byte order and no
        // interfaces.
        if (const auto* section = dynamic_cast<const SectionContext*>(point.context.get())) {
            reader->m_swapped = section->swapped;
            reader->m_interfaces = section->interfaces;
            reader->m_canInterfaces = section->canInterfaces;
            reader->m_context = std::static_pointer_cast<const SectionContext>(point.context);
        }
        // The resume point's inner value is the last packet time, which a simple packet after the
        // resume offset takes as its own.
        reader->m_lastMicros = point.inner;
        result = reader->MoveTo(point.offset);
        return result ? std::move(reader) : nullptr;
    }

    // Every block starts where reading can start again, given the section's byte order
    // and interfaces described before it, and the time of the packet before.
    std::optional<LogResumePoint> ResumePoint() const override
    {
        if (m_done)
            return std::nullopt;
        // A new context is built only when the byte order or the interface counts changed, so
        // resume points between such changes share one copy.
        if (!m_context || m_context->swapped != m_swapped || m_context->interfaces.size() != m_interfaces.size()
            || m_context->canInterfaces != m_canInterfaces) {
            auto context = std::make_shared<SectionContext>();
            context->swapped = m_swapped;
            context->interfaces = m_interfaces;
            context->canInterfaces = m_canInterfaces;
            m_context = std::move(context);
        }
        return LogResumePoint{m_stream.Offset(), m_lastMicros, 0, m_context};
    }

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        const std::size_t before = out.size();
        // Each pass reads one block; blocks without packets add no records, so the loop runs until
        // enough records have come or reading is done.
        while (!m_done && out.size() - before < maximum)
            Block(out);
        return out.size() > before || !m_done;
    }

private:
    // One entry per described interface, CAN or not, so an enhanced packet's interface ID indexes
    // it directly.
    struct Interface {
        bool can = false;
        // Numbered from 1 among CAN interfaces; stays 0 for other link types or past 65535.
        uint16_t channel = 0;
        // Units of a second per time stamp tick: 10^-6 unless the interface says otherwise.
        bool binary = false;
        // With binary set, a tick is 2^-exponent s, otherwise 10^-exponent s, so 6 means
        // microseconds and 9 nanoseconds.
        uint8_t exponent = 6;
    };

    void Block(std::vector<LogRecord>& out)
    {
        const uint64_t offset = m_stream.Offset();
        // Every block has 12 bytes at least (type, length, the length again): its fixed
        // head, a section's byte order with it, is copied out in one piece, before a
        // refill of the buffer for the body can move the bytes (a section header across a
        // buffer boundary was read from the wrong bytes).
        const auto peeked = m_stream.Peek(12);
        if (peeked.empty()) {
            EndOrStop(offset);
            return;
        }
        uint8_t head[12];
        std::copy(peeked.begin(), peeked.end(), head);
        uint32_t type = Read32(head, m_swapped);
        // Read in host order, because the section header's type is the same in both orders and is
        // recognised before the section's order is known.
        if (Read32(head, false) == SectionHeader) {
            // A section names its byte order after its length: read the order first.
            const uint32_t magic = Read32(head + 8, false);
            if (magic != ByteOrderMagic && magic != __builtin_bswap32(ByteOrderMagic)) {
                Stop(offset, CANRX_TRANSLATABLE("LogFormat", "a section header of no byte order"));
                return;
            }
            // A new section starts with no interfaces, but the CAN count is kept, so CAN
            // interfaces of later sections get the following channel numbers.
            m_swapped = magic != ByteOrderMagic;
            m_interfaces.clear();
            type = SectionHeader;
        }
        const uint32_t length = Read32(head + 4, m_swapped);
        // A section header's byte-order magic was read with its head, so 12 bytes are taken for it
        // and 8 for any other block.
        const std::size_t taken = type == SectionHeader ? 12 : 8;
        // The length must leave room for the trailing copy, be a multiple of 4, and stay within
        // PcapBlockLimit; a length of 10, or of two megabytes, stops reading here.
        if (length < taken + 4 || length % 4 != 0 || length > PcapBlockLimit) {
            Stop(offset, CANRX_TRANSLATABLE("LogFormat", "a block whose length cannot be"));
            return;
        }
        // The head was only peeked; it is taken now, before the body's Take can refill the buffer.
        m_stream.Skip(taken);
        const auto body = m_stream.Take(length - taken);
        // Since length exceeds taken by at least 4, the body is never zero bytes, so an empty span
        // means the file ended or failed.
        if (body.empty()) {
            EndOrStop(offset);
            return;
        }
        // The content is the body without its trailing length: length − 12, or length − 16 for a
        // section header, so always a multiple of 4.
        const std::span<const uint8_t> content = body.first(body.size() - 4);
        if (Read32(body.data() + body.size() - 4, m_swapped) != length) {
            Stop(offset, CANRX_TRANSLATABLE("LogFormat", "a block whose lengths at its start and end differ"));
            return;
        }
        // A section header needs nothing more because its order was set above; a block of any
        // other type is counted as passed over.
        switch (type) {
        case SectionHeader:
            return;
        case InterfaceDescription:
            Describe(content);
            return;
        case EnhancedPacket:
            Enhanced(content, offset, out);
            return;
        case SimplePacket:
            Simple(content, offset, out);
            return;
        default:
            m_report.Pass(OtherBlocks);
            return;
        }
    }

    void Describe(std::span<const uint8_t> content)
    {
        Interface described;
        // The link type is the first 16 bits; options begin at byte 8, after the reserved field
        // and the snapshot length.
        if (content.size() >= 8) {
            described.can = Read16(content.data(), m_swapped) == SocketCan::LinkType;
            for (std::size_t at = 8; at + 4 <= content.size();) {
                const uint16_t code = Read16(content.data() + at, m_swapped);
                const uint16_t size = Read16(content.data() + at + 2, m_swapped);
                // Option code 0 ends the list, and so does an option running past the content,
                // keeping what was read before it.
                if (code == 0 || at + 4 + size > content.size())
                    break;
                // if_tsresol: the top bit selects powers of two and the low seven bits give the
                // exponent, so 0x09 means nanoseconds and 0x8A ticks of 1/1024 s.
                if (code == 9 && size >= 1) {  // if_tsresol
                    described.binary = (content[at + 4] & 0x80) != 0;
                    described.exponent = content[at + 4] & 0x7F;
                }
                // Option values are padded to 4 bytes, so an option with a 1-byte value advances
                // at by 8.
                at += 4 + ((size + 3u) & ~3u);
            }
        }
        if (described.can && m_canInterfaces < 0xFFFF)
            described.channel = ++m_canInterfaces;
        m_interfaces.push_back(described);
    }

    uint64_t Micros(const Interface& interface, uint64_t ticks) const
    {
        // Ticks are converted to microseconds, rounding down and saturating at UINT64_MAX.
        if (interface.binary) {
            const unsigned shift = std::min<unsigned>(interface.exponent, 63);
            // With exponent 10 and 2048 ticks: 2048 × 10^6 / 1024 = 2000000 µs. Capping the shift
            // at 63 keeps it defined.
            const long double micros = static_cast<long double>(ticks) * 1e6L / static_cast<long double>(uint64_t(1) << shift);
            // Coarse ticks of a far time exceed what microseconds can count: the latest time.
            return micros >= 18446744073709551615.0L ? UINT64_MAX : static_cast<uint64_t>(micros);
        }
        if (interface.exponent >= 6) {
            uint64_t divisor = 1;
            // Divides by 10^(exponent − 6), so 9 divides by 1000; the divisor stops growing at
            // 10^19, so it cannot overflow.
            for (unsigned i = 6; i < interface.exponent && divisor < UINT64_MAX / 10; ++i)
                divisor *= 10;
            return ticks / divisor;
        }
        uint64_t factor = 1;
        // Exponents below 6 multiply: for milliseconds (3), 1500 ticks become 1500000 µs, and a
        // product past UINT64_MAX saturates.
        for (unsigned i = interface.exponent; i < 6; ++i)
            factor *= 10;
        return ticks > UINT64_MAX / factor ? UINT64_MAX : ticks * factor;
    }

    void Enhanced(std::span<const uint8_t> content, uint64_t offset, std::vector<LogRecord>& out)
    {
        // The fixed fields are 20 bytes: interface ID, the high and low time words, the captured
        // length and the original length.
        if (content.size() < 20) {
            m_report.Skip(offset, CANRX_TRANSLATABLE("LogFormat", "a packet block too short for its fields"));
            return;
        }
        const uint32_t id = Read32(content.data(), m_swapped);
        const uint64_t ticks = (uint64_t(Read32(content.data() + 4, m_swapped)) << 32) | Read32(content.data() + 8, m_swapped);
        const uint32_t captured = Read32(content.data() + 12, m_swapped);
        // captured is compared with what follows the fixed fields, so the packet lies inside the
        // block.
        if (id >= m_interfaces.size() || captured > content.size() - 20) {
            m_report.Skip(offset, CANRX_TRANSLATABLE("LogFormat", "a packet of an interface not described, or longer than its block"));
            return;
        }
        const Interface& interface = m_interfaces[id];
        if (!interface.can) {
            m_report.Pass(OtherLinkTypes);
            return;
        }
        // Only a CAN packet's time becomes the last time used by later simple packets and by
        // resume points.
        m_lastMicros = Micros(interface, ticks);
        // Options start after the data padded to 4 bytes; since content and 20 are multiples of 4
        // and captured fits, the padded end stays within content.
        Packet(content.subspan(20, captured), m_lastMicros, interface.channel, offset, out,
               Outbound(content.subspan(20 + ((captured + 3u) & ~3u))));
    }

    // Whether the packet's options say it was sent (epb_flags, direction outbound).
    bool Outbound(std::span<const uint8_t> options) const
    {
        // Walks the options to the first 4-byte epb_flags, whose low two bits give the direction,
        // 2 meaning outbound; a malformed option, or no such option, means not sent.
        for (std::size_t at = 0; at + 4 <= options.size();) {
            const uint16_t code = Read16(options.data() + at, m_swapped);
            const uint16_t size = Read16(options.data() + at + 2, m_swapped);
            if (code == 0 || at + 4 + size > options.size())
                return false;
            if (code == 2 && size == 4)
                return (Read32(options.data() + at + 4, m_swapped) & 0x03) == 2;
            at += 4 + ((size + 3u) & ~3u);
        }
        return false;
    }

    void Simple(std::span<const uint8_t> content, uint64_t offset, std::vector<LogRecord>& out)
    {
        // A simple packet belongs to interface 0; it is passed over when there is no interface 0
        // or when that interface is not CAN.
        if (m_interfaces.empty() || content.size() < 4 || !m_interfaces[0].can) {
            m_report.Pass(OtherLinkTypes);
            return;
        }
        const uint32_t original = Read32(content.data(), m_swapped);
        // A simple packet has no captured length, so its data run to the block's end, cut to the
        // original length when that is shorter.
        const auto packet = content.subspan(4, std::min<std::size_t>(original, content.size() - 4));
        // A simple packet has no time: it takes the time of the packet before it.
        Packet(packet, m_lastMicros, m_interfaces[0].channel, offset, out);
    }

    // What a reader needs of the file before a block to read on from it.
    struct SectionContext final : LogResumeContext {
        // Byte order, interfaces and CAN count as they stood at the resume offset; once built, a
        // context is shared and never changed.
        bool swapped = false;
        std::vector<Interface> interfaces;
        uint16_t canInterfaces = 0;
    };

    bool m_swapped = false;
    std::vector<Interface> m_interfaces;
    uint16_t m_canInterfaces = 0;
    uint64_t m_lastMicros = 0;
    // Cached by the const ResumePoint, hence mutable, and shared with the contexts handed out.
    mutable std::shared_ptr<const SectionContext> m_context;
};

} // namespace

// True for a pcap magic in either byte order and either time unit.
bool StartsLikePcap(std::span<const uint8_t> head)
{
    if (head.size() < 4)
        return false;
    const uint32_t magic = Read32(head.data(), false);
    return magic == PcapMicros || magic == PcapNanos || magic == __builtin_bswap32(PcapMicros) ||
           magic == __builtin_bswap32(PcapNanos);
}

bool StartsLikePcapng(std::span<const uint8_t> head)
{
    // True only when the first block is a section header whose byte-order magic reads in either
    // order.
    if (head.size() < 12 || Read32(head.data(), false) != SectionHeader)
        return false;
    const uint32_t magic = Read32(head.data() + 8, false);
    return magic == ByteOrderMagic || magic == __builtin_bswap32(ByteOrderMagic);
}

std::unique_ptr<LogReader> OpenPcapReader(const std::filesystem::path& path, Result& result, std::size_t pieceSize)
{
    return PcapReader::Open(path, result, pieceSize);
}

std::unique_ptr<LogReader> OpenPcapngReader(const std::filesystem::path& path, Result& result, std::size_t pieceSize)
{
    return PcapngReader::Open(path, result, pieceSize);
}

std::unique_ptr<LogReader> OpenPcapReaderAt(const std::filesystem::path& path, const LogResumePoint& point,
                                            Result& result)
{
    return PcapReader::OpenAt(path, point, result);
}

std::unique_ptr<LogReader> OpenPcapngReaderAt(const std::filesystem::path& path, const LogResumePoint& point,
                                              Result& result)
{
    return PcapngReader::OpenAt(path, point, result);
}

} // namespace canrx

/*
 * Turns log records into pcap or pcapng files of SocketCAN packets. PacketWriter drives both
 * formats: for each record it has AppendSocketCanPacket build the packet, updates the running
 * timestamp, lets the subclass's Frame wrap the packet into m_bytes, and hands m_bytes to
 * LogFileOutput in pieces. Each Create opens the output and only buffers the file header, so
 * nothing reaches the file until the first full piece or Finish. The pcap writer folds every
 * channel into one interface and counts what it changed, for ChangedText; the pcapng writer
 * describes one interface per channel on first use and flags sent telegrams.
 */
#include "document/PcapLog.h"

#include "document/LogFileOutput.h"
#include "document/SocketCanPacket.h"
#include "store/EntryKind.h"

#include "platform/Translatable.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace canrx {

namespace {

// The size check runs after each framed packet, so a piece can exceed this by up to one packet.
constexpr std::size_t PieceSize = 256 * 1024;

// Little-endian, low byte first: 0x11223344 is appended as 44 33 22 11.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Same byte order as Put32: 0x0102 is appended as 02 01.
void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// A record without a time is stamped like the packet before it, or with 0 when no packet came
// before.
uint64_t MicrosOf(const LogRecord& record, uint64_t last)
{
    const TimeStamp time = record.telegram.Time();
    return time.IsNoTime() ? last : time.TotalMicros();
}

// Both formats: packets gathered in pieces and written through LogFileOutput.
class PacketWriter : public LogWriter {
public:
    // Records the packet builder rejects are only counted in m_leftOut; they neither move the time
    // nor get framed. When the output fails, its error is returned at once: the rest of `records`
    // is skipped and m_bytes keeps its bytes.
    Result Write(std::span<const LogRecord> records) override
    {
        for (const LogRecord& record : records) {
            // m_packet is reused, so it is emptied for each record; otherwise Frame would see the
            // previous record's bytes too.
            m_packet.clear();
            if (!AppendSocketCanPacket(m_packet, record)) {
                ++m_leftOut;
                continue;
            }
            // Taken only for packets that will be framed, and before Frame, which reads
            // m_lastMicros.
            m_lastMicros = MicrosOf(record, m_lastMicros);
            Frame(record);
            if (m_bytes.size() >= PieceSize) {
                if (Result written = m_output.Write(m_bytes); !written)
                    return written;
                m_bytes.clear();
            }
        }
        return Result::Success();
    }

    // Writes whatever is left, which is at least the file header when no piece was written yet,
    // then closes the output through its Finish.
    Result Finish() override
    {
        if (Result written = m_output.Write(m_bytes); !written)
            return written;
        m_bytes.clear();
        return m_output.Finish();
    }

    std::size_t LeftOutCount() const override { return m_leftOut; }

protected:
    // Each Create calls this before it buffers any header bytes, and returns nullptr when it
    // fails.
    Result Open(const std::filesystem::path& path) { return LogFileOutput::Open(path, m_output); }
    // Appends the block or record of m_packet, the packet of `record`.
    virtual void Frame(const LogRecord& record) = 0;

    LogFileOutput m_output;
    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_packet;
    // Microseconds of the last framed packet, reused for records that carry no time.
    uint64_t m_lastMicros = 0;
    // Records for which no packet could be built; they are not in the file.
    std::size_t m_leftOut = 0;
};

class PcapWriter final : public PacketWriter {
public:
    // Opens the file and buffers the pcap global header: magic number, format version 2.4, zero
    // time zone and accuracy, the snapshot length SocketCan::FdSize and the SocketCAN link type.
    // On failure `result` holds the reason and nullptr is returned.
    static std::unique_ptr<LogWriter> Create(const std::filesystem::path& path, Result& result)
    {
        auto writer = std::unique_ptr<PcapWriter>(new PcapWriter);
        result = writer->Open(path);
        if (!result)
            return nullptr;
        Put32(writer->m_bytes, 0xA1B2C3D4);
        Put16(writer->m_bytes, 2);
        Put16(writer->m_bytes, 4);
        Put32(writer->m_bytes, 0);  // time zone
        Put32(writer->m_bytes, 0);  // accuracy
        Put32(writer->m_bytes, SocketCan::FdSize);
        Put32(writer->m_bytes, SocketCan::LinkType);
        return writer;
    }

    // Empty when nothing was changed; otherwise one or two clauses joined by "; ", then the
    // reason. m_channel is always set when m_merged is nonzero, because a telegram can only merge
    // once a first channel exists. Example: channel 1 first, then 5 telegrams on channels 2 and 3
    // give "5 telegrams of channels 2, 3 were written as channel 1".
    std::string ChangedText() const override
    {
        if (m_merged == 0 && m_sent == 0)
            return {};
        std::string text;
        if (m_merged != 0) {
            std::string channels;
            for (const uint16_t channel : m_otherChannels)
                channels += (channels.empty() ? "" : ", ") + std::to_string(channel);
            // Once eight channels are named, ", ..." marks that further channels may have been
            // merged too.
            if (m_otherChannels.size() == NamedChannels)
                channels += ", ...";
            text = Substituted(m_merged == 1 ? Translated("LogFormat", "1 telegram of channel %2 was written as channel %3")
                                             : Translated("LogFormat", "%1 telegrams of channels %2 were written as channel %3"),
                               {std::to_string(m_merged), channels, std::to_string(*m_channel)});
        }
        if (m_sent != 0)
            text += (text.empty() ? "" : "; ") +
                    Substituted(m_sent == 1 ? Translated("LogFormat", "1 sent telegram was written as received")
                                            : Translated("LogFormat", "%1 sent telegrams were written as received"),
                                {std::to_string(m_sent)});
        return text + Translated("LogFormat", ": a pcap file holds one interface and no direction; write a .pcapng file to keep them");
    }

private:
    static constexpr std::size_t NamedChannels = 8;

    // Channel 0 neither chooses the interface nor counts as merged. Sent telegrams are only
    // counted, because a pcap record has no direction field.
    void Frame(const LogRecord& record) override
    {
        // The file's one interface is the first channel written; the others merge into it.
        if (record.channel != 0) {
            if (!m_channel) {
                m_channel = record.channel;
            } else if (record.channel != *m_channel) {
                ++m_merged;
                if (m_otherChannels.size() < NamedChannels)
                    m_otherChannels.insert(record.channel);
            }
        }
        if (record.telegram.Kind() == EntryKind::Message && (record.telegram.Info() & RxInfo::SelfReceived))
            ++m_sent;
        // Record header: whole seconds, then the microsecond remainder. Example: 3,250,000 µs
        // gives 3 and 250000.
        Put32(m_bytes, static_cast<uint32_t>(m_lastMicros / 1000000));
        Put32(m_bytes, static_cast<uint32_t>(m_lastMicros % 1000000));
        // Captured and original length are both the full packet size; packets are never cut.
        Put32(m_bytes, static_cast<uint32_t>(m_packet.size()));
        Put32(m_bytes, static_cast<uint32_t>(m_packet.size()));
        m_bytes.insert(m_bytes.end(), m_packet.begin(), m_packet.end());
    }

    std::optional<uint16_t> m_channel;
    std::set<uint16_t> m_otherChannels;  // the first few, to name them
    // Counts telegrams, not channels: ten telegrams on one other channel count 10.
    std::size_t m_merged = 0;
    // Self-received messages, which the file shows as received.
    std::size_t m_sent = 0;
};

class PcapngWriter final : public PacketWriter {
public:
    // Opens the file and buffers the section header block: type, total length 28, byte-order
    // magic, version 1.0, section length -1 for unknown, and the length again. Interface blocks
    // follow later, as each channel first appears.
    static std::unique_ptr<LogWriter> Create(const std::filesystem::path& path, Result& result)
    {
        auto writer = std::unique_ptr<PcapngWriter>(new PcapngWriter);
        result = writer->Open(path);
        if (!result)
            return nullptr;
        std::vector<uint8_t>& out = writer->m_bytes;
        Put32(out, 0x0A0D0D0A);
        Put32(out, 28);
        Put32(out, 0x1A2B3C4D);
        Put16(out, 1);
        Put16(out, 0);
        Put32(out, 0xFFFFFFFF);  // section length unknown
        Put32(out, 0xFFFFFFFF);
        Put32(out, 28);
        return writer;
    }

private:
    // Returns the channel's interface id; ids are 0, 1, 2… in order of first appearance. On first
    // use it appends an interface description block to m_bytes. The name is "can" plus channel -
    // 1, with channel 0 also named "can0". Example: channel 3 gives "can2", 4 bytes padded to 4,
    // and a block length of 16 + 4 + 4 + 8 + 4 + 4 = 40.
    uint32_t InterfaceOf(uint16_t channel)
    {
        const auto found = m_interfaces.find(channel);
        if (found != m_interfaces.end())
            return found->second;
        const uint32_t id = static_cast<uint32_t>(m_interfaces.size());
        m_interfaces.emplace(channel, id);
        const std::string name = "can" + std::to_string(channel > 0 ? channel - 1 : 0);
        // Rounds up to a multiple of 4: 5 gives 8, 4 stays 4.
        const std::size_t namePadded = (name.size() + 3) & ~std::size_t(3);
        const uint32_t length = static_cast<uint32_t>(16 + 4 + namePadded + 8 + 4 + 4);
        Put32(m_bytes, 1);
        Put32(m_bytes, length);
        Put16(m_bytes, SocketCan::LinkType);
        Put16(m_bytes, 0);
        Put32(m_bytes, SocketCan::FdSize);
        Put16(m_bytes, 2);  // if_name
        Put16(m_bytes, static_cast<uint16_t>(name.size()));
        m_bytes.insert(m_bytes.end(), name.begin(), name.end());
        m_bytes.resize(m_bytes.size() + namePadded - name.size(), 0);
        Put16(m_bytes, 9);  // if_tsresol: microseconds
        Put16(m_bytes, 1);
        // The value 6 (10^-6 seconds) followed by three padding bytes, filling the option's 4-byte
        // value.
        m_bytes.insert(m_bytes.end(), {6, 0, 0, 0});
        Put32(m_bytes, 0);  // end of options
        Put32(m_bytes, length);
        return id;
    }

    // Enhanced packet block: 32 fixed bytes (type, length, interface, two timestamp halves, two
    // packet lengths, trailing length), the packet padded to 4 bytes, and 12 option bytes when
    // sent. Example: a 13-byte packet is padded to 16, giving 48, or 60 when sent.
    void Frame(const LogRecord& record) override
    {
        // Called first because it may append an interface block, which has to come before the
        // first packet block that names it.
        const uint32_t id = InterfaceOf(record.channel);
        const std::size_t padded = (m_packet.size() + 3) & ~std::size_t(3);
        // A telegram the interface sent says so in the packet's flags (direction outbound).
        const bool sent = record.telegram.Kind() == EntryKind::Message && (record.telegram.Info() & RxInfo::SelfReceived);
        const uint32_t length = static_cast<uint32_t>(32 + padded + (sent ? 12 : 0));
        Put32(m_bytes, 6);
        Put32(m_bytes, length);
        Put32(m_bytes, id);
        // The 64-bit microsecond count is split into its high and low 32 bits, read with the
        // interface's microsecond resolution.
        Put32(m_bytes, static_cast<uint32_t>(m_lastMicros >> 32));
        Put32(m_bytes, static_cast<uint32_t>(m_lastMicros));
        Put32(m_bytes, static_cast<uint32_t>(m_packet.size()));
        Put32(m_bytes, static_cast<uint32_t>(m_packet.size()));
        m_bytes.insert(m_bytes.end(), m_packet.begin(), m_packet.end());
        m_bytes.resize(m_bytes.size() + padded - m_packet.size(), 0);
        if (sent) {
            // Option header (4 bytes), flags value 2 for outbound (4 bytes) and end of options (4
            // bytes) make the 12 bytes counted in length.
            Put16(m_bytes, 2);  // epb_flags
            Put16(m_bytes, 4);
            Put32(m_bytes, 2);
            Put32(m_bytes, 0);  // end of options
        }
        Put32(m_bytes, length);
    }

    std::map<uint16_t, uint32_t> m_interfaces;
};

} // namespace

// Built once on first call and returned by reference; it pairs ".pcap" with its header check,
// readers and PcapWriter::Create.
const LogFormat& PcapLogFormat()
{
    static const LogFormat format{"pcap",
                                  ".pcap",
                                  StartsLikePcap,
                                  [](const std::filesystem::path& path, Result& result) { return OpenPcapReader(path, result); },
                                  PcapWriter::Create,
                                  nullptr,
                                  false,
                                  nullptr,
                                  nullptr,
                                  OpenPcapReaderAt};
    return format;
}

// Same as the pcap entry, for ".pcapng" with PcapngWriter::Create.
const LogFormat& PcapngLogFormat()
{
    static const LogFormat format{"pcapng",
                                  ".pcapng",
                                  StartsLikePcapng,
                                  [](const std::filesystem::path& path, Result& result) { return OpenPcapngReader(path, result); },
                                  PcapngWriter::Create,
                                  nullptr,
                                  false,
                                  nullptr,
                                  nullptr,
                                  OpenPcapngReaderAt};
    return format;
}

} // namespace canrx

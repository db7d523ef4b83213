/*
 * Builds, from a payload and the sending's settings, the frame sequence that a sender and its
 * receiver would exchange for ISO-TP and for the three J1939 transport forms. IsoTpFrames splits
 * the payload into a single frame, or a first frame followed by consecutive frames. It pads them
 * through Pad and puts flow control frames between blocks. The J1939 functions build management
 * frames with Connection, which closes each with the PGN in three little-endian bytes, and data
 * frames with Packet, which holds one sequence byte and seven payload bytes. J1939IdentifierOf
 * gives each J1939 frame its identifier at priority 7, and frames come out in bus order, so a
 * reassembler fed them in turn sees a whole session.
 */
#include "protocols/TrafficSynthesis.h"

#include "store/ListEntry.h"

#include <algorithm>

namespace canrx {

namespace {

// Payload bytes each J1939 data packet carries after its sequence byte, and the divisor for packet
// counts: 20 bytes take (20 + 6) / 7 = 3 packets.
constexpr std::size_t PacketBytes = 7;

// Sets the three fields every frame shares; fd stays false, and IsoTpFrames sets it afterwards on
// the frames it sends on the data identifier.
SynthFrame Frame(uint32_t identifier, bool extended, std::vector<uint8_t> data)
{
    SynthFrame frame;
    frame.identifier = identifier;
    frame.extended = extended;
    frame.data = std::move(data);
    return frame;
}

// Fills a frame to the sending's size: classic frames to 8 bytes, CAN FD frames to the
// next length a length code has.
void Pad(std::vector<uint8_t>& data, const IsoTpSending& sending)
{
    // Classic data is grown to at least frameBytes, FD data to at least 8 and then to the next
    // length FdLengthCode accepts (13 bytes become 16). Data never shrinks, and added bytes take
    // sending.padding.
    std::size_t size = std::max(data.size(), sending.fd ? std::size_t(8) : sending.frameBytes);
    while (sending.fd && !FdLengthCode(size))
        ++size;
    data.resize(size, sending.padding);
}

// Appends the low `count` bytes of value, least significant first: 0x0102 with count 2 gives 02
// 01. Higher bytes are dropped.
void PutLittle(std::vector<uint8_t>& data, uint64_t value, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        data.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

std::vector<SynthFrame> IsoTpFrames(std::span<const uint8_t> payload, const IsoTpSending& sending)
{
    // With 20 bytes, classic and the defaults, the result is a first frame 10 14 with 6 bytes,
    // flow control on 0x7E8, then 21 with 7 bytes and 22 with the last 7: four frames in all.
    std::vector<SynthFrame> frames;
    // Under extended or mixed addressing each frame opens with the address byte, so every later
    // offset and capacity counts it through `header`.
    const auto start = [&]() {
        std::vector<uint8_t> data;
        if (sending.addressByte)
            data.push_back(*sending.addressByte);
        return data;
    };
    const std::size_t header = sending.addressByte ? 1 : 0;
    const std::size_t classicSingle = 7 - header;
    const std::size_t room = sending.frameBytes - header;
    // A single frame is used when the payload fits the classic 4-bit length (7 bytes less the
    // address byte). For FD it is also used when the payload fits after the escape byte 0x00 and
    // one length byte: with no address byte and frameBytes 64, up to 62 bytes.
    if (payload.size() <= classicSingle || (sending.fd && payload.size() <= room - 2)) {
        std::vector<uint8_t> data = start();
        // Payloads that fit the classic form use its one-byte length even on FD.
        if (payload.size() <= classicSingle) {
            data.push_back(static_cast<uint8_t>(payload.size()));
        } else {
            data.push_back(0x00);
            data.push_back(static_cast<uint8_t>(payload.size()));
        }
        data.insert(data.end(), payload.begin(), payload.end());
        Pad(data, sending);
        frames.push_back(Frame(sending.identifier, sending.extended, std::move(data)));
        frames.back().fd = sending.fd;
        return frames;
    }
    std::vector<uint8_t> first = start();
    // Up to 4095 bytes the length takes 12 bits: 0x1 and the top four length bits in the first
    // byte, the low eight in the next, so 300 bytes give 11 2C.
    if (payload.size() <= 0xFFF) {
        first.push_back(static_cast<uint8_t>(0x10 | (payload.size() >> 8)));
        first.push_back(static_cast<uint8_t>(payload.size()));
    } else {
        // Longer payloads escape with a 12-bit length of zero, followed by a 32-bit big-endian
        // length; the casts keep only the low 32 bits.
        first.insert(first.end(), {0x10, 0x00, static_cast<uint8_t>(payload.size() >> 24),
                                   static_cast<uint8_t>(payload.size() >> 16), static_cast<uint8_t>(payload.size() >> 8),
                                   static_cast<uint8_t>(payload.size())});
    }
    // The first frame takes as much payload as its size allows. With an 8-byte classic frame or
    // any FD size, the payload here is longer than that, so the frame ends up full and gets no
    // padding.
    std::size_t sent = std::min(payload.size(), sending.frameBytes - first.size());
    first.insert(first.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(sent));
    frames.push_back(Frame(sending.identifier, sending.extended, std::move(first)));
    frames.back().fd = sending.fd;
    // Stands for the receiver's answer, sent only when a flow control identifier is set: flow
    // status 0x30, the block size and a zero separation time. It is always built as a classic
    // frame padded to 8 bytes, even for an FD sending.
    const auto flowControl = [&]() {
        if (!sending.flowControlIdentifier)
            return;
        std::vector<uint8_t> data;
        if (sending.flowControlAddress)
            data.push_back(*sending.flowControlAddress);
        data.push_back(0x30);
        data.push_back(sending.blockSize);
        data.push_back(0x00);
        IsoTpSending classic = sending;
        classic.fd = false;
        classic.frameBytes = 8;
        Pad(data, classic);
        frames.push_back(Frame(*sending.flowControlIdentifier, sending.extended, std::move(data)));
    };
    // The first flow control follows the first frame directly; with blockSize 0 it is the only
    // one.
    flowControl();
    uint8_t sequence = 1;
    unsigned inBlock = 0;
    while (sent < payload.size()) {
        // After every blockSize consecutive frames another flow control comes first. With
        // blockSize 2 and five consecutive frames the order is FF, FC, CF, CF, FC, CF, CF, FC, CF.
        if (sending.blockSize && inBlock == sending.blockSize) {
            flowControl();
            inBlock = 0;
        }
        std::vector<uint8_t> data = start();
        data.push_back(static_cast<uint8_t>(0x20 | sequence));
        const std::size_t count = std::min(payload.size() - sent, sending.frameBytes - data.size());
        data.insert(data.end(), payload.begin() + static_cast<std::ptrdiff_t>(sent),
                    payload.begin() + static_cast<std::ptrdiff_t>(sent + count));
        sent += count;
        Pad(data, sending);
        frames.push_back(Frame(sending.identifier, sending.extended, std::move(data)));
        frames.back().fd = sending.fd;
        // Sequence numbers run 1 to 15 and then wrap to 0, not to 1, so the 16th consecutive frame
        // starts with 0x20.
        sequence = static_cast<uint8_t>((sequence + 1) & 0x0F);
        ++inBlock;
    }
    return frames;
}

uint32_t J1939IdentifierOf(uint8_t priority, uint32_t pgn, uint8_t source, uint8_t destination)
{
    // PDU1 groups (format byte below 0xF0) carry the destination in the identifier's low group
    // byte. PDU2 groups keep all 18 PGN bits, and the destination is ignored.
    const bool pdu1 = ((pgn >> 8) & 0xFF) < 0xF0;
    const uint32_t group = pdu1 ? ((pgn & 0x3FF00) | destination) : (pgn & 0x3FFFF);
    // Priority is cut to 3 bits at bit 26. Priority 7, TpCm, source 0x00 and destination 0xFF give
    // 0x1CECFF00.
    return (uint32_t(priority & 0x07) << 26) | (group << 8) | source;
}

namespace {

// One data packet: the sequence byte, then seven payload bytes from offset, with 0xFF past the
// payload's end, so each packet is 8 bytes.
std::vector<uint8_t> Packet(uint8_t sequence, std::span<const uint8_t> payload, std::size_t offset)
{
    std::vector<uint8_t> data;
    data.reserve(1 + PacketBytes);
    data.push_back(sequence);
    for (std::size_t i = 0; i < PacketBytes; ++i)
        data.push_back(offset + i < payload.size() ? payload[offset + i] : 0xFF);
    return data;
}

// A management frame: the control byte, the caller's middle bytes, then the PGN in 3 little-endian
// bytes. Every caller passes four middle bytes, which makes the frame 8 bytes.
std::vector<uint8_t> Connection(uint8_t control, std::vector<uint8_t> middle, uint32_t pgn)
{
    std::vector<uint8_t> data;
    data.reserve(8);
    data.push_back(control);
    for (const uint8_t byte : middle)
        data.push_back(byte);
    PutLittle(data, pgn, 3);
    return data;
}

constexpr uint32_t TpCm = 0xEC00;
constexpr uint32_t TpDt = 0xEB00;
constexpr uint32_t EtpCm = 0xC800;
constexpr uint32_t EtpDt = 0xC700;

} // namespace

std::vector<SynthFrame> J1939BroadcastFrames(std::span<const uint8_t> payload, uint32_t pgn, uint8_t source)
{
    const std::size_t packets = (payload.size() + PacketBytes - 1) / PacketBytes;
    std::vector<SynthFrame> frames;
    std::vector<uint8_t> middle;
    PutLittle(middle, payload.size(), 2);
    // The announcement holds the size in 2 little-endian bytes, the packet count cut to a byte,
    // and 0xFF. Control byte 32 marks it a broadcast, sent like its packets to the global address
    // 0xFF.
    middle.insert(middle.end(), {static_cast<uint8_t>(packets), 0xFF});
    frames.push_back(Frame(J1939IdentifierOf(7, TpCm, source, 0xFF), true, Connection(32, middle, pgn)));
    for (std::size_t i = 0; i < packets; ++i)
        frames.push_back(Frame(J1939IdentifierOf(7, TpDt, source, 0xFF), true,
                               Packet(static_cast<uint8_t>(i + 1), payload, i * PacketBytes)));
    return frames;
}

std::vector<SynthFrame> J1939ConnectionFrames(std::span<const uint8_t> payload, uint32_t pgn, uint8_t source,
                                              uint8_t destination, uint8_t packetsPerClearToSend)
{
    const std::size_t packets = (payload.size() + PacketBytes - 1) / PacketBytes;
    std::vector<SynthFrame> frames;
    std::vector<uint8_t> middle;
    PutLittle(middle, payload.size(), 2);
    // Where the broadcast puts 0xFF, the RTS (control 16) holds the most packets the sender takes
    // per CTS.
    middle.insert(middle.end(), {static_cast<uint8_t>(packets), packetsPerClearToSend});
    frames.push_back(Frame(J1939IdentifierOf(7, TpCm, source, destination), true, Connection(16, middle, pgn)));
    std::size_t next = 0;
    while (next < packets) {
        // Each round, the receiver (source and destination swapped) clears up to
        // packetsPerClearToSend packets, starting at next + 1. 40 packets with 16 per round give
        // clears for 16 from 1, 16 from 17 and 8 from 33.
        const std::size_t count = std::min<std::size_t>(packetsPerClearToSend, packets - next);
        frames.push_back(Frame(J1939IdentifierOf(7, TpCm, destination, source), true,
                               Connection(17, {static_cast<uint8_t>(count), static_cast<uint8_t>(next + 1), 0xFF, 0xFF}, pgn)));
        // Sequence numbers run across the whole session, unlike in the extended form.
        for (std::size_t i = 0; i < count; ++i, ++next)
            frames.push_back(Frame(J1939IdentifierOf(7, TpDt, source, destination), true,
                                   Packet(static_cast<uint8_t>(next + 1), payload, next * PacketBytes)));
    }
    middle.clear();
    PutLittle(middle, payload.size(), 2);
    middle.insert(middle.end(), {static_cast<uint8_t>(packets), 0xFF});
    // The receiver's acknowledgement (control 19) repeats the size and the packet count.
    frames.push_back(Frame(J1939IdentifierOf(7, TpCm, destination, source), true, Connection(19, middle, pgn)));
    return frames;
}

std::vector<SynthFrame> J1939ExtendedFrames(std::span<const uint8_t> payload, uint32_t pgn, uint8_t source,
                                            uint8_t destination)
{
    const std::size_t packets = (payload.size() + PacketBytes - 1) / PacketBytes;
    std::vector<SynthFrame> frames;
    std::vector<uint8_t> size;
    // The extended RTS (control 20) gives the size in 4 little-endian bytes.
    PutLittle(size, payload.size(), 4);
    frames.push_back(Frame(J1939IdentifierOf(7, EtpCm, source, destination), true, Connection(20, size, pgn)));
    std::size_t next = 0;
    while (next < packets) {
        // Rounds hold at most 255 packets, since the count and each packet's sequence byte are one
        // byte each.
        const std::size_t count = std::min<std::size_t>(255, packets - next);
        std::vector<uint8_t> clear{static_cast<uint8_t>(count)};
        // The CTS (control 21) names the next packet to send, 1-based, in 3 bytes.
        PutLittle(clear, next + 1, 3);
        frames.push_back(Frame(J1939IdentifierOf(7, EtpCm, destination, source), true, Connection(21, clear, pgn)));
        std::vector<uint8_t> offset{static_cast<uint8_t>(count)};
        // The DPO (control 22) gives the count and the packets already sent, 0-based, and the
        // packets after it number from 1 again. In the second round of a 300-packet session the
        // DPO offset is 255 and the packets run 1 to 45.
        PutLittle(offset, next, 3);
        frames.push_back(Frame(J1939IdentifierOf(7, EtpCm, source, destination), true, Connection(22, offset, pgn)));
        for (std::size_t i = 0; i < count; ++i)
            frames.push_back(Frame(J1939IdentifierOf(7, EtpDt, source, destination), true,
                                   Packet(static_cast<uint8_t>(i + 1), payload, (next + i) * PacketBytes)));
        next += count;
    }
    // The end acknowledgement (control 23) comes from the receiver and repeats the 4-byte size.
    frames.push_back(Frame(J1939IdentifierOf(7, EtpCm, destination, source), true, Connection(23, size, pgn)));
    return frames;
}

} // namespace canrx

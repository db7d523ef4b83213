/*
 * Rebuilds J1939 messages from frames heard on the bus without taking part. Feed routes each frame
 * by PGN: connection-management frames of eight or more bytes go to Connection, non-empty data
 * packets go to Data, and anything else becomes a one-frame message through Single. Multi-packet
 * messages live in m_sessions, keyed by channel, sender, receiver and protocol. m_activity orders
 * the sessions by last activity, so Open can evict and Expire can time out the least recently
 * active first. End turns a session into an output message, with its shortfalls marked, named and
 * decoded; Reset drops sessions without output.
 */
#include "protocols/J1939Reassembler.h"

#include "protocols/J1939.h"
#include "protocols/MessageAssembler.h"
#include "protocols/PayloadText.h"
#include "protocols/TransportErrors.h"

#include <algorithm>

namespace canrx {

namespace {

namespace Control {
// Values of the control byte, the first byte of a TP.CM or ETP.CM frame.
constexpr uint8_t RequestToSend = 16;
constexpr uint8_t ClearToSend = 17;
constexpr uint8_t EndOfMessage = 19;
constexpr uint8_t Broadcast = 32;
constexpr uint8_t ExtendedRequestToSend = 20;
constexpr uint8_t ExtendedClearToSend = 21;
constexpr uint8_t DataPacketOffset = 22;
constexpr uint8_t ExtendedEndOfMessage = 23;
constexpr uint8_t Abort = 255;
} // namespace Control

// A data packet is one sequence byte followed by up to seven payload bytes.
constexpr std::size_t PacketBytes = 7;

// One session per sender, receiver and protocol (TP or ETP) on each channel.
uint64_t SessionKey(uint8_t channel, uint8_t source, uint8_t destination, bool extended)
{
    // Destination in bits 0-7, source in 8-15, the ETP flag in bit 16, channel from bit 17;
    // swapping source and destination gives the partner's key. E.g. channel 1, source 0x00,
    // destination 0x21, TP gives 0x20021.
    return (uint64_t(channel) << 17) | (uint64_t(extended) << 16) | (uint64_t(source) << 8) | destination;
}

// Little-endian reader, reading the last of count bytes first; the caller keeps at + count within
// the span.
uint32_t Little(std::span<const uint8_t> bytes, std::size_t at, std::size_t count)
{
    uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[at + i];
    return value;
}

} // namespace

J1939Reassembler::J1939Reassembler(std::vector<TransportMessage>& output, uint32_t timeoutMicros)
    : m_output(output), m_timeoutMicros(timeoutMicros)
{
}

// Transport frames too short for their layout fall through to Single, so a TP.CM under eight bytes
// or an empty TP.DT still reaches the output as a plain message.
void J1939Reassembler::Feed(const TransportFrame& frame)
{
    const J1939Identifier fields = J1939Identifier::From(frame.identifier);
    switch (fields.pgn) {
    case J1939Pgn::TransportConnection:
    case J1939Pgn::ExtendedTransportConnection:
        if (frame.data.size() >= 8) {
            Connection(frame, fields.source, fields.destination, fields.pgn == J1939Pgn::ExtendedTransportConnection);
            return;
        }
        break;
    case J1939Pgn::TransportData:
    case J1939Pgn::ExtendedTransportData:
        if (!frame.data.empty()) {
            Data(frame, fields.source, fields.destination, fields.pgn == J1939Pgn::ExtendedTransportData);
            return;
        }
        break;
    default:
        break;
    }
    Single(frame, fields.pgn, fields.source, fields.destination);
}

// Emits a finished message at once; its length is the frame's data size, and for PDU2 groups the
// target is 0xFF.
void J1939Reassembler::Single(const TransportFrame& frame, uint32_t pgn, uint8_t source, uint8_t destination)
{
    TransportMessage message;
    message.time = frame.time;
    message.endTime = frame.time;
    message.channel = frame.channel;
    message.protocol = TransportProtocol::J1939;
    message.identifier = frame.identifier;
    message.extended = true;
    message.sourceAddress = source;
    message.targetAddress = destination;
    message.source = HexByteText(source);
    message.target = HexByteText(destination);
    message.length = static_cast<uint32_t>(frame.data.size());
    message.payload.assign(frame.data.begin(), frame.data.end());
    message.AddFrame(frame.number);
    Complete(message, pgn);
    m_output.push_back(std::move(message));
}

// The hook's answer replaces any name, even with empty text; DecodeJ1939 then names an empty one
// from its table.
void J1939Reassembler::Complete(TransportMessage& message, uint32_t pgn)
{
    if (m_naming)
        message.name = m_naming(pgn, static_cast<uint8_t>(message.sourceAddress));
    DecodeJ1939(message, pgn);
}

// A session already open under the key is ended first as missing frames, so a new announcement
// from the same sender closes the unfinished one. At MaxOpenSessions the least recently active
// session is ended to make room. The key was just erased, so try_emplace always creates a session
// with default fields.
J1939Reassembler::Session& J1939Reassembler::Open(uint64_t key, const TransportFrame& frame, uint8_t source,
                                                   uint8_t destination, uint32_t pgn)
{
    End(key, TransportError::MissingFrames);
    if (m_sessions.size() >= MessageAssembler::MaxOpenSessions)
        End(m_activity.LeastRecent(), TransportError::MissingFrames);
    Session& session = m_sessions.try_emplace(key).first->second;
    session.place = m_activity.Add(key);
    TransportMessage& message = session.message;
    message.time = frame.time;
    message.endTime = frame.time;
    message.channel = frame.channel;
    message.protocol = TransportProtocol::J1939;
    message.identifier = frame.identifier;
    message.extended = true;
    message.sourceAddress = source;
    message.targetAddress = destination;
    message.source = HexByteText(source);
    message.target = HexByteText(destination);
    message.AddFrame(frame.number);
    session.pgn = pgn;
    session.lastMicros = frame.time.TotalMicros();
    return session;
}

// Counts the frame toward the message, moves its end time and the timeout clock forward, and moves
// the session to the most recent end of m_activity.
void J1939Reassembler::Touch(Session& session, const TransportFrame& frame)
{
    session.message.AddFrame(frame.number);
    session.message.endTime = frame.time;
    session.lastMicros = frame.time.TotalMicros();
    m_activity.Touch(session.place);
}

void J1939Reassembler::Connection(const TransportFrame& frame, uint8_t source, uint8_t destination, bool extended)
{
    const std::span<const uint8_t> data = frame.data;
    // Every connection-management frame carries the transported PGN in bytes 5-7.
    const uint32_t pgn = Little(data, 5, 3);
    const uint8_t control = data[0];
    // Clear to send, end of message and abort come from the receiver: the session is
    // keyed by the data's sender.
    const uint64_t senderKey = SessionKey(frame.channel, source, destination, extended);
    const uint64_t receiverKey = SessionKey(frame.channel, destination, source, extended);
    // Finds a session and counts this frame toward it. Strays, opened by data nobody announced,
    // are never joined by control frames.
    const auto attach = [&](uint64_t key) -> Session* {
        const auto found = m_sessions.find(key);
        if (found == m_sessions.end() || found->second.stray)
            return nullptr;
        Touch(found->second, frame);
        return &found->second;
    };
    switch (control) {
    case Control::RequestToSend:
    case Control::Broadcast:
    case Control::ExtendedRequestToSend: {
        const bool broadcast = control == Control::Broadcast;
        // A broadcast has no receiver, so its target is shown as global.
        Session& session = Open(senderKey, frame, source, broadcast ? J1939Global : destination, pgn);
        session.broadcast = broadcast;
        session.extended = extended;
        // TP announces a 16-bit size in bytes 1-2 and the packet count in byte 3; ETP announces a
        // 32-bit size in bytes 1-4 and no count, so packets is 0.
        const uint64_t size = extended ? Little(data, 1, 4) : Little(data, 1, 2);
        session.packets = extended ? 0 : data[3];
        session.message.length = static_cast<uint32_t>(size);
        // An oversized message still follows its packets, but only counts their bytes.
        if (size > MessageAssembler::MaxMessageBytes) {
            MarkTooLong(session.message, size);
            session.keepData = false;
        } else if (!extended && (size > MaxTransportBytes || size < 9 || session.packets != (size + 6) / PacketBytes)) {
            MarkBadLength(session.message, size, data.size());
        }
        // Nothing is set aside for the announced size: the data takes room as it comes.
        return;
    }
    case Control::ClearToSend:
    case Control::ExtendedClearToSend:
        // CTS comes from the receiver, so the session is found under the swapped key. In TP, byte
        // 2 is the next packet number; in ETP, numbers count from 1 after each DPO.
        if (Session* session = attach(receiverKey))
            session->nextSequence = extended ? 1 : data[2];
        return;
    case Control::DataPacketOffset:
        if (Session* session = attach(senderKey)) {
            // The DPO comes from the data's sender, with the packet offset in bytes 2-4; the
            // packets that follow land at (offset + sequence - 1) * 7.
            session->packetOffset = Little(data, 2, 3);
            session->nextSequence = 1;
        }
        return;
    case Control::EndOfMessage:
    case Control::ExtendedEndOfMessage:
        // An end of message ends the session as normal; End still marks it incomplete if bytes are
        // short.
        if (attach(receiverKey))
            End(receiverKey, TransportError::None);
        return;
    case Control::Abort: {
        // An abort may come from either side: the session this frame's source sends is preferred,
        // else the one it receives.
        const uint64_t key = m_sessions.count(senderKey) ? senderKey : receiverKey;
        if (Session* session = attach(key)) {
            // Byte 1 of an abort holds its reason.
            MarkAborted(session->message, data[1]);
            End(key, TransportError::None);
        }
        return;
    }
    default:
        // An unknown control byte is passed on as a one-frame message of the connection group.
        Single(frame, extended ? J1939Pgn::ExtendedTransportConnection : J1939Pgn::TransportConnection, source, destination);
        return;
    }
}

void J1939Reassembler::Data(const TransportFrame& frame, uint8_t source, uint8_t destination, bool extended)
{
    // A session silent longer than the timeout is ended before this packet is used, so a late
    // packet opens a stray instead of extending an old message. Frames without time skip the
    // check. The min keeps an out-of-order earlier time from underflowing, which gives an age of
    // 0.
    const uint64_t key = SessionKey(frame.channel, source, destination, extended);
    const uint64_t now = frame.time.TotalMicros();
    auto found = m_sessions.find(key);
    if (found != m_sessions.end() && !frame.time.IsNoTime() &&
        now - std::min(now, found->second.lastMicros) > m_timeoutMicros) {
        End(key, TransportError::Timeout);
        found = m_sessions.end();
    }
    // Up to seven payload bytes follow the sequence byte; a short last frame gives fewer.
    const std::span<const uint8_t> bytes = frame.data.subspan(1, std::min<std::size_t>(PacketBytes, frame.data.size() - 1));
    if (found == m_sessions.end()) {
        // A packet with no session opens a stray under the data PGN, which collects the following
        // packets and is marked unexpected.
        Session& stray = Open(key, frame, source, destination, extended ? J1939Pgn::ExtendedTransportData : J1939Pgn::TransportData);
        stray.stray = true;
        MarkUnexpected(stray.message);
        stray.message.payload.assign(bytes.begin(), bytes.end());
        stray.message.length = static_cast<uint32_t>(bytes.size());
        return;
    }
    Session& session = found->second;
    Touch(session, frame);
    if (session.stray) {
        // Data that belongs to no session is kept as far as a look at it needs, and counted.
        TransportMessage& message = session.message;
        // Room drops to zero once MaxStrayBytes are kept; later bytes are only counted in
        // bytesLeftOut, and the length counts both, capped at 32 bits.
        const std::size_t room = TransportMessage::MaxStrayBytes - std::min(message.payload.size(), TransportMessage::MaxStrayBytes);
        const std::size_t kept = std::min(room, bytes.size());
        message.payload.insert(message.payload.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
        message.bytesLeftOut += bytes.size() - kept;
        message.length = static_cast<uint32_t>(std::min<uint64_t>(message.payload.size() + message.bytesLeftOut, UINT32_MAX));
        return;
    }
    const uint32_t sequence = frame.data[0];
    // A wrong number is marked, but the packet is still placed by its own number and the
    // expectation follows it; e.g. 5 after 3 is marked, and then 6 is expected.
    if (sequence != session.nextSequence)
        MarkSequenceError(session.message, sequence, session.nextSequence);
    session.nextSequence = sequence + 1;
    if (sequence == 0)
        return;  // no packet has number 0: it carries nothing to place
    // E.g. TP packet 3 with no offset lands at byte 14; ETP packet 2 after a DPO offset of 255
    // lands at (255 + 1) * 7 = 1792.
    const uint64_t offset = (uint64_t(session.packetOffset) + sequence - 1) * PacketBytes;
    const uint64_t length = session.message.length;
    // Bytes past the announced length are cut off; e.g. with length 20, packet 3 at offset 14
    // contributes min(7, 6) = 6 bytes. A packet lying wholly beyond the length adds nothing.
    if (offset < length) {
        const std::size_t taken = static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), length - offset));
        if (session.keepData)
            session.data.Write(offset, bytes.first(taken));
        else
            session.received += taken;
    }
    // A broadcast ends with its last packet; a connection with the receiver's end of
    // message, or at the timeout once all data came.
    if (session.broadcast && session.Received() >= length)
        End(key, TransportError::None);
}

void J1939Reassembler::End(uint64_t key, TransportError cause)
{
    // Unknown keys are ignored, so Open can call this without a lookup first.
    const auto found = m_sessions.find(key);
    if (found == m_sessions.end())
        return;
    Session& session = found->second;
    TransportMessage& message = session.message;
    if (session.stray) {
        // A stray is named after the data group's acronym and gets no length check or decoding.
        message.name = J1939GroupName(session.pgn);
    } else {
        // An end of message or a broadcast's count reached does not make up for packets
        // that never came. The payload holds the bytes that came, in order; a message
        // with holes names them and is not decoded (its bytes are not where they belong).
        const uint64_t received = session.Received();
        const bool holes = !session.data.IsPrefix();
        // The holes and missing ranges are read from the sparse store before its bytes are taken
        // into the payload.
        const std::vector<ByteRange> missing = holes ? session.data.Missing(message.length) : std::vector<ByteRange>();
        if (session.keepData)
            message.payload = session.data.Take();
        // Set before MarkIncomplete: true only when bytes are short and no earlier error mark is
        // on the message. NoteMissing is passed its negation.
        const bool countNamed = received < message.length && !message.IsError();
        if (received < message.length)
            MarkIncomplete(message, cause != TransportError::None ? cause : TransportError::MissingFrames, received,
                           message.length);
        Complete(message, session.pgn);
        // Decoding runs on the assembled payload and is then dropped when there are holes, because
        // the bytes after a hole sit at the wrong offsets.
        if (holes) {
            NoteMissing(message, missing, !countNamed, received, message.length);
            message.decoded.clear();
        }
    }
    m_output.push_back(std::move(message));
    // Removed from the activity queue while session.place can still be read, before erasing the
    // map entry invalidates the reference.
    m_activity.Remove(session.place);
    m_sessions.erase(found);
}

// Sums what each open session's message holds plus its stored packet bytes.
uint64_t J1939Reassembler::HeldBytes() const
{
    uint64_t bytes = 0;
    for (const auto& [key, session] : m_sessions)
        bytes += session.message.HeldBytes() + session.data.Size();
    return bytes;
}

void J1939Reassembler::Expire(uint64_t nowMicros)
{
    // The least recently active sessions come first: the walk stops at the first that has
    // not timed out.
    while (!m_activity.Empty()) {
        const uint64_t key = m_activity.LeastRecent();
        // Each key in the queue has a session, since Open and End add and remove both together.
        const uint64_t last = m_sessions.at(key).lastMicros;
        // A now at or before the last activity never expires a session; e.g. with timeout 1000000
        // and last 5000000, the session ends only from now 6000001 on.
        if (!(nowMicros > last && nowMicros - last > m_timeoutMicros))
            break;
        End(key, TransportError::Timeout);
    }
}

void J1939Reassembler::Finish()
{
    // Sessions are ended in order of their first frame's time, with the key breaking ties, so the
    // output order does not depend on hash-map order.
    std::vector<std::pair<uint64_t, uint64_t>> open;
    for (const auto& [key, session] : m_sessions)
        open.emplace_back(session.message.time.TotalMicros(), key);
    std::sort(open.begin(), open.end());
    for (const auto& [time, key] : open)
        End(key, TransportError::MissingFrames);
}

void J1939Reassembler::Reset()
{
    // Open sessions are dropped without output; the naming hook stays.
    m_sessions.clear();
    m_activity.Clear();
}

} // namespace canrx

/*
 * Rebuilds ISO-TP messages from CAN frames and appends each finished or abandoned message to the
 * output vector given at construction. Feed sorts a frame by the upper nibble of its control byte.
 * A single frame goes out at once. A first frame opens a session keyed by channel, identifier and
 * any address byte, and consecutive frames fill it up to the announced length. Flow control on the
 * partner identifier finds the session through m_lastOpened. Open and End change m_sessions,
 * m_activity and m_lastOpened together, which Expire, Finish and eviction rely on.
 */
#include "protocols/IsoTpReassembler.h"

#include "protocols/MessageAssembler.h"
#include "protocols/PayloadText.h"
#include "protocols/TransportErrors.h"
#include "store/CanIdentifier.h"

#include <algorithm>
#include <cstdio>

namespace canrx {

namespace {

enum FrameKind : uint8_t { Single = 0, First = 1, Consecutive = 2, FlowControlFrame = 3 };
enum FlowStatus : uint8_t { ContinueToSend = 0, Wait = 1, OverflowStatus = 2 };

constexpr std::size_t ClassicFrameBytes = 8;
// The low 40 bits of a session key: the identifier slot without the address byte. End uses it to
// reach the session's m_lastOpened entry.
constexpr uint64_t SlotBits = (uint64_t(1) << 40) - 1;

uint64_t IdentifierSlot(const TransportFrame& frame)
{
    // The channel sits from bit 32 up. The identifier key, with bit 31 for extended, sits below.
    return (uint64_t(frame.channel) << 32) | IdentifierKey(frame.identifier, frame.extended);
}

// Sessions of address-byte identifiers are told apart by that byte too.
uint64_t SessionKey(const TransportFrame& frame, const IsoTpChannel& channel)
{
    // The byte is stored plus one, so that address 0x00 differs from having no address byte. Byte
    // 0xF1 puts 0xF2 above bit 40.
    const uint64_t address = channel.addressing == IsoTpAddressing::AddressByte ? uint64_t(frame.data[0]) + 1 : 0;
    return (address << 40) | IdentifierSlot(frame);
}

std::string HexByte(uint32_t value)
{
    return HexByteText(static_cast<uint8_t>(value));
}

void Append(TransportMessage& message, std::span<const uint8_t> bytes)
{
    message.payload.insert(message.payload.end(), bytes.begin(), bytes.end());
}

} // namespace

void SetIsoTpAddresses(TransportMessage& message, const TransportFrame& frame, const IsoTpChannel& channel)
{
    message.time = frame.time;
    message.endTime = frame.time;
    message.channel = frame.channel;
    message.protocol = TransportProtocol::IsoTp;
    message.identifier = frame.identifier;
    message.extended = frame.extended;
    const uint32_t format = (frame.identifier >> 16) & 0xFF;
    // A 29-bit identifier in the normal-fixed or mixed formats carries both addresses. 0x18DA10F1
    // gives source 0xF1 and target 0x10.
    const bool addressedByIdentifier =
        frame.extended && (format == 0xDA || format == 0xDB || format == 0xCE || format == 0xCD);
    if (addressedByIdentifier) {
        message.sourceAddress = frame.identifier & 0xFF;
        message.targetAddress = (frame.identifier >> 8) & 0xFF;
        message.source = HexByte(message.sourceAddress);
        message.target = HexByte(message.targetAddress);
        return;
    }
    message.sourceAddress = frame.identifier;
    message.source = IdentifierText(frame.identifier, frame.extended);
    // Otherwise the source is the whole identifier. The target is the address byte; failing that,
    // the partner; failing that, the answer range, whose first identifier goes into targetAddress.
    if (channel.addressing == IsoTpAddressing::AddressByte && !frame.data.empty()) {
        message.targetAddress = frame.data[0];
        message.target = HexByte(frame.data[0]);
    } else if (channel.partnerKey) {
        message.targetAddress = *channel.partnerKey & MaxExtendedIdentifier;
        message.target = IdentifierText(message.targetAddress, (*channel.partnerKey & 0x80000000u) != 0);
    } else if (channel.answerRange) {
        message.targetAddress = channel.answerRange->first;
        message.target = IdentifierText(channel.answerRange->first, false) + "-" + IdentifierText(channel.answerRange->second, false);
    }
}

IsoTpReassembler::IsoTpReassembler(std::vector<TransportMessage>& output, uint32_t timeoutMicros)
    : m_output(output), m_timeoutMicros(timeoutMicros)
{
}

void IsoTpReassembler::Feed(const TransportFrame& frame, const IsoTpChannel& channel)
{
    // With address-byte addressing, the control byte follows the address. A frame that ends before
    // it carries nothing.
    const std::size_t at = channel.addressing == IsoTpAddressing::AddressByte ? 1 : 0;
    if (frame.data.size() <= at)
        return;
    const uint64_t key = SessionKey(frame, channel);
    const uint64_t now = frame.time.TotalMicros();
    // A telegram without a time (from a list that lost it) tells nothing of timeouts.
    if (const auto open = m_sessions.find(key); open != m_sessions.end() && !frame.time.IsNoTime() &&
                                                now - std::min(now, open->second.lastMicros) > m_timeoutMicros)
        End(key, TransportError::Timeout);
    switch (frame.data[at] >> 4) {
    case Single:
        SingleFrame(frame, channel, key, at);
        break;
    case First:
        FirstFrame(frame, channel, key, at);
        break;
    case Consecutive:
        ConsecutiveFrame(frame, channel, key, at);
        break;
    case FlowControlFrame:
        FlowControl(frame, channel, at);
        break;
    default:
        break;  // reserved frame types carry no ISO-TP
    }
}

void IsoTpReassembler::SingleFrame(const TransportFrame& frame, const IsoTpChannel& channel, uint64_t key, std::size_t at)
{
    // A single frame on a key with an open session means the rest of that message was lost. The
    // session goes out, marked incomplete, before the new message.
    EndOpen(key, TransportError::MissingFrames);
    TransportMessage message;
    SetIsoTpAddresses(message, frame, channel);
    message.AddFrame(frame.number);
    std::size_t length = frame.data[at] & 0x0F;
    std::size_t dataAt = at + 1;
    // A classic frame holds at most eight bytes. A longer frame with length nibble 0 takes its
    // length from the next byte.
    if (length == 0 && frame.data.size() > ClassicFrameBytes && frame.data.size() > at + 1) {
        length = frame.data[at + 1];  // the escape of CAN FD single frames
        dataAt = at + 2;
    }
    message.length = static_cast<uint32_t>(length);
    const std::size_t available = frame.data.size() - dataAt;
    // A zero length, or one beyond the bytes present, keeps everything the frame carries and marks
    // the message bad.
    if (length == 0 || length > available) {
        Append(message, frame.data.subspan(dataAt));
        MarkBadSingleFrame(message, length, available);
    } else {
        Append(message, frame.data.subspan(dataAt, length));
    }
    m_output.push_back(std::move(message));
}

void IsoTpReassembler::FirstFrame(const TransportFrame& frame, const IsoTpChannel& channel, uint64_t key, std::size_t at)
{
    EndOpen(key, TransportError::MissingFrames);
    Session& session = Open(key, frame, channel);
    TransportMessage& message = session.message;
    const std::span<const uint8_t> data = frame.data;
    if (data.size() < at + 2) {
        MarkShortFirstFrame(message, data.size());
        End(key, TransportError::None);
        return;
    }
    // A 12-bit length from the low nibble and the next byte: control bytes 0x10 0x14 announce 20
    // bytes.
    uint64_t length = (uint64_t(data[at] & 0x0F) << 8) | data[at + 1];
    std::size_t dataAt = at + 2;
    if (length == 0) {  // the 32-bit length of messages above 4095 bytes
        if (data.size() < at + 6) {
            MarkShortFirstFrame(message, data.size());
            End(key, TransportError::None);
            return;
        }
        length = (uint64_t(data[at + 2]) << 24) | (uint64_t(data[at + 3]) << 16) | (uint64_t(data[at + 4]) << 8) | data[at + 5];
        dataAt = at + 6;
    }
    message.length = static_cast<uint32_t>(length);
    const std::span<const uint8_t> bytes = data.subspan(dataAt);
    // An over-long message still counts its frames to the end, but keeps none of its data.
    if (length > MessageAssembler::MaxMessageBytes) {
        MarkTooLong(message, length);
        session.keepData = false;
    } else {
        // The announced length is only a claim: memory follows what comes (a message of
        // a few frames reserves what they carry; longer ones grow).
        message.payload.reserve(std::min<uint64_t>(length, 62));
    }
    // A classic eight-byte first frame with normal addressing carries 6 bytes. With length 20,
    // received is 6, and consecutive frames of 7 bring it to 13 and 20. When the first frame
    // already holds the whole length, the message ends here, marked as needless.
    const std::size_t taken = static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), length));
    if (session.keepData)
        Append(message, bytes.first(taken));
    session.received = taken;
    if (session.received >= length) {
        MarkNeedlessFirstFrame(message, length);
        End(key, TransportError::None);
    }
}

void IsoTpReassembler::ConsecutiveFrame(const TransportFrame& frame, const IsoTpChannel& channel, uint64_t key, std::size_t at)
{
    const auto found = m_sessions.find(key);
    Session* open = nullptr;
    // A consecutive frame with no session open is stray. It opens a session marked unexpected,
    // which collects the following frames on that key.
    if (found == m_sessions.end()) {
        open = &Open(key, frame, channel);
        open->stray = true;
        MarkUnexpected(open->message);
    } else {
        open = &found->second;
        Touch(*open, frame);
    }
    Session& session = *open;
    const std::span<const uint8_t> bytes = frame.data.subspan(at + 1);
    if (session.stray) {
        // Data that belongs to no message is kept as far as a look at it needs, and counted.
        TransportMessage& message = session.message;
        // Fills the payload up to MaxStrayBytes. The rest is only counted, and length reports the
        // total, capped at UINT32_MAX.
        const std::size_t room = TransportMessage::MaxStrayBytes - std::min(message.payload.size(), TransportMessage::MaxStrayBytes);
        const std::size_t kept = std::min(room, bytes.size());
        Append(message, bytes.first(kept));
        message.bytesLeftOut += bytes.size() - kept;
        message.length = static_cast<uint32_t>(std::min<uint64_t>(message.payload.size() + message.bytesLeftOut, UINT32_MAX));
        return;
    }
    const unsigned sequence = frame.data[at] & 0x0F;
    if (sequence != session.nextSequence)
        MarkSequenceError(session.message, sequence, session.nextSequence);
    // The next number follows the one received, not the one expected. So one skipped number is
    // marked once, not on every later frame: expecting 3 and getting 5, the session next expects
    // 6.
    session.nextSequence = static_cast<uint8_t>((sequence + 1) & 0x0F);
    // Bytes beyond the announced length are padding, and are dropped.
    const uint64_t missing = session.message.length - session.received;
    const std::size_t taken = static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), missing));
    if (session.keepData)
        Append(session.message, bytes.first(taken));
    session.received += taken;
    if (session.received >= session.message.length)
        End(key, TransportError::None);
}

void IsoTpReassembler::FlowControl(const TransportFrame& frame, const IsoTpChannel& channel, std::size_t at)
{
    // Functional identifiers have no partner, so their flow control is ignored.
    if (!channel.partnerKey)
        return;
    // Built like IdentifierSlot; partnerKey already carries bit 31 for extended identifiers.
    const uint64_t partnerSlot = (uint64_t(frame.channel) << 32) | *channel.partnerKey;
    const auto opened = m_lastOpened.find(partnerSlot);
    if (opened == m_lastOpened.end())
        return;  // flow control for a message that is not open carries nothing to show
    const auto found = m_sessions.find(opened->second);
    if (found == m_sessions.end() || found->second.stray)
        return;
    Session& session = found->second;
    Touch(session, frame);
    // Only overflow ends the message. Continue-to-send and wait only add the frame and restart the
    // timeout.
    if ((frame.data[at] & 0x0F) == OverflowStatus) {
        MarkOverflow(session.message);
        End(opened->second, TransportError::None);
    }
}

IsoTpReassembler::Session& IsoTpReassembler::Open(uint64_t key, const TransportFrame& frame, const IsoTpChannel& channel)
{
    // At the limit, the least recently active session goes out as incomplete, making room.
    if (m_sessions.size() >= MessageAssembler::MaxOpenSessions)
        End(m_activity.LeastRecent(), TransportError::MissingFrames);
    // The key is new here, because each caller has already ended any session on it.
    Session& session = m_sessions[key];
    SetIsoTpAddresses(session.message, frame, channel);
    session.message.AddFrame(frame.number);
    session.lastMicros = frame.time.TotalMicros();
    session.place = m_activity.Add(key);
    // Flow control on the partner belongs to the session opened last on this identifier.
    m_lastOpened[IdentifierSlot(frame)] = key;
    return session;
}

void IsoTpReassembler::Touch(Session& session, const TransportFrame& frame)
{
    session.message.AddFrame(frame.number);
    session.message.endTime = frame.time;
    session.lastMicros = frame.time.TotalMicros();
    m_activity.Touch(session.place);
}

uint64_t IsoTpReassembler::HeldBytes() const
{
    uint64_t bytes = 0;
    for (const auto& [key, session] : m_sessions)
        bytes += session.message.HeldBytes();
    return bytes;
}

void IsoTpReassembler::Emit(Session& session)
{
    m_output.push_back(std::move(session.message));
}

void IsoTpReassembler::End(uint64_t key, TransportError cause)
{
    const auto found = m_sessions.find(key);
    if (found == m_sessions.end())
        return;
    Session& session = found->second;
    // Stray sessions are already marked unexpected; only real messages are marked incomplete.
    if (cause != TransportError::None && !session.stray)
        MarkIncomplete(session.message, cause, session.received, session.message.length);
    Emit(session);
    m_activity.Remove(session.place);
    m_sessions.erase(found);
    const auto opened = m_lastOpened.find(key & SlotBits);
    // The entry is removed only if it still names this session. A later session on the same
    // identifier under another address byte may have replaced it.
    if (opened != m_lastOpened.end() && opened->second == key)
        m_lastOpened.erase(opened);
}

void IsoTpReassembler::EndOpen(uint64_t key, TransportError cause)
{
    // Skips the lookup when no session is open.
    if (!m_sessions.empty())
        End(key, cause);
}

void IsoTpReassembler::Expire(uint64_t nowMicros)
{
    // The least recently active sessions come first: the walk stops at the first one that
    // has not timed out, so it costs the expired sessions and one more.
    while (!m_activity.Empty()) {
        const uint64_t key = m_activity.LeastRecent();
        const uint64_t last = m_sessions.at(key).lastMicros;
        // The first test keeps the subtraction from wrapping when nowMicros lies before the
        // session's last frame.
        if (!(nowMicros > last && nowMicros - last > m_timeoutMicros))
            break;
        End(key, TransportError::Timeout);
    }
}

void IsoTpReassembler::Finish()
{
    std::vector<std::pair<uint64_t, uint64_t>> open;
    for (const auto& [key, session] : m_sessions)
        open.emplace_back(session.message.time.TotalMicros(), key);
    // Sorted by start time, then key, so the leftovers come out in the order they began rather
    // than the map's order.
    std::sort(open.begin(), open.end());
    for (const auto& [time, key] : open)
        End(key, TransportError::MissingFrames);
    m_lastOpened.clear();
}

void IsoTpReassembler::Reset()
{
    // Unlike Finish, this drops open sessions without emitting them.
    m_sessions.clear();
    m_activity.Clear();
    m_lastOpened.clear();
}

} // namespace canrx

#pragma once
// One message the transport layers reassembled from received telegrams: an ISO-TP
// message (possibly read further as UDS or OBD-II) or a J1939 parameter group (single
// frame or transport session). A message that could not be completed is handed out all
// the same, with what arrived and the cause, so that no traffic vanishes unseen.

#include "store/TimeStamp.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace canrx {

// The highest layer that understood the message. Uds and Obd messages are ISO-TP
// messages too.
enum class TransportProtocol : uint8_t { IsoTp = 0, Uds = 1, Obd = 2, J1939 = 3 };

// Why a message is incomplete or suspect. None for a good message.
enum class TransportError : uint8_t {
    None = 0,
    SequenceError,      // a consecutive frame's sequence number was not the next one
    MissingFrames,      // the next session began, or the sender ended, before all data came
    Timeout,            // the frames stopped coming within the protocol's timeout
    UnexpectedFrame,    // a consecutive frame or data packet without a session to belong to
    Overflow,           // the receiver answered the first frame with flow control "overflow"
    TooLong,            // the announced length is above the limit kept in memory
    BadLength,          // a length field that no frame of the kind can carry
    Aborted,            // the receiver or the sender aborted the session (J1939 connection abort)
};

// The protocol's name as the lists and the command line show it: "ISO-TP", "UDS",
// "OBD-II", "J1939".
const char* ProtocolName(TransportProtocol protocol);
// The command line's spelling: "isotp", "uds", "obd", "j1939".
const char* ProtocolKeyword(TransportProtocol protocol);

// A received telegram as the assemblers read it. `number` is the store's telegram number
// (ListEntry::number, StoredRow::Number()), by which a message names its frames.
struct TransportFrame {
    uint32_t number = 0;
    TimeStamp time = TimeStamp::NoTime();
    uint8_t channel = 0;
    uint32_t identifier = 0;
    bool extended = false;
    bool fd = false;
    std::span<const uint8_t> data;  // the frame's data bytes (its length code's count)
};

struct TransportMessage {
    TimeStamp time = TimeStamp::NoTime();     // of the message's first frame
    TimeStamp endTime = TimeStamp::NoTime();  // of its last frame
    uint8_t channel = 0;
    TransportProtocol protocol = TransportProtocol::IsoTp;

    // Addressing. For ISO-TP the CAN identifier the data came on (with `extended`), and,
    // with extended or mixed addressing, the address byte before the data; for J1939 and
    // 0x18DA/0x18DB identifiers the source and target addresses (0xFF: global).
    uint32_t identifier = 0;
    bool extended = false;
    uint32_t sourceAddress = 0;
    uint32_t targetAddress = 0;
    // The two as shown: "7E0" / "7E8" (the identifier the data came on, and the one its
    // partner answers on), "F1" / "33", J1939 "00" / "FF"; empty when unknown.
    std::string source;
    std::string target;

    // Service or parameter-group name ("ReadDataByIdentifier", "ReadDataByIdentifier
    // response", "ReadDataByIdentifier NRC", "Show current data", "DM1", "PGN 65298", a
    // DBC's "EEC1 (00)" with the source), or empty when none is known.
    std::string name;
    // The length the sender announced; differs from payload.size() only for an error.
    uint32_t length = 0;
    std::vector<uint8_t> payload;
    // What the upper layer read from the payload ("F190 VIN = WDB1234...",
    // "engine speed = 1726.0 rpm", "MIL on, ...; SPN 100 FMI 1 OC 3"), or empty.
    std::string decoded;

    TransportError error = TransportError::None;
    std::string errorText;  // the cause in the user's language; empty when error is None

    // The store's telegram numbers of the frames the message was made of, flow control and
    // transport-session management frames included, in arrival order: the first
    // MaxListedFrames of them, and the count of those left out (an endless session must
    // not grow its list without limit).
    std::vector<uint32_t> frames;
    uint32_t framesLeftOut = 0;
    // Payload bytes that came but were not kept (a stray's data past MaxStrayBytes).
    uint64_t bytesLeftOut = 0;

    static constexpr std::size_t MaxListedFrames = 65536;
    // Data frames that belong to no message are kept this far, and counted beyond.
    static constexpr std::size_t MaxStrayBytes = 4096;

    bool IsError() const { return error != TransportError::None; }
    // The bytes its payload and frame list take.
    uint64_t HeldBytes() const { return payload.capacity() + frames.capacity() * sizeof(uint32_t); }
    bool IsCut() const { return framesLeftOut != 0 || bytesLeftOut != 0; }
    void AddFrame(uint32_t number)
    {
        if (frames.size() < MaxListedFrames)
            frames.push_back(number);
        else if (framesLeftOut != UINT32_MAX)
            ++framesLeftOut;
    }
    // Frames of another message joined to this one, in arrival order (the other may have
    // begun before this one's last frame), within the same limit. Only the frames that
    // came after the other's first are merged: appending a later message costs its own
    // frames alone, whatever the length of the list.
    void AddFrames(const TransportMessage& other)
    {
        std::size_t cut = 0;
        if (!other.frames.empty()) {
            const auto from = std::upper_bound(frames.begin(), frames.end(), other.frames.front());
            std::vector<uint32_t> merged(static_cast<std::size_t>(frames.end() - from) + other.frames.size());
            std::merge(from, frames.end(), other.frames.begin(), other.frames.end(), merged.begin());
            frames.erase(from, frames.end());
            const std::size_t taken = std::min(merged.size(), MaxListedFrames - std::min(frames.size(), MaxListedFrames));
            frames.insert(frames.end(), merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(taken));
            cut = merged.size() - taken;
        }
        const uint64_t leftOut = uint64_t(framesLeftOut) + other.framesLeftOut + cut;
        framesLeftOut = static_cast<uint32_t>(std::min<uint64_t>(leftOut, UINT32_MAX));
    }
};


} // namespace canrx

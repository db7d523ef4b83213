#pragma once
// Segments payloads into the frames a sender of ISO-TP or J1939 transport would put on the
// bus: for the benchmark, the fuzz seeds and the tests, which need traffic whose
// reassembly they know. Times and telegram numbers are the caller's.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace canrx {

struct SynthFrame {
    uint32_t identifier = 0;
    bool extended = false;
    bool fd = false;
    std::vector<uint8_t> data;
};

struct IsoTpSending {
    uint32_t identifier = 0x7E0;
    bool extended = false;
    // The identifier the receiver's flow control comes on; none: no flow control frames.
    std::optional<uint32_t> flowControlIdentifier = 0x7E8;
    std::optional<uint8_t> addressByte;       // extended or mixed addressing
    std::optional<uint8_t> flowControlAddress;  // the address byte of flow control frames
    bool fd = false;
    std::size_t frameBytes = 8;   // 8, or up to 64 for CAN FD
    uint8_t padding = 0xCC;        // fills short frames up to frameBytes; none when fd
    uint8_t blockSize = 0;         // flow control after this many consecutive frames (0: once)
};

// Single frame, or first frame, flow control (when asked) and consecutive frames.
std::vector<SynthFrame> IsoTpFrames(std::span<const uint8_t> payload, const IsoTpSending& sending);

// J1939: the identifier of a group from its priority, PGN, source and destination.
uint32_t J1939IdentifierOf(uint8_t priority, uint32_t pgn, uint8_t source, uint8_t destination);
// A broadcast (BAM) session: the announcement, then the data packets.
std::vector<SynthFrame> J1939BroadcastFrames(std::span<const uint8_t> payload, uint32_t pgn, uint8_t source);
// A connection: RTS, CTS, data, ... , end of message acknowledgement; clear to send for
// `packetsPerClearToSend` packets at a time.
std::vector<SynthFrame> J1939ConnectionFrames(std::span<const uint8_t> payload, uint32_t pgn, uint8_t source,
                                              uint8_t destination, uint8_t packetsPerClearToSend = 16);
// An extended transport session (above 1785 bytes): RTS, then CTS, DPO and up to 255
// packets at a time, then the acknowledgement.
std::vector<SynthFrame> J1939ExtendedFrames(std::span<const uint8_t> payload, uint32_t pgn, uint8_t source,
                                            uint8_t destination);

} // namespace canrx

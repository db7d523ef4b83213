/*
 * Bus converts synthetic frames into transport frames with a running number and a clock, and feeds
 * them to the MessageAssembler it references, which must outlive it. Wait moves the clock without
 * sending a frame, so a test can pass Now() to the assembler's Expire. Finish flushes open
 * sessions and takes all messages. Counting and Raw build payloads and frames.
 */
#pragma once
// Feeds generated frames to an assembler as a bus would deliver them: numbered from 1,
// one millisecond apart unless told otherwise.

#include "protocols/MessageAssembler.h"
#include "protocols/TrafficSynthesis.h"

#include <vector>

namespace canrx::test {

class Bus {
public:
    explicit Bus(MessageAssembler& assembler) : m_assembler(assembler) {}

    void Send(const SynthFrame& frame, uint8_t channel = 0)
    {
        m_micros += m_stepMicros;
        TransportFrame transport;
        // Pre-increment numbers the first frame 1.
        transport.number = ++m_number;
        transport.time = TimeStamp{static_cast<uint32_t>(m_micros / 1000000), static_cast<uint16_t>(m_micros / 1000 % 1000),
                                   static_cast<uint16_t>(m_micros % 1000)};
        transport.channel = channel;
        transport.identifier = frame.identifier;
        transport.extended = frame.extended;
        transport.fd = frame.fd;
        transport.data = frame.data;
        m_assembler.Feed(transport);
    }
    void Send(const std::vector<SynthFrame>& frames)
    {
        for (const SynthFrame& frame : frames)
            Send(frame);
    }
    void Wait(uint64_t micros) { m_micros += micros; }
    uint32_t LastNumber() const { return m_number; }
    TimeStamp Now() const
    {
        return TimeStamp{static_cast<uint32_t>(m_micros / 1000000), static_cast<uint16_t>(m_micros / 1000 % 1000),
                         static_cast<uint16_t>(m_micros % 1000)};
    }
    std::vector<TransportMessage> Finish()
    {
        m_assembler.Finish();
        return m_assembler.TakeMessages();
    }

private:
    MessageAssembler& m_assembler;
    // The clock starts at 1 s and each Send adds 1 ms before stamping, so the first frame reads
    // 1.001000.
    uint64_t m_micros = 1000000;
    uint64_t m_stepMicros = 1000;
    uint32_t m_number = 0;
};

inline std::vector<uint8_t> Counting(std::size_t size, uint8_t start = 0)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(start + i * 7);
    return bytes;
}

inline SynthFrame Raw(uint32_t identifier, std::vector<uint8_t> data, bool extended = false)
{
    SynthFrame frame;
    frame.identifier = identifier;
    frame.extended = extended;
    // More than 8 bytes can only go in an FD frame.
    frame.fd = data.size() > 8;
    frame.data = std::move(data);
    return frame;
}

} // namespace canrx::test

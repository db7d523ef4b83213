/*
 * Produces the simulated bus as a merge of periodic messages. Take picks the one due soonest,
 * fills its bytes from its kind, send count and due time, and moves its due time one period plus a
 * random jitter ahead. One linear congruential generator feeds both the jitter and the signal
 * noise, so the stream depends only on the seed and the order of calls.
 */
#include "SimulatedBus.h"

#include <cmath>

namespace canrx::hub {

namespace {

constexpr uint64_t Ms = 1000;

// Length codes above 8 stand for CAN FD payloads of 12 to 64 bytes.
constexpr uint16_t FdDlc64 = 15;
constexpr uint16_t FdDlc12 = 9;

void PutU16(WireTelegram& telegram, std::size_t offset, uint32_t value)
{
    telegram.data[offset] = static_cast<uint8_t>(value);
    telegram.data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

// A zero seed becomes 1, so seeds 0 and 1 give the same bus. Each entry is kind, identifier,
// period, jitter and first due time, all in microseconds; Engine first comes at 1 ms.
SimulatedBus::SimulatedBus(uint32_t seed) : m_random(seed ? seed : 1)
{
    // Start offsets spread the first cycle the way independent nodes would.
    m_messages = {
        {Kind::Engine, 0x0C0, 10 * Ms, 200, 1 * Ms},
        {Kind::Wheels, 0x1A0, 20 * Ms, 300, 3 * Ms},
        {Kind::Multiplexed, 0x260, 100 * Ms, 1 * Ms, 7 * Ms},
        {Kind::Body, 0x3E8, 500 * Ms, 2 * Ms, 11 * Ms},
        {Kind::ExtendedEngine, 0x18FEF100 | WireExtendedBit, 100 * Ms, 1 * Ms, 13 * Ms},
        {Kind::Diagnosis, 0x18DAF110 | WireExtendedBit, 1000 * Ms, 5 * Ms, 17 * Ms},
        {Kind::FdCamera, 0x500, 50 * Ms, 500, 5 * Ms},
        {Kind::FdRadar, 0x510, 200 * Ms, 1 * Ms, 19 * Ms},
        {Kind::Remote, 0x7DF, 2000 * Ms, 50 * Ms, 23 * Ms},
        {Kind::Error, 0, 7000 * Ms, 3000 * Ms, 4000 * Ms},
        {Kind::Overrun, 0, 31000 * Ms, 9000 * Ms, 29000 * Ms},
    };
}

uint32_t SimulatedBus::Random()
{
    m_random = m_random * 1664525u + 1013904223u;
    // Drops the low 8 bits, which repeat with short periods in a power-of-two generator; results
    // stay below 2^24.
    return m_random >> 8;
}

std::size_t SimulatedBus::NextIndex() const
{
    std::size_t next = 0;
    // The strict comparison keeps the earlier entry on a tie, so messages due at the same
    // microsecond come out in table order.
    for (std::size_t i = 1; i < m_messages.size(); ++i)
        if (m_messages[i].due < m_messages[next].due)
            next = i;
    return next;
}

std::optional<uint64_t> SimulatedBus::NextTime() const
{
    return m_messages[NextIndex()].due;
}

WireTelegram SimulatedBus::Take()
{
    Cyclic& message = m_messages[NextIndex()];
    WireTelegram telegram;
    telegram.timeMicros = message.due;
    telegram.identifier = message.identifier;
    // Fill runs before sent and due move on, so a message's first telegram carries count 0 and
    // signals computed at its own timestamp.
    Fill(message, telegram);
    ++message.sent;
    // An Engine telegram due at 1000 is next due between 11000 and 11199.
    message.due += message.period + (message.jitter ? Random() % message.jitter : 0);
    return telegram;
}

void SimulatedBus::Fill(Cyclic& message, WireTelegram& telegram)
{
    const uint32_t n = message.sent;
    const double seconds = static_cast<double>(message.due) / 1e6;
    switch (message.kind) {
    case Kind::Engine: {
        // Engine speed in 0.25 rpm, throttle in percent, a 4-bit alive counter.
        const auto rpm = static_cast<uint32_t>((1800 + 1200 * std::sin(seconds * 0.7)) * 4);
        telegram.flags = 8;
        PutU16(telegram, 0, rpm);
        telegram.data[2] = static_cast<uint8_t>(40 + 35 * std::sin(seconds * 1.3));
        telegram.data[3] = static_cast<uint8_t>(90 + (n / 500) % 5);  // coolant, slow
        telegram.data[7] = static_cast<uint8_t>(n & 0x0F);
        break;
    }
    case Kind::Wheels: {
        // Speed is in hundredths, 5000 to 8000; each wheel adds its index times 3, plus 0 to 3 of
        // noise.
        const auto speed = static_cast<uint32_t>((50 + 30 * std::sin(seconds * 0.2)) * 100);
        telegram.flags = 8;
        for (std::size_t wheel = 0; wheel < 4; ++wheel)
            PutU16(telegram, wheel * 2, speed + static_cast<uint32_t>(wheel * 3) + Random() % 4);
        break;
    }
    case Kind::Multiplexed: {
        // Byte 0 selects which group of signals the other bytes carry.
        const uint8_t mux = static_cast<uint8_t>(n % 4);
        telegram.flags = 8;
        telegram.data[0] = mux;
        for (std::size_t i = 1; i < 8; ++i)
            telegram.data[i] = static_cast<uint8_t>(mux * 0x20 + i + (n / 4) % 16);
        break;
    }
    case Kind::Body:
        // The low flag bits carry the length code; this message has 4 data bytes.
        telegram.flags = 4;
        telegram.data[0] = static_cast<uint8_t>(1u << ((n / 6) % 4));  // one door after the other
        telegram.data[1] = static_cast<uint8_t>((n / 2) % 2);           // indicator blinking
        telegram.data[2] = static_cast<uint8_t>(n);
        break;
    case Kind::ExtendedEngine: {
        telegram.flags = 8;
        const auto torque = static_cast<uint32_t>(125 + 60 * std::sin(seconds * 0.9));
        telegram.data[0] = 0xF0;
        telegram.data[1] = static_cast<uint8_t>(torque);
        PutU16(telegram, 3, static_cast<uint32_t>((1800 + 1200 * std::sin(seconds * 0.7)) * 8));
        telegram.data[7] = static_cast<uint8_t>(n);
        break;
    }
    case Kind::Diagnosis:
        telegram.flags = 8;
        telegram.data = {};
        telegram.data[0] = 0x02;
        telegram.data[1] = 0x3E;  // tester present
        telegram.data[2] = 0x80;
        break;
    case Kind::FdCamera:
        // Code 15 with the CAN FD and bit-rate-switch flags means 64 bytes, each holding n + 7i
        // truncated to 8 bits.
        telegram.flags = FdDlc64 | WireFlags::CanFd | WireFlags::BitRateSwitch;
        for (std::size_t i = 0; i < 64; ++i)
            telegram.data[i] = static_cast<uint8_t>(n + i * 7);
        break;
    case Kind::FdRadar:
        // Code 9 means 12 bytes, so byte 11 is the last one; this frame has no bit-rate switch.
        telegram.flags = FdDlc12 | WireFlags::CanFd;
        PutU16(telegram, 0, 1000 + n % 3000);
        PutU16(telegram, 2, Random() % 512);
        telegram.data[11] = static_cast<uint8_t>(n);
        break;
    case Kind::Remote:
        telegram.flags = 8 | WireFlags::Remote;
        break;
    case Kind::Error:
        // Error code capture byte: bit error in the data field, during reception.
        telegram.identifier = 0;
        telegram.flags = WireFlags::ErrorFrame;
        telegram.data[0] = static_cast<uint8_t>(0x20 | (Random() % 0x1F));
        break;
    case Kind::Overrun:
        telegram.identifier = 0;
        telegram.flags = WireFlags::Overrun;
        break;
    }
}

} // namespace canrx::hub

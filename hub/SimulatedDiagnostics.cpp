#include "SimulatedDiagnostics.h"

#include <algorithm>

namespace canrx::hub {

namespace {

constexpr uint64_t Ms = 1000;
constexpr uint64_t CyclePeriod = 1000 * Ms;
constexpr uint8_t Pad = 0xAA;
constexpr char Vin[] = "WDB2030461A123456";

// J1939 identifiers of engine #1 (source address 0x00) to everyone (0xFF).
constexpr uint32_t AddressClaim = 0x18EEFF00 | WireExtendedBit;
constexpr uint32_t TransportManagement = 0x1CECFF00 | WireExtendedBit;
constexpr uint32_t TransportData = 0x1CEBFF00 | WireExtendedBit;

std::vector<uint8_t> Padded(std::vector<uint8_t> bytes)
{
    bytes.resize(8, Pad);
    return bytes;
}

} // namespace

SimulatedDiagnostics::SimulatedDiagnostics(std::unique_ptr<TelegramSource> bus) : m_bus(std::move(bus))
{
    FillCycle();
}

void SimulatedDiagnostics::FillCycle()
{
    const uint32_t n = m_cycles;
    // Engine speed in quarter revolutions per minute, changing from one request to the next.
    const uint32_t rpm = (1200 + (n * 37) % 2400) * 4;
    m_cycle = {
        // UDS: ReadDataByIdentifier VIN, answered in a first frame and two consecutive frames.
        {0, 0x7E0, Padded({0x03, 0x22, 0xF1, 0x90})},
        {4 * Ms, 0x7E8, {0x10, 0x14, 0x62, 0xF1, 0x90, uint8_t(Vin[0]), uint8_t(Vin[1]), uint8_t(Vin[2])}},
        {5 * Ms, 0x7E0, Padded({0x30, 0x00, 0x00})},
        {6 * Ms, 0x7E8, {0x21, uint8_t(Vin[3]), uint8_t(Vin[4]), uint8_t(Vin[5]), uint8_t(Vin[6]), uint8_t(Vin[7]),
                         uint8_t(Vin[8]), uint8_t(Vin[9])}},
        {7 * Ms, 0x7E8, {0x22, uint8_t(Vin[10]), uint8_t(Vin[11]), uint8_t(Vin[12]), uint8_t(Vin[13]),
                         uint8_t(Vin[14]), uint8_t(Vin[15]), uint8_t(Vin[16])}},
        // OBD-II: mode 01 PID 0C, engine speed.
        {100 * Ms, 0x7DF, Padded({0x02, 0x01, 0x0C})},
        {103 * Ms, 0x7E8, Padded({0x04, 0x41, 0x0C, uint8_t(rpm >> 8), uint8_t(rpm)})},
        // UDS: an extended session, announced as pending before it is granted.
        {200 * Ms, 0x7E0, Padded({0x02, 0x10, 0x03})},
        {202 * Ms, 0x7E8, Padded({0x03, 0x7F, 0x10, 0x78})},
        {250 * Ms, 0x7E8, Padded({0x06, 0x50, 0x03, 0x00, 0x32, 0x01, 0xF4})},
        // J1939: the engine claims address 0x00 and broadcasts two active faults (DM1):
        // coolant temperature (SPN 110, FMI 0) and oil pressure (SPN 100, FMI 1).
        {300 * Ms, AddressClaim, {0x15, 0x23, 0x40, 0x01, 0x00, 0x00, 0x00, 0x10}},
        {400 * Ms, TransportManagement, {0x20, 0x0A, 0x00, 0x02, 0xFF, 0xCA, 0xFE, 0x00}},
        {450 * Ms, TransportData, {0x01, 0x04, 0xFF, 0x6E, 0x00, 0x00, uint8_t(0x01 + n % 4), 0x64}},
        {500 * Ms, TransportData, {0x02, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}},
        // UDS: a serial-number read whose answer breaks off after its first frame.
        {600 * Ms, 0x7E1, Padded({0x03, 0x22, 0xF1, 0x8C})},
        {603 * Ms, 0x7E9, {0x10, 0x10, 0x62, 0xF1, 0x8C, 0x53, 0x4E, 0x30}},
        {604 * Ms, 0x7E1, Padded({0x30, 0x00, 0x00})},
        // OBD-II: stored trouble codes (mode 03).
        {700 * Ms, 0x7DF, Padded({0x01, 0x03})},
        {702 * Ms, 0x7E8, Padded({0x06, 0x43, 0x02, 0x01, 0x33, 0x04, 0x20})},
    };
}

std::optional<uint64_t> SimulatedDiagnostics::NextTime() const
{
    const uint64_t mine = m_cycleStart + m_cycle[m_next].offset;
    const std::optional<uint64_t> bus = m_bus->NextTime();
    return bus ? std::min(*bus, mine) : mine;
}

WireTelegram SimulatedDiagnostics::Take()
{
    const uint64_t mine = m_cycleStart + m_cycle[m_next].offset;
    const std::optional<uint64_t> bus = m_bus->NextTime();
    if (bus && *bus <= mine)
        return m_bus->Take();
    const Step& step = m_cycle[m_next];
    WireTelegram telegram;
    telegram.timeMicros = mine;
    telegram.identifier = step.identifier;
    telegram.flags = uint16_t(step.data.size());
    std::copy(step.data.begin(), step.data.end(), telegram.data.begin());
    if (++m_next == m_cycle.size()) {
        m_next = 0;
        m_cycleStart += CyclePeriod;
        ++m_cycles;
        FillCycle();
    }
    return telegram;
}

} // namespace canrx::hub

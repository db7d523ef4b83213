#pragma once
// Diagnostic and truck traffic on top of another source (the simulated bus): once a
// second a tester reads the vehicle identification number over UDS (a three-frame
// ISO-TP answer with flow control), asks OBD-II for the engine speed, opens a session
// that the ECU first answers with "response pending", and starts a serial-number read
// whose answer stops after its first frame; a J1939 engine claims its address and
// broadcasts its active fault codes (DM1) in a BAM transport session. Deterministic.

#include "hub/TelegramSource.h"

#include <memory>
#include <vector>

namespace canrx::hub {

class SimulatedDiagnostics final : public TelegramSource {
public:
    // The telegrams this source adds per second of its time.
    static constexpr double TelegramsPerSecond = 19.0;

    explicit SimulatedDiagnostics(std::unique_ptr<TelegramSource> bus);

    std::optional<uint64_t> NextTime() const override;
    WireTelegram Take() override;

private:
    // One scripted telegram: its offset within the cycle, identifier (wire form) and bytes.
    struct Step {
        uint64_t offset;
        uint32_t identifier;
        std::vector<uint8_t> data;
    };
    void FillCycle();

    std::unique_ptr<TelegramSource> m_bus;
    std::vector<Step> m_cycle;
    std::size_t m_next = 0;
    uint64_t m_cycleStart = 0;
    uint32_t m_cycles = 0;
};

} // namespace canrx::hub

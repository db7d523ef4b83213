#pragma once
// One CAN channel of the hub as a window sees it: its station, the controller status,
// the identifier filter and the trigger the window sent. It decides which source
// telegrams reach the window, marks the one that fulfils the trigger and carries out the
// trigger's behaviour. No network here: the server moves the results.

#include "hub/TelegramSource.h"
#include "link/ControllerStatus.h"
#include "link/StationRecord.h"
#include "link/WireSettings.h"

#include <memory>
#include <string>
#include <vector>

namespace canrx::hub {

class HubChannel {
public:
    HubChannel(StationRecord station, std::unique_ptr<TelegramSource> source);

    const StationRecord& Station() const { return m_station; }
    const ControllerStatus& Status() const { return m_status; }
    TelegramSource& Source() { return *m_source; }

    // Controller requests. Each appends the event telegrams to forward and returns
    // whether the status changed.
    bool Start(uint64_t now, std::vector<WireTelegram>& out);
    bool Stop(uint64_t now, std::vector<WireTelegram>& out);
    bool Pause(bool stop, uint64_t now, std::vector<WireTelegram>& out);
    bool BusOff(uint64_t now, std::vector<WireTelegram>& out);
    bool Recover();

    void SetFilter(const IdentifierFilterBlock& filter) { m_filter = filter; }
    void SetTrigger(const WireTrigger& trigger);
    const IdentifierFilterBlock& Filter() const { return m_filter; }
    const WireTrigger& Trigger() const { return m_trigger; }

    // Whether telegrams flow to the window at all right now.
    bool Forwarding() const { return m_status.started && !m_status.receivingStopped && !m_status.busOff; }

    // Passes one source telegram through filter and trigger. Appends it to `out` when it
    // goes to the window; returns true when the trigger's behaviour changed the status
    // (the behaviour's event telegram is appended too).
    bool Process(WireTelegram telegram, std::vector<WireTelegram>& out);

    // What happened last, for the hub's log: set when the trigger fired or acted.
    std::string TakeNote();

private:
    bool Passes(const WireTelegram& telegram) const;
    bool Fulfils(const WireTelegram& telegram) const;
    static WireTelegram Event(EntryKind kind, uint64_t now);

    StationRecord m_station;
    std::unique_ptr<TelegramSource> m_source;
    ControllerStatus m_status;
    IdentifierFilterBlock m_filter;
    WireTrigger m_trigger;
    bool m_triggerArmed = false;
    int m_remainingAfter = -1;  // telegrams still forwarded before the behaviour; -1 idle
    std::string m_note;
};

std::string DescribeStatus(const ControllerStatus& status);
std::string DescribeFilter(const IdentifierFilterBlock& filter);
std::string DescribeTrigger(const WireTrigger& trigger);

} // namespace canrx::hub

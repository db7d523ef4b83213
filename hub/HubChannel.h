#pragma once
// One CAN channel of the hub as a window sees it: its station, the controller status,
// the identifier filter and the trigger the window sent, its telegram source and what
// went through it. It decides which source telegrams reach the window, marks the one
// that fulfils the trigger and carries out the trigger's behaviour. No network here: the
// server moves the results.

#include "hub/ChannelAction.h"
#include "hub/TelegramSource.h"
#include "link/ControllerStatus.h"
#include "link/StationRecord.h"
#include "link/WireSettings.h"
#include "store/ReceptionGate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx::hub {

class HubChannel {
public:
    // `epochMicros` is the wall-clock time of source time 0; the source ends for the
    // channel after `takeLimit` telegrams.
    HubChannel(StationRecord station, std::unique_ptr<TelegramSource> source, uint64_t epochMicros,
               uint64_t takeLimit = UINT64_MAX);

    const StationRecord& Station() const { return m_station; }
    const ControllerStatus& Status() const { return m_status; }

    // Appends the action's event telegrams to forward and returns whether the status
    // changed; an action that changes nothing appends nothing.
    bool Apply(ChannelAction action, uint64_t now, std::vector<WireTelegram>& out);

    // The next source telegram due by `untilMicros` (source time), stamped with wall-clock
    // time; none while nothing is due yet or once the source ended.
    std::optional<WireTelegram> TakeDue(uint64_t untilMicros);
    bool SourceEnded() const { return m_sourceEnded; }
    // True the first time it is asked after the source ended, so the end is logged once.
    bool TakeEndReport();

    // Frames (not events) queued for windows, and those a window too far behind did not get.
    void CountForwarded(uint64_t frames) { m_forwarded += frames; }
    void CountWithheld(uint64_t frames) { m_withheld += frames; }
    uint64_t Taken() const { return m_taken; }
    uint64_t Forwarded() const { return m_forwarded; }
    uint64_t Withheld() const { return m_withheld; }

    void SetFilter(const IdentifierFilterBlock& filter);
    void SetTrigger(const WireTrigger& trigger);
    const IdentifierFilterBlock& Filter() const { return m_filter; }
    const WireTrigger& Trigger() const { return m_trigger; }

    // Whether telegrams flow to the window at all right now.
    bool Forwarding() const { return m_status.started && !m_status.receivingStopped && !m_status.busOff; }

    // Passes one source telegram through filter and trigger. Appends it to `out` when it
    // goes to the window; returns true when the trigger's behaviour changed the status
    // (the behaviour's event telegram is appended too). A live bus's bus-off and restart
    // events change the status instead, filter and trigger aside.
    bool Process(WireTelegram telegram, std::vector<WireTelegram>& out);
    // Takes over the bus warning a live bus's controller reports; true when the status changed.
    bool FollowController();

    // What happened last, for the hub's log: set when the trigger fired or acted.
    std::string TakeNote();

private:
    bool Start(uint64_t now, std::vector<WireTelegram>& out);
    bool Stop(uint64_t now, std::vector<WireTelegram>& out);
    bool Pause(bool stop, uint64_t now, std::vector<WireTelegram>& out);
    bool BusOff(uint64_t now, std::vector<WireTelegram>& out);
    bool Recover();
    bool FollowControllerEvent(const WireTelegram& event, std::vector<WireTelegram>& out);
    static WireTelegram Event(EntryKind kind, uint64_t now);

    StationRecord m_station;
    std::unique_ptr<TelegramSource> m_source;
    uint64_t m_epochMicros;
    uint64_t m_takeLimit;
    uint64_t m_taken = 0;
    uint64_t m_forwarded = 0;
    uint64_t m_withheld = 0;
    bool m_sourceEnded = false;
    bool m_endReported = false;
    ControllerStatus m_status;
    IdentifierFilterBlock m_filter;
    WireTrigger m_trigger;
    ReceptionGate m_gate;
    std::string m_note;
};

// How the filter and the trigger see a wire telegram.
GateTelegram GateTelegramOf(const WireTelegram& telegram);

std::string DescribeStatus(const ControllerStatus& status);
std::string DescribeFilter(const IdentifierFilterBlock& filter);
std::string DescribeTrigger(const WireTrigger& trigger);

} // namespace canrx::hub

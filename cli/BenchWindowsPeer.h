#pragma once
// The peer of bench windows: Wireshark's window capturing live from a pipe
// (`wireshark -k -l -i -`) on the same virtual display, fed the telegrams of a case as a
// pcap stream of SocketCAN frames (LINKTYPE_CAN_SOCKETCAN) at the case's rate by a pacer
// of the bench, its window given the size of canrx's. What it costs is read as canrx's
// is: the CPU share of Wireshark and of its capture helper (dumpcap) over the same span
// after the same warm-up, and their resident memory at its end.

#include "hub/TelegramSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace canrx::cli {

struct WindowSize {
    int width = 0;
    int height = 0;
};

// The size of the largest window the process shows on the display (xdotool); nothing
// when it shows none.
std::optional<WindowSize> ShownWindowSize(const std::string& display, pid_t pid);

// Whether Wireshark's window is installed; the way to install it otherwise.
bool WiresharkInstalled(std::string& why);

struct PeerFeed {
    std::unique_ptr<hub::TelegramSource> source;
    double rate = 1;  // source time per real time
};

struct PeerMeasurement {
    bool valid = false;
    std::string failure;
    double windowShare = 0;  // percent of one core
    double helperShare = 0;
    std::size_t residentKiB = 0;  // both together
    std::size_t privateKiB = 0;   // of it their own (PrivateResidentKiBOf)
    uint64_t frames = 0;          // fed until the memory was read
};

PeerMeasurement MeasureWireshark(const std::string& display, PeerFeed feed, WindowSize size, double warmupSeconds,
                                 double seconds);

} // namespace canrx::cli

#pragma once
// Opens a raw CAN socket on a network interface the way SocketCanSource reads it: bound
// to the interface, CAN FD frames on, the error frames the window can show, the kernel's
// receive time and drop counter with every message, non-blocking.

#include <string>

namespace canrx::hub {

struct OpenedCanSocket {
    int descriptor = -1;  // -1 when it failed
    std::string error;    // why, starting with the interface's name
    std::string note;     // a hint worth printing though it opened (the interface is down)
};

OpenedCanSocket OpenCanSocket(const std::string& interfaceName);

} // namespace canrx::hub

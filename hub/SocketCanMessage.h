#pragma once
// What one read from a raw CAN socket returned: the frame's bytes (a can_frame or a
// canfd_frame, told apart by their size), the message flags and the ancillary data the
// kernel attached. Kept apart from the reading so that crafted messages can be decoded.

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <span>

namespace canrx::hub {

struct SocketCanMessage {
    std::span<const uint8_t> frame;
    int flags = 0;                         // msg_flags of recvmsg (MSG_DONTROUTE, MSG_CONFIRM)
    std::optional<uint64_t> kernelMicros;  // SO_TIMESTAMPNS, in microseconds since 1970
    std::optional<uint32_t> drops;         // SO_RXQ_OVFL: frames the socket dropped so far
};

// The message recvmsg filled in, `length` bytes of it read into its one buffer.
SocketCanMessage ReadSocketCanMessage(const msghdr& message, std::size_t length);

} // namespace canrx::hub

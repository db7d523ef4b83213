/*
 * Copies one recvmsg result into a SocketCanMessage: the first buffer's bytes cut to the length
 * read, the message flags, and two socket-level control messages, the receive time in microseconds
 * and the drop counter. Other levels and types, and payloads too short for their type, are skipped
 * and leave their fields empty.
 */
#include "hub/SocketCanMessage.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace canrx::hub {

SocketCanMessage ReadSocketCanMessage(const msghdr& message, std::size_t length)
{
    SocketCanMessage result;
    if (message.msg_iovlen > 0)
        result.frame = std::span<const uint8_t>(static_cast<const uint8_t*>(message.msg_iov[0].iov_base),
                                                std::min(length, message.msg_iov[0].iov_len));
    result.flags = message.msg_flags;
    // CMSG_NXTHDR takes a non-const header; it only reads it.
    auto& header = const_cast<msghdr&>(message);
    for (cmsghdr* cmsg = CMSG_FIRSTHDR(&header); cmsg; cmsg = CMSG_NXTHDR(&header, cmsg)) {
        if (cmsg->cmsg_level != SOL_SOCKET)
            continue;
        // The payload need not be aligned for its type, hence the copies.
        const std::size_t payload = cmsg->cmsg_len - CMSG_LEN(0);
        if (cmsg->cmsg_type == SCM_TIMESTAMPNS && payload >= sizeof(timespec)) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(cmsg), sizeof stamp);
            // Example: 2 s and 1,500,999 ns give 2,001,500 µs; the part below a microsecond is
            // dropped.
            result.kernelMicros = static_cast<uint64_t>(stamp.tv_sec) * 1000000u
                                + static_cast<uint64_t>(stamp.tv_nsec) / 1000u;
        } else if (cmsg->cmsg_type == SO_RXQ_OVFL && payload >= sizeof(uint32_t)) {
            uint32_t drops = 0;
            std::memcpy(&drops, CMSG_DATA(cmsg), sizeof drops);
            result.drops = drops;
        }
    }
    return result;
}

} // namespace canrx::hub

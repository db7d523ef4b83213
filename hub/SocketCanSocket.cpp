/*
 * Opens and sets up a raw CAN socket for one interface and returns either a descriptor or a
 * message that starts with the interface name. The steps run in order: create the socket
 * non-blocking, check the name, bind to the interface's index, set the FD, error-filter, timestamp
 * and drop-counter options, then ask whether the interface is up. Every failure after the socket
 * exists goes through fail, which closes it, so a failed result never holds an open descriptor.
 */
#include "hub/SocketCanSocket.h"

#include "hub/SocketCanDecoder.h"

#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace canrx::hub {

namespace {

std::string Failed(const std::string& interfaceName, const std::string& what, const char* call, int error)
{
    return interfaceName + ": " + what + " (" + call + ": " + std::strerror(error) + ")";
}

} // namespace

OpenedCanSocket OpenCanSocket(const std::string& interfaceName)
{
    OpenedCanSocket opened;
    const int fd = ::socket(PF_CAN, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, CAN_RAW);
    if (fd < 0) {
        const int error = errno;
        // These two errors mean the kernel lacks the CAN family or its raw protocol, so they get
        // their own wording.
        opened.error = error == EAFNOSUPPORT || error == EPROTONOSUPPORT
                         ? Failed(interfaceName, "this kernel has no SocketCAN support", "socket", error)
                         : Failed(interfaceName, "cannot open a CAN socket", "socket", error);
        return opened;
    }
    auto fail = [&](std::string message) {
        ::close(fd);
        opened.error = std::move(message);
        return opened;
    };
    // An empty name names nothing, and one of IFNAMSIZ characters or more would leave no room for
    // the terminator in ifr_name below.
    if (interfaceName.empty() || interfaceName.size() >= IFNAMSIZ)
        return fail(interfaceName + ": no such CAN interface");
    const unsigned index = ::if_nametoindex(interfaceName.c_str());
    if (index == 0)
        return fail(interfaceName + ": no such CAN interface");
    sockaddr_can address{};
    address.can_family = AF_CAN;
    address.can_ifindex = static_cast<int>(index);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        return fail(Failed(interfaceName, errno == ENODEV ? "not a CAN interface" : "cannot bind to it", "bind", errno));

    const int on = 1;
    // Only the error classes the decoder turns into records are asked for.
    const can_err_mask_t errors = SocketCanDecoder::ErrorMask;
    // A kernel without CAN FD refuses the option and still delivers classic frames.
    ::setsockopt(fd, SOL_CAN_RAW, CAN_RAW_FD_FRAMES, &on, sizeof on);
    // Unlike CAN FD, each of these options is required; without them there would be no error
    // frames, times or drop counts.
    if (::setsockopt(fd, SOL_CAN_RAW, CAN_RAW_ERR_FILTER, &errors, sizeof errors) < 0
        || ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) < 0
        || ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) < 0)
        return fail(Failed(interfaceName, "cannot set up the CAN socket", "setsockopt", errno));

    ifreq request{};
    std::memcpy(request.ifr_name, interfaceName.c_str(), interfaceName.size());
    // A failed ioctl adds no note; only an interface known to be down does, and the socket is
    // returned either way.
    if (::ioctl(fd, SIOCGIFFLAGS, &request) == 0 && !(request.ifr_flags & IFF_UP))
        opened.note = interfaceName + " is down; its frames arrive once it is up (ip link set " + interfaceName
                    + " up ...)";
    opened.descriptor = fd;
    return opened;
}

} // namespace canrx::hub

// bench copydata: what many copy-data clients can make a receiver hold. N clients connect
// at once, each announcing a block of B bytes and sending all of it but the last byte, as
// much as the receiver takes, and then holding on; the resident memory is read before,
// at the peak while they hold on, and after they left.

#include "app/CopyDataChannel.h"
#include "cli/Commands.h"
#include "cli/ProcessMemory.h"
#include "store/LittleEndian.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

struct Client {
    int socket = -1;
    std::size_t sent = 0;  // of header and block
    bool closed = false;
};

// Connects without waiting; -1 while the receiver's queue of pending connections is full.
int ConnectTo(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

void Turn(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double MiB(std::size_t kib)
{
    return double(kib) / 1024.0;
}

} // namespace

OptionParser BenchCopyDataSyntax()
{
    OptionParser syntax("canrx-cli bench copydata",
                        "N copy-data clients announce B-byte blocks at once; report the receiver's memory");
    syntax.Whole("--clients", "N", 1, 10000, "clients connecting at once (default 300)")
        .Takes("a number of clients from 1 to 10000");
    syntax.Whole("--bytes", "B", 0, UINT32_MAX, "the block each client announces (default 1 MiB less 1 KiB)")
        .Takes("a block size in bytes");
    return syntax;
}

int BenchCopyData(const ParsedOptions& options)
{
    const uint64_t clients = options.Whole("--clients").value_or(300);
    const uint64_t blockBytes = options.Whole("--bytes").value_or((1u << 20) - 1024);

    const std::string name = "bench-copydata-" + std::to_string(::getpid());
    uint64_t received = 0;
    CopyDataChannel::Receiver receiver([&](uint32_t, std::span<const uint8_t>) {
        ++received;
        return 1u;
    });
    if (const Result opened = receiver.Open(name); !opened) {
        std::fprintf(stderr, "bench copydata: %s\n", opened.Message().c_str());
        return ExitFailed;
    }
    const QByteArray path = CopyDataChannel::ServerName(name).toLocal8Bit();
    Turn(100);
    const std::size_t before = ResidentKiB();
    ResetPeakResident();

    // One buffer for every client: the clients' own memory is not what is measured.
    std::vector<uint8_t> record(8 + blockBytes, 0x5A);
    WriteU32(record, 0, 1);
    WriteU32(record, 4, static_cast<uint32_t>(blockBytes));
    std::vector<Client> all(clients);
    uint64_t turnedAway = 0;
    QElapsedTimer timer;
    timer.start();
    // Clients connect as the receiver takes them and push what the sockets take, for a
    // few seconds: long enough for every one to be served or turned away.
    while (timer.elapsed() < 4000) {
        for (Client& client : all) {
            if (client.closed)
                continue;
            if (client.socket < 0) {
                client.socket = ConnectTo(path);
                continue;
            }
            // The last byte never comes: the receiver holds the rest for nothing.
            const std::size_t held = record.size() - 1;
            if (client.sent == held)
                continue;
            const ssize_t n = ::send(client.socket, record.data() + client.sent, held - client.sent,
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                client.sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                client.closed = true;
                ++turnedAway;
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const std::size_t peak = std::max(PeakResidentKiB(), ResidentKiB());
    std::size_t connected = 0;
    for (Client& client : all) {
        connected += client.socket >= 0;
        if (client.socket >= 0)
            ::close(client.socket);
    }
    Turn(1000);
    const std::size_t after = ResidentKiB();

    std::printf("bench copydata: %llu clients, each announcing a block of %llu bytes (limit %zu bytes)\n",
                static_cast<unsigned long long>(clients), static_cast<unsigned long long>(blockBytes),
                CopyDataChannel::MaxBlockSize);
    std::printf("  connected             %zu, dropped by the receiver %llu, blocks taken %llu\n", connected,
                static_cast<unsigned long long>(turnedAway), static_cast<unsigned long long>(received));
    std::printf("  resident memory       before %.1f MiB, peak %.1f MiB, after they left %.1f MiB\n", MiB(before),
                MiB(peak), MiB(after));
    return ExitSuccess;
}

} // namespace canrx::cli

/*
 * Measures Wireshark as a peer on the same virtual display: it starts Wireshark capturing a pcap
 * stream from a pipe, and a PcapPacer thread writes the feed's telegrams into that pipe as
 * SocketCAN records at the feed's rate. Xdotool finds Wireshark's largest visible window and sets
 * it to the size given by the caller, who gets that size from ShownWindowSize. After the warm-up,
 * the Wireshark process and its child helpers are sampled from /proc for CPU ticks and resident
 * memory over the span. The frames written so far are read from the pacer, the processes are
 * killed, the pacer is joined and the pipe is closed, in that order.
 */
#include "cli/BenchWindowsPeer.h"

#include "cli/ChildRun.h"
#include "cli/ScratchFolder.h"
#include "link/WireTelegram.h"
#include "platform/FileIo.h"
#include "store/ListEntry.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace canrx::cli {

namespace {

// The pcap link type for SocketCAN frames, written into the global header that opens the stream.
constexpr uint32_t LinktypeCanSocketcan = 227;

// What xdotool prints for the arguments on the display; empty when it failed.
std::string Xdotool(const std::string& display, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    process.setProcessEnvironment(environment);
    process.start("xdotool", arguments);
    // A timeout or a nonzero exit gives an empty string, so LargestWindow then finds no window and
    // its callers treat that as "not shown yet".
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().toStdString();
}

// The largest window the process shows, and its size.
std::optional<std::pair<std::string, WindowSize>> LargestWindow(const std::string& display, pid_t pid)
{
    const QString windows = QString::fromStdString(
        Xdotool(display, {"search", "--onlyvisible", "--pid", QString::number(pid)}));
    std::optional<std::pair<std::string, WindowSize>> largest;
    // Each visible window id that search returned is asked for its geometry in a second xdotool
    // call.
    for (const QString& window : windows.split('\n', Qt::SkipEmptyParts)) {
        const QString shell = QString::fromStdString(Xdotool(display, {"getwindowgeometry", "--shell", window}));
        WindowSize size;
        for (const QString& line : shell.split('\n')) {
            if (line.startsWith("WIDTH="))
                size.width = line.mid(6).toInt();
            if (line.startsWith("HEIGHT="))
                size.height = line.mid(7).toInt();
        }
        // Compares areas; on equal areas the earlier window stays.
        if (!largest || size.width * size.height > largest->second.width * largest->second.height)
            largest = std::pair(window.toStdString(), size);
    }
    return largest;
}

template <typename T>
void Append(std::vector<uint8_t>& out, T value)
{
    // Copies the value's bytes in host order. The pcap magic is written the same way, which lets
    // readers detect the byte order, so every header field is in host order; the CAN identifier is
    // swapped on its own.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// One telegram as a pcap record of a SocketCAN frame stamped `micros`; events, overruns
// and error frames have no frame and are left out.
void AppendRecord(std::vector<uint8_t>& out, const WireTelegram& telegram, uint64_t micros)
{
    if (telegram.flags & (WireFlags::Event | WireFlags::Overrun | WireFlags::ErrorFrame))
        return;
    const bool fd = (telegram.flags & WireFlags::CanFd) != 0;
    const uint8_t code = static_cast<uint8_t>(telegram.flags & WireFlags::DlcMask);
    const uint8_t length = static_cast<uint8_t>(DlcToByteCount(code));
    // A SocketCAN record is an 8-byte header plus 8 data bytes (16) for classic frames, or plus 64
    // (72) for CAN FD; captured and original length are equal.
    const uint32_t packet = fd ? 72 : 16;
    // The stamp is split into seconds and microseconds: 5,250,000 µs gives 5 and 250000.
    Append<uint32_t>(out, static_cast<uint32_t>(micros / 1000000));
    Append<uint32_t>(out, static_cast<uint32_t>(micros % 1000000));
    Append<uint32_t>(out, packet);
    Append<uint32_t>(out, packet);
    // Bit 31 marks an extended identifier and bit 30 a remote frame, as in SocketCAN's can_id; the
    // word is stored big-endian.
    uint32_t identifier = telegram.identifier & WireIdentifierMask;
    if (telegram.identifier & WireExtendedBit)
        identifier |= 0x80000000u;
    if (telegram.flags & WireFlags::Remote)
        identifier |= 0x40000000u;
    Append<uint32_t>(out, __builtin_bswap32(identifier));
    // Classic frames are capped at 8 bytes, because DLC codes above 8 still carry 8 bytes there.
    out.push_back(fd ? length : std::min<uint8_t>(length, 8));
    // For CAN FD the flags byte sets 0x04 for an FD frame and 0x01 for a bit-rate switch; classic
    // frames get 0.
    out.push_back(fd ? static_cast<uint8_t>(0x04 | ((telegram.flags & WireFlags::BitRateSwitch) ? 0x01 : 0)) : 0);
    out.push_back(0);
    out.push_back(0);
    // Always copies the full 8 or 64 data bytes, whatever the length byte says.
    const std::size_t bytes = packet - 8;
    out.insert(out.end(), telegram.data.begin(), telegram.data.begin() + static_cast<std::ptrdiff_t>(bytes));
}

// Writes the source's telegrams into a pipe as a pcap stream, each when it is due at the
// feed's rate, stamped with the wall clock; stops when told or when the reader is gone.
class PcapPacer {
public:
    // m_thread is the last member, so the pipe, the feed and both atomics are initialised before
    // Run starts on the new thread.
    PcapPacer(int pipe, PeerFeed feed) : m_pipe(pipe), m_feed(std::move(feed)), m_thread([this] { Run(); }) {}
    ~PcapPacer()
    {
        // Run checks m_stop once per loop of about 1 ms, so the join waits for at most one batch
        // and its write.
        m_stop = true;
        m_thread.join();
    }
    uint64_t Sent() const { return m_sent; }

private:
    void Run()
    {
        std::vector<uint8_t> out;
        // pcap global header: magic, version 2.4, zero time zone and accuracy, snap length 65535
        // and link type. It goes out with the first batch.
        Append<uint32_t>(out, 0xA1B2C3D4);
        Append<uint16_t>(out, 2);
        Append<uint16_t>(out, 4);
        Append<uint32_t>(out, 0);
        Append<uint32_t>(out, 0);
        Append<uint32_t>(out, 65535);
        Append<uint32_t>(out, LinktypeCanSocketcan);
        const auto start = std::chrono::steady_clock::now();
        while (!m_stop) {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            // Scales elapsed real time by the feed's rate into source time. At rate 21277 / 198.6
            // ≈ 107.13, 10 ms elapsed takes the telegrams the source schedules up to about 1.07 s.
            const double due = double(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) * m_feed.rate;
            // One wall-clock stamp serves every record of the batch.
            const uint64_t wall = static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                    .count());
            uint64_t taken = 0;
            for (auto next = m_feed.source->NextTime(); next && double(*next) <= due; next = m_feed.source->NextTime()) {
                AppendRecord(out, m_feed.source->Take(), wall);
                ++taken;
            }
            // With SIGPIPE ignored, a write after Wireshark has gone fails, and the thread ends
            // without counting that batch.
            if (!out.empty() && !WriteAll(m_pipe, out))
                return;
            out.clear();
            // Counts every telegram taken, including events and error frames that AppendRecord
            // left out.
            m_sent += taken;
            // The 1 ms pause batches writes: at 21,277 telegrams/s that is about 21 records per
            // write.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int m_pipe;
    PeerFeed m_feed;
    std::atomic<bool> m_stop = false;
    std::atomic<uint64_t> m_sent = 0;
    std::thread m_thread;
};

void EndProcess(pid_t pid)
{
    // A pid of 0 or below is skipped, because kill would then signal a whole process group or
    // every process.
    if (pid > 0)
        ::kill(pid, SIGKILL);
}

} // namespace

std::optional<WindowSize> ShownWindowSize(const std::string& display, pid_t pid)
{
    const auto window = LargestWindow(display, pid);
    return window ? std::optional(window->second) : std::nullopt;
}

bool WiresharkInstalled(std::string& why)
{
    // Both are needed: Wireshark as the peer, and xdotool to find its window and resize it.
    if (!QStandardPaths::findExecutable("wireshark").isEmpty() && !QStandardPaths::findExecutable("xdotool").isEmpty())
        return true;
    why = "Wireshark's window or xdotool is not installed (scripts/install-deps --bench-peers, or: apt-get install "
          "wireshark-qt xdotool)";
    return false;
}

PeerMeasurement MeasureWireshark(const std::string& display, PeerFeed feed, WindowSize size, double warmupSeconds,
                                 double seconds)
{
    PeerMeasurement result;
    const ScratchFolder scratch;
    if (!scratch.Created()) {
        result.failure = scratch.Created().Message();
        return result;
    }
    // O_CLOEXEC keeps the write end out of Wireshark; if Wireshark held it, the stream could never
    // end for it.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        result.failure = std::string("no pipe: ") + std::strerror(errno);
        return result;
    }
    // The profile, the capture's temporary file and anything else Wireshark writes stay
    // in the scratch folder.
    const std::string home = scratch.Path().string();
    // -k starts capturing at once, -S updates the packet list live, -l scrolls it automatically,
    // and -i - reads the capture from standard input.
    const pid_t wireshark = StartChild({"wireshark", "-k", "-S", "-l", "-i", "-"},
                                       {{"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                         "TMPDIR=" + home, "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8"},
                                        pipe[0]});
    ::close(pipe[0]);
    // The read end is already closed here, so once Wireshark ends no reader remains and the
    // pacer's writes fail instead of blocking.
    if (wireshark < 0) {
        ::close(pipe[1]);
        result.failure = "wireshark did not start";
        return result;
    }
    std::vector<pid_t> helpers;
    {
        // The pipe's reader gone, a write fails instead of ending this program.
        std::signal(SIGPIPE, SIG_IGN);
        // Kept in an optional so the pacer can be joined before the write end is closed. It starts
        // feeding before the window appears.
        std::optional<PcapPacer> pacer;
        pacer.emplace(pipe[1], std::move(feed));
        QElapsedTimer wait;
        wait.start();
        std::optional<std::pair<std::string, WindowSize>> window;
        // Polls every 200 ms for up to 30 s until a visible window exists.
        while (wait.elapsed() < 30000 && !(window = LargestWindow(display, wireshark)))
            QThread::msleep(200);
        if (window) {
            Xdotool(display, {"windowsize", QString::fromStdString(window->first), QString::number(size.width),
                              QString::number(size.height)});
            // The warm-up starts only after the resize, so the span measures a window of the
            // compared size.
            QThread::msleep(static_cast<unsigned long>(warmupSeconds * 1000));
            // Wireshark asks helpers for the interfaces first; the one capturing is there now.
            helpers = ChildrenOf(wireshark);
        }
        if (!window || helpers.empty()) {
            result.failure = !window ? "Wireshark showed no window" : "Wireshark started no capture helper";
        } else {
            std::vector<pid_t> all = helpers;
            // Wireshark goes first, so index 0 yields windowShare and every helper adds to
            // helperShare.
            all.insert(all.begin(), wireshark);
            std::vector<uint64_t> before;
            for (const pid_t pid : all)
                before.push_back(CpuTicks(pid).value_or(0));
            QElapsedTimer span;
            span.start();
            QThread::msleep(static_cast<unsigned long>(seconds * 1000));
            const double elapsed = double(span.nsecsElapsed()) / 1e9;
            const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
            result.valid = true;
            for (std::size_t i = 0; i < all.size(); ++i) {
                const auto after = CpuTicks(all[i]);
                const auto resident = ResidentKiBOf(all[i]);
                if (!after || !resident) {
                    result.valid = false;
                    result.failure = i == 0 ? "Wireshark ended during the measurement" : "dumpcap ended";
                    break;
                }
                const double share = 100.0 * double(*after - before[i]) / ticksPerSecond / elapsed;
                (i == 0 ? result.windowShare : result.helperShare) += share;
                result.residentKiB += *resident;
                result.privateKiB += PrivateResidentKiBOf(all[i]).value_or(0);
            }
            // Includes the frames written during start-up and warm-up, matching the end-of-span
            // memory it is divided into.
            result.frames = pacer->Sent();
        }
        // Killing before the pacer is reset lets a write blocked on a full pipe fail, so the join
        // can finish.
        EndProcess(wireshark);
        for (const pid_t helper : helpers)
            EndProcess(helper);
        pacer.reset();
        ::close(pipe[1]);
    }
    // Reaps Wireshark, the only direct child; the helpers are Wireshark's children.
    int status = 0;
    ::waitpid(wireshark, &status, 0);
    return result;
}

} // namespace canrx::cli

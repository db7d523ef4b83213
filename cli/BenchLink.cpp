// bench link: a real canrx-hub floods telegrams over loopback into the real TCP client
// and link of this process; the figure is how many telegrams per second come
// out of the model's pending queue, as the window would take them.

#include "cli/Commands.h"
#include "cli/HubProcess.h"
#include "hub/HubServer.h"
#include "link/MainAppLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <string>

namespace canrx::cli {

namespace {

// The most telegrams a classic CAN channel carries at 1 Mbit/s (shortest frames).
constexpr double ClassicCanMaxPerSecond = 21277.0;

// Counts what the drains take, the way the window's frame hands records to its store.
class LinkFrame final : public BenchFrame {
public:
    // expected is the flood count; the frame quits the event loop once telegrams plus the model's
    // shed error frames reach it.
    LinkFrame(MainAppLink& model, uint64_t expected) : BenchFrame(model), m_expected(expected) {}

    uint64_t telegrams = 0;
    uint64_t notifications = 0;
    double seconds = 0;
    bool done = false;

private:
    // Runs on each drain notification. It takes every pending record into a reused batch and
    // counts only messages, errors and overruns.
    void Drain() override
    {
        ++notifications;
        m_batch.clear();
        m_model.TakeAllPending(m_batch);
        for (const RxTelegram& record : m_batch) {
            const EntryKind kind = record.Kind();
            if (kind == EntryKind::Message || kind == EntryKind::Error || kind == EntryKind::Overrun)
                ++telegrams;
        }
        // The timer starts at the first drain that counted telegrams, so hub start-up and
        // connecting stay out of seconds.
        if (telegrams > 0 && !m_timer.isValid())
            m_timer.start();
        // seconds is updated at each drain, so it ends at the last drain's time even when the loop
        // quits later.
        seconds = static_cast<double>(m_timer.nsecsElapsed()) / 1e9;
        // done makes sure quit is requested once; error frames the model shed count as arrived.
        if (!done && telegrams + m_model.ShedErrorFrames() >= m_expected) {
            done = true;
            QCoreApplication::quit();
        }
    }

    uint64_t m_expected;
    std::vector<RxTelegram> m_batch;
    QElapsedTimer m_timer;
};

} // namespace

OptionParser BenchLinkSyntax()
{
    OptionParser syntax("canrx-cli bench link",
                        "feed a canrx-hub over loopback into the link and report telegrams per second");
    syntax.Whole("--count", "N", 1, UINT64_MAX, "telegrams the hub floods (default 5000000)");
    syntax.Value("--hub", "PATH", "the canrx-hub to start (default: the one beside canrx-cli)");
    return syntax;
}

int BenchLink(const ParsedOptions& options)
{
    const uint64_t count = options.Whole("--count").value_or(5000000);
    const std::string hubPath = options.Text("--hub").value_or(HubPath());

    QProcess hub;
    const uint16_t port =
        StartHub(hub, hubPath, {"--no-launch", "--flood", "--count", QString::number(count)}, "bench link");
    // A port of 0 ends the run with 1.
    if (port == 0)
        return 1;

    MainAppLink model;
    LinkFrame frame(model, count);
    model.SetPort(port);
    model.SetStation(hub::HubStation(0));
    model.SetVersionGuid(InterfaceVersionGuid);
    model.StartLink(&frame);
    // Packages lost to a full receive queue never arrive: stop once nothing moves.
    uint64_t seen = 0;
    QTimer idle;
    // Every 2 s, quits when telegrams were counted and none arrived since the previous check. The
    // single shot below ends the run after 300 s in any case.
    QObject::connect(&idle, &QTimer::timeout, [&] {
        if (frame.telegrams > 0 && frame.telegrams == seen)
            QCoreApplication::quit();
        seen = frame.telegrams;
    });
    idle.start(2000);
    QTimer::singleShot(300000, QCoreApplication::instance(), [&] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    const auto connection = model.Client().Connection();
    // The dropped-package count is read before the link is stopped.
    const uint64_t dropped = connection ? connection->DroppedPackages() : 0;
    model.StopLink();
    // The hub is asked to quit on its input and is killed if it has not finished within 3 s.
    hub.write("quit\n");
    if (!hub.waitForFinished(3000))
        hub.kill();

    if (!frame.failure.empty())
        std::fprintf(stderr, "bench link: message: %s\n", frame.failure.c_str());
    if (frame.failed || frame.telegrams == 0) {
        std::fprintf(stderr, "bench link: no telegrams arrived\n");
        return 1;
    }
    // The rate covers the timed span: 5,000,000 telegrams in 2.5 s give 2,000,000/s, about 94.0x
    // the classic CAN figure.
    const double perSecond = static_cast<double>(frame.telegrams) / frame.seconds;
    std::printf("bench link: canrx-hub --flood over loopback -> TCP client -> link -> pending queue\n");
    std::printf("  telegrams taken       %llu in %.3f s\n", static_cast<unsigned long long>(frame.telegrams),
                frame.seconds);
    std::printf("  telegrams per second  %.0f\n", perSecond);
    std::printf("  ratio to 21,277/s     %.1fx (classic CAN at 1 Mbit/s)\n", perSecond / ClassicCanMaxPerSecond);
    std::printf("  dropped packages      %llu (receive queue full)\n", static_cast<unsigned long long>(dropped));
    std::printf("  shed error frames     %llu\n", static_cast<unsigned long long>(model.ShedErrorFrames()));
    std::printf("  drain notifications   %llu\n", static_cast<unsigned long long>(frame.notifications));
    if (!frame.done)
        std::printf("  incomplete: %llu of %llu telegrams arrived\n",
                    static_cast<unsigned long long>(frame.telegrams + model.ShedErrorFrames()),
                    static_cast<unsigned long long>(count));
    // Success needs the expected count to have arrived and no dropped package; a stop by the idle
    // check or the time limit before done returns 1.
    return frame.done && dropped == 0 ? 0 : 1;
}

} // namespace canrx::cli

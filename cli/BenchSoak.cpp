// bench soak: a real canrx-hub sends a counting sequence at the bus limit (timed, not
// flooded) over loopback into the real TCP client and link; every drained record
// goes into a real store as the window's frame adds it. The counter in each telegram
// shows what was lost, repeated or reordered on the way; the store's loss figures show
// what the window was told of (the hub's withheld telegrams come as overrun records).

#include "cli/BenchPlatform.h"
#include "cli/Commands.h"
#include "cli/HubProcess.h"
#include "hub/HubServer.h"
#include "hub/SequenceSource.h"
#include "link/MainAppLink.h"
#include "platform/Locale.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

// The most telegrams a classic CAN channel carries at 1 Mbit/s (shortest frames).
constexpr double ClassicCanMaxPerSecond = 21277.0;

// What the counters of the received telegrams tell.
class SequenceCheck {
public:
    void Add(uint32_t counter)
    {
        ++m_received;
        if (counter >= m_seen.size())
            m_seen.resize(std::max<std::size_t>(counter + 1, m_seen.size() * 2));
        if (m_seen[counter]) {
            ++m_duplicated;
            return;
        }
        m_seen[counter] = true;
        if (m_received == 1) {
            m_lowest = m_highest = counter;
            return;
        }
        if (counter < m_highest)
            ++m_reordered;
        m_lowest = std::min(m_lowest, counter);
        m_highest = std::max(m_highest, counter);
    }

    uint64_t Received() const { return m_received; }
    uint64_t Duplicated() const { return m_duplicated; }
    uint64_t Reordered() const { return m_reordered; }
    uint64_t Span() const { return m_received ? uint64_t{m_highest} - m_lowest + 1 : 0; }
    // Counters between the first and the last that never arrived.
    uint64_t Gaps() const
    {
        if (m_received == 0)
            return 0;
        return static_cast<uint64_t>(std::count(m_seen.begin() + m_lowest, m_seen.begin() + m_highest + 1, false));
    }

private:
    std::vector<bool> m_seen;
    uint64_t m_received = 0;
    uint64_t m_duplicated = 0;
    uint64_t m_reordered = 0;
    uint32_t m_lowest = 0;
    uint32_t m_highest = 0;
};

// Hands every drained record to the store, one by one, and checks the counters.
class SoakFrame final : public BenchFrame {
public:
    SoakFrame(MainAppLink& model, TelegramStore& store, int stallMs)
        : BenchFrame(model), m_store(store), m_stallMs(stallMs)
    {
        m_clock.start();
    }

    SequenceCheck check;
    uint64_t corrupted = 0;    // frames without a valid counter
    uint64_t events = 0;
    uint64_t refused = 0;      // records the store did not take
    uint64_t drains = 0;
    std::size_t largestBatch = 0;
    qint64 longestPauseMs = 0;  // between two drains once telegrams flow
    qint64 firstMs = -1;
    qint64 lastMs = 0;
    uint64_t stalls = 0;
    bool started = false;
    bool stopped = false;

private:
    void Drain() override
    {
        const qint64 now = m_clock.elapsed();
        if (firstMs >= 0)
            longestPauseMs = std::max(longestPauseMs, now - m_lastDrainMs);
        m_lastDrainMs = now;
        ++drains;
        m_model.TakeAllPending(m_batch);
        largestBatch = std::max(largestBatch, m_batch.size());
        for (const RxTelegram& record : m_batch) {
            bool fired = false;
            if (!m_store.AddTelegram(record, fired))
                ++refused;
            const EntryKind kind = record.Kind();
            if (kind == EntryKind::Message) {
                if (const auto counter = hub::SequenceSource::CounterOf(record.Identifier(), record.Data()))
                    check.Add(*counter);
                else
                    ++corrupted;
                if (firstMs < 0)
                    firstMs = now;
                lastMs = now;
            } else {
                ++events;
                started = started || kind == EntryKind::Start;
                if (kind == EntryKind::Stop && !stopped) {
                    stopped = true;
                    QCoreApplication::quit();
                }
            }
        }
        m_batch.clear();
        // A window busy with something else (a repaint, a dialog, a slow disk) once a second.
        if (m_stallMs > 0 && firstMs >= 0 && now - m_lastStallMs >= 1000) {
            m_lastStallMs = now;
            ++stalls;
            QThread::msleep(static_cast<unsigned long>(m_stallMs));
        }
    }

    TelegramStore& m_store;
    int m_stallMs;
    std::vector<RxTelegram> m_batch;
    QElapsedTimer m_clock;
    qint64 m_lastDrainMs = 0;
    qint64 m_lastStallMs = 0;
};

struct HubCounts {
    bool known = false;
    uint64_t forwarded = 0;
    uint64_t withheld = 0;
};

HubCounts ParseHubCounts(const QString& output)
{
    static const QRegularExpression line(R"(channel 0: forwarded (\d+) telegrams, withheld (\d+))");
    HubCounts counts;
    auto matches = line.globalMatch(output);
    while (matches.hasNext()) {
        const auto match = matches.next();
        counts.known = true;
        counts.forwarded = match.captured(1).toULongLong();
        counts.withheld = match.captured(2).toULongLong();
    }
    return counts;
}

unsigned long long U(uint64_t value)
{
    return static_cast<unsigned long long>(value);
}

} // namespace

OptionParser BenchSoakSyntax()
{
    OptionParser syntax("canrx-cli bench soak",
                        "a counting canrx-hub at the bus limit into link and store; report loss");
    syntax.Number("--seconds", "N", 0.001, 1e7, "how long the hub sends (default 60)");
    syntax.Number("--rate", "N", 1, 1e7, "telegrams per second (default: the classic CAN bus limit)");
    syntax.Whole("--stall", "MS", 0, 3'600'000, "the receiving thread sleeps this long once a second (default 0)");
    syntax.Value("--hub", "PATH", "the canrx-hub to start (default: the one beside canrx-cli)");
    return syntax;
}

int BenchSoak(const ParsedOptions& options)
{
    const double seconds = options.Number("--seconds").value_or(60);
    const double rate = options.Number("--rate").value_or(ClassicCanMaxPerSecond);
    const int stallMs = int(options.Whole("--stall").value_or(0));
    const std::string hubPath = options.Text("--hub").value_or(HubPath());

    QProcess hub;
    const uint16_t port =
        StartHub(hub, hubPath, {"--no-launch", "--sequence", QString::number(rate, 'g', 10)}, "bench soak");
    if (port == 0)
        return 1;

    BenchPlatform platform;
    TelegramStore store(platform.Environment());
    // The largest list a user can ask for: the ring buffer wraps at its worst.
    store.SetTelegramLimit(TelegramStore::MaxTelegramLimit);
    MainAppLink model;
    SoakFrame frame(model, store, stallMs);
    model.SetPort(port);
    model.SetStation(hub::HubStation(0));
    model.SetVersionGuid(InterfaceVersionGuid);
    model.StartLink(&frame);

    // Once a second: note when the receive queue first and last dropped packages.
    QElapsedTimer clock;
    clock.start();
    uint64_t droppedSeen = 0;
    double firstDropSeconds = -1;
    double lastDropSeconds = -1;
    uint64_t dropSeconds = 0;
    auto droppedNow = [&] {
        const auto connection = model.Client().Connection();
        return connection ? connection->DroppedPackages() : droppedSeen;
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const uint64_t dropped = droppedNow();
        if (dropped > droppedSeen) {
            const double at = static_cast<double>(clock.elapsed()) / 1000;
            if (firstDropSeconds < 0)
                firstDropSeconds = at;
            lastDropSeconds = at;
            ++dropSeconds;
        }
        droppedSeen = dropped;
    });
    poll.start(1000);
    // The run counts from the first telegram; then the window stops the controller, and
    // the stop event, the last thing the hub sends, ends the run.
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (frame.firstMs < 0) {
            stop.start(100);
            return;
        }
        model.SendStopController();
    });
    stop.start(static_cast<int>(seconds * 1000));
    QTimer::singleShot(static_cast<int>(seconds * 1000) + 30000, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    const uint64_t dropped = std::max(droppedNow(), droppedSeen);
    model.StopLink();
    hub.write("quit\n");
    if (!hub.waitForFinished(5000))
        hub.kill();
    const HubCounts sent = ParseHubCounts(QString::fromUtf8(hub.readAllStandardOutput()));

    if (!frame.failure.empty())
        std::fprintf(stderr, "bench soak: message: %s\n", frame.failure.c_str());
    const SequenceCheck& check = frame.check;
    if (frame.failed || check.Received() == 0) {
        std::fprintf(stderr, "bench soak: no telegrams arrived\n");
        return 1;
    }
    const double activeSeconds = static_cast<double>(frame.lastMs - frame.firstMs) / 1000;
    const uint64_t lost = check.Gaps();
    const uint64_t missing = sent.forwarded > check.Received() ? sent.forwarded - check.Received() : 0;
    std::printf("bench soak: canrx-hub --sequence %.0f/s (timed) over loopback -> TCP client -> link -> "
                "store (limit %u)\n",
                rate, store.TelegramLimit());
    std::printf("  run                   %.1f s of telegrams%s\n", activeSeconds,
                frame.stopped ? ", ended by the stop event" : ", NO stop event (timed out)");
    if (sent.known)
        std::printf("  telegrams sent        %llu (hub), withheld by the hub %llu\n", U(sent.forwarded),
                    U(sent.withheld));
    else
        std::printf("  telegrams sent        unknown (the hub printed no count)\n");
    std::printf("  telegrams received    %llu (counters %llu in a row)\n", U(check.Received()), U(check.Span()));
    std::printf("  lost (counter gaps)   %llu\n", U(lost));
    // The hub's withheld telegrams are part of the gaps; the window heard of them through
    // overrun records, so its loss pane counts them with their cause.
    std::printf("  withheld (window told) %llu of the gaps, in overrun records from the hub\n",
                U(store.Losses().withheld));
    std::printf("  sent - received       %lld\n",
                static_cast<long long>(sent.forwarded) - static_cast<long long>(check.Received()));
    std::printf("  reordered             %llu\n", U(check.Reordered()));
    std::printf("  duplicated            %llu\n", U(check.Duplicated()));
    std::printf("  corrupted             %llu\n", U(frame.corrupted));
    std::printf("  events                %llu%s\n", U(frame.events), frame.started ? " (start, stop)" : "");
    std::printf("  refused by the store  %llu\n", U(frame.refused));
    std::printf("  dropped packages      %llu (receive queue full, %zu-package cap)", U(dropped),
                TcpConnection::ReceiveQueueLimit);
    if (dropped > 0)
        std::printf(": first at %.0f s, last at %.0f s, in %llu one-second polls", firstDropSeconds,
                    lastDropSeconds, U(dropSeconds));
    std::printf("\n");
    std::printf("  achieved rate         %.0f telegrams/s (%.3f of %.0f/s)\n",
                static_cast<double>(check.Received()) / activeSeconds,
                static_cast<double>(check.Received()) / activeSeconds / rate, rate);
    std::printf("  drains                %llu, largest batch %zu records, longest pause %lld ms\n", U(frame.drains),
                frame.largestBatch, static_cast<long long>(frame.longestPauseMs));
    if (stallMs > 0)
        std::printf("  stalls                %llu x %d ms\n", U(frame.stalls), stallMs);
    std::printf("  store rows            %zu\n", store.ScrollSize());
    const bool clean = frame.stopped && sent.known && lost == 0 && sent.withheld == 0 && missing == 0
                       && check.Reordered() == 0
                       && check.Duplicated() == 0 && frame.corrupted == 0 && dropped == 0;
    std::printf("  result                %s\n", clean ? "no loss" : "LOSS OR DISORDER");
    return clean ? 0 : 1;
}

} // namespace canrx::cli

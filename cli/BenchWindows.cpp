// bench windows: what real receive windows cost at the bus limit. A virtual display
// (Xvfb, 1600x1000) shows N windows that a canrx-hub starts, each fed 21,277 telegrams/s
// (the classic-CAN limit); after a warm-up each process's CPU share is read from
// /proc/<pid>/stat (utime + stime) over a fixed span. Cases: scroll and overwrite mode
// over the hub's counting sequence, both again with decoding on (the simulated vehicle
// bus at the same rate, its symbol file loaded and decoded values shown), the scroll list
// of that bus with decoding off (read against "scroll-decoded"), and an idle
// window (link up, controller not started), the simulated bus with its diagnostic
// and J1939 sessions at the same rate, once with the Messages view closed and once open
// (their difference is what the view costs), and the tools that help find a signal at work:
// overwrite mode over the counting sequence with changed bytes lighting up (read against
// "overwrite"), and on the decoded bus with lighting up and a watch panel of 20 signals
// (read against "overwrite-decoded"), and the decoded scroll list with a plot of three
// signals open (read against "scroll-decoded"). Every case runs once per --bin folder in
// turn, so an old and a new build are compared in one run on the same machine state.
// With --peer wireshark each case's single window is followed by Wireshark on the same
// display fed the same telegrams (cli/BenchWindowsPeer.h), and each build's window and
// hub are put against it as a ratio of CPU shares and of resident memory per frame.
//
// The windows' profiles live in a private settings folder (XDG_CONFIG_HOME) written
// before the hub starts; the user's own settings are never read or touched.

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "cli/BenchWindowsPeer.h"
#include "cli/ChildRun.h"
#include "cli/Commands.h"
#include "cli/ScratchFolder.h"
#include "hub/HubServer.h"
#include "hub/SequenceSource.h"
#include "hub/SimulatedBus.h"
#include "hub/SimulatedDiagnostics.h"
#include "platform/QtPlatform.h"
#include "analysis/WatchList.h"
#include "platform/Locale.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "ui/FindingSettingsKeys.h"
#include "ui/MessagesViewKeys.h"
#include "ui/SymbolFileChoice.h"
#include "ui/ViewSettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

constexpr double BusLimit = 21277.0;
// Telegrams per second of the hub's simulated vehicle bus at rate 1.
constexpr double SimulatedBusPerSecond = 198.6;
constexpr const char* ScreenSize = "1600x1000x24";

// VehicleBus is the traffic of DecodedBus with decoding off: their difference is what
// decoding costs, apart from the heavier telegrams (CAN FD frames of up to 64 bytes).
enum class Traffic { Sequence, VehicleBus, DecodedBus, DiagnosticBus, Idle };

struct Case {
    std::string name;
    int viewMode = 0;  // 0 scroll, 1 overwrite
    Traffic traffic = Traffic::Sequence;
    bool highlight = false;  // changed bytes light up
    bool watch = false;      // a watch panel of WatchedSignals signals
    bool messagesView = false;
    bool plot = false;       // a plot of PlottedSignals signals open
};

constexpr std::size_t WatchedSignals = 20;
constexpr std::size_t PlottedSignals = 3;

const std::vector<Case>& AllCases()
{
    static const std::vector<Case> cases = {
        {"scroll", 0, Traffic::Sequence},
        {"overwrite", 1, Traffic::Sequence},
        {"scroll-vehicle", 0, Traffic::VehicleBus},
        {"scroll-decoded", 0, Traffic::DecodedBus},
        {"overwrite-decoded", 1, Traffic::DecodedBus},
        {"scroll-diagnostics", 0, Traffic::DiagnosticBus},
        {"scroll-messages", 0, Traffic::DiagnosticBus, false, false, true},
        {"overwrite-highlight", 1, Traffic::Sequence, true},
        {"overwrite-finding", 1, Traffic::DecodedBus, true, true},
        {"scroll-plot", 0, Traffic::DecodedBus, false, false, false, true},
        {"idle", 0, Traffic::Idle},
    };
    return cases;
}

struct Options {
    std::vector<std::filesystem::path> bins;
    std::vector<int> windowCounts = {1, 4, 16};
    std::vector<Case> cases;
    double warmupSeconds = 4;
    double seconds = 6;
    double idleSeconds = 20;
    std::optional<std::string> lockPath;
    std::filesystem::path symbols;
    bool wireshark = false;
};

// A bench ended early takes its display server and hub along.
void EndWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Holds an exclusive flock on the file while it lives (the build lock: a build beside
// the measurement would take the processor from the windows).
class FileLock {
public:
    explicit FileLock(const std::optional<std::string>& path)
    {
        if (!path)
            return;
        m_fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

class VirtualDisplay {
public:
    ~VirtualDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000))
                m_server.kill();
            m_server.waitForFinished(1000);
        }
    }

    // The display name (":N"), or the reason it could not start.
    bool Start(std::string& error)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            error = "Xvfb is not installed (Debian package xvfb)";
            return false;
        }
        for (int number = 180; number < 260; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
                || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            m_name = ":" + std::to_string(number);
            m_server.setChildProcessModifier(EndWithParent);
            m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_server.setStandardOutputFile(QProcess::nullDevice());
            m_server.start(program, {QString::fromStdString(m_name), "-screen", "0", ScreenSize, "-nolisten", "tcp"});
            if (!m_server.waitForStarted(5000))
                break;
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 10000 && m_server.state() == QProcess::Running) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                    return true;
                QThread::msleep(50);
            }
            m_server.kill();
            m_server.waitForFinished(1000);
        }
        error = "Xvfb did not start";
        return false;
    }

    const std::string& Name() const { return m_name; }

private:
    QProcess m_server;
    std::string m_name;
};

struct Measurement {
    bool valid = false;
    std::string failure;
    std::vector<double> windowShares;  // percent of one core each
    double hubShare = 0;
    uint64_t forwarded = 0;
    uint64_t dropped = 0;  // withheld by the hub from windows too far behind
    std::size_t residentKiB = 0;  // the windows and the hub at the end of the span
    std::size_t privateKiB = 0;   // of it their own (PrivateResidentKiBOf)
    std::optional<WindowSize> firstWindow;
    double MeanWindow() const
    {
        return windowShares.empty() ? 0
                                    : std::accumulate(windowShares.begin(), windowShares.end(), 0.0) / double(windowShares.size());
    }
    double MaxWindow() const
    {
        return windowShares.empty() ? 0 : *std::max_element(windowShares.begin(), windowShares.end());
    }
};

std::string HubVersion(const std::filesystem::path& bin)
{
    QProcess process;
    process.start(QString::fromStdString((bin / "canrx-hub").string()), {"--version"});
    if (!process.waitForFinished(5000))
        return {};
    const QString line = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return line.section(' ', 1, 1).toStdString();
}

// The watch panel's or the plot's saved list: the first `count` placements of the symbol file.
std::string FirstSignalsText(const std::filesystem::path& symbols, std::size_t count)
{
    const FixedLocaleFormat locale;
    SymbolDatabase database(locale);
    SymbolFileSideData side;
    if (!ReadSymbolFile(symbols, database, side))
        return {};
    WatchList list;
    for (const SymbolMessage& message : database.Messages())
        for (const SymbolSignalRef& ref : message.signalRefs)
            if (list.Count() < count)
                if (const auto signal = PlottedSignalOf(database, message.key, ref))
                    list.Add(*signal);
    return list.SavedText();
}

// The profiles of the first `windows` channels: mode, and with decoding the symbol
// folder, its file and decoded values shown.
void WriteProfiles(const std::filesystem::path& configHome, const std::string& version, int windows,
                   const Case& run, const std::filesystem::path& symbolFolder)
{
    const std::filesystem::path folder = configHome / QSettingsStore::Organisation;
    std::filesystem::create_directories(folder);
    const auto settings = QSettingsStore::ForFile((folder / (std::string(DefaultApplicationName) + ".conf")).string());
    for (int i = 0; i < windows; ++i) {
        const std::string section = SectionName(ProfileBaseName(std::nullopt, hub::HubStation(std::size_t(i)), version));
        settings->SetInt(section, ViewSettingsKey::ViewMode, run.viewMode);
        settings->SetInt(section, MessagesViewKey::Shown, run.messagesView ? 1 : 0);
        if (run.traffic == Traffic::DecodedBus) {
            settings->SetString(section, KeySymbolFilesDir, (symbolFolder / "").string());
            settings->SetString(section, KeySymbolFileName, "SimulatedVehicle.symx");
            settings->SetInt(section, ViewSettingsKey::ShowDecoded, 1);
        }
        if (run.highlight)
            settings->SetInt(section, FindingSettingsKey::HighlightOn, 1);
        if (run.watch)
            settings->SetString(section, FindingSettingsKey::WatchedSignals,
                                FirstSignalsText(symbolFolder / "SimulatedVehicle.symx", WatchedSignals));
        if (run.plot)
            settings->SetString(section, FindingSettingsKey::PlottedSignals,
                                FirstSignalsText(symbolFolder / "SimulatedVehicle.symx", PlottedSignals));
    }
}

void KillAll(const std::vector<pid_t>& pids)
{
    for (const pid_t pid : pids)
        ::kill(pid, SIGKILL);
}

Measurement RunOnce(const Options& options, const std::filesystem::path& bin, const std::string& display,
                    const Case& run, int windows)
{
    Measurement result;
    const ScratchFolder scratch;
    if (!scratch.Created()) {
        result.failure = scratch.Created().Message();
        return result;
    }
    const std::string version = HubVersion(bin);
    if (version.empty()) {
        result.failure = (bin / "canrx-hub").string() + " did not tell its version";
        return result;
    }
    const std::filesystem::path symbolFolder = scratch / "symbols";
    std::filesystem::create_directories(symbolFolder);
    std::error_code copyError;
    std::filesystem::copy_file(options.symbols, symbolFolder / "SimulatedVehicle.symx", copyError);
    WriteProfiles(scratch / "config", version, windows, run, symbolFolder);
    std::filesystem::create_directories(scratch / "data");
    std::filesystem::create_directories(scratch / "runtime");
    std::filesystem::permissions(scratch / "runtime", std::filesystem::perms::owner_all);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((scratch / "config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((scratch / "data").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((scratch / "runtime").string()));
    environment.insert("LANG", "C.UTF-8");
    QStringList arguments = {"--channels", QString::number(windows)};
    if (run.traffic == Traffic::DecodedBus || run.traffic == Traffic::VehicleBus)
        arguments << "--rate" << QString::number(BusLimit / SimulatedBusPerSecond, 'f', 4);
    else if (run.traffic == Traffic::DiagnosticBus)
        arguments << "--diagnostics" << "--rate"
                  << QString::number(BusLimit / (SimulatedBusPerSecond + hub::SimulatedDiagnostics::TelegramsPerSecond), 'f', 4);
    else
        arguments << "--sequence" << QString::number(BusLimit, 'f', 0);
    if (run.traffic != Traffic::Idle)
        arguments << "--autostart";

    QProcess hub;
    hub.setChildProcessModifier(EndWithParent);
    hub.setProcessEnvironment(environment);
    hub.setProcessChannelMode(QProcess::MergedChannels);
    hub.start(QString::fromStdString((bin / "canrx-hub").string()), arguments);
    if (!hub.waitForStarted(5000)) {
        result.failure = "cannot start " + (bin / "canrx-hub").string();
        return result;
    }
    QString output;
    auto readHub = [&](int waitMs) {
        hub.waitForReadyRead(waitMs);
        output += QString::fromUtf8(hub.readAll());
    };
    // Up when every window has announced itself (its link has come up).
    static const QRegularExpression upLine(R"(window #\d+ sent PKG_CLIENT_STATE 1)");
    QElapsedTimer wait;
    wait.start();
    while (output.count(upLine) < windows && wait.elapsed() < 90000 && hub.state() == QProcess::Running)
        readHub(200);
    const pid_t hubPid = static_cast<pid_t>(hub.processId());
    std::vector<pid_t> windowPids = ChildrenOf(hubPid);
    auto stopAll = [&] {
        hub.write("quit\n");
        hub.closeWriteChannel();
        if (!hub.waitForFinished(5000))
            hub.kill();
        hub.waitForFinished(2000);
        output += QString::fromUtf8(hub.readAll());
        KillAll(windowPids);
    };
    if (output.count(upLine) < windows || int(windowPids.size()) != windows) {
        result.failure = std::to_string(output.count(upLine)) + " of " + std::to_string(windows) + " windows came up ("
                         + std::to_string(windowPids.size()) + " window processes, hub "
                         + (hub.state() == QProcess::Running ? "running" : "ended") + " after "
                         + std::to_string(wait.elapsed()) + " ms)";
        stopAll();
        // What the hub said last tells why: a window that ended, a link that failed.
        std::fprintf(stderr, "bench windows: %s; the hub's last words:\n%s\n", result.failure.c_str(),
                     output.right(1500).toUtf8().constData());
        return result;
    }
    auto sleepReading = [&](double seconds) {
        QElapsedTimer span;
        span.start();
        while (span.elapsed() < qint64(seconds * 1000))
            readHub(int(std::min<qint64>(200, qint64(seconds * 1000) - span.elapsed() + 1)));
    };
    sleepReading(options.warmupSeconds);
    std::vector<pid_t> all = windowPids;
    all.push_back(hubPid);
    std::vector<uint64_t> before;
    for (const pid_t pid : all)
        before.push_back(CpuTicks(pid).value_or(0));
    QElapsedTimer span;
    span.start();
    sleepReading(run.traffic == Traffic::Idle ? options.idleSeconds : options.seconds);
    const double elapsed = double(span.nsecsElapsed()) / 1e9;
    const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::optional<uint64_t> after = CpuTicks(all[i]);
        if (!after) {
            result.failure = i + 1 == all.size() ? "the hub ended" : "a window ended during the measurement";
            stopAll();
            return result;
        }
        const double share = 100.0 * double(*after - before[i]) / ticksPerSecond / elapsed;
        result.residentKiB += ResidentKiBOf(all[i]).value_or(0);
        result.privateKiB += PrivateResidentKiBOf(all[i]).value_or(0);
        if (i + 1 == all.size())
            result.hubShare = share;
        else
            result.windowShares.push_back(share);
    }
    result.firstWindow = ShownWindowSize(display, windowPids.front());
    stopAll();
    static const QRegularExpression countLine(R"(channel \d+: forwarded (\d+) telegrams, withheld (\d+))");
    for (auto matches = countLine.globalMatch(output); matches.hasNext();) {
        const auto match = matches.next();
        result.forwarded += match.captured(1).toULongLong();
        result.dropped += match.captured(2).toULongLong();
    }
    result.valid = true;
    return result;
}

std::vector<int> ParseCounts(const std::string& text)
{
    std::vector<int> counts;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        const int count = std::atoi(item.c_str());
        if (count < 1 || count > 16)
            return {};
        counts.push_back(count);
    }
    return counts;
}

std::string CaseNames()
{
    std::string names;
    for (const Case& c : AllCases())
        names += (names.empty() ? "" : ",") + c.name;
    return names;
}

std::string Cell(const Measurement& m, bool idle)
{
    char text[96];
    if (!m.valid)
        return "failed: " + m.failure;
    if (idle)
        std::snprintf(text, sizeof text, "%6.2f %6.2f %6.2f %8s", m.MeanWindow(), m.MaxWindow(), m.hubShare, "-");
    else
        std::snprintf(text, sizeof text, "%6.2f %6.2f %6.2f %8llu", m.MeanWindow(), m.MaxWindow(), m.hubShare,
                      static_cast<unsigned long long>(m.dropped));
    return text;
}

// The case's telegrams as the hub makes them for its first window, at the same rate.
PeerFeed PeerFeedOf(const Case& run)
{
    switch (run.traffic) {
    case Traffic::Sequence:
        return {std::make_unique<hub::SequenceSource>(BusLimit), 1.0};
    case Traffic::VehicleBus:
    case Traffic::DecodedBus:
        return {std::make_unique<hub::SimulatedBus>(1), BusLimit / SimulatedBusPerSecond};
    case Traffic::DiagnosticBus:
        return {std::make_unique<hub::SimulatedDiagnostics>(std::make_unique<hub::SimulatedBus>(1)),
                BusLimit / (SimulatedBusPerSecond + hub::SimulatedDiagnostics::TelegramsPerSecond)};
    case Traffic::Idle:
        break;
    }
    return {};
}

// Wireshark on the case's telegrams, after the row's builds, against each of them.
void ComparePeer(const Options& options, const std::string& display, const Case& run,
                 const std::vector<Measurement>& builds)
{
    const auto sized = std::find_if(builds.begin(), builds.end(), [](const Measurement& m) { return m.firstWindow; });
    if (sized == builds.end()) {
        std::printf("  wireshark: not run, canrx's window size unknown\n");
        return;
    }
    const PeerMeasurement peer =
        MeasureWireshark(display, PeerFeedOf(run), *sized->firstWindow, options.warmupSeconds, options.seconds);
    if (!peer.valid) {
        std::printf("  wireshark: failed: %s\n", peer.failure.c_str());
        return;
    }
    const double peerShare = peer.windowShare + peer.helperShare;
    std::printf("  wireshark %dx%d: %6.2f + dumpcap %5.2f = %6.2f %%, %6.1f MB (own %6.1f MB) after %llu frames\n",
                sized->firstWindow->width, sized->firstWindow->height, peer.windowShare, peer.helperShare, peerShare,
                double(peer.residentKiB) / 1024, double(peer.privateKiB) / 1024,
                static_cast<unsigned long long>(peer.frames));
    // Per frame: what each holds after its frames, over that number of frames.
    const auto perFrame = [&](std::size_t kib, uint64_t frames, std::size_t peerKib) {
        return peerKib && frames && peer.frames ? (double(kib) / double(frames)) / (double(peerKib) / double(peer.frames))
                                                : 0.0;
    };
    for (std::size_t b = 0; b < builds.size(); ++b) {
        const Measurement& m = builds[b];
        if (!m.valid)
            continue;
        const double share = m.MeanWindow() + m.hubShare;
        const double ratio = peerShare > 0 ? share / peerShare : 0;
        std::printf("  build %zu: window + hub %6.2f %%, ratio %.2f (target <= 0.33): %s; %6.1f MB (own %6.1f MB) "
                    "after %llu frames, per frame %.2f of Wireshark's resident and %.2f of its own\n",
                    b + 1, share, ratio, ratio <= 0.33 ? "ok" : "TOO COSTLY", double(m.residentKiB) / 1024,
                    double(m.privateKiB) / 1024, static_cast<unsigned long long>(m.forwarded),
                    perFrame(m.residentKiB, m.forwarded, peer.residentKiB),
                    perFrame(m.privateKiB, m.forwarded, peer.privateKiB));
    }
}

} // namespace

OptionParser BenchWindowsSyntax()
{
    OptionParser syntax("canrx-cli bench windows",
                        "a hub and N real windows on a virtual display at the bus limit; CPU share of each process");
    syntax.Value("--bin", "DIR", "a build's folder holding canrx and canrx-hub; repeat it for one column per build "
                                 "(default: this program's folder)")
        .Repeatable();
    syntax.Value("--windows", "N,N,...", "window counts (default 1,4,16)")
        .Takes("counts from 1 to 16, separated by commas")
        .Accepts([](const std::string& text) { return !ParseCounts(text).empty(); });
    syntax.Value("--cases", "NAME,...", "cases to run (default every one: " + CaseNames() + ")");
    syntax.Whole("--seconds", "S", 1, 600, "measured span (default 6)").Takes("a number of seconds from 1 to 600");
    syntax.Whole("--warmup", "S", 1, 600, "warm-up before it (default 4)").Takes("a number of seconds from 1 to 600");
    syntax.Whole("--idle-seconds", "S", 1, 600, "measured span of the idle case (default 20)")
        .Takes("a number of seconds from 1 to 600");
    syntax.Value("--lock", "FILE", "hold this lock file for each row, so that nothing else runs meanwhile");
    syntax.Value("--symbols", "FILE", "the symbol file of the decoded cases (default: the simulated vehicle's)");
    syntax.Choice("--peer", {"wireshark"},
                  "beside each case's single window, Wireshark capturing the same telegrams live from a pipe in a "
                  "window of the same size: its CPU share with dumpcap's against the window's with the hub's, and "
                  "the resident memory of both (Debian's wireshark-qt: scripts/install-deps --bench-peers)");
    return syntax;
}

int BenchWindows(const ParsedOptions& parsed)
{
    Options options;
    const std::string caseList = parsed.Text("--cases").value_or(CaseNames());
    options.symbols = parsed.Text("--symbols").value_or(CANRX_EXAMPLE_SYMBOLS);
    for (const std::string& bin : parsed.All("--bin"))
        options.bins.emplace_back(bin);
    if (const auto counts = parsed.Text("--windows"))
        options.windowCounts = ParseCounts(*counts);
    if (const auto seconds = parsed.Whole("--seconds"))
        options.seconds = double(*seconds);
    if (const auto seconds = parsed.Whole("--warmup"))
        options.warmupSeconds = double(*seconds);
    if (const auto seconds = parsed.Whole("--idle-seconds"))
        options.idleSeconds = double(*seconds);
    if (const auto lock = parsed.Text("--lock"))
        options.lockPath = *lock;
    options.wireshark = parsed.Text("--peer") == "wireshark";
    std::stringstream names(caseList);
    for (std::string name; std::getline(names, name, ',');) {
        const auto found = std::find_if(AllCases().begin(), AllCases().end(), [&](const Case& c) { return c.name == name; });
        if (found == AllCases().end()) {
            std::fprintf(stderr, "bench windows: unknown case '%s' (cases: %s)\n", name.c_str(), CaseNames().c_str());
            return ExitUsage;
        }
        options.cases.push_back(*found);
    }
    if (options.bins.empty())
        options.bins.push_back(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));
    for (const auto& bin : options.bins)
        for (const char* program : {"canrx", "canrx-hub"})
            if (::access((bin / program).c_str(), X_OK) != 0) {
                std::fprintf(stderr, "bench windows: %s is missing\n", (bin / program).c_str());
                return ExitFailed;
            }
    if (!std::filesystem::exists(options.symbols)) {
        std::fprintf(stderr, "bench windows: symbol file %s is missing (--symbols FILE)\n", options.symbols.c_str());
        return ExitFailed;
    }
    VirtualDisplay display;
    if (std::string error; !display.Start(error)) {
        std::printf("bench windows: skipped: %s\n", error.c_str());
        return ExitSuccess;
    }

    std::printf("bench windows: hub and windows on Xvfb %s (%s), %.0f telegrams/s per window, "
                "CPU share in %% of one core over %.0f s (idle %.0f s) after %.0f s warm-up\n",
                display.Name().c_str(), ScreenSize, BusLimit, options.seconds, options.idleSeconds, options.warmupSeconds);
    for (std::size_t b = 0; b < options.bins.size(); ++b)
        std::printf("  build %zu: %s\n", b + 1, options.bins[b].c_str());
    std::printf("columns per build: window mean, window max, hub, dropped (telegrams the hub withheld)\n");
    bool peer = options.wireshark;
    if (std::string why; peer && !WiresharkInstalled(why)) {
        std::printf("no peer: %s; canrx's figures alone\n", why.c_str());
        peer = false;
    }
    if (peer)
        std::printf("each case's single window against Wireshark (-k -S -l -i -) fed the same telegrams as a pcap "
                    "stream, its window of the same size: CPU %% of one core of window + hub and of Wireshark + "
                    "dumpcap, their ratio (target <= 0.33), resident memory of both at the end\n");
    std::string header = "case                 N  ";
    for (std::size_t b = 0; b < options.bins.size(); ++b) {
        char column[64];
        std::snprintf(column, sizeof column, "| build %-2zu  win%%   max%%   hub%%  dropped ", b + 1);
        header += column;
    }
    std::printf("%s\n", header.c_str());
    std::fflush(stdout);
    bool allValid = true;
    for (const Case& run : options.cases) {
        const bool idle = run.traffic == Traffic::Idle;
        for (const int windows : options.windowCounts) {
            if (idle && windows != options.windowCounts.front())
                continue;  // an idle window costs the same beside others
            char lead[32];
            std::snprintf(lead, sizeof lead, "%-19s %2d  ", run.name.c_str(), windows);
            std::string line = lead;
            // One hold for the row: the builds compared in it run back to back.
            const FileLock lock(options.lockPath);
            std::vector<Measurement> builds;
            for (const auto& bin : options.bins) {
                builds.push_back(RunOnce(options, bin, display.Name(), run, windows));
                allValid = allValid && builds.back().valid;
                line += "|          " + Cell(builds.back(), idle) + " ";
            }
            std::printf("%s\n", line.c_str());
            if (peer && windows == 1 && !idle)
                ComparePeer(options, display.Name(), run, builds);
            std::fflush(stdout);
        }
    }
    return allValid ? ExitSuccess : ExitFailed;
}

} // namespace canrx::cli

// canrx-hub: a stand-in for the suite's main application. Serves receive windows on
// 127.0.0.1 with telegrams from a simulated vehicle bus, a counting sequence, a replayed
// log or a SocketCAN interface, and starts one window per channel unless told
// not to (--no-launch).

#include "app/Version.h"
#include "hub/HubServer.h"
#include "hub/ReplayLog.h"
#include "hub/SocketCanSocket.h"
#include "hub/WindowLauncher.h"
#include "platform/OptionParser.h"
#include "platform/ProgramBoundary.h"

#include <boost/asio/io_context.hpp>

#include <csignal>
#include <cstdio>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using canrx::OptionParser;
using canrx::ParsedOptions;

// Declares every option with its range and help text; Run parses against it, and UsageError and
// --help print its usage.
OptionParser HubSyntax()
{
    OptionParser syntax("canrx-hub", "a stand-in for the suite's main application: serves receive windows on "
                                     "127.0.0.1 and starts one per channel");
    syntax.Group("options");
    syntax.Whole("--port", "N", 0, 65535, "listen on this port (default: a free one, printed)");
    syntax.Whole("--channels", "N", 1, 16, "number of CAN channels, one window each (default 1)");
    syntax.Value("--replay", "FILE",
                 "replay a log of any format canrx reads, with its own timing, instead of the simulated bus: "
                 "one channel (and window) per channel of the log");
    syntax.Value("--trace", "FILE", "the same as --replay");
    syntax.Value("--candump", "FILE", "the same as --replay");
    syntax.Switch("--loop", "replay the log again after its end");
    syntax.Value("--socketcan", "IFACE[,IFACE...]",
                 "read CAN interfaces (can0, vcan0, ...), one channel each, instead of the simulated bus")
        .Repeatable()
        .Takes("interface names (can0, or can0,can1)")
        .Accepts([](const std::string& names) {
            // Rejects empty names: a leading or trailing comma and two commas in a row all fail,
            // so the split in Run never produces an empty interface name.
            return !names.empty() && names.front() != ',' && names.back() != ','
                   && names.find(",,") == std::string::npos;
        });
    syntax.Number("--sequence", "N", 1, 1e7,
                  "send N telegrams per second (identifier 0x100, DLC 8) whose data bytes 0-3 count up "
                  "(little-endian), instead of the simulated bus");
    syntax.Switch("--diagnostics", "add UDS, OBD-II and J1939 sessions to the simulated bus");
    syntax.Number("--rate", "FACTOR", 0.001, 1e6, "run the source faster (>1) or slower (<1) than real time");
    syntax.Switch("--flood", "send telegrams as fast as each link takes them");
    // Up to 10^18 telegrams, which fits the whole value parsed.
    syntax.Whole("--count", "N", 1, 1'000'000'000'000'000, "stop each channel's source after N telegrams");
    syntax.Switch("--autostart", "start the controller as soon as a window is served");
    syntax.Value("--name", "TEXT", "the name the hub gives itself (default canrx-hub)");
    syntax.Switch("--no-launch", "start no window; windows, tests or benchmarks connect themselves");
    syntax.Switch("--version", "print the version and end");
    syntax.Epilogue("commands on standard input: start, stop, pause, continue, bus-off, recover, close,\n"
                    "  query-close, front, theme CODE, name TEXT, status, help, quit,\n"
                    "  filter off|pass ID...|block ID...   identifier filter to every channel and window\n"
                    "  trigger off|id ID|error-frame|overrun [after N] [stop-controller]\n"
                    "                                      trigger to every channel and window\n"
                    "  host NAME VALUE                     station host and its value to every window\n"
                    "exit status: 0 after quit; 1 when a replayed file cannot be read, an interface not\n"
                    "  opened, the port not taken or a window not started; 2 a usage error, with this\n"
                    "  text on standard error.");
    return syntax;
}

int UsageError(const OptionParser& syntax, const std::string& error)
{
    // The error first, then the full usage, all on standard error, with exit status 2.
    std::fprintf(stderr, "canrx-hub: %s\n%s", error.c_str(), syntax.Usage().c_str());
    return 2;
}

// The log to replay, each of its channels for a channel of the hub; false (message
// printed) when it cannot be read. The good part is replayed, and whoever watches is
// told what was left out.
bool ReadReplay(const std::string& path, canrx::hub::HubOptions& options)
{
    // Notes are printed even when the read then fails with an error.
    canrx::hub::ReplayLog log = canrx::hub::ReadReplayLog(path);
    for (const std::string& note : log.notes)
        std::fprintf(stderr, "canrx-hub: %s\n", note.c_str());
    if (!log.error.empty()) {
        std::fprintf(stderr, "canrx-hub: %s\n", log.error.c_str());
        return false;
    }
    std::size_t count = 0;
    for (const canrx::hub::ReplayChannel& channel : log.channels)
        count += channel.records->size();
    // The count is printed only when notes say something was left out, in the singular for one
    // record and in the plural otherwise.
    if (!log.notes.empty() && count == 1)
        std::fprintf(stderr, "canrx-hub: replaying the 1 record read from %s\n", path.c_str());
    else if (!log.notes.empty())
        std::fprintf(stderr, "canrx-hub: replaying the %zu records read from %s\n", count, path.c_str());
    options.replay = std::move(log.channels);
    options.replayFirstMicros = log.firstMicros;
    options.replayLastMicros = log.lastMicros;
    return true;
}

int Run(int argc, char** argv)
{
    // Line-buffered so that each printed line, such as the port or a started window, shows up at
    // once even when standard output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const OptionParser syntax = HubSyntax();
    const ParsedOptions parsed = syntax.Parse(std::vector<std::string>(argv + 1, argv + argc));
    // Help is answered before parse errors are reported, on standard output with status 0.
    if (parsed.HelpAsked()) {
        std::fputs(syntax.Usage().c_str(), stdout);
        return 0;
    }
    if (!parsed.Error().empty())
        return UsageError(syntax, parsed.Error());
    if (parsed.Has("--version")) {
        std::fputs(canrx::VersionLine("canrx-hub").c_str(), stdout);
        return 0;
    }

    canrx::hub::HubOptions options;
    // Options not given keep HubOptions' defaults; the parser's ranges keep the casts in range, so
    // --port is at most 65535 and --channels at most 16.
    options.port = static_cast<uint16_t>(parsed.Whole("--port").value_or(options.port));
    options.channels = static_cast<std::size_t>(parsed.Whole("--channels").value_or(options.channels));
    options.rate = parsed.Number("--rate").value_or(options.rate);
    options.count = parsed.Whole("--count");
    options.sequence = parsed.Number("--sequence");
    options.loop = parsed.Has("--loop");
    options.flood = parsed.Has("--flood");
    options.autostart = parsed.Has("--autostart");
    options.diagnostics = parsed.Has("--diagnostics");
    options.name = parsed.Text("--name").value_or(options.name);
    const bool launch = !parsed.Has("--no-launch");
    std::vector<std::string> socketCan;
    // --socketcan may repeat and each may hold a comma list: --socketcan can0,can1 --socketcan
    // vcan0 gives three names in that order.
    for (const std::string& names : parsed.All("--socketcan")) {
        std::stringstream list(names);
        for (std::string name; std::getline(list, name, ',');)
            socketCan.push_back(name);
    }
    // More than one of the three is a usage error, even when they name the same file.
    const int replays = int(parsed.Has("--replay")) + int(parsed.Has("--trace")) + int(parsed.Has("--candump"));
    if (replays > 1)
        return UsageError(syntax, "--replay, --trace and --candump do not go together: the hub replays one file");
    // After the check above, at most one of these is set, so at most one file is read; a failed
    // read ends with status 1.
    for (const char* option : {"--replay", "--trace", "--candump"})
        if (const auto path = parsed.Text(option); path && !ReadReplay(*path, options))
            return 1;

    // Checked before any socket is opened, so a usage error opens nothing.
    if (!socketCan.empty() && options.flood)
        return UsageError(syntax, "--flood does not go with --socketcan: a live bus sets its own pace");
    // Interfaces are opened in the order given; the first that fails ends the program with status
    // 1 and its message on standard error.
    for (const std::string& name : socketCan) {
        const auto opened = canrx::hub::OpenCanSocket(name);
        if (opened.descriptor < 0) {
            std::fprintf(stderr, "canrx-hub: %s\n", opened.error.c_str());
            return 1;
        }
        if (!opened.note.empty())
            std::fprintf(stderr, "canrx-hub: %s\n", opened.note.c_str());
        // The empty reader makes the source use recvmsg.
        options.socketCan.push_back({name, opened.descriptor, {}});
    }

    // With SIGPIPE ignored, a write to a window that has gone fails with an error instead of
    // ending the hub.
    std::signal(SIGPIPE, SIG_IGN);
    // Ignoring SIGCHLD also lets the kernel reap ended windows, so none linger as zombies.
    std::signal(SIGCHLD, SIG_IGN);  // windows end on their own; nobody waits for them
    boost::asio::io_context io;
    canrx::hub::HubServer server(io, options);
    // Listen comes before any launch, so the port handed to windows is the one actually taken,
    // including a free one picked when --port was not given.
    if (!server.Listen())
        return 1;
    if (launch) {
        const auto program = canrx::hub::WindowProgram();
        // One window per channel, each told the server's port and its own station record.
        for (const auto& channel : server.Channels()) {
            std::string error;
            if (!canrx::hub::LaunchWindow(program, canrx::hub::WindowArguments(channel->Station(), server.Port()),
                                          error)) {
                std::fprintf(stderr,
                             "canrx-hub: cannot start the receive window: %s\n"
                             "(build canrx beside canrx-hub, or use --no-launch and start windows yourself)\n",
                             error.c_str());
                // The first window that cannot be started ends the hub with status 1.
                return 1;
            }
            std::printf("started window for channel %u: %s\n", channel->Station().channelIndex, program.c_str());
        }
    }
    // Commands are set up to be read before io.run, which then runs the server, the sources and
    // the command input until the context has no more work.
    server.ReadCommands();
    io.run();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return canrx::RunAtBoundary("canrx-hub", [&] { return Run(argc, argv); });
}

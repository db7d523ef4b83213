// canrx-hub: a stand-in for the suite's main application. Serves receive windows on
// 127.0.0.1 with telegrams from a simulated vehicle bus, a counting sequence, a replayed
// log or a SocketCAN interface, and starts one window per channel unless told
// not to (--no-launch).

#include "app/Version.h"
#include "hub/HubServer.h"
#include "hub/ReplayLog.h"
#include "hub/SocketCanSocket.h"
#include "hub/WindowLauncher.h"
#include "platform/ProgramBoundary.h"

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// On standard output when asked for (--help), else on standard error after a usage error.
void PrintUsage(FILE* to)
{
    std::fprintf(to,
                 "usage: canrx-hub [options]\n"
                 "  --port N        listen on this port (default: a free one, printed)\n"
                 "  --channels N    number of CAN channels, one window each (default 1)\n"
                 "  --replay FILE   replay a log of any format canrx reads, with its own timing, instead\n"
                 "                  of the simulated bus: one channel (and window) per channel of the log\n"
                 "  --trace FILE, --candump FILE   the same as --replay\n"
                 "  --loop          replay the log again after its end\n"
                 "  --socketcan IFACE[,IFACE...]  read CAN interfaces (can0, vcan0, ...), one channel each,\n"
                 "                  instead of the simulated bus\n"
                 "  --sequence N    send N telegrams per second (identifier 0x100, DLC 8) whose data\n"
                 "                  bytes 0-3 count up (little-endian), instead of the simulated bus\n"
                 "  --rate FACTOR   run the source faster (>1) or slower (<1) than real time\n"
                 "  --flood         send telegrams as fast as each link takes them\n"
                 "  --count N       stop each channel's source after N telegrams\n"
                 "  --autostart     start the controller as soon as a window is served\n"
                 "  --name TEXT     the name the hub gives itself (default canrx-hub)\n"
                 "  --no-launch     start no window; windows, tests or benchmarks connect themselves\n"
                 "  --help          print this text and end\n"
                 "  --version       print the version and end\n"
                 "commands on standard input: start, stop, pause, continue, bus-off, recover, close,\n"
                 "  query-close, front, theme CODE, name TEXT, status, help, quit,\n"
                 "  filter off|pass ID...|block ID...   identifier filter to every channel and window\n"
                 "  trigger off|id ID|error-frame|overrun [after N] [stop-controller]\n"
                 "                                      trigger to every channel and window\n"
                 "  host NAME VALUE                     station host and its value to every window\n"
                 "exit status: 0 after quit; 1 when a replayed file cannot be read, an interface not\n"
                 "  opened, the port not taken or a window not started; 2 a usage error, with this\n"
                 "  text on standard error.\n");
}

int UsageError()
{
    PrintUsage(stderr);
    return 2;
}

bool ParseNumber(const std::string& text, double minimum, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && value >= minimum;
}

int Run(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    canrx::hub::HubOptions options;
    bool launch = true;
    std::vector<std::string> socketCan;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()
        || std::find(arguments.begin(), arguments.end(), "-h") != arguments.end()) {
        PrintUsage(stdout);
        return 0;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        auto value = [&](double minimum, double maximum, double& number) {
            if (i + 1 >= arguments.size() || !ParseNumber(arguments[i + 1], minimum, number) || number > maximum) {
                std::fprintf(stderr, "canrx-hub: %s needs a number from %g to %g\n", option.c_str(), minimum, maximum);
                return false;
            }
            ++i;
            return true;
        };
        double number = 0;
        if (option == "--port") {
            if (!value(0, 65535, number))
                return UsageError();
            options.port = static_cast<uint16_t>(number);
        } else if (option == "--channels") {
            if (!value(1, 16, number))
                return UsageError();
            options.channels = static_cast<std::size_t>(number);
        } else if (option == "--rate") {
            if (!value(0.001, 1e6, number))
                return UsageError();
            options.rate = number;
        } else if (option == "--count") {
            if (!value(1, 1e15, number))
                return UsageError();
            options.count = static_cast<uint64_t>(number);
        } else if ((option == "--replay" || option == "--trace" || option == "--candump") && i + 1 < arguments.size()) {
            // Any log the format table reads, told by its content; the good part is
            // replayed, and whoever watches is told what was left out.
            const std::string path = arguments[++i];
            canrx::hub::ReplayLog log = canrx::hub::ReadReplayLog(path);
            for (const std::string& note : log.notes)
                std::fprintf(stderr, "canrx-hub: %s\n", note.c_str());
            if (!log.error.empty()) {
                std::fprintf(stderr, "canrx-hub: %s\n", log.error.c_str());
                return 1;
            }
            std::size_t count = 0;
            for (const canrx::hub::ReplayChannel& channel : log.channels)
                count += channel.records->size();
            if (!log.notes.empty())
                std::fprintf(stderr, "canrx-hub: replaying the %zu records read from %s\n", count, path.c_str());
            options.replay = std::move(log.channels);
            options.replayFirstMicros = log.firstMicros;
            options.replayLastMicros = log.lastMicros;
        } else if (option == "--socketcan" && i + 1 < arguments.size()) {
            std::stringstream names(arguments[++i]);
            for (std::string name; std::getline(names, name, ',');)
                socketCan.push_back(name);
            if (socketCan.empty() || std::find(socketCan.begin(), socketCan.end(), "") != socketCan.end()) {
                std::fprintf(stderr, "canrx-hub: --socketcan needs interface names (can0, or can0,can1)\n");
                return UsageError();
            }
        } else if (option == "--sequence") {
            if (!value(1, 1e7, number))
                return UsageError();
            options.sequence = number;
        } else if (option == "--loop") {
            options.loop = true;
        } else if (option == "--flood") {
            options.flood = true;
        } else if (option == "--autostart") {
            options.autostart = true;
        } else if (option == "--no-launch") {
            launch = false;
        } else if (option == "--name" && i + 1 < arguments.size()) {
            options.name = arguments[++i];
        } else if (option == "--version") {
            std::fputs(canrx::VersionLine("canrx-hub").c_str(), stdout);
            return 0;
        } else {
            std::fprintf(stderr, "canrx-hub: unknown option '%s'\n", option.c_str());
            return UsageError();
        }
    }

    if (!socketCan.empty() && options.flood) {
        std::fprintf(stderr, "canrx-hub: --flood does not go with --socketcan: a live bus sets its own pace\n");
        return UsageError();
    }
    for (const std::string& name : socketCan) {
        const auto opened = canrx::hub::OpenCanSocket(name);
        if (opened.descriptor < 0) {
            std::fprintf(stderr, "canrx-hub: %s\n", opened.error.c_str());
            return 1;
        }
        if (!opened.note.empty())
            std::fprintf(stderr, "canrx-hub: %s\n", opened.note.c_str());
        options.socketCan.push_back({name, opened.descriptor, {}});
    }

    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGCHLD, SIG_IGN);  // windows end on their own; nobody waits for them
    boost::asio::io_context io;
    canrx::hub::HubServer server(io, options);
    if (!server.Listen())
        return 1;
    if (launch) {
        const auto program = canrx::hub::WindowProgram();
        for (const auto& channel : server.Channels()) {
            std::string error;
            if (!canrx::hub::LaunchWindow(program, canrx::hub::WindowArguments(channel->Station(), server.Port()),
                                          error)) {
                std::fprintf(stderr,
                             "canrx-hub: cannot start the receive window: %s\n"
                             "(build canrx beside canrx-hub, or use --no-launch and start windows yourself)\n",
                             error.c_str());
                return 1;
            }
            std::printf("started window for channel %u: %s\n", channel->Station().channelIndex, program.c_str());
        }
    }
    server.ReadCommands();
    io.run();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return canrx::RunAtBoundary("canrx-hub", [&] { return Run(argc, argv); });
}

/*
 * Builds a window's command line from a station record, finds the window program next to the
 * running executable, and starts it with posix_spawn without waiting for it to end.
 */
#include "WindowLauncher.h"

#include "link/LinkPackage.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace canrx::hub {

std::vector<std::string> WindowArguments(const StationRecord& station, uint16_t port)
{
    // The order here is the order of the fields in /StartOps; the numbers are written as decimal
    // text.
    const std::string fields[] = {station.host,
                                  std::to_string(port),
                                  std::to_string(station.interfaceKind),
                                  station.firstText,
                                  station.serialText,
                                  station.deviceName,
                                  station.fourthText,
                                  std::to_string(station.channelIndex),
                                  std::to_string(station.canFd)};
    std::string startOps = "/StartOps=";
    for (std::size_t i = 0; i < std::size(fields); ++i)
        startOps += (i ? "\t" : "") + fields[i];
    return {startOps, std::string("/VersionGuid=") + InterfaceVersionGuid};
}

std::filesystem::path WindowProgram()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the program is looked for in the current directory
    // instead.
    return (error ? std::filesystem::current_path() : self.parent_path()) / "canrx";
}

bool LaunchWindow(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  std::string& error)
{
    // Checked beforehand so that a missing or non-executable program is reported here with errno's
    // reason.
    if (::access(program.c_str(), X_OK) != 0) {
        error = program.string() + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> all = {program.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must stay alive until posix_spawn returns; data()
    // gives the non-const pointers argv needs.
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0) {
        error = program.string() + ": " + std::strerror(result);
        return false;
    }
    // The child's pid is not kept; main ignores SIGCHLD, so ended windows are reaped without a
    // wait.
    return true;
}

} // namespace canrx::hub

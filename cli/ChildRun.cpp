/*
 * Starts benchmark children with posix_spawnp, their output silenced and their environment this
 * process's with overrides applied. RunChild then waits for one to end, for its wall time and peak
 * resident memory, while the /proc readers measure processes still running. CpuTicks takes CPU
 * time from stat, ResidentKiBOf and PrivateResidentKiBOf take memory from status, and ChildrenOf
 * scans every process for its parent id. StatFields serves both stat readers, so a command name
 * holding spaces or parentheses cannot shift the fields they count.
 */
#include "cli/ChildRun.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace canrx::cli {

namespace {

// This program's environment with the settings over it, in the form exec takes.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The name keeps its '=' so that a setting "PATH=..." does not replace "PATHX=...". An
        // entry without '=' gives npos + 1, which is 0, and so an empty name that every setting
        // starts with.
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& setting : settings)
            replaced = replaced || setting.starts_with(name);
        if (!replaced)
            result.push_back(text);
    }
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

// The pointers point into `texts` and stay valid only while it lives unchanged; exec wants char*,
// hence the const_cast, and needs the closing null.
std::vector<char*> Pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

pid_t StartChild(const std::vector<std::string>& arguments, const ChildStart& how)
{
    // Held in a named vector because envp points into its strings until the spawn has returned.
    const std::vector<std::string> environment = EnvironmentWith(how.environment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (how.standardInput >= 0)
        posix_spawn_file_actions_adddup2(&actions, how.standardInput, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    // posix_spawnp looks argv[0] up on PATH when it holds no slash; the file actions run in the
    // child before the program starts.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

std::optional<ChildUsage> RunChild(const std::vector<std::string>& arguments)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = StartChild(arguments);
    if (child < 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    // wait4 also reaps the child and fills in its rusage; a signal interrupting the wait retries
    // it, and any other error gives up.
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return std::nullopt;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status))
        return std::nullopt;
    // On Linux ru_maxrss is counted in KiB, so it goes into peakKiB unscaled.
    return ChildUsage{std::chrono::duration<double>(end - start).count(), static_cast<std::size_t>(usage.ru_maxrss),
                      WEXITSTATUS(status)};
}

std::filesystem::path ThisProgram()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}

namespace {

// The fields of /proc/<pid>/stat after the command name (which may hold spaces), the
// state first.
std::optional<std::istringstream> StatFields(const std::filesystem::path& stat)
{
    std::ifstream file(stat);
    std::string text;
    if (!std::getline(file, text) || text.rfind(')') == std::string::npos)
        return std::nullopt;
    // The last ')' ends the command name even if the name holds ')'; skipping it and the space
    // starts the stream at the state, field 3.
    return std::istringstream(text.substr(text.rfind(')') + 2));
}

} // namespace

std::optional<uint64_t> CpuTicks(pid_t pid)
{
    auto fields = StatFields("/proc/" + std::to_string(pid) + "/stat");
    if (!fields)
        return std::nullopt;
    std::string field;
    uint64_t utime = 0;
    // Fields are counted from 3 as the stream starts there; field 14 (utime) is the 12th token
    // read and field 15 (stime) the 13th, both in clock ticks.
    for (int index = 3; *fields >> field; ++index) {
        if (index == 14)
            utime = std::stoull(field);
        if (index == 15)
            return utime + std::stoull(field);
    }
    return std::nullopt;
}

std::optional<std::size_t> ResidentKiBOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);)
        if (line.starts_with("VmRSS:"))
            return static_cast<std::size_t>(std::stoull(line.substr(6)));
    return std::nullopt;
}

std::optional<std::size_t> PrivateResidentKiBOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::optional<std::size_t> kib;
    for (std::string line; std::getline(file, line);)
        if (line.starts_with("RssAnon:") || line.starts_with("RssShmem:"))
            kib = kib.value_or(0) + static_cast<std::size_t>(std::stoull(line.substr(line.find(':') + 1)));
    return kib;
}

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the numeric entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        auto fields = StatFields(entry.path() / "stat");
        std::string state;
        long ppid = 0;
        // A process that ends between listing and reading fails here and is skipped.
        if (fields && *fields >> state >> ppid && ppid == parent)
            children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

} // namespace canrx::cli

#pragma once
// Runs a command line through the shell as a user would and collects its exit status
// and everything it printed on standard output and standard error.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace canrx::test {

struct CommandRun {
    int status = -1;     // the exit code; -1 when the program did not end by itself
    std::string output;  // standard output and standard error
};

inline CommandRun RunCommand(const std::string& commandLine)
{
    CommandRun run;
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// canrx-cli with the given arguments, in English whatever the desktop's language (the
// tests that use it define CANRX_CLI_PATH).
#ifdef CANRX_CLI_PATH
inline CommandRun Cli(const std::string& arguments)
{
    return RunCommand(std::string(CANRX_CLI_PATH) + " --lang en " + arguments);
}
#endif

} // namespace canrx::test

#pragma once
// canrx-cli as a process: its exit status and what it printed.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace canrx::test {

struct CliRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

inline CliRun Cli(const std::string& arguments)
{
    CliRun run;
    FILE* pipe = ::popen((std::string(CANRX_CLI_PATH) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace canrx::test

#pragma once
// Programs a benchmark runs as processes of their own, as a user runs them: one run to
// its end with its wall time and its peak resident memory as the kernel counts it, or
// one started to measure while it runs. The kernel starts a child's peak from the size
// of the process that started it, so a benchmark keeps itself small before it runs one.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace canrx::cli {

struct ChildUsage {
    double seconds = 0;
    std::size_t peakKiB = 0;
    int exitStatus = 0;
};

struct ChildStart {
    // NAME=VALUE settings over this program's environment.
    std::vector<std::string> environment;
    // The child's standard input (a pipe's end, say); -1: /dev/null.
    int standardInput = -1;
};

// Starts `arguments` (the program looked up on PATH unless it names a path), its standard
// output and error going to /dev/null; -1 when it could not start.
pid_t StartChild(const std::vector<std::string>& arguments, const ChildStart& how = {});

// Runs it to its end. Nothing when it could not start or a signal ended it.
std::optional<ChildUsage> RunChild(const std::vector<std::string>& arguments);

// This program's own file, to run another of its commands; empty when unknown.
std::filesystem::path ThisProgram();

// What the kernel counts of a running process: CPU time so far in clock ticks (user and
// system), and resident memory now; nothing once it is gone.
std::optional<uint64_t> CpuTicks(pid_t pid);
std::optional<std::size_t> ResidentKiBOf(pid_t pid);
// The part of it that is the process's own (anonymous and shared-memory pages), not the
// program's and libraries' files that every process running them shares.
std::optional<std::size_t> PrivateResidentKiBOf(pid_t pid);
// The processes `parent` started.
std::vector<pid_t> ChildrenOf(pid_t parent);

} // namespace canrx::cli

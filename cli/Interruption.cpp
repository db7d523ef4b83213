/*
 * One handler for SIGINT, SIGTERM and SIGHUP removes temporary files, prints the current
 * interruption message and exits with 128 plus the signal. SetInterruptedOutput swaps in a message
 * naming the output through two buffers and an atomic index.
 */
#include "cli/Interruption.h"

#include "platform/FileIo.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace canrx::cli {

namespace {

// Two message buffers, so that the handler never reads one that is being rewritten: the
// next message goes into the other and is then made current.
constexpr std::size_t MessageBytes = 4200;
char g_messages[2][MessageBytes] = {"canrx-cli: interrupted\n", "canrx-cli: interrupted\n"};
std::atomic<int> g_current{0};

void OnInterruption(int signal)
{
    RemoveTemporaryFilesNow();
    // Reads whichever buffer the index names, since SetInterruptedOutput writes only the other one
    // before switching.
    const char* message = g_messages[g_current.load()];
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, std::strlen(message));
    ::_exit(128 + signal);
}

} // namespace

void WatchInterruptions()
{
    struct sigaction action {};
    action.sa_handler = OnInterruption;
    sigemptyset(&action.sa_mask);
    // Blocking all three signals while the handler runs keeps a second one from entering it
    // midway.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void SetInterruptedOutput(const std::filesystem::path& output)
{
    std::string message = output.empty() ? std::string("canrx-cli: interrupted\n")
                                         : "canrx-cli: interrupted; " + output.string() + " was left as it was\n";
    // A message that would not fit with its terminator falls back to one without the path.
    if (message.size() >= MessageBytes)
        message = "canrx-cli: interrupted; the output was left as it was\n";
    const int next = 1 - g_current.load();
    std::memcpy(g_messages[next], message.c_str(), message.size() + 1);
    g_current.store(next);
}

} // namespace canrx::cli

#pragma once
// The outermost frame of each program's main: whatever escapes the program (a file
// system error, memory running out) ends it with one line naming the reason and exit
// code 1, instead of an abort with a core dump. A write beyond the file-size limit
// (`ulimit -f`) would end the program by SIGXFSZ, leaving a half-written temporary file
// and no word; with the signal ignored it fails with EFBIG and is reported like any
// other failed write.
//
// What a program printed is only delivered once standard output is flushed and closed:
// a full disk or a closed pipe (`--help > /dev/full`) shows only then. A program whose
// output was lost says so and ends with 1, never with 0.

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>

namespace canrx {

// Flushes and closes standard output; false (the reason printed) when what was
// written there did not all arrive.
inline bool CloseStandardOutput(const char* program)
{
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    int error = errno;
    if (flushed && !failedBefore) {
        // A program started with its standard output closed had nothing delivered to lose.
        if (std::fclose(stdout) == 0 || errno == EBADF)
            return true;
        error = errno;
    }
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", program,
                 error ? std::strerror(error) : "some of it could not be written");
    return false;
}

inline int RunAtBoundary(const char* program, const std::function<int()>& run)
{
    std::signal(SIGXFSZ, SIG_IGN);
    int status = 1;
    try {
        status = run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
        status = 1;
    }
    if (!CloseStandardOutput(program) && status == 0)
        status = 1;
    return status;
}

} // namespace canrx

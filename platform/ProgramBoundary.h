#pragma once
// The outermost frame of each program's main: whatever escapes the program (a file
// system error, memory running out) ends it with one line naming the reason and exit
// code 1, instead of an abort with a core dump. A write beyond the file-size limit
// (`ulimit -f`) would end the program by SIGXFSZ, leaving a half-written temporary file
// and no word; with the signal ignored it fails with EFBIG and is reported like any
// other failed write.

#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>

namespace canrx {

inline int RunAtBoundary(const char* program, const std::function<int()>& run)
{
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
        return 1;
    }
}

} // namespace canrx

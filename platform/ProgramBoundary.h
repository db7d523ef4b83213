#pragma once
// The outermost frame of each program's main: whatever escapes the program (a file
// system error, memory running out) ends it with one line naming the reason and exit
// code 1, instead of an abort with a core dump.

#include <cstdio>
#include <exception>
#include <functional>

namespace canrx {

inline int RunAtBoundary(const char* program, const std::function<int()>& run)
{
    try {
        return run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
        return 1;
    }
}

} // namespace canrx

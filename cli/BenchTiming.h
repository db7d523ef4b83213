#pragma once
// Timing a benchmark pass robustly against a busy machine.

#include "cli/Commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace canrx::cli {

// Runs the pass until at least the given time went by; returns the median nanoseconds
// per pass, so that a moment in which the machine does something else does not decide.
template <typename Pass>
double NanosecondsPerPass(double seconds, Pass pass)
{
    using Clock = std::chrono::steady_clock;
    pass();  // warm up
    std::vector<double> passes;
    const auto start = Clock::now();
    auto now = start;
    do {
        const auto before = now;
        pass();
        now = Clock::now();
        passes.push_back(std::chrono::duration<double, std::nano>(now - before).count());
    } while (std::chrono::duration<double>(now - start).count() < seconds);
    std::nth_element(passes.begin(), passes.begin() + static_cast<long>(passes.size() / 2), passes.end());
    return passes[passes.size() / 2];
}

// The seconds of "[--seconds S]", 1 when not given; nothing (after printing the usage
// line) for any other argument.
inline std::optional<double> SecondsOption(const Arguments& arguments, const char* usage)
{
    double seconds = 1.0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--seconds" && i + 1 < arguments.size()) {
            seconds = std::atof(arguments[++i].c_str());
        } else {
            std::fprintf(stderr, "usage: %s\n", usage);
            return std::nullopt;
        }
    }
    return seconds;
}

} // namespace canrx::cli

#pragma once
// Timing a benchmark pass robustly against a busy machine.

#include <algorithm>
#include <chrono>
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

} // namespace canrx::cli

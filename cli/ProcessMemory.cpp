/*
 * Reads resident sizes from the process's status file under /proc and resets the peak through
 * clear_refs.
 */
#include "cli/ProcessMemory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace canrx::cli {

namespace {

std::size_t StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        // A line such as "VmRSS:   1234 kB" gives 1234, because strtoull skips the blanks and
        // stops at the unit. A missing field or file gives 0.
        if (line.rfind(prefix, 0) == 0)
            return std::strtoull(line.c_str() + prefix.size(), nullptr, 10);
    }
    return 0;
}

} // namespace

std::size_t ResidentKiB()
{
    return StatusKiB("VmRSS");
}

std::size_t PeakResidentKiB()
{
    return StatusKiB("VmHWM");
}

bool ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

} // namespace canrx::cli

#pragma once
// The process's resident memory as the kernel counts it, for the benchmarks that report
// what an operation costs: now, at its peak, and a restart of the peak before a step.

#include <cstddef>

namespace canrx::cli {

std::size_t ResidentKiB();
std::size_t PeakResidentKiB();
// Sets the peak back to the resident size now; false where the kernel does not allow it.
bool ResetPeakResident();

} // namespace canrx::cli

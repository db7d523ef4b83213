#pragma once
// Starts one receive window per channel with the command line a window expects: each
// option one argument, "/StartOps=" with the nine TAB-separated fields and
// "/VersionGuid=" with the interface version.

#include "link/StationRecord.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace canrx::hub {

std::vector<std::string> WindowArguments(const StationRecord& station, uint16_t port);

// The window program beside the hub's own executable.
std::filesystem::path WindowProgram();

// Starts the program; false with a reason when it cannot be started.
bool LaunchWindow(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  std::string& error);

} // namespace canrx::hub

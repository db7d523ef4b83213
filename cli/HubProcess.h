#pragma once
// Starts a canrx-hub beside canrx-cli for the link benchmarks and learns the port it
// listens on from its first lines.

#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <string>

namespace canrx::cli {

// canrx-hub in the folder of this program.
std::string HubPath();

// Starts the hub with the given arguments; the port it listens on, or 0 with the reason
// printed (the process is then killed).
uint16_t StartHub(QProcess& hub, const std::string& path, const QStringList& arguments, const char* who);

} // namespace canrx::cli

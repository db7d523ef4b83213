#pragma once
// The main application's display name: one process-wide text, empty at start and
// replaced whenever the main application names itself. Messages and captions that
// speak of "the main window" format it in.

#include <string>

namespace canrx {

std::string MainApplicationName();
void SetMainApplicationName(const std::string& name);

} // namespace canrx

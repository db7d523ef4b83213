#pragma once
// The start-up steps that need no window: read the command line, choose the language,
// name the application and fix the settings section. The window adds the document, the
// link and the frame on top of this.

#include "app/CommandLine.h"

#include <optional>
#include <span>
#include <string>

namespace canrx {

struct StartupState {
    StartupOptions options;
    unsigned language = 0;         // 1031 or 1033
    std::string applicationName;   // settings live under "TESKA mbH/<applicationName>"
    std::string profileBaseName;
    std::string section;           // "Options (<profileBaseName>)"
};

// Nothing when start-up must end without a window (a required "/StartOps=" field is
// missing).
std::optional<StartupState> ReadStartup(std::span<const std::string> arguments, unsigned toolkitDefaultLanguage);

} // namespace canrx

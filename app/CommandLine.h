#pragma once
// What the main application tells a receive window on its command line: which channel
// it serves, where to connect, which document to open, language, names and version.
//
// Each option is one argument ("/StartOps=..." and so on) and may stand anywhere; the
// first argument that starts with an option's text gives its value: the rest of that
// argument with blanks trimmed, at most 255 characters. Paths keep their "/".
// An argument that matches no option is a file to show, unless it looks like an option
// of its own ("-x", "--x", "/Name=..."), which is ignored.
//
// Without "/StartOps=" no main application started the window: it shows files and never
// connects.

#include "link/StationRecord.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

struct StartupOptions {
    std::string docPath;                  // "/DocPathName="; empty: new or most recent document
    std::vector<std::string> files;       // the plain file arguments, in their order
    bool mainApplication = false;         // "/StartOps=" was given
    std::optional<unsigned> langId;       // "/LangId="
    std::optional<std::string> appName;   // "/AppName="; replaces the default application name
    StationRecord station;                // "/StartOps=" fields 1 and 3 to 9
    uint16_t port = 65535;                // "/StartOps=" field 2
    std::string versionGuid;              // "/VersionGuid="; empty never matches
    std::optional<std::string> regKey;    // "/RegKey="; first part of the profile base name
    std::optional<std::string> theme;     // "--theme=": a theme code of the main application, as written
};

// Nothing when "/StartOps=" is present but lacks one of its first three fields (host,
// port, interface kind): start-up then ends without a window.
std::optional<StartupOptions> ParseCommandLine(std::span<const std::string> arguments);

// The files a window shows at start, the first opened and the rest imported into it:
// "/DocPathName=" first, then the plain file arguments.
std::vector<std::string> StartFiles(const StartupOptions& options);

// What "canrx --help" prints: the options above and the two that answer on the terminal.
std::string CommandLineUsage();

// The first dashed argument that is neither the window's (--help, --version, --theme=)
// nor one the toolkit takes (-platform NAME, --style=NAME, -reverse, ...): a usage error
// known before any display is looked for.
std::optional<std::string> UnknownDashedOption(std::span<const std::string> arguments);
// "0x7448" or "29768": the code a "--theme=" value gives; nothing for another text.
std::optional<uint32_t> ThemeCodeOf(std::string_view text);

// The C library's atoi: optional blanks and sign, then leading digits; anything else 0.
int AtoI(std::string_view text);

} // namespace canrx

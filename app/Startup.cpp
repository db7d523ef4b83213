/*
 * Turns the command-line arguments into the start-up state, deriving the language, application
 * name, profile base name and section from the parsed options.
 */
#include "Startup.h"

#include "app/Profile.h"
#include "app/Version.h"

namespace canrx {

std::optional<StartupState> ReadStartup(std::span<const std::string> arguments, unsigned toolkitDefaultLanguage)
{
    auto options = ParseCommandLine(arguments);
    if (!options)
        return std::nullopt;
    StartupState state;
    state.language = ResolveLanguage(options->langId, toolkitDefaultLanguage);
    state.applicationName = options->appName.value_or(std::string(DefaultApplicationName));
    state.profileBaseName = ProfileBaseName(options->regKey, options->station, ProductVersion);
    state.section = SectionName(state.profileBaseName);
    // The options are moved last because the steps above still read their fields.
    state.options = std::move(*options);
    return state;
}

} // namespace canrx

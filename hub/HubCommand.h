#pragma once
// One line typed on the hub's standard input, parsed into what the server carries out.
// Parsing knows nothing of channels or windows, so every line, the bad ones included,
// can be checked without a running hub.

#include "hub/ChannelAction.h"
#include "link/LinkPackage.h"
#include "store/IdentifierFilter.h"
#include "store/Trigger.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace canrx::hub {

struct HubCommand {
    enum class Kind {
        Nothing,    // an empty line
        Quit,
        Channel,    // `action` on every channel
        Broadcast,  // `package` (close, close query, bring to front) to every window
        Theme,      // PKG_THEME with `themeCode` to every window
        Name,       // the hub's new name `text`, told to every window
        Filter,     // `filter` to every channel and its windows (PKG_FILTER_FROM_MAIN)
        Trigger,    // `trigger` to every channel and its windows (PKG_TRIGGER_FROM_MAIN)
        Host,       // host `text` and `hostValue` to every window (PKG_STATION_HOST)
        Status,
        Help,
        Invalid,    // `text` says what is wrong with the line
    };

    Kind kind = Kind::Nothing;
    ChannelAction action = ChannelAction::Start;
    PackageType package = PackageType::Close;
    uint32_t themeCode = 0;
    std::string text;
    IdentifierFilterBlock filter;
    TriggerSettings trigger;
    int32_t hostValue = 0;

    // Leading and trailing blanks do not count; the first word is the command and the
    // rest its argument, which commands without one ignore.
    static HubCommand Parse(std::string_view line);
    // The answer to "help".
    static std::string_view Help();

    friend bool operator==(const HubCommand&, const HubCommand&) = default;
};

} // namespace canrx::hub

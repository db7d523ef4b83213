/*
 * Translates between channel actions and their command words through one six-entry table, searched
 * in both directions, so a name and its action can only change together.
 */
#include "ChannelAction.h"

#include <algorithm>
#include <array>
#include <utility>

namespace canrx::hub {

namespace {

constexpr std::array<std::pair<ChannelAction, std::string_view>, 6> Names = {{
    {ChannelAction::Start, "start"},
    {ChannelAction::Stop, "stop"},
    {ChannelAction::Pause, "pause"},
    {ChannelAction::Continue, "continue"},
    {ChannelAction::BusOff, "bus-off"},
    {ChannelAction::Recover, "recover"},
}};

} // namespace

std::string_view ChannelActionName(ChannelAction action)
{
    const auto found = std::find_if(Names.begin(), Names.end(), [action](const auto& n) { return n.first == action; });
    // An action missing from the table yields an empty name.
    return found != Names.end() ? found->second : std::string_view();
}

std::optional<ChannelAction> ChannelActionNamed(std::string_view name)
{
    // Matching is exact and case-sensitive: "Stop" or "bus-off " finds nothing.
    const auto found = std::find_if(Names.begin(), Names.end(), [name](const auto& n) { return n.second == name; });
    if (found == Names.end())
        return std::nullopt;
    return found->first;
}

} // namespace canrx::hub

#pragma once
// What can be done to a channel's controller, whether a window asks for it over the link,
// a command on standard input orders it or the trigger's behaviour calls for it. Every
// path goes through HubChannel::Apply and HubServer::Apply, so they cannot drift apart.

#include <optional>
#include <string_view>

namespace canrx::hub {

enum class ChannelAction {
    Start,     // also brings a bus-off controller back
    Stop,
    Pause,     // receiving stops, the controller keeps running
    Continue,
    BusOff,    // simulates an error that takes the controller off the bus
    Recover,   // back from bus-off without a restart
};

// The word that names the action on standard input and in the hub's log ("bus-off").
std::string_view ChannelActionName(ChannelAction action);
std::optional<ChannelAction> ChannelActionNamed(std::string_view name);

} // namespace canrx::hub

#include "HubCommand.h"

#include "link/ThemeCodes.h"

#include <cstdlib>

namespace canrx::hub {

namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

HubCommand HubCommand::Parse(std::string_view line)
{
    const std::string_view text = Trim(line);
    // Only a space ends the word: "start\tx" is an unknown command, not "start".
    const auto space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    const std::string argument(space == std::string_view::npos ? std::string_view() : Trim(text.substr(space + 1)));
    if (word.empty())
        return {.kind = Kind::Nothing};
    if (const auto action = ChannelActionNamed(word))
        return {.kind = Kind::Channel, .action = *action};
    if (word == "quit")
        return {.kind = Kind::Quit};
    if (word == "close")
        return {.kind = Kind::Broadcast, .package = PackageType::Close};
    if (word == "query-close")
        return {.kind = Kind::Broadcast, .package = PackageType::CloseQuery};
    if (word == "front")
        return {.kind = Kind::Broadcast, .package = PackageType::BringToFront};
    if (word == "theme") {
        const auto code = static_cast<uint32_t>(std::strtoul(argument.c_str(), nullptr, 0));
        if (ThemeName(code).empty())
            return {.kind = Kind::Invalid, .text = "theme: unknown code '" + argument + "' (0x7436 to 0x7448)"};
        return {.kind = Kind::Theme, .themeCode = code};
    }
    if (word == "name")
        return {.kind = Kind::Name, .text = argument};
    if (word == "status")
        return {.kind = Kind::Status};
    if (word == "help")
        return {.kind = Kind::Help};
    return {.kind = Kind::Invalid, .text = "unknown command '" + std::string(word) + "' (try help)"};
}

std::string_view HubCommand::Help()
{
    return "commands: start, stop, pause, continue, bus-off, recover, close, query-close, front, theme CODE, "
           "name TEXT, status, quit";
}

} // namespace canrx::hub

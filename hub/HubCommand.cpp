/*
 * Turns one line of standard input into a HubCommand. Parse trims the line, splits off the first
 * word at a space and matches it against the channel action names, then against fixed words. The
 * filter, trigger and host arguments are split into words and checked by their own parsers. On any
 * bad word these parsers return an Invalid command carrying a message, so no partly parsed command
 * gets through.
 */
#include "HubCommand.h"

#include "link/ThemeCodes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace canrx::hub {

namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    // Once a first non-blank exists, the last one does too, so the length is at least 1: "  ab \n"
    // gives "ab".
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        // Only spaces separate words, and runs of spaces yield no empty words: "pass  1 2" gives
        // pass, 1 and 2.
        const auto end = std::min(text.find(' ', at), text.size());
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// A whole word as a number (decimal, 0x hex) within the limits.
std::optional<long long> Number(const std::string& word, long long minimum, long long maximum)
{
    if (word.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    // Base 0 reads a 0x prefix as hex, so "0x7FF" is 2047; errno catches overflow and *end rejects
    // trailing text such as "12a".
    const long long value = std::strtoll(word.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

constexpr long long MaxStandard = 0x7FF;
constexpr long long MaxExtended = 0x1FFFFFFF;

HubCommand Invalid(std::string text)
{
    return {.kind = HubCommand::Kind::Invalid, .text = std::move(text)};
}

HubCommand ParseFilter(const std::vector<std::string>& words)
{
    constexpr const char* usage = "filter: off, pass ID..., or block ID... (standard identifiers 0 to 0x7FF)";
    HubCommand command{.kind = HubCommand::Kind::Filter};
    // A lone off yields a filter command with its block left default-constructed.
    if (words.size() == 1 && words[0] == "off")
        return command;
    if (words.size() < 2 || (words[0] != "pass" && words[0] != "block"))
        return Invalid(usage);
    std::vector<uint32_t> identifiers;
    for (std::size_t i = 1; i < words.size(); ++i) {
        // One identifier out of range refuses the whole command.
        const auto identifier = Number(words[i], 0, MaxStandard);
        if (!identifier)
            return Invalid("filter: bad identifier '" + words[i] + "' (0 to 0x7FF)");
        identifiers.push_back(static_cast<uint32_t>(*identifier));
    }
    const bool pass = words[0] == "pass";
    // For pass, everything is blocked first and the listed identifiers go to Move with true; for
    // block, they go to Move with false on the default block.
    if (pass)
        command.filter.BlockAll();
    command.filter.Move(identifiers, pass);
    command.filter.enabled = 1;
    return command;
}

HubCommand ParseTrigger(const std::vector<std::string>& words)
{
    constexpr const char* usage =
        "trigger: off, or id ID, error-frame or overrun, then optionally after N and stop-controller";
    HubCommand command{.kind = HubCommand::Kind::Trigger};
    if (words.size() == 1 && words[0] == "off")
        return command;
    TriggerSettings& trigger = command.trigger;
    trigger.enabled = 1;
    std::size_t next = 1;
    if (words.empty())
        return Invalid(usage);
    if (words[0] == "id") {
        const auto identifier = words.size() > 1 ? Number(words[1], 0, MaxExtended) : std::nullopt;
        if (!identifier)
            return Invalid("trigger: bad identifier '" + (words.size() > 1 ? words[1] : std::string()) + "'");
        trigger.condition = static_cast<uint32_t>(TriggerCondition::Identifier);
        trigger.identifier = static_cast<uint32_t>(*identifier);
        // Identifiers above 0x7FF are taken as extended: 0x800 sets identifierType 1, while 0x7FF
        // leaves it 0.
        trigger.identifierType = *identifier > MaxStandard ? 1 : 0;
        next = 2;
    } else if (words[0] == "error-frame") {
        trigger.condition = static_cast<uint32_t>(TriggerCondition::ErrorFrame);
    } else if (words[0] == "overrun") {
        trigger.condition = static_cast<uint32_t>(TriggerCondition::Overrun);
    } else {
        return Invalid(usage);
    }
    // Clauses may come in any order and repeat; a later after overwrites an earlier count.
    for (; next < words.size(); ++next) {
        if (words[next] == "stop-controller") {
            trigger.behaviour = static_cast<uint32_t>(TriggerBehaviour::StopController);
        } else if (words[next] == "after" && next + 1 < words.size()) {
            const auto after = Number(words[++next], 0, 0xFFFF);
            if (!after)
                return Invalid("trigger: bad count '" + words[next] + "' after (0 to 65535)");
            trigger.after = static_cast<uint16_t>(*after);
        } else {
            return Invalid(usage);
        }
    }
    return command;
}

HubCommand ParseHost(const std::vector<std::string>& words)
{
    const auto value = words.size() == 2 ? Number(words[1], INT32_MIN, INT32_MAX) : std::nullopt;
    // The size test comes first, so words[0] is read only when there are two words; a name of
    // HostSize bytes or more is refused.
    if (!value || words[0].size() >= StationRecord::HostSize)
        return Invalid("host: NAME VALUE (a name of at most 63 bytes, a signed 32-bit value)");
    return {.kind = HubCommand::Kind::Host, .text = words[0], .hostValue = static_cast<int32_t>(*value)};
}

} // namespace

HubCommand HubCommand::Parse(std::string_view line)
{
    const std::string_view text = Trim(line);
    // Only a space ends the word: "start\tx" is an unknown command, not "start".
    const auto space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // Without a space the argument is empty; with one, it is the trimmed rest of the line.
    const std::string argument(space == std::string_view::npos ? std::string_view() : Trim(text.substr(space + 1)));
    if (word.empty())
        return {.kind = Kind::Nothing};
    // The six action words are matched before any other word.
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
        // Base 0 again; a code with no digits converts to 0, and ThemeName decides which codes
        // exist.
        const auto code = static_cast<uint32_t>(std::strtoul(argument.c_str(), nullptr, 0));
        if (ThemeName(code).empty())
            return {.kind = Kind::Invalid, .text = "theme: unknown code '" + argument + "' (0x7436 to 0x7448)"};
        return {.kind = Kind::Theme, .themeCode = code};
    }
    // The name is taken whole, inner spaces included.
    if (word == "name")
        return {.kind = Kind::Name, .text = argument};
    if (word == "filter")
        return ParseFilter(Words(argument));
    if (word == "trigger")
        return ParseTrigger(Words(argument));
    if (word == "host")
        return ParseHost(Words(argument));
    if (word == "status")
        return {.kind = Kind::Status};
    if (word == "help")
        return {.kind = Kind::Help};
    // Only the first word is quoted back.
    return {.kind = Kind::Invalid, .text = "unknown command '" + std::string(word) + "' (try help)"};
}

std::string_view HubCommand::Help()
{
    // Lists the same words Parse accepts.
    return "commands: start, stop, pause, continue, bus-off, recover, close, query-close, front, theme CODE, "
           "name TEXT, filter off|pass ID...|block ID..., "
           "trigger off|id ID|error-frame|overrun [after N] [stop-controller], host NAME VALUE, status, quit";
}

} // namespace canrx::hub

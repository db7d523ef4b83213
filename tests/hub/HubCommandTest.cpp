// Lines typed on the hub's standard input and the commands they become, bad lines
// included: what the hub logs and sends for each is fixed by the process tests.

#include "hub/HubCommand.h"

#include <gtest/gtest.h>

#include <ostream>

namespace canrx::hub {

void PrintTo(const HubCommand& command, std::ostream* out)
{
    *out << "{kind " << static_cast<int>(command.kind) << ", action " << ChannelActionName(command.action)
         << ", package " << PackageTypeName(static_cast<uint16_t>(command.package)) << ", theme 0x" << std::hex
         << command.themeCode << std::dec << ", text '" << command.text << "'}";
}

namespace {

TEST(HubCommand, ParsesEachLineIntoTheCommandTheServerCarriesOut)
{
    using Kind = HubCommand::Kind;
    using A = ChannelAction;
    struct Case {
        const char* line;
        HubCommand command;
    };
    const Case cases[] = {
        {"", {.kind = Kind::Nothing}},
        {" \t\r", {.kind = Kind::Nothing}},
        {"quit", {.kind = Kind::Quit}},
        {"  quit\r", {.kind = Kind::Quit}},
        {"start", {.kind = Kind::Channel, .action = A::Start}},
        {"stop", {.kind = Kind::Channel, .action = A::Stop}},
        {"pause", {.kind = Kind::Channel, .action = A::Pause}},
        {"continue", {.kind = Kind::Channel, .action = A::Continue}},
        {"bus-off", {.kind = Kind::Channel, .action = A::BusOff}},
        {"recover", {.kind = Kind::Channel, .action = A::Recover}},
        {"start now", {.kind = Kind::Channel, .action = A::Start}},
        {"close", {.kind = Kind::Broadcast, .package = PackageType::Close}},
        {"query-close", {.kind = Kind::Broadcast, .package = PackageType::CloseQuery}},
        {"front", {.kind = Kind::Broadcast, .package = PackageType::BringToFront}},
        {"theme 0x7437", {.kind = Kind::Theme, .themeCode = 0x7437}},
        {"theme   29751 ", {.kind = Kind::Theme, .themeCode = 0x7437}},
        {"theme 0x7448", {.kind = Kind::Theme, .themeCode = 0x7448}},
        {"name Bench Hub", {.kind = Kind::Name, .text = "Bench Hub"}},
        {"name   padded  ", {.kind = Kind::Name, .text = "padded"}},
        {"name", {.kind = Kind::Name, .text = ""}},
        {"status", {.kind = Kind::Status}},
        {"help", {.kind = Kind::Help}},
        // Bad lines: the text is what the hub logs.
        {"theme", {.kind = Kind::Invalid, .text = "theme: unknown code '' (0x7436 to 0x7448)"}},
        {"theme 0x7435", {.kind = Kind::Invalid, .text = "theme: unknown code '0x7435' (0x7436 to 0x7448)"}},
        {"theme 0x7449", {.kind = Kind::Invalid, .text = "theme: unknown code '0x7449' (0x7436 to 0x7448)"}},
        {"theme blue", {.kind = Kind::Invalid, .text = "theme: unknown code 'blue' (0x7436 to 0x7448)"}},
        {"START", {.kind = Kind::Invalid, .text = "unknown command 'START' (try help)"}},
        {"bogus x y", {.kind = Kind::Invalid, .text = "unknown command 'bogus' (try help)"}},
        {"start\tnow", {.kind = Kind::Invalid, .text = "unknown command 'start\tnow' (try help)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(HubCommand::Parse(c.line), c.command);
    }
}

TEST(HubCommand, HelpNamesEveryChannelAction)
{
    for (ChannelAction action : {ChannelAction::Start, ChannelAction::Stop, ChannelAction::Pause,
                                 ChannelAction::Continue, ChannelAction::BusOff, ChannelAction::Recover}) {
        const std::string_view name = ChannelActionName(action);
        SCOPED_TRACE(std::string(name));
        EXPECT_NE(HubCommand::Help().find(name), std::string_view::npos);
        EXPECT_EQ(HubCommand::Parse(name), (HubCommand{.kind = HubCommand::Kind::Channel, .action = action})) << "the logged name reads back as the action";
    }
}

} // namespace
} // namespace canrx::hub

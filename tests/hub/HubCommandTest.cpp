// Lines typed on the hub's standard input and the commands they become, bad lines
// included: what the hub logs and sends for each is fixed by the process tests.

#include "hub/HubCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

namespace canrx::hub {

// Google Test prints a failed EXPECT_EQ operand with a PrintTo found by argument-dependent lookup,
// so this sits in canrx::hub rather than in the unnamed namespace below; std::dec restores decimal
// after the hex theme code.
void PrintTo(const HubCommand& command, std::ostream* out)
{
    *out << "{kind " << static_cast<int>(command.kind) << ", action " << ChannelActionName(command.action)
         << ", package " << PackageTypeName(static_cast<uint16_t>(command.package)) << ", theme 0x" << std::hex
         << command.themeCode << std::dec << ", text '" << command.text << "'}";
}

namespace {

TEST(HubCommand, ParsesEachLineIntoTheCommandTheServerCarriesOut)
{
    // Every malformed filter line gets this same usage text: no mode, an unknown mode, pass
    // without identifiers, or off followed by identifiers. Only an identifier that is out of range
    // or not a number gets its own message, as with 0x800, -1 and x.
    constexpr const char* FilterUsage = "filter: off, pass ID..., or block ID... (standard identifiers 0 to 0x7FF)";
    // In the trigger cases the option words come in any order, and after takes 0 to 65535. An
    // identifier above 0x7FF is taken as extended (identifierType 1), and 0x20000000 is refused.
    // An after with no number or with a word in place of the number gives this usage text.
    constexpr const char* TriggerUsage =
        "trigger: off, or id ID, error-frame or overrun, then optionally after N and stop-controller";
    // Both bounds are checked: 0x7FFFFFFF parses as INT32_MAX and 0x80000000 is refused. A 64-byte
    // name is refused, and so is a missing value or an extra word.
    constexpr const char* HostUsage = "host: NAME VALUE (a name of at most 63 bytes, a signed 32-bit value)";
    using Kind = HubCommand::Kind;
    using A = ChannelAction;
    // Fields the expected command does not name keep HubCommand's defaults, so the comparison
    // checks them too, for example that a Channel command carries no text.
    struct Case {
        const char* line;
        HubCommand command;
    };
    // Tabs, spaces and a carriage return at either end of a line are trimmed, and words are split
    // on spaces only. So "start now" is a start with an ignored word, while "start\tnow" is one
    // unknown word. Command words are case-sensitive. Theme codes are read in hex or decimal
    // (29751 is 0x7437), within 0x7436 to 0x7448 inclusive.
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
        {"filter off", {.kind = Kind::Filter}},
        {"trigger off", {.kind = Kind::Trigger}},
        {"trigger error-frame", {.kind = Kind::Trigger, .trigger = {.enabled = 1}}},
        {"trigger overrun after 3",
         {.kind = Kind::Trigger,
          .trigger = {.enabled = 1, .condition = static_cast<uint32_t>(TriggerCondition::Overrun), .after = 3}}},
        {"trigger id 0x1A0 stop-controller after 65535",
         {.kind = Kind::Trigger,
          .trigger = {.enabled = 1, .condition = 0, .behaviour = 1, .after = 65535, .identifier = 0x1A0}}},
        {"trigger id 0x800",
         {.kind = Kind::Trigger, .trigger = {.enabled = 1, .condition = 0, .identifierType = 1, .identifier = 0x800}}},
        {"host bench-pc -7", {.kind = Kind::Host, .text = "bench-pc", .hostValue = -7}},
        {"host h 0x7FFFFFFF", {.kind = Kind::Host, .text = "h", .hostValue = INT32_MAX}},
        {"status", {.kind = Kind::Status}},
        {"help", {.kind = Kind::Help}},
        // Bad lines: the text is what the hub logs.
        {"theme", {.kind = Kind::Invalid, .text = "theme: unknown code '' (0x7436 to 0x7448)"}},
        {"theme 0x7435", {.kind = Kind::Invalid, .text = "theme: unknown code '0x7435' (0x7436 to 0x7448)"}},
        {"theme 0x7449", {.kind = Kind::Invalid, .text = "theme: unknown code '0x7449' (0x7436 to 0x7448)"}},
        {"theme blue", {.kind = Kind::Invalid, .text = "theme: unknown code 'blue' (0x7436 to 0x7448)"}},
        {"filter", {.kind = Kind::Invalid, .text = FilterUsage}},
        {"filter pass", {.kind = Kind::Invalid, .text = FilterUsage}},
        {"filter allow 0x100", {.kind = Kind::Invalid, .text = FilterUsage}},
        {"filter off 0x100", {.kind = Kind::Invalid, .text = FilterUsage}},
        {"filter block 0x800", {.kind = Kind::Invalid, .text = "filter: bad identifier '0x800' (0 to 0x7FF)"}},
        {"filter pass 0x100 x", {.kind = Kind::Invalid, .text = "filter: bad identifier 'x' (0 to 0x7FF)"}},
        {"filter pass -1", {.kind = Kind::Invalid, .text = "filter: bad identifier '-1' (0 to 0x7FF)"}},
        {"trigger", {.kind = Kind::Invalid, .text = TriggerUsage}},
        {"trigger data 0x100", {.kind = Kind::Invalid, .text = TriggerUsage}},
        {"trigger overrun after", {.kind = Kind::Invalid, .text = TriggerUsage}},
        {"trigger overrun soon", {.kind = Kind::Invalid, .text = TriggerUsage}},
        {"trigger id", {.kind = Kind::Invalid, .text = "trigger: bad identifier ''"}},
        {"trigger id 0x20000000", {.kind = Kind::Invalid, .text = "trigger: bad identifier '0x20000000'"}},
        {"trigger id 5 after 65536",
         {.kind = Kind::Invalid, .text = "trigger: bad count '65536' after (0 to 65535)"}},
        {"host", {.kind = Kind::Invalid, .text = HostUsage}},
        {"host bench-pc", {.kind = Kind::Invalid, .text = HostUsage}},
        {"host bench-pc 0x80000000", {.kind = Kind::Invalid, .text = HostUsage}},
        {"host bench-pc 1 2", {.kind = Kind::Invalid, .text = HostUsage}},
        {"host 0123456789012345678901234567890123456789012345678901234567890123 1",
         {.kind = Kind::Invalid, .text = HostUsage}},
        {"START", {.kind = Kind::Invalid, .text = "unknown command 'START' (try help)"}},
        {"bogus x y", {.kind = Kind::Invalid, .text = "unknown command 'bogus' (try help)"}},
        {"start\tnow", {.kind = Kind::Invalid, .text = "unknown command 'start\tnow' (try help)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The whole command is compared, and on a mismatch both sides are printed with the PrintTo
        // above.
        EXPECT_EQ(HubCommand::Parse(c.line), c.command);
    }
}

// Only the identifiers named pass, or all but them; the table stands as edited either way,
// so the window shows the filter as a list.
TEST(HubCommand, FilterLinesNameTheIdentifiersThatPassOrAreBlocked)
{
    struct Case {
        const char* line;
        std::vector<uint32_t> named;
        bool pass;
    };
    const Case cases[] = {
        {"filter pass 0x0C0", {0x0C0}, true},
        {"filter pass 0 0x7FF 0x100", {0, 0x7FF, 0x100}, true},
        {"filter block 0x0C0 0x1A0", {0x0C0, 0x1A0}, false},
        {"filter  block   7  ", {7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const HubCommand command = HubCommand::Parse(c.line);
        ASSERT_EQ(command.kind, HubCommand::Kind::Filter);
        const IdentifierFilterBlock& filter = command.filter;
        EXPECT_EQ(filter.enabled, 1);
        EXPECT_EQ(filter.listEdited, 1);
        EXPECT_EQ(filter.maskOn, 0);
        // accepted holds one entry per standard identifier, 0 to 0x7FF (2048 in all), and 1 marks
        // an identifier that passes.
        const auto passing = std::count(filter.accepted.begin(), filter.accepted.end(), 1);
        // Worked case: "filter block 0x0C0 0x1A0" leaves 2048 - 2 = 2046 entries passing, while
        // "filter pass 0 0x7FF 0x100" leaves exactly 3.
        EXPECT_EQ(passing, c.pass ? static_cast<long>(c.named.size()) : 2048 - static_cast<long>(c.named.size()));
        for (uint32_t identifier : c.named)
            EXPECT_EQ(filter.accepted[identifier], c.pass ? 1 : 0) << identifier;
    }
    // "filter off" carries the default block, unchanged, rather than a block with its entries
    // cleared.
    EXPECT_EQ(HubCommand::Parse("filter off").filter, IdentifierFilterBlock::Default());
}

TEST(HubCommand, HelpNamesEveryCommandWord)
{
    for (const char* word : {"filter", "trigger", "host", "theme", "name", "status", "quit"}) {
        SCOPED_TRACE(word);
        // A plain substring search, so a word counts as named even where it appears inside a
        // longer word of the help text.
        EXPECT_NE(HubCommand::Help().find(word), std::string_view::npos);
    }
}

TEST(HubCommand, HelpNamesEveryChannelAction)
{
    for (ChannelAction action : {ChannelAction::Start, ChannelAction::Stop, ChannelAction::Pause,
                                 ChannelAction::Continue, ChannelAction::BusOff, ChannelAction::Recover}) {
        const std::string_view name = ChannelActionName(action);
        SCOPED_TRACE(std::string(name));
        EXPECT_NE(HubCommand::Help().find(name), std::string_view::npos);
        // Parse must accept the exact name ChannelActionName gives, so a name the hub logs can be
        // typed back as the same action.
        EXPECT_EQ(HubCommand::Parse(name), (HubCommand{.kind = HubCommand::Kind::Channel, .action = action})) << "the logged name reads back as the action";
    }
}

} // namespace
} // namespace canrx::hub

/*
 * Checks how a station's display name, the profile and section names, the interface-kind table and
 * the chosen language are derived, and how ReadStartup combines them from a command line. The
 * tests build their inputs by hand or through ParseCommandLine. Each expected string pins the
 * exact format and the numbering it uses.
 */
#include "app/CommandLine.h"
#include "app/Profile.h"
#include "app/Version.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(StationDisplayName, Cases)
{
    struct Case {
        uint32_t kind;
        const char* device;
        const char* serial;
        uint16_t channel;
        const char* expected;
    };
    // Kind 0 gives the no-device name whatever the other fields hold. Otherwise the channel is
    // shown one higher (index 1 gives "CAN 2"), and the serial appears in parentheses only when it
    // is not empty. An empty device name leaves just " - CAN 1".
    const Case cases[] = {
        {0, "PCAN-USB", "SN1", 0, "#NoDevice"},
        {4, "PCAN-USB", "SN1", 0, "PCAN-USB (SN1) - CAN 1"},
        {4, "PCAN-USB", "", 1, "PCAN-USB - CAN 2"},
        {1, "", "", 0, " - CAN 1"},
    };
    for (const Case& c : cases) {
        StationRecord station;
        station.interfaceKind = c.kind;
        station.deviceName = c.device;
        station.serialText = c.serial;
        station.channelIndex = c.channel;
        EXPECT_EQ(StationDisplayName(station), c.expected);
    }
}

TEST(ProfileBaseName, RegKeyOrStationDisplayName)
{
    const std::string version = ProductVersion;
    const auto bench = ParseCommandLine(std::vector<std::string>{"/RegKey=Bench"});
    // A /RegKey= value takes the place of the station name: "Bench" becomes "Bench_v<version>",
    // and SectionName wraps that in "Options (...)".
    EXPECT_EQ(SectionName(ProfileBaseName(bench->regKey, bench->station, version)), "Options (Bench_v" + version + ")");

    const auto none = ParseCommandLine(std::vector<std::string>{});
    EXPECT_EQ(ProfileBaseName(none->regKey, none->station, version), "#NoDevice_v" + version);

    // Three tab-separated /StartOps fields are enough for a station whose device and serial are
    // empty, so the base name starts with " - CAN 1".
    const auto threeFields = ParseCommandLine(std::vector<std::string>{"/StartOps=localhost\t4711\t2"});
    EXPECT_EQ(ProfileBaseName(threeFields->regKey, threeFields->station, "1.2.3"), " - CAN 1_v1.2.3");
}

TEST(InterfaceKinds, TableInOrder)
{
    const auto kinds = InterfaceKinds();
    // The table has five entries in a fixed order, and a kind is found by value, not by position.
    // Kind 0 has no name.
    ASSERT_EQ(kinds.size(), 5u);
    EXPECT_EQ(kinds[0].name, "Ostrel 2");
    EXPECT_EQ(kinds[4].kind, 5u);
    EXPECT_EQ(kinds[4].position, 4);
    EXPECT_EQ(InterfaceKindName(3), "Kvaser CAN");
    EXPECT_TRUE(InterfaceKindName(0).empty());
}

TEST(ResolveLanguage, FallsBackToGerman)
{
    // A requested 1033 or 1031 is kept, any other requested value becomes 1031, and with nothing
    // requested the second argument is used.
    EXPECT_EQ(ResolveLanguage(1033u, 1033), 1033u);
    EXPECT_EQ(ResolveLanguage(1031u, 1033), 1031u);
    EXPECT_EQ(ResolveLanguage(1036u, 1033), 1031u);
    EXPECT_EQ(ResolveLanguage(std::nullopt, 1033), 1033u);
}

} // namespace
} // namespace canrx

#include "app/Startup.h"

namespace canrx {
namespace {

TEST(Startup, NamesFromTheCommandLine)
{
    // In this /StartOps value the third field is the kind (4), the fifth the serial, the sixth the
    // device and the eighth the channel index (1, shown as CAN 2). /LangId=1036 resolves to
    // LanguageGerman.
    const std::vector<std::string> arguments = {"/AppName=Bench Rx", "/LangId=1036",
                                                "/StartOps=localhost\t4711\t4\t\tSN9\tPCAN-USB\t\t1"};
    const auto state = ReadStartup(arguments, LanguageEnglish);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->applicationName, "Bench Rx");
    EXPECT_EQ(state->language, LanguageGerman);
    EXPECT_EQ(state->section, std::string("Options (PCAN-USB (SN9) - CAN 2_v") + ProductVersion + ")");
    EXPECT_EQ(ReadStartup(std::vector<std::string>{}, LanguageEnglish)->applicationName, DefaultApplicationName);
    // Two /StartOps fields are too few, so ReadStartup gives no state at all.
    EXPECT_FALSE(ReadStartup(std::vector<std::string>{"/StartOps=localhost\t4711"}, LanguageEnglish));
}

} // namespace
} // namespace canrx

/*
 * Tests for ParseCommandLine, which turns an argument list into StartupOptions: "/Name=value"
 * options in any order, a tab-separated "/StartOps=" station record, numbers converted like atoi,
 * values cut to fixed lengths, and plain arguments kept as files. Parse gives no options when
 * StartOps is present with fewer than three fields, and StartFiles puts the document path ahead of
 * the plain files.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace canrx {
namespace {

// Takes the vector by value so that a test can pass a brace list straight in; the result is empty
// when parsing refuses the arguments.
std::optional<StartupOptions> Parse(std::vector<std::string> arguments)
{
    return ParseCommandLine(arguments);
}

TEST(CommandLine, NoOptionsKeepsDefaults)
{
    const auto options = Parse({});
    ASSERT_TRUE(options);
    // Without StartOps the port stays 65535, the station record equals a default one with host
    // "localhost" and hostValue -1, and every optional field stays unset.
    EXPECT_EQ(options->port, 65535);
    EXPECT_EQ(options->station, StationRecord{});
    EXPECT_EQ(options->station.host, "localhost");
    EXPECT_EQ(options->station.hostValue, -1);
    EXPECT_TRUE(options->versionGuid.empty());
    EXPECT_TRUE(options->docPath.empty());
    EXPECT_TRUE(options->files.empty());
    EXPECT_FALSE(options->mainApplication) << "no main application started the window";
    EXPECT_FALSE(options->langId);
    EXPECT_FALSE(options->appName);
    EXPECT_FALSE(options->regKey);
}

TEST(CommandLine, AllOptionsInAnyOrder)
{
    // The blanks around the RegKey value are trimmed, the "--" argument is skipped, and the
    // StartOps fields fill host, port, interface kind, the four texts, channel index and the CAN
    // FD flag in that order.
    const auto options = Parse({
        "/RegKey=  Bench  ",
        "--ignored-option",
        "/StartOps=127.0.0.1\t4711\t4\tfirst\tSN-1\tPCAN-USB FD\tfourth\t2\t1",
        "/VersionGuid=2157293D-D5A0-47FC-BC25-5A473AE6765F",
        "/AppName=CAN Receive",
        "/LangId=1033",
        "/DocPathName=/home/user/bench runs/run 1.cmr",
    });
    ASSERT_TRUE(options);
    EXPECT_EQ(options->docPath, "/home/user/bench runs/run 1.cmr") << "paths keep their slashes";
    EXPECT_TRUE(options->files.empty());
    // With StartOps present mainApplication is true; the tests without it expect false.
    EXPECT_TRUE(options->mainApplication);
    EXPECT_EQ(options->langId, 1033u);
    EXPECT_EQ(options->appName, "CAN Receive");
    EXPECT_EQ(options->versionGuid, "2157293D-D5A0-47FC-BC25-5A473AE6765F");
    EXPECT_EQ(options->regKey, "Bench");
    EXPECT_EQ(options->port, 4711);
    const StationRecord& s = options->station;
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_EQ(s.interfaceKind, 4u);
    EXPECT_EQ(s.firstText, "first");
    EXPECT_EQ(s.serialText, "SN-1");
    EXPECT_EQ(s.deviceName, "PCAN-USB FD");
    EXPECT_EQ(s.fourthText, "fourth");
    EXPECT_EQ(s.channelIndex, 2);
    EXPECT_EQ(s.canFd, 1u);
}

TEST(CommandLine, FirstOccurrenceWins)
{
    const auto options = Parse({"/LangId=1031", "/LangId=1033"});
    // The second LangId is ignored, so 1031 rather than 1033 is kept.
    EXPECT_EQ(options->langId, 1031u);
}

TEST(CommandLine, StartOpsRequiresHostPortAndKind)
{
    struct Case {
        const char* value;
        bool starts;
    };
    // StartOps needs at least two tabs, that is three fields; fewer make the whole parse fail.
    const Case cases[] = {
        {"/StartOps=", false},
        {"/StartOps=localhost", false},
        {"/StartOps=localhost\t4711", false},
        {"/StartOps=localhost\t4711\t1", true},
        {"/StartOps=\t\t", true},  // three fields, all empty: present, numbers give 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse({c.value}).has_value(), c.starts) << c.value;
}

// A double-clicked file arrives as a plain argument; an absolute path starts with "/" as
// the options do, but is no "/Name=" option.
TEST(CommandLine, PlainArgumentsAreFilesToShowAfterTheDocPathName)
{
    // The dash arguments, the unknown option, the LangId option and the empty string are not
    // files; "/home/u/a=b/x.trc" is kept as a file though it holds an "=".
    const auto options = Parse({"/home/u/drive.log", "-x", "--style=fusion", "/Unknown=1", "/LangId=1031",
                                "relative run.cmr", "/home/u/a=b/x.trc", "", "/DocPathName=/home/u/first.cmr"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->files, (std::vector<std::string>{"/home/u/drive.log", "relative run.cmr", "/home/u/a=b/x.trc"}));
    EXPECT_EQ(StartFiles(*options), (std::vector<std::string>{"/home/u/first.cmr", "/home/u/drive.log",
                                                              "relative run.cmr", "/home/u/a=b/x.trc"}));
    EXPECT_FALSE(options->mainApplication);
}

TEST(CommandLine, ThreeFieldsLeaveTheRestAtDefaults)
{
    const auto options = Parse({"/StartOps=host\t100\t3"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->station.host, "host");
    EXPECT_EQ(options->station.interfaceKind, 3u);
    EXPECT_TRUE(options->station.deviceName.empty());
    EXPECT_EQ(options->station.channelIndex, 0);
    EXPECT_EQ(options->station.hostValue, -1);
}

TEST(CommandLine, NumbersConvertLikeAtoi)
{
    struct Case {
        const char* port;
        uint16_t expected;
    };
    // The port is cut to 16 bits, so 70000 gives 70000 - 65536 = 4464; leading blanks and a "+"
    // are skipped and conversion stops at the first non-digit, so "  12ab" gives 12 and "abc" or
    // "" give 0.
    const Case cases[] = {{"4711", 4711}, {"  12ab", 12}, {"abc", 0}, {"+80", 80}, {"70000", 70000 & 0xFFFF}, {"", 0}};
    for (const Case& c : cases) {
        const auto options = Parse({std::string("/StartOps=h\t") + c.port + "\t1"});
        EXPECT_EQ(options->port, c.expected) << c.port;
    }
    EXPECT_EQ(AtoI("-12x"), -12);
    // An overflowing value is clamped to 2147483647, the largest 32-bit int.
    EXPECT_EQ(AtoI("99999999999999"), 2147483647);
    EXPECT_EQ(Parse({"/LangId=1033abc"})->langId, 1033u);
}

TEST(CommandLine, ValuesAreCutAt255Characters)
{
    const std::string longValue(300, 'k');
    const auto options = Parse({"/RegKey=" + longValue, "/DocPathName=" + longValue});
    EXPECT_EQ(options->regKey->size(), 255u);
    EXPECT_EQ(options->docPath.size(), 255u);
}

TEST(CommandLine, StationTextsAreCutToTheirFields)
{
    const std::string f300(300, 'f');
    // The host is cut to 63 characters and each of the four texts to 255, while the numeric fields
    // after them still parse.
    const auto options = Parse({"/StartOps=" + std::string(100, 'h') + "\t1\t1\t" + f300 + "\t" + f300 + "\t" + f300 +
                                "\t" + f300 + "\t1\t0"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->station.host.size(), 63u);
    EXPECT_EQ(options->station.firstText.size(), 255u) << "a field holds at most 255 characters";
    EXPECT_EQ(options->station.serialText.size(), 255u);
    EXPECT_EQ(options->station.deviceName.size(), 255u);
    EXPECT_EQ(options->station.fourthText.size(), 255u);
    EXPECT_EQ(options->station.channelIndex, 1);
}

} // namespace
} // namespace canrx

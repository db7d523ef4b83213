// Several symbol files at once: which one decodes a telegram, and the list as the
// settings keep it beside the single chosen file of before.

#include "analysis/WatchList.h"
#include "platform/SettingsStore.h"
#include "symbols/SymbolDatabaseSet.h"
#include "symbols/SymbolFileList.h"
#include "tests/analysis/SignalFixture.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

constexpr const char* Header = "VERSION \"\"\n\nBU_: Ecu\n\n";
constexpr const char* SingleKey = "DUVUvarizoZeTessalyFileName";
constexpr const char* Section = "Options (test)";

TEST(SymbolDatabaseSet, FirstFileThatDefinesTheIdentifierForTheChannelDecodes)
{
    const auto first = test::LoadDbc(std::string(Header) + "BO_ 256 Engine: 8 Ecu\n SG_ Rpm : 0|8@1+ (1,0) [0|0] \"\" Ecu\n");
    const auto second = test::LoadDbc(std::string(Header) +
                                      "BO_ 256 Other: 8 Ecu\n SG_ X : 0|8@1+ (1,0) [0|0] \"\" Ecu\n"
                                      "BO_ 512 Brake: 8 Ecu\n SG_ P : 0|8@1+ (2,0) [0|0] \"\" Ecu\n");
    const auto channelTwo = test::LoadDbc(std::string(Header) + "BO_ 512 Door: 8 Ecu\n SG_ D : 0|8@1+ (1,0) [0|0] \"\" Ecu\n");
    const SymbolDatabaseSet set({{channelTwo, 2, "two.dbc"}, {first, AllChannels, "a.dbc"}, {second, AllChannels, "b.dbc"}},
                                /*windowChannel=*/1);

    EXPECT_EQ(set.MessageName(test::Frame(0x100, {5})), "Engine");
    EXPECT_EQ(set.MessageName(test::Frame(0x200, {5})), "Brake") << "the window's channel 1";
    EXPECT_EQ(set.MessageName(test::Frame(0x200, {5}, 2)), "Door") << "a log row of channel 2";
    EXPECT_EQ(set.MessageName(test::Frame(0x300, {5})), SymbolDatabase::UndefinedName);
    EXPECT_EQ(set.LayerFor(0x200, 2), 0);
    EXPECT_EQ(set.LayerFor(0x200, 0), 2);
    EXPECT_EQ(set.LayerFor(0x300, 0), -1);

    // Rows decode as the chosen file alone decodes them.
    std::vector<ListEntry> fromSet;
    std::vector<ListEntry> alone;
    ASSERT_TRUE(set.ExpandRows(test::Frame(0x200, {5}), fromSet));
    ASSERT_TRUE(second->ExpandRows(test::Frame(0x200, {5}), alone));
    EXPECT_EQ(fromSet, alone);
    EXPECT_EQ(set.RowText(fromSet[0]), second->RowText(alone[0]));
    EXPECT_FALSE(set.ExpandRows(test::Frame(0x300, {5}), fromSet));

    // A copy for another thread decodes alike.
    const auto clone = set.Clone(test::PointLocale());
    EXPECT_EQ(clone->MessageName(test::Frame(0x200, {5}, 2)), "Door");
}

// A signal chosen from one file is read only from the telegrams that file decodes: the
// same identifier on another channel belongs to another file's signal.
TEST(SymbolDatabaseSet, ASignalIsReadOnlyFromTheTelegramsItsFileDecodes)
{
    const auto first = test::LoadDbc(std::string(Header) + "BO_ 256 Engine: 8 Ecu\n SG_ Rpm : 0|8@1+ (1,0) [0|0] \"\" Ecu\n");
    const auto second = test::LoadDbc(std::string(Header) + "BO_ 256 Other: 8 Ecu\n SG_ X : 0|8@1+ (10,0) [0|0] \"\" Ecu\n");
    const SymbolDatabaseSet set({{first, 1, "a.dbc"}, {second, AllChannels, "b.dbc"}});

    const std::vector<PlottedSignal> onOne = PlottedSignalsOfRow(set, test::Frame(0x100, {5}, 1));
    const std::vector<PlottedSignal> onTwo = PlottedSignalsOfRow(set, test::Frame(0x100, {5}, 2));
    ASSERT_EQ(onOne.size(), 1u);
    ASSERT_EQ(onTwo.size(), 1u);
    EXPECT_EQ(onOne[0].name + " " + onOne[0].file, "Rpm a.dbc");
    EXPECT_EQ(onTwo[0].name + " " + onTwo[0].file, "X b.dbc");

    WatchList list;
    list.Add(onOne[0]);
    list.Add(onTwo[0]);
    list.Take(test::Frame(0x100, {7}, 1), set);
    list.Take(test::Frame(0x100, {9}, 2), set);
    list.Take(test::Frame(0x100, {4}, 2), set);
    EXPECT_EQ(list.Statistics(0).telegrams, 1u);
    EXPECT_EQ(list.Statistics(0).current, 7.0);
    EXPECT_EQ(list.Statistics(1).telegrams, 2u);
    EXPECT_EQ(list.Statistics(1).current, 40.0);
    EXPECT_EQ(list.CurrentText(1, set), "40") << "scaled by the file that decoded it";
}

TEST(SymbolFileList, TextRoundTripsAndRefusesDamage)
{
    const SymbolFileList list{{"Vehicle.symx", 0}, {"Body bus.dbc", 3}};
    EXPECT_EQ(SymbolFileListText(list), "*\tVehicle.symx\n3\tBody bus.dbc\n");
    EXPECT_EQ(ParseSymbolFileList(SymbolFileListText(list)), list);
    EXPECT_EQ(ParseSymbolFileList(""), SymbolFileList{});
    for (const char* damaged : {"Vehicle.symx\n", "16\ta.dbc\n", "0\ta.dbc\n", "x\ta.dbc\n", "*\t\n"})
        EXPECT_EQ(ParseSymbolFileList(damaged), std::nullopt) << damaged;
}

TEST(SymbolFileList, TheSingleFileKeyKeepsMeaningTheFileDecodedWithFirst)
{
    MemorySettingsStore settings;
    EXPECT_TRUE(LoadSymbolFileList(settings, Section, SingleKey).empty());

    // Settings of before: the one chosen file, for every channel.
    settings.SetString(Section, SingleKey, "Vehicle.symx");
    EXPECT_EQ(LoadSymbolFileList(settings, Section, SingleKey), (SymbolFileList{{"Vehicle.symx", 0}}));

    SymbolFileList list{{"Body.dbc", 2}, {"Vehicle.symx", 0}};
    SaveSymbolFileList(settings, Section, SingleKey, list);
    EXPECT_EQ(settings.GetString(Section, SingleKey, ""), "Body.dbc");
    EXPECT_EQ(LoadSymbolFileList(settings, Section, SingleKey), list);

    // A version that knows only the single key chose another file since: it comes first.
    settings.SetString(Section, SingleKey, "Vehicle.symx");
    EXPECT_EQ(LoadSymbolFileList(settings, Section, SingleKey), (SymbolFileList{{"Vehicle.symx", 0}, {"Body.dbc", 2}}));

    // A damaged list falls back to the single file.
    settings.SetString(Section, KeySymbolFileList, "garbage");
    EXPECT_EQ(LoadSymbolFileList(settings, Section, SingleKey), (SymbolFileList{{"Vehicle.symx", 0}}));

    MoveSymbolFile(list, 1, 0);
    EXPECT_EQ(list, (SymbolFileList{{"Vehicle.symx", 0}, {"Body.dbc", 2}}));
    MoveSymbolFile(list, 5, 0);
    EXPECT_EQ(list.size(), 2u);
}

} // namespace
} // namespace canrx

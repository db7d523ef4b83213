/*
 * Checks the symbol database, which holds messages by key and signals by id. It covers how keys
 * keep standard and extended identifiers apart, how signal references are ordered, how a repeated
 * key or id replaces an entry, how names are looked up and what Clear resets. A parameterised
 * suite then checks the automatic minimum and maximum that a signal derives from its bit length,
 * data type, scale and offset.
 */
#include "platform/Locale.h"
#include "platform/SettingsStore.h"
#include "symbols/SymbolDatabase.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

SymbolMessage Message(const std::string& name, std::vector<SymbolSignalRef> refs = {})
{
    SymbolMessage message;
    message.name = name;
    message.signalRefs = std::move(refs);
    return message;
}

class SymbolDatabaseTest : public testing::Test {
protected:
    FixedLocaleFormat locale{','};
    canrx::SymbolDatabase database{locale};
};

TEST_F(SymbolDatabaseTest, StandardAndExtendedIdentifiersAreTwoMessages)
{
    database.SetMessage(MakeMessageKey(0x100, false), Message("Std"));
    database.SetMessage(MakeMessageKey(0x100, true), Message("Ext"));
    // The extended flag sets the top bit of the key, so the same identifier yields two distinct
    // messages.
    EXPECT_EQ(MakeMessageKey(0x100, true), 0x80000100u);
    ASSERT_EQ(database.Messages().size(), 2u);
    EXPECT_EQ(database.FindMessage(0x00000100)->name, "Std");
    EXPECT_EQ(database.FindMessage(0x80000100)->name, "Ext");
}

TEST_F(SymbolDatabaseTest, ReferencesAreSortedStablyByStartBit)
{
    // Worked: start bits 16, 8, 0 and 8 come out as ids 3, 2, 4, 1. Ids 2 and 4 share bit 8 and
    // keep their input order.
    database.SetMessage(1, Message("M", {{1, 16}, {2, 8}, {3, 0}, {4, 8}}));
    std::vector<uint32_t> order;
    for (const auto& ref : database.FindMessage(1)->signalRefs)
        order.push_back(ref.signalId);
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 2, 4, 1}));
}

TEST_F(SymbolDatabaseTest, RepeatedKeyReplacesInPlace)
{
    database.SetMessage(1, Message("First"));
    database.SetMessage(2, Message("Second"));
    // The replaced message stays at index 0 instead of moving to the end of the table, and it
    // keeps its key.
    database.SetMessage(1, Message("Replaced"));
    ASSERT_EQ(database.Messages().size(), 2u);
    EXPECT_EQ(database.Messages()[0].name, "Replaced");
    EXPECT_EQ(database.Messages()[0].key, 1u);
    EXPECT_EQ(database.GetMessage(1)->name, "Replaced");
    EXPECT_FALSE(database.GetMessage(3));
}

TEST_F(SymbolDatabaseTest, SignalsByIdAndName)
{
    EXPECT_EQ(database.NextSignalId(), 1u);
    SymbolSignal signal;
    signal.name = "Twin";
    database.AddSignal(5, signal);
    database.AddSignal(2, signal);
    signal.name = "Other";
    database.AddSignal(7, signal);
    // The next id is one past the highest id in use (7 here), not one past the number of signals.
    EXPECT_EQ(database.NextSignalId(), 8u);
    EXPECT_EQ(database.SignalIdByName("Twin"), 5u);  // first in table order, not lowest id
    EXPECT_FALSE(database.SignalIdByName("twin"));
    signal.name = "Renamed";
    // An id already present replaces that entry in place, so the table still holds three signals
    // and index 0 now carries the new name.
    database.AddSignal(5, signal);
    EXPECT_EQ(database.Signals().size(), 3u);
    EXPECT_EQ(database.Signals()[0].name, "Renamed");
    EXPECT_EQ(database.FindSignal(5)->id, 5u);
    EXPECT_EQ(database.FindSignal(4), nullptr);

    database.SetMessage(0x80000010, Message("Named"));
    EXPECT_EQ(database.MessageKeyByName("Named"), 0x80000010u);
    EXPECT_FALSE(database.MessageKeyByName("Unnamed"));
}

TEST_F(SymbolDatabaseTest, ClearEmptiesBothTables)
{
    database.SetMessage(1, Message("M"));
    database.AddSignal(1, {});
    database.Clear();
    EXPECT_TRUE(database.Messages().empty());
    EXPECT_TRUE(database.Signals().empty());
    EXPECT_EQ(database.FindMessage(1), nullptr);
    EXPECT_EQ(database.FindSignal(1), nullptr);
    // Clear also restarts id numbering.
    EXPECT_EQ(database.NextSignalId(), 1u);
}

// One row of the range table: the signal's layout and conversion, plus the minimum and maximum
// that ApplyAutomaticRange must produce for them.
struct RangeCase {
    const char* name;
    uint8_t length;
    int32_t dataType;
    double scale;
    double offset;
    double minimum;
    double maximum;
    // A failing case reports its parameter; the name says which row it was.
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
};

class AutomaticRange : public testing::TestWithParam<RangeCase> {};

TEST_P(AutomaticRange, FollowsLengthTypeScaleAndOffset)
{
    const auto& c = GetParam();
    SymbolSignal signal;
    signal.length = c.length;
    signal.dataType = c.dataType;
    signal.scale = c.scale;
    signal.offset = c.offset;
    signal.ApplyAutomaticRange();
    EXPECT_EQ(signal.minimum, c.minimum);
    EXPECT_EQ(signal.maximum, c.maximum);
}

// Worked: Signed8 spans raw -128 to 127, and times 0.5 plus 10 gives -54 and 73.5.
// Unsigned12Offset spans 0 to 4095, and times 2 minus 1 gives -1 and 8189. Unsigned64 tops out at
// 2^64 as a double. The float and double rows take the full limits of their types.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutomaticRange,
    testing::Values(RangeCase{"Unsigned64", 64, DataType::Unsigned, 1.0, 0.0, 0.0, 1.8446744073709552e19},
                    RangeCase{"Signed8", 8, DataType::Signed, 0.5, 10.0, -54.0, 73.5},
                    RangeCase{"Unsigned12Offset", 12, DataType::Unsigned, 2.0, -1.0, -1.0, 8189.0},
                    RangeCase{"Float", 32, DataType::Float, 1.0, 0.0, -3.4028234663852886e38, 3.4028234663852886e38},
                    RangeCase{"Double", 64, DataType::Double, 1.0, 0.0, -1.7976931348623157e308,
                              1.7976931348623157e308}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace canrx

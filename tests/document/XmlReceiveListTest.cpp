#include "document/XmlReceiveList.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

const FixedTimeZone utc(0);

XmlReceiveList Parse(const std::string& text, const TimeZoneInfo& zone = utc)
{
    return ParseXmlReceiveList(text, zone, 0x00112233);
}

TEST(XmlReceiveList, EmptyListsSucceed)
{
    const auto list = Parse("<Vantik><Window><ScrollList/></Window><OverwriteList></OverwriteList></Vantik>");
    EXPECT_TRUE(list.result) << list.result.Message();
    EXPECT_TRUE(list.scroll.empty());
    EXPECT_TRUE(list.overwrite.empty());
    EXPECT_FALSE(list.telegramCounter);
}

TEST(XmlReceiveList, ScrollEntries)
{
    const auto list = Parse(R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<Log>
  <ScrollList>
    <E RxCount="7" FrameType="Message" TimeMs="1000000001500" DiffTimeMs="2500" SelfRec="1">
      <T DLC="3" D1="0A" D2="ff" D3="3" D4="44" Identifier="123"/>
    </E>
    <E FrameType="Message" RxCount="8" TimeMs="-" DiffTimeMs="-"><T Identifier="18DAF110" DLC="8" RTR="1"/></E>
    <E FrameType="Message" RxCount="9"><T Identifier="100" Ext="1"/></E>
    <E FrameType="Message" RxCount="10"><T Identifier="1FFFFFFF" Ext="0"/></E>
    <E FrameType="Error" RxCount="11" TimeMs="5"/>
    <E FrameType="BusOff" TimeMs="6"/>
    <E FrameType="Stopp" SelfRecReq="1"/>
    <E FrameType="Banana" RxCount="x12"/>
  </ScrollList>
  <OverwriteList/>
</Log>)", FixedTimeZone(-60));
    ASSERT_TRUE(list.result) << list.result.Message();
    ASSERT_EQ(list.scroll.size(), 8u);
    const auto& s = list.scroll;

    EXPECT_EQ(s[0].number, 7u);
    EXPECT_EQ(s[0].time, (TimeStamp{1'000'000'001 - 3600, 500, 0})) << "local time corrected to UTC";
    EXPECT_EQ(s[0].deltaTime, (TimeStamp{2, 500, 0})) << "no zone correction for differences";
    EXPECT_EQ(s[0].identifier, 0x123u);
    EXPECT_EQ(s[0].extended, 0u);
    EXPECT_EQ(s[0].dlc, 3);
    EXPECT_EQ(s[0].selfReceived, 1u);
    EXPECT_EQ((std::vector<uint8_t>(s[0].data.begin(), s[0].data.begin() + 5)),
              (std::vector<uint8_t>{0x0A, 0xFF, 0x03, 0x44, 0}));
    EXPECT_EQ(s[0].textColour, 0x00112233u);
    EXPECT_EQ(s[0].reserved1[0], 0xFF);

    EXPECT_TRUE(s[1].time.IsNoTime());
    EXPECT_TRUE(s[1].deltaTime.IsNoTime());
    EXPECT_EQ(s[1].extended, 1u) << "eight digits mean extended";
    EXPECT_EQ(s[1].frameType, FrameType::Remote);
    EXPECT_EQ(s[2].extended, 1u) << "Ext=1 marks a short identifier extended";
    EXPECT_EQ(s[3].extended, 0u) << "Ext overrides the length rule";

    EXPECT_EQ(s[4].kind, EntryKind::Error);
    EXPECT_EQ(s[4].errorCode, 0xFF);
    EXPECT_EQ(s[5].kind, EntryKind::BusOff);
    EXPECT_EQ(s[6].kind, EntryKind::Stop);
    EXPECT_EQ(s[6].selfReceived, 1u);
    EXPECT_EQ(s[7].kind, EntryKind::Message) << "an unknown frame type keeps kind 0";
    EXPECT_EQ(s[7].number, 0u) << "numbers that do not parse count as 0";
    EXPECT_EQ(list.telegramCounter, 0u) << "the last Message entry's count";
}

TEST(XmlReceiveList, OverwriteEntriesAreNumberedByPosition)
{
    const auto list = Parse(R"(<R><ScrollList/><OverwriteList>
        <E FrameType="Message" Count="12"><T Identifier="7FF"/></E>
        <!-- comment -->
        <E Count="3" FrameType="Overrun"/>
    </OverwriteList></R>)");
    ASSERT_TRUE(list.result);
    ASSERT_EQ(list.overwrite.size(), 2u);
    EXPECT_EQ(list.overwrite[0].number, 1u);
    EXPECT_EQ(list.overwrite[0].count, 12u);
    EXPECT_EQ(list.overwrite[1].number, 2u);
    EXPECT_EQ(list.overwrite[1].kind, EntryKind::Overrun);
    EXPECT_FALSE(list.telegramCounter) << "overwrite counts do not set the counter";
}

TEST(XmlReceiveList, FailuresKeepWhatWasRead)
{
    const auto noOverwrite = Parse("<R><ScrollList><E FrameType=\"Start\"/></ScrollList></R>");
    EXPECT_FALSE(noOverwrite.result);
    EXPECT_EQ(noOverwrite.scroll.size(), 1u) << "the scroll list read before the failure stays";

    const auto noScroll = Parse("<R><OverwriteList/></R>");
    EXPECT_FALSE(noScroll.result);
    EXPECT_TRUE(noScroll.overwrite.empty());

    const auto malformed = Parse("<R><ScrollList><E></R>");
    EXPECT_FALSE(malformed.result);
    EXPECT_NE(malformed.result.Message().find("malformed XML at offset 20"), std::string::npos)
        << malformed.result.Message();
}

} // namespace
} // namespace canrx

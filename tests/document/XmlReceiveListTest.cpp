/*
 * Checks how ParseXmlReceiveList reads receive lists from XML text and how ImportXmlReceiveList
 * and the log reader read them from files. The Parse helper passes each text with a UTC zone and a
 * fixed text colour, and each test then checks the result, its message and the scroll and
 * overwrite entries. The cases cover reading fields (zone correction, the extended-identifier
 * rules, values that do not parse), numbering overwrite entries by position, and failures that
 * keep the scroll list already read. They also cover markup the scanner must accept, or refuse at
 * a given offset, UTF-16 input and deep nesting. XmlImportTest writes a generated list to a
 * temporary folder, so that the store import and the log reader read it from disk.
 */
#include "document/XmlImport.h"
#include "document/XmlReceiveList.h"
#include "document/XmlScanner.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

// Offset 0, so times in the text count as UTC unless a test passes its own zone.
const FixedTimeZone utc(0);

XmlReceiveList Parse(const std::string& text, const TimeZoneInfo& zone = utc)
{
    // Every entry gets 0x00112233 as its textColour; ScrollEntries checks this.
    return ParseXmlReceiveList(text, zone, 0x00112233);
}

TEST(XmlReceiveList, EmptyListsSucceed)
{
    // A self-closing list and an open-and-close list both count as present. ScrollList may sit
    // inside another element such as Window, and the root element's name is free.
    const auto list = Parse("<Vantik><Window><ScrollList/></Window><OverwriteList></OverwriteList></Vantik>");
    EXPECT_TRUE(list.result) << list.result.Message();
    EXPECT_TRUE(list.scroll.empty());
    EXPECT_TRUE(list.overwrite.empty());
    // With no Message entry the counter stays unset rather than becoming 0.
    EXPECT_FALSE(list.telegramCounter);
}

TEST(XmlReceiveList, ScrollEntries)
{
    // The zone of -60 is passed so that the local-time correction of TimeMs can be seen in the
    // first entry.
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
    // TimeMs 1000000001500 splits into 1000000001 s and 500 ms, and the zone of -60 moves the
    // seconds by 3600. DiffTimeMs 2500 gives 2 s and 500 ms with no shift.
    EXPECT_EQ(s[0].time, (TimeStamp{1'000'000'001 - 3600, 500, 0})) << "local time corrected to UTC";
    EXPECT_EQ(s[0].deltaTime, (TimeStamp{2, 500, 0})) << "no zone correction for differences";
    EXPECT_EQ(s[0].identifier, 0x123u);
    EXPECT_EQ(s[0].extended, 0u);
    EXPECT_EQ(s[0].dlc, 3);
    EXPECT_EQ(s[0].selfReceived, 1u);
    // Hex bytes are read in any case and width ('ff', '3'). D4 is kept even though DLC is 3, and
    // the absent fifth byte stays 0.
    EXPECT_EQ((std::vector<uint8_t>(s[0].data.begin(), s[0].data.begin() + 5)),
              (std::vector<uint8_t>{0x0A, 0xFF, 0x03, 0x44, 0}));
    EXPECT_EQ(s[0].textColour, 0x00112233u);
    EXPECT_EQ(s[0].reserved1[0], 0xFF);

    EXPECT_TRUE(s[1].time.IsNoTime());
    EXPECT_TRUE(s[1].deltaTime.IsNoTime());
    // 18DAF110 has eight digits, so the entry is extended without an Ext attribute. RTR="1" makes
    // its frame type Remote.
    EXPECT_EQ(s[1].extended, 1u) << "eight digits mean extended";
    EXPECT_EQ(s[1].frameType, FrameType::Remote);
    EXPECT_EQ(s[2].extended, 1u) << "Ext=1 marks a short identifier extended";
    EXPECT_EQ(s[3].extended, 0u) << "Ext overrides the length rule";

    EXPECT_EQ(s[4].kind, EntryKind::Error);
    // An Error entry that gives no code gets errorCode 0xFF.
    EXPECT_EQ(s[4].errorCode, 0xFF);
    EXPECT_EQ(s[5].kind, EntryKind::BusOff);
    EXPECT_EQ(s[6].kind, EntryKind::Stop);
    EXPECT_EQ(s[6].selfReceived, 1u);
    EXPECT_EQ(s[7].kind, EntryKind::Message) << "an unknown frame type keeps kind 0";
    EXPECT_EQ(s[7].number, 0u) << "numbers that do not parse count as 0";
    // The Banana entry counts as a Message and its RxCount "x12" reads as 0. So the counter ends
    // at 0, not at the 10 of the last real Message entry.
    EXPECT_EQ(list.telegramCounter, 0u) << "the last Message entry's count";
}

TEST(XmlReceiveList, OverwriteEntriesAreNumberedByPosition)
{
    // Entries are numbered 1 and 2 by their place in the list, not by Count. The comment between
    // them adds no entry.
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
    // A missing OverwriteList fails the parse, yet the one Start entry already read stays in
    // scroll.
    EXPECT_EQ(noOverwrite.scroll.size(), 1u) << "the scroll list read before the failure stays";

    const auto noScroll = Parse("<R><OverwriteList/></R>");
    EXPECT_FALSE(noScroll.result);
    EXPECT_TRUE(noScroll.overwrite.empty());

    const auto malformed = Parse("<R><ScrollList><E></R>");
    EXPECT_FALSE(malformed.result);
    // In "<R><ScrollList><E></R>" the end tag starts at 18, so offset 20 points at the R of the
    // name that does not match.
    EXPECT_NE(malformed.result.Message().find("malformed XML at offset 20"), std::string::npos)
        << malformed.result.Message();
}

// The scanner behind the lists: what a DOM parser accepts it accepts (comments, CDATA,
// processing instructions, a document type with an internal subset, entities, text
// beside the document element), and it refuses a broken document at the place of the
// fault.
TEST(XmlReceiveList, MarkupAroundTheListsAndBrokenDocuments)
{
    // "1&#50;3" becomes "123" and "&#x41;" becomes "A", which is then read as the hex byte 0x0A.
    // Single and double quotes are mixed.
    const std::string entry = R"(<E FrameType="Message" RxCount="4"><T Identifier="1&#50;3" DLC='1' D1="&#x41;"/></E>)";
    struct Case {
        const char* name;
        std::string text;
        std::string failure;  // empty: read, with the one entry
    };
    // The first case hides "<ScrollList>" and "]>" inside an entity value, comments, a CDATA
    // section and a processing instruction; only the real list may yield the entry. In "element
    // not closed", the 15 characters of "<R><ScrollList>" plus the 84 of entry make 99, the end of
    // the text. For "a=1" offset 17 is the value and for "a/" offset 16 is the slash.
    const Case cases[] = {
        {"markup of every kind",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE L [ <!ENTITY x \"]>\"> <!-- ]> --> ]>\n<!-- <ScrollList> -->"
         "<L a = \"1\" >text &amp; <![CDATA[<ScrollList>]]><?pi <ScrollList/> ?><ScrollList>" + entry +
             "</ScrollList><OverwriteList/></L >\ntrailing text",
         ""},
        {"the lists inside each other", "<L><OverwriteList><ScrollList>" + entry + "</ScrollList></OverwriteList></L>", ""},
        {"end tag of another element", "<R><ScrollList><E></R>", "malformed XML at offset 20"},
        {"element not closed", "<R><ScrollList>" + entry, "malformed XML at offset 99: an element is not closed: ScrollList"},
        {"unquoted attribute", "<R><ScrollList a=1/></R>", "malformed XML at offset 17"},
        {"attribute without a value", "<R><ScrollList a/></R>", "malformed XML at offset 16"},
        {"comment not closed", "<R><!-- <ScrollList/><OverwriteList/></R>", "malformed XML at offset 3"},
        {"no element", "<?xml version=\"1.0\"?> text", "malformed XML at offset 26"},
        {"end tag first", "</R>", "malformed XML at offset 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = Parse(c.text);
        if (c.failure.empty()) {
            ASSERT_TRUE(list.result) << list.result.Message();
            ASSERT_EQ(list.scroll.size(), 1u);
            EXPECT_EQ(list.scroll[0].identifier, 0x123u) << "character references replaced";
            EXPECT_EQ(list.scroll[0].data[0], 0x0A) << "\"A\" read as hexadecimal";
        } else {
            EXPECT_FALSE(list.result);
            EXPECT_TRUE(list.scroll.empty()) << "a broken document gives no entry";
            EXPECT_NE(list.result.Message().find(c.failure), std::string::npos) << list.result.Message();
        }
    }
}

// A list written in UTF-16 (by its byte-order mark, either order) reads as the same list.
TEST(XmlReceiveList, Utf16)
{
    const std::string text = "<L><ScrollList><E FrameType=\"Message\" RxCount=\"3\"><T Identifier=\"7FF\"/></E></ScrollList>"
                             "<OverwriteList/></L>";
    for (const bool bigEndian : {false, true}) {
        // The byte-order mark comes first. Each ASCII character then becomes two bytes, with the
        // zero byte after it for FF FE and before it for FE FF.
        std::string utf16 = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : text)
            utf16 += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        const auto list = Parse(utf16);
        ASSERT_TRUE(list.result) << list.result.Message();
        ASSERT_EQ(list.scroll.size(), 1u);
        EXPECT_EQ(list.scroll[0].identifier, 0x7FFu);
        EXPECT_EQ(list.scroll[0].number, 3u);
    }
}

// Nesting as deep as the file likes costs no call stack: 300,000 levels inside an entry
// and around the lists read like any other markup.
TEST(XmlReceiveList, DeepNestingIsReadWithoutRecursion)
{
    // 300,000 levels of a around the lists and of b inside the entry.
    constexpr std::size_t depth = 300'000;
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "<a>";
    text += R"(<ScrollList><E FrameType="Message" RxCount="2"><T Identifier="55"/>)";
    for (std::size_t i = 0; i < depth; ++i)
        text += "<b>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</b>";
    text += "</E></ScrollList><OverwriteList/>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</a>";
    const auto list = Parse(text);
    ASSERT_TRUE(list.result) << list.result.Message();
    ASSERT_EQ(list.scroll.size(), 1u);
    EXPECT_EQ(list.scroll[0].identifier, 0x55u);

    // Cutting the last four characters drops one "</a>", so the outermost a stays open.
    text.resize(text.size() - 4);
    EXPECT_NE(Parse(text).result.Message().find("an element is not closed"), std::string::npos);
}

// Each test gets a store from StoreFixture and a temporary folder to write lists into.
class XmlImportTest : public ::testing::Test, public test::StoreFixture {
protected:
    test::TemporaryFolder folder;

    // Writes entry scrollEntries times into ScrollList and overwriteEntries times into
    // OverwriteList, one per line. Every call writes to the same list.xml in the folder and
    // returns its path.
    std::filesystem::path ListOf(std::size_t scrollEntries, std::size_t overwriteEntries, const char* entry)
    {
        std::string text = "<L><ScrollList>\n";
        for (std::size_t i = 0; i < scrollEntries; ++i)
            text += std::string(entry) + "\n";
        text += "</ScrollList><OverwriteList>\n";
        for (std::size_t i = 0; i < overwriteEntries; ++i)
            text += std::string(entry) + "\n";
        text += "</OverwriteList></L>\n";
        const auto path = folder / "list.xml";
        test::WriteText(path, text);
        return path;
    }
};

// An overwrite list of many entries of one key becomes as many groups, chained in list
// order: each joins the chain at its end, which the first group of the key keeps, so
// that the import does not walk the chain once per entry. A telegram that arrives
// afterwards updates the first of them.
TEST_F(XmlImportTest, OverwriteEntriesOfOneKeyChainInListOrder)
{
    constexpr uint32_t entries = 1000;
    // 1000 identical overwrite entries of identifier 123, each of which must become a group of its
    // own.
    const auto path = ListOf(0, entries, R"(<E FrameType="Message" Count="1"><T Identifier="123" DLC="1"/></E>)");
    auto store = MakeStore();
    const XmlImportResult import = ImportXmlReceiveList(path, FixedTimeZone(0), 0, *store);
    ASSERT_TRUE(import.result) << import.result.Message();
    ASSERT_EQ(store->OverwriteGroupCount(), entries);

    std::vector<const OverwriteGroup*> groups;  // in slot order while sorted by number
    store->ForEachOverwriteGroup([&](const OverwriteGroup& group) { groups.push_back(&group); });
    // 999 is the slot of the last of the 1000 groups.
    EXPECT_EQ(groups[0]->LastSameKey(), entries - 1) << "the chain's end, kept in its first group";
    uint32_t walked = 0;
    // Following NextSameKey from slot 0 must visit 0, 1, 2 and on in order until NoSlot, so walked
    // ends at 1000.
    for (uint32_t slot = 0; slot != OverwriteList::NoSlot; slot = groups[slot]->NextSameKey())
        EXPECT_EQ(slot, walked++);
    EXPECT_EQ(walked, entries);

    // Only the first group takes the new 0x123 telegram: its count goes from 1 to 2 while the
    // second group's count stays 1.
    test::Add(*store, test::Telegram(0x123, {9}));
    ListEntry row;
    ASSERT_TRUE(store->GetOverwriteRow(0, row));
    EXPECT_EQ(row.number, 1u);
    EXPECT_EQ(row.count, 2u);
    ASSERT_TRUE(store->GetOverwriteRow(1, row));
    EXPECT_EQ(row.count, 1u);
}

// Read through the log-format table (convert, the hub's replay), the list is handed out
// entry by entry from its text: the first piece is out before the reader has gone
// through the file, instead of every record of the list being made first.
TEST_F(XmlImportTest, LogReaderHandsOutEntriesAsItReadsThem)
{
    // 2000 empty entries, read in pieces of 100 records.
    const auto path = ListOf(2000, 0, "<E/>");
    Result result;
    const auto reader = OpenLogReader(XmlReceiveListFormat(), path, FixedTimeZone(0), result);
    ASSERT_TRUE(reader) << result.Message();
    std::vector<LogRecord> records;
    ASSERT_TRUE(reader->Read(records, 100));
    EXPECT_EQ(records.size(), 100u);
    // Fewer than a quarter of the file's bytes consumed after 100 records shows that the reader
    // parses only as far as the records asked for.
    EXPECT_LT(reader->BytesRead(), reader->BytesTotal() / 4) << "only the first entries were read";
    while (reader->Read(records, 100)) {
    }
    EXPECT_EQ(records.size(), 2000u);
    // The Result from Failure() converts to true when the read ended without a fault. By then
    // BytesRead has reached BytesTotal.
    EXPECT_TRUE(reader->Failure()) << reader->Failure().Message();
    EXPECT_EQ(reader->BytesRead(), reader->BytesTotal());
}

} // namespace
} // namespace canrx

// DBC files for J1939: the attributes that flag a message as a parameter group, and
// decoding a group's telegrams from any sender by their PGN, with the sender in the name.

#include "platform/Locale.h"
#include "symbols/DbcParser.h"
#include "symbols/DbcToSymx.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"
#include "symbols/SymbolFileKinds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace canrx {
namespace {

using testing::Contains;
using testing::HasSubstr;

const FixedLocaleFormat Point('.');

// Four 29-bit messages and one 11-bit one, followed by the attributes of a case.
const std::string Messages = "BU_: Engine Gateway\n"
                             "BO_ 2364539904 EEC1: 8 Engine\n"     // 0x0CF00400
                             "BO_ 2348810243 TSC1: 8 Gateway\n"    // 0x0C000003, PDU1 to 00
                             "BO_ 2566852608 Prop: 8 Gateway\n"    // 0x18FF1000
                             "BO_ 2364539937 Gateway: 8 Gateway\n" // 0x0CF00421
                             "BO_ 256 Short: 8 Gateway\n";
// In this label order index 1 is ExtendedCAN and index 3 is J1939PG, the two values the cases set
// on single messages.
const std::string FormatEnum =
    "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n";

struct FlagCase {
    const char* name;
    std::string attributes;
    // Names are joined with single spaces in message order, so an empty string means no message
    // was flagged.
    std::string flagged;  // names of the flagged messages
};

class J1939Flags : public testing::TestWithParam<FlagCase> {};

TEST_P(J1939Flags, FollowProtocolTypeAndFrameFormat)
{
    dbc::Warnings warnings;
    // The case's attribute lines follow the messages, so each case is parsed as one file.
    const dbc::DbcModel model = dbc::ParseDbc(Messages + GetParam().attributes, warnings);
    std::string flagged;
    for (const dbc::DbcMessage& message : model.messages)
        if (message.j1939Group)
            flagged += (flagged.empty() ? "" : " ") + message.name;
    EXPECT_EQ(flagged, GetParam().flagged);
}

// ProtocolType J1939, given directly or as the default, flags each 29-bit message. A message's own
// VFrameFormat or a VFrameFormat default overrides this: ExtendedCAN unflags and J1939PG flags.
// StandardCAN on a 29-bit identifier leaves the network's choice. Short, with 11-bit identifier
// 256, is never flagged, not even by J1939PG. In ExtendedDefaultInAJ1939Network, for example, the
// ExtendedCAN default unflags all but TSC1, whose own value 3 is J1939PG. Values are resolved even
// when the BA_ comes before its BA_DEF_, and a trailing comma adds no label.
INSTANTIATE_TEST_SUITE_P(
    Cases, J1939Flags,
    testing::Values(
        FlagCase{"NoAttributes", "", ""},
        FlagCase{"ProtocolTypeFlagsEvery29BitMessage", "BA_ \"ProtocolType\" \"J1939\";\n", "EEC1 TSC1 Prop Gateway"},
        FlagCase{"OtherProtocolType", "BA_ \"ProtocolType\" \"CANopen\";\n", ""},
        FlagCase{"ProtocolTypeByDefault", "BA_DEF_DEF_ \"ProtocolType\" \"J1939\";\n", "EEC1 TSC1 Prop Gateway"},
        FlagCase{"OwnExtendedFormatOverridesProtocolType",
                 FormatEnum + "BA_ \"ProtocolType\" \"J1939\";\nBA_ \"VFrameFormat\" BO_ 2566852608 1;\n",
                 "EEC1 TSC1 Gateway"},
        FlagCase{"FrameFormatAloneFlags", FormatEnum + "BA_ \"VFrameFormat\" BO_ 2364539904 3;\n", "EEC1"},
        // The value is an index into the labels the file defines, not a fixed number.
        FlagCase{"LabelsInAnotherOrder",
                 "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"J1939PG\",\"ExtendedCAN\",\"StandardCAN\",\"reserved\";\n"
                 "BA_ \"VFrameFormat\" BO_ 2364539904 0;\nBA_ \"VFrameFormat\" BO_ 2348810243 3;\n",
                 "EEC1"},
        FlagCase{"DefaultFrameFormat",
                 FormatEnum + "BA_DEF_DEF_ \"VFrameFormat\" \"J1939PG\";\nBA_ \"VFrameFormat\" BO_ 2364539937 1;\n",
                 "EEC1 TSC1 Prop"},
        FlagCase{"ExtendedDefaultInAJ1939Network",
                 FormatEnum + "BA_DEF_DEF_ \"VFrameFormat\" \"ExtendedCAN\";\nBA_ \"ProtocolType\" \"J1939\";\n"
                              "BA_ \"VFrameFormat\" BO_ 2348810243 3;\n",
                 "TSC1"},
        // A standard frame format on a 29-bit identifier says nothing against the network.
        FlagCase{"StandardDefaultInAJ1939Network",
                 FormatEnum + "BA_DEF_DEF_ \"VFrameFormat\" \"StandardCAN\";\nBA_ \"ProtocolType\" \"J1939\";\n",
                 "EEC1 TSC1 Prop Gateway"},
        FlagCase{"AnElevenBitMessageIsNeverAGroup", FormatEnum + "BA_ \"VFrameFormat\" BO_ 256 3;\n", ""},
        FlagCase{"EmptyEnumerationListsNoLabel",
                 "BA_DEF_ BO_ \"VFrameFormat\" ENUM ;\nBA_DEF_DEF_ \"VFrameFormat\" \"J1939PG\";\n", "EEC1 TSC1 Prop Gateway"},
        FlagCase{"CommaAfterTheLastLabel",
                 "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"J1939PG\",;\nBA_ \"VFrameFormat\" BO_ 2566852608 1;\n",
                 "Prop"},
        FlagCase{"AttributesBeforeTheirDefinition",
                 "BA_ \"VFrameFormat\" BO_ 2566852608 3;\n" + FormatEnum, "Prop"}),
    [](const testing::TestParamInfo<FlagCase>& param) { return param.param.name; });

TEST(J1939FlagWarnings, AnUnlistedFrameFormatOrUnknownMessageIsNamedAndIgnored)
{
    dbc::Warnings warnings;
    // 2566852609 is one more than Prop's identifier, so no message of the file has it.
    const dbc::DbcModel model = dbc::ParseDbc(Messages + FormatEnum +
                                                  "BA_ \"ProtocolType\" \"J1939\";\n"    // line 8
                                                  "BA_ \"VFrameFormat\" BO_ 2364539904 7;\n"  // 9
                                                  "BA_ \"VFrameFormat\" BO_ 2566852609 3;\n"  // 10
                                                  "BA_DEF_ BO_ \"GenMsgSendType\" ENUM \"Cyclic\";\n",  // 11
                                              warnings);
    std::vector<std::string> texts;
    // AppendWarningTexts gives one text per warning, in the order of the statements they concern.
    dbc::AppendWarningTexts(warnings, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "line 9: the frame format 7 is not among the values VFrameFormat is defined with (BA_DEF_); "
                         "ignored",
                         "line 10: frame format for message 2566852609, which the file does not define, ignored",
                         "line 11: BA_DEF_ statement skipped: attribute definitions are not used"}));
    EXPECT_TRUE(model.messages[0].j1939Group);  // the network decides where its own value cannot
}

// EEC1 is a group (engine speed in bytes 4-5), TSC1 a PDU1 group, Prop and Gateway
// plain extended frames; Gateway has an identifier of EEC1's PGN.
const std::string J1939File = "VERSION \"\"\nBU_: Engine Gateway\n"
                              "BO_ 2364539904 EEC1: 8 Engine\n"
                              " SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" Gateway\n"
                              "BO_ 2348810243 TSC1: 8 Gateway\n"
                              " SG_ RequestedSpeed : 8|16@1+ (0.125,0) [0|8031.875] \"rpm\" Engine\n"
                              "BO_ 2566852608 Prop: 8 Gateway\n"
                              " SG_ Counter : 0|8@1+ (1,0) [0|0] \"\" Engine\n"
                              "BO_ 2364539937 Gateway: 8 Gateway\n"
                              " SG_ Raw : 0|8@1+ (1,0) [0|0] \"\" Engine\n" +
                              FormatEnum +
                              "BA_DEF_ \"ProtocolType\" STRING ;\n"
                              "BA_DEF_DEF_ \"VFrameFormat\" \"J1939PG\";\n"
                              "BA_ \"ProtocolType\" \"J1939\";\n"
                              "BA_ \"VFrameFormat\" BO_ 2566852608 1;\n"
                              "BA_ \"VFrameFormat\" BO_ 2364539937 1;\n";

// Each telegram carries the same eight bytes, so the expected texts can be traced. EngineSpeed at
// bit 24 reads bytes 3 and 4 low first, 0x1A00 = 6656, and times 0.125 that is 832 rpm.
// RequestedSpeed at bit 8 reads 0x1F40 = 8000, which gives 1000 rpm. The 8-bit signals at bit 0
// read 0x21 = 33.
ListEntry Telegram(uint32_t identifier, bool extended = true)
{
    ListEntry telegram;
    telegram.extended = extended ? 1 : 0;
    telegram.identifier = identifier;
    telegram.dlc = 8;
    const uint8_t data[8] = {0x21, 0x40, 0x1F, 0x00, 0x1A, 0x00, 0x0F, 0x7D};
    std::copy(std::begin(data), std::end(data), telegram.data.begin());
    return telegram;
}

// The name and the rows' texts, one line.
std::string Decoded(const TelegramDecoder& decoder, const ListEntry& telegram)
{
    // A flagged group's name carries the source in brackets even on its own identifier, as "EEC1
    // (00)" shows. An unflagged exact match gives the bare name.
    std::string text = decoder.MessageName(telegram);
    std::vector<ListEntry> rows;
    // An undefined telegram gets no rows, so its text stays "UNDEFINED".
    decoder.ExpandRows(telegram, rows);
    for (const ListEntry& row : rows)
        text += " | " + decoder.RowText(row);
    return text;
}

struct DecodeCase {
    const char* name;
    uint32_t identifier;
    bool extended;
    std::string decoded;
};

class J1939Decoding : public testing::TestWithParam<DecodeCase> {
protected:
    // Returns a shared pointer because SymbolDatabaseSet takes its layers that way. The warnings
    // and side data are dropped; only success is checked.
    static std::shared_ptr<SymbolDatabase> Load(const std::string& text)
    {
        auto database = std::make_shared<SymbolDatabase>(Point);
        SymbolFileSideData side;
        std::vector<std::string> warnings;
        EXPECT_TRUE(ReadDbcText(text, *database, side, &warnings).Ok());
        return database;
    }
};

TEST_P(J1939Decoding, ByExactIdentifierElseByTheGroupOfItsPgn)
{
    const auto database = Load(J1939File);
    const ListEntry telegram = Telegram(GetParam().identifier, GetParam().extended);
    EXPECT_EQ(Decoded(*database, telegram), GetParam().decoded);
    // IsDecodedMessage must agree with decoding: it is true exactly when the telegram gets a name
    // other than UNDEFINED.
    EXPECT_EQ(database->IsDecodedMessage(MessageKey(telegram)), GetParam().decoded != "UNDEFINED");
}

// An identifier is read as priority, PGN and source. For example, 0x18F00417 has priority 6, PGN
// 0xF004 of EEC1 and source 0x17. TSC1's PDU format 0x00 is below 0xF0, so its second byte is a
// destination, ignored for matching: 0x0C002A05 matches with source 05. 0x0DF00400 sets the data
// page bit, which gives PGN 0x1F004, and no group has it. Prop is not flagged, so only its own
// identifier decodes.
INSTANTIATE_TEST_SUITE_P(
    Cases, J1939Decoding,
    testing::Values(
        DecodeCase{"GroupOwnIdentifier", 0x0CF00400, true, "EEC1 (00) | EngineSpeed = 832.000rpm"},
        DecodeCase{"OtherSourceAndPriority", 0x18F00417, true, "EEC1 (17) | EngineSpeed = 832.000rpm"},
        DecodeCase{"LowestPriorityGlobalSource", 0x1CF004FE, true, "EEC1 (FE) | EngineSpeed = 832.000rpm"},
        DecodeCase{"ExactIdentifierBeatsTheGroup", 0x0CF00421, true, "Gateway | Raw = 33"},
        DecodeCase{"Pdu1AnyDestination", 0x0C002A05, true, "TSC1 (05) | RequestedSpeed = 1000.000rpm"},
        DecodeCase{"Pdu1GlobalDestination", 0x1800FFF9, true, "TSC1 (F9) | RequestedSpeed = 1000.000rpm"},
        DecodeCase{"PlainExtendedOnlyExactly", 0x18FF1001, true, "UNDEFINED"},
        DecodeCase{"PlainExtendedItself", 0x18FF1000, true, "Prop | Counter = 33"},
        DecodeCase{"DataPageIsPartOfThePgn", 0x0DF00400, true, "UNDEFINED"},
        DecodeCase{"ElevenBitIdentifierIsNoGroup", 0x400, false, "UNDEFINED"}),
    [](const testing::TestParamInfo<DecodeCase>& param) { return param.param.name; });

// In a list of files, a message of the identifier in a later one beats a group in an
// earlier one; a group still decodes what no file defines exactly.
TEST_F(J1939Decoding, AnExactMessageOfALaterFileBeatsAGroup)
{
    const std::string other = "BU_: Tool\nBO_ 2364540177 ToolSpeed: 8 Tool\n"  // 0x0CF00511
                              " SG_ Speed : 0|8@1+ (1,0) [0|0] \"\" Tool\n"
                              "BO_ 2364539921 Tool: 8 Tool\n"  // 0x0CF00411, EEC1's PGN
                              " SG_ Byte : 0|8@1+ (1,0) [0|0] \"\" Tool\n";
    // The first entry becomes layer 0, and both files apply on every channel.
    const SymbolDatabaseSet set({{Load(J1939File), AllChannels, "j1939.dbc"}, {Load(other), AllChannels, "tool.dbc"}});
    // 0x0CF00411 is exactly Tool in the later file, and that beats EEC1's PGN match from the
    // earlier one.
    EXPECT_EQ(Decoded(set, Telegram(0x0CF00411)), "Tool | Byte = 33");
    EXPECT_EQ(Decoded(set, Telegram(0x0CF00412)), "EEC1 (12) | EngineSpeed = 832.000rpm");
    // No file defines 0x0CF00412 exactly, so EEC1's group in layer 0 decodes it.
    EXPECT_EQ(set.LayerFor(MakeMessageKey(0x0CF00412, true), 0), 0);
    EXPECT_TRUE(set.IsDecodedMessage(MakeMessageKey(0x18F00433, true)));
    // PGN 0xF005 belongs only to ToolSpeed, which is not flagged because tool.dbc sets no J1939
    // attribute, so other sources of it stay undecoded.
    EXPECT_FALSE(set.IsDecodedMessage(MakeMessageKey(0x18F00533, true)));
}

// Replacing a group (switching it off and on in the panel) keeps it decoding its PGN.
TEST_F(J1939Decoding, ReplacingAGroupKeepsItsPgnIndexed)
{
    const auto database = Load(J1939File);
    const uint32_t eec1 = MakeMessageKey(0x0CF00400, true);
    // Each SetMessage of this copy must leave the PGN lookup matching the current enabled and
    // j1939Group fields.
    SymbolMessage message = *database->GetMessage(eec1);
    message.enabled = 0;
    database->SetMessage(eec1, message);
    EXPECT_EQ(database->MessageName(Telegram(0x0CF00417)), "UNDEFINED");
    message.enabled = 1;
    database->SetMessage(eec1, message);
    EXPECT_EQ(database->MessageName(Telegram(0x0CF00417)), "EEC1 (17)");
    message.j1939Group = false;
    database->SetMessage(eec1, message);
    // Without the flag only the exact identifier decodes, now without the bracketed source.
    EXPECT_EQ(database->MessageName(Telegram(0x0CF00417)), "UNDEFINED");
    EXPECT_EQ(database->MessageName(Telegram(0x0CF00400)), "EEC1");
}

// A symbol file has no place for the flag, as for a message's comment, sender and cycle
// time: the conversion says so, and the converted file decodes groups by their identifier.
TEST(J1939Symx, ConversionWarnsThatTheFlagIsNotKept)
{
    SymbolDatabase database(Point);
    SymbolFileSideData side;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ConvertDbc(J1939File, database, side, warnings).Ok());
    // EEC1 and TSC1 are the two flagged messages; Prop and Gateway are set to ExtendedCAN.
    EXPECT_THAT(warnings, Contains(HasSubstr("message EEC1 is a J1939 parameter group; a symbol file decodes it only "
                                             "under its own identifier, not from every sender of its PGN (2 such "
                                             "cases, the first on this line)")));
    // The converted database holds no group, so 0x0CF00417, EEC1's PGN from source 0x17, stays
    // undefined.
    EXPECT_FALSE(database.HasJ1939Groups());
    EXPECT_EQ(database.MessageName(Telegram(0x0CF00400)), "EEC1");
    EXPECT_EQ(database.MessageName(Telegram(0x0CF00417)), "UNDEFINED");
}

} // namespace
} // namespace canrx

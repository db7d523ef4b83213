// The DBC parser reads files as tools write them into the model the symbol builders
// start from. Each case is a small file and what the model must hold for one signal or
// message, written as a short summary line so that a failure shows every field at once.

#include "symbols/DbcParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

namespace canrx::dbc {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;

// std::to_chars without a format writes the shortest text that reads back to the same double,
// choosing fixed notation on a tie. So 1E-3 prints as 0.001 and +2.5e1 as 25, whatever the stream
// settings; 64 characters hold any such text.
std::string Num(double value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Writes the signal in the SG_ line's own order and notation (@0 Motorola, @1 Intel, - for
// signed), so an expected string reads like the input line. Receivers follow with a > each. Value
// type, multiplexor switch and ranges, value descriptions and comment are appended only when set,
// so a plain signal's summary matches its SG_ line.
std::string Summary(const DbcSignal& s)
{
    std::ostringstream out;
    out << s.name;
    switch (s.mux) {
    case MuxRole::None: break;
    case MuxRole::Multiplexor: out << " M"; break;
    case MuxRole::Multiplexed: out << " m" << s.muxValue; break;
    case MuxRole::MultiplexedMultiplexor: out << " m" << s.muxValue << "M"; break;
    }
    out << " " << s.startBit << "|" << s.length << "@" << (s.motorola ? 0 : 1) << (s.isSigned ? "-" : "+") << " ("
        << Num(s.factor) << "," << Num(s.offset) << ") [" << Num(s.minimum) << "|" << Num(s.maximum) << "] \"" << s.unit << "\"";
    for (const auto& receiver : s.receivers)
        out << " >" << receiver;
    if (s.valueType != 0)
        out << " type " << s.valueType;
    if (!s.muxSwitch.empty()) {
        out << " under " << s.muxSwitch;
        for (const auto& [from, to] : s.muxRanges)
            out << " " << from << "-" << to;
    }
    for (const auto& [value, text] : s.values)
        out << " " << value << "=" << text;
    if (!s.comment.empty())
        out << " // " << s.comment;
    return out.str();
}

// The sender is followed by each transmitter after a comma, then the cycle time and signal count;
// a comment is appended only when present.
std::string Summary(const DbcMessage& m)
{
    std::ostringstream out;
    out << m.id << " " << m.name << " " << m.size << " from " << m.sender;
    for (const auto& transmitter : m.transmitters)
        out << "," << transmitter;
    out << " every " << m.cycleTime << " ms, " << m.signals.size() << " signals";
    if (!m.comment.empty())
        out << " // " << m.comment;
    return out.str();
}

// A preface in the form tools write, naming Ecu and Other, the nodes the signal cases use as
// sender and receivers; each case's text is appended after it.
const std::string Header = "VERSION \"1.0\"\n\nNS_ :\n\tCM_\n\tVAL_\n\nBS_:\n\nBU_: Ecu Other\n\n";

// Each case holds the text that follows Header, the message and signal to look up, and the summary
// that the parsed signal must give.
struct SignalCase {
    const char* name;
    std::string text;  // follows Header
    uint32_t messageId;
    const char* signal;
    std::string expected;
};

class DbcSignalParse : public testing::TestWithParam<SignalCase> {};

TEST_P(DbcSignalParse, FillsTheSignalAsTheFileDefinesIt)
{
    Warnings warnings;
    DbcModel model = ParseDbc(Header + GetParam().text, warnings);
    const auto message = std::find_if(model.messages.begin(), model.messages.end(),
                                      [&](const DbcMessage& m) { return m.id == GetParam().messageId; });
    // ASSERT rather than EXPECT, because the lookups below would dereference an end iterator or a
    // null pointer.
    ASSERT_NE(message, model.messages.end());
    const DbcSignal* signal = message->FindSignal(GetParam().signal);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(Summary(*signal), GetParam().expected);
}

// The message every signal case uses: identifier 100, 8 data bytes, sent by Ecu.
const std::string Engine = "BO_ 100 Engine: 8 Ecu\n";

// Worked cases: in ExtendedMultiplexing, Deep takes its switch and ranges from SG_MUL_VAL_, whose
// ranges may have a space after the comma. In ValueDescriptions, the 64-bit all-ones value prints
// as -1, and the VAL_ for S, continued on the next line, leaves U's list alone. In EdgesOf64Bytes,
// Last covers bits 448 to 511, and Top, Motorola from bit 511 (bit 7 of byte 63), walks down to
// 504, so both end within the frame's last byte. In EscapedQuotes, the CRLF inside the text comes
// out as LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbcSignalParse,
    testing::Values(
        SignalCase{"Intel", Engine + " SG_ Rpm : 0|16@1+ (0.25,-10) [-10|16373.75] \"rpm\" Other\n", 100, "Rpm",
                   "Rpm 0|16@1+ (0.25,-10) [-10|16373.75] \"rpm\" >Other"},
        // A unit beginning with a digit is the unit, not part of the maximum.
        SignalCase{"MotorolaSignedUnitOfDigits",
                   Engine + " SG_ Speed : 11|12@0- (1,0) [0|1210] \"1/min\" Ecu,Other\n", 100, "Speed",
                   "Speed 11|12@0- (1,0) [0|1210] \"1/min\" >Ecu >Other"},
        SignalCase{"ReceiversBySpaces", Engine + " SG_ A : 0|8@1+ (1,0) [0|0] \"\" Ecu Other\n", 100, "A",
                   "A 0|8@1+ (1,0) [0|0] \"\" >Ecu >Other"},
        SignalCase{"FreeLineBreaks", Engine + " SG_ Split :\n 8|4@1+\r\n (1,0)\n [0|15] \"\"\n Ecu\n", 100, "Split",
                   "Split 8|4@1+ (1,0) [0|15] \"\" >Ecu"},
        SignalCase{"ExponentsAndPlusSigns", Engine + " SG_ E : 0|8@1+ (1E-3,+2.5e1) [-1e+3|1E3] \"\" Ecu\n", 100, "E",
                   "E 0|8@1+ (0.001,25) [-1000|1000] \"\" >Ecu"},
        SignalCase{"Multiplexor", Engine + " SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" Ecu\n", 100, "Sel",
                   "Sel M 0|8@1+ (1,0) [0|0] \"\" >Ecu"},
        SignalCase{"Multiplexed", Engine + " SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" Ecu\n SG_ Low m3 : 8|8@1+ (1,0) [0|0] \"\" Ecu\n",
                   100, "Low", "Low m3 8|8@1+ (1,0) [0|0] \"\" >Ecu"},
        SignalCase{"ExtendedMultiplexing",
                   Engine + " SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" Ecu\n SG_ Inner m3M : 8|4@1+ (1,0) [0|0] \"\" Ecu\n"
                            " SG_ Deep m1 : 12|4@1+ (1,0) [0|0] \"\" Ecu\n"
                            "SG_MUL_VAL_ 100 Inner Sel 3-3, 5-7;\nSG_MUL_VAL_ 100 Deep Inner 1-1,2-4;\n",
                   100, "Deep", "Deep m1 12|4@1+ (1,0) [0|0] \"\" >Ecu under Inner 1-1 2-4"},
        SignalCase{"ExtendedMultiplexorItself",
                   Engine + " SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" Ecu\n SG_ Inner m3M : 8|4@1+ (1,0) [0|0] \"\" Ecu\n"
                            "SG_MUL_VAL_ 100 Inner Sel 3-3, 5-7;\n",
                   100, "Inner", "Inner m3M 8|4@1+ (1,0) [0|0] \"\" >Ecu under Sel 3-3 5-7"},
        SignalCase{"ValueTypes",
                   Engine + " SG_ F : 0|32@1- (1,0) [0|0] \"\" Ecu\nSIG_VALTYPE_ 100 F : 1;\n", 100, "F",
                   "F 0|32@1- (1,0) [0|0] \"\" >Ecu type 1"},
        SignalCase{"ValueTypeWithoutColon",
                   Engine + " SG_ D : 0|64@1- (1,0) [0|0] \"\" Ecu\nSIG_VALTYPE_ 100 D 2;\n", 100, "D",
                   "D 0|64@1- (1,0) [0|0] \"\" >Ecu type 2"},
        // Values above the signed range keep their bit pattern; each VAL_ may lack its ";"
        // before the next statement.
        SignalCase{"ValueDescriptions",
                   Engine + " SG_ U : 0|64@1+ (1,0) [0|0] \"\" Ecu\n SG_ S : 0|8@1- (1,0) [0|0] \"\" Ecu\n"
                            "VAL_ 100 U 18446744073709551615 \"All ones\" 0 \"Zero\"\nVAL_ 100 S -1 \"Minus one\"\n"
                            " 1 \"One\" ;\n",
                   100, "U", "U 0|64@1+ (1,0) [0|0] \"\" >Ecu -1=All ones 0=Zero"},
        SignalCase{"SignedValueDescriptions",
                   Engine + " SG_ S : 0|8@1- (1,0) [0|0] \"\" Ecu\nVAL_ 100 S -1 \"Minus one\"\n 1 \"One\"\nCM_ \"x\";\n",
                   100, "S", "S 0|8@1- (1,0) [0|0] \"\" >Ecu -1=Minus one 1=One"},
        SignalCase{"EscapedQuotesAndLineBreaksInComments",
                   Engine + " SG_ C : 0|8@1+ (1,0) [0|0] \"\" Ecu\nCM_ SG_ 100 C \"a \\\"quoted\\\"\r\nword\\\\\";\n", 100,
                   "C", "C 0|8@1+ (1,0) [0|0] \"\" >Ecu // a \"quoted\"\nword\\"},
        // Bytes that are not UTF-8 are Windows-1252: 0xB0 the degree sign, 0x80 the euro.
        SignalCase{"Windows1252", Engine + " SG_ T : 0|8@1+ (1,0) [0|0] \"\xB0" "C\" Ecu\nCM_ SG_ 100 T \"\x80 5\";\n",
                   100, "T", "T 0|8@1+ (1,0) [0|0] \"\u00B0C\" >Ecu // \u20AC 5"},
        SignalCase{"Utf8StaysAsItIs", Engine + " SG_ T : 0|8@1+ (1,0) [0|0] \"\u00B0C\" Ecu\n", 100, "T",
                   "T 0|8@1+ (1,0) [0|0] \"\u00B0C\" >Ecu"},
        SignalCase{"EdgesOf64Bytes",
                   "BO_ 2 Fd: 64 Ecu\n SG_ Last : 448|64@1+ (1,0) [0|0] \"\" Ecu\n SG_ Top : 511|8@0+ (1,0) [0|0] \"\" Ecu\n",
                   2, "Top", "Top 511|8@0+ (1,0) [0|0] \"\" >Ecu"},
        SignalCase{"CommentAtTheEndWithoutSemicolon",
                   Engine + " SG_ C : 0|8@1+ (1,0) [0|0] \"\" Ecu\nCM_ SG_ 100 C \"last\"", 100, "C",
                   "C 0|8@1+ (1,0) [0|0] \"\" >Ecu // last"}),
    [](const testing::TestParamInfo<SignalCase>& param) { return param.param.name; });

// Every line of this text ends in CRLF, and the trailing comments number the lines so the expected
// warnings can be matched to them. BS_ with content, VAL_TABLE_, BO_TX_BU_, the comment on the
// loose signal, BA_DEF_DEF_ and the cycle-time BA_ all pass without a warning.
TEST(DbcParser, FillsMessagesNodesTablesAndCommentsAndSkipsWhatItDoesNotUse)
{
    const std::string text =
        "VERSION \"7\"\r\n"                                                          // 1
        "NS_ :\r\nNS_DESC_\r\nCM_\r\nBA_DEF_\r\nMY_OWN_\r\n"                          // 2-6
        "BS_: 500 : 1,2\r\n"                                                         // 7
        "BU_: Ecu Gateway\r\n  Display\r\n"                                           // 8-9
        "VAL_TABLE_ OnOff 1 \"On\" 0 \"Off\" ;\r\n"                                     // 10
        "BO_ 2147484000 Ext: 64 Gateway\r\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" Ecu\r\n"   // 11-12
        "BO_ 100 Engine: 8 Vector__XXX\r\n SG_ B : 0|8@1+ (1,0) [0|0] \"\" Ecu\r\n"    // 13-14
        "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\r\n"               // 15
        " SG_ Loose : 0|8@1+ (1,0) [0|0] \"\" Ecu\r\n"                                 // 16
        "BO_TX_BU_ 100 : Ecu,Display;\r\n"                                             // 17
        "EV_ Env: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;\r\n"               // 18
        "ENVVAR_DATA_ Env: 4;\r\n"                                                    // 19
        "SGTYPE_ T : 8@1+ (1,0) [0|0] \"\" 0 , OnOff;\r\n"                             // 20
        "SIG_TYPE_REF_ 100 B : T;\r\n"                                                // 21
        "SIG_GROUP_ 100 G 1 : B;\r\n"                                                 // 22
        "CM_ \"File\";\r\nCM_ BU_ Ecu \"Engine box\";\r\nCM_ BO_ 100 \"Engine data\";\r\n"  // 23-25
        "CM_ EV_ Env \"Environment\";\r\nCM_ SG_ 3221225472 Loose \"nowhere\";\r\n"    // 26-27
        "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\r\nBA_DEF_ \"DBName\" STRING ;\r\n"  // 28-29
        "BA_DEF_REL_ BU_SG_REL_ \"R\" INT 0 1;\r\nBA_DEF_DEF_ \"GenMsgCycleTime\" 50;\r\n"  // 30-31
        "BA_DEF_DEF_REL_ \"R\" 0;\r\nBA_ \"GenMsgCycleTime\" BO_ 100 20;\r\n"            // 32-33
        "BA_ \"DBName\" \"x\";\r\nBA_REL_ \"R\" BU_SG_REL_ Ecu SG_ 100 B 1;\r\n"         // 34-35
        "VAL_ Env 0 \"Off\" ;\r\nCAT_DEF_ 1 Cat 0;\r\nFILTER 0 Ecu;\r\n"                   // 36-38
        "MY_OWN_ whatever 1 2;\r\n";                                                  // 39
    Warnings warnings;
    const DbcModel model = ParseDbc(text, warnings);
    EXPECT_EQ(model.version, "7");
    // Display, on the indented line after BU_, still belongs to the node list.
    EXPECT_THAT(model.nodes, ElementsAre("Ecu", "Gateway", "Display"));
    ASSERT_EQ(model.messages.size(), 2u);  // the pseudo message of loose signals is dropped
    // 2147484000 is 2^31 + 352, an identifier with the top bit set, kept as written. Ext has no
    // cycle-time BA_ of its own, so it gets the 50 ms default from BA_DEF_DEF_.
    EXPECT_EQ(Summary(model.messages[0]), "2147484000 Ext 64 from Gateway every 50 ms, 1 signals");
    // Engine's sender Vector__XXX stays as written, and BO_TX_BU_ appends Ecu and Display. Its
    // cycle time of 20 comes from its own BA_ statement.
    EXPECT_EQ(Summary(model.messages[1]), "100 Engine 8 from Vector__XXX,Ecu,Display every 20 ms, 1 signals // Engine data");
    ASSERT_EQ(model.valueTables.size(), 1u);
    EXPECT_EQ(model.valueTables[0].name, "OnOff");
    // Values keep the file's order, 1 before 0, rather than being sorted.
    EXPECT_EQ(model.valueTables[0].values, (std::vector<std::pair<int64_t, std::string>>{{1, "On"}, {0, "Off"}}));
    EXPECT_EQ(model.fileComment, "File");
    EXPECT_EQ(model.nodeComments, (std::vector<std::pair<std::string, std::string>>{{"Ecu", "Engine box"}}));

    std::vector<std::string> texts;
    for (const auto& warning : warnings)
        texts.push_back(std::to_string(warning.line) + ": " + warning.text);
    // CRLF counts as one line break. The two BA_DEF_ statements fold into one counted warning at
    // the first one, and the comment on a signal of the dropped loose-signal message raises no
    // warning.
    EXPECT_THAT(texts, ElementsAre("18: EV_ statement skipped: environment variables are not used",
                                   "19: ENVVAR_DATA_ statement skipped: environment variables are not used",
                                   "20: SGTYPE_ statement skipped: signal types are not used",
                                   "21: SIG_TYPE_REF_ statement skipped: signal types are not used",
                                   "22: SIG_GROUP_ statement skipped: signal groups are not used",
                                   "26: CM_ statement skipped: comments on environment variables are not used",
                                   "28: 2 BA_DEF_ statements skipped (attribute definitions are not used), the first on "
                                   "this line",
                                   "30: BA_DEF_REL_ statement skipped: relation attributes are not used",
                                   "32: BA_DEF_DEF_REL_ statement skipped: relation attributes are not used",
                                   "34: BA_ statement skipped: attributes other than the cycle time (GenMsgCycleTime) "
                                   "and the J1939 flags (ProtocolType, VFrameFormat) are not used",
                                   "35: BA_REL_ statement skipped: relation attributes are not used",
                                   "36: VAL_ statement skipped: value descriptions of environment variables are not used",
                                   "37: CAT_DEF_ statement skipped: categories are not used",
                                   "38: FILTER statement skipped: filters are not used",
                                   "39: MY_OWN_ statement skipped: the file declares this keyword, but its meaning is "
                                   "unknown"));
}

// Each of these once refused a whole file.
struct ToleranceCase {
    const char* name;
    std::string text;
    // How many messages the model must hold, and how many signals the last of them must have.
    std::size_t messages;
    std::size_t signalsOfLast;
};

class DbcTolerance : public testing::TestWithParam<ToleranceCase> {};

TEST_P(DbcTolerance, ReadsTheFile)
{
    Warnings warnings;
    DbcModel model;
    ASSERT_NO_THROW(model = ParseDbc(GetParam().text, warnings));
    // Every case expects at least one message, so this check guards back() below against an empty
    // list.
    ASSERT_EQ(model.messages.size(), GetParam().messages);
    EXPECT_EQ(model.messages.back().signals.size(), GetParam().signalsOfLast);
}

// One 8-bit Intel signal at bit 0. Its receiver Ecu is not among the nodes these files declare,
// and the parser accepts that.
const std::string Signal = " SG_ S : 0|8@1+ (1,0) [0|0] \"\" Ecu\n";

// Worked cases: in UnknownNewSymbolsNotIndented, the names after NS_ at column one are taken as
// declarations, not statements; otherwise XYZ_NEW_ would be an unknown keyword. In
// MissingSemicolonsAtLineEnds, each statement ends where a keyword begins the next line, while
// TwoStatementsOnOneLine below shows the same on one line is an error. In
// CommentsOnNumbersAndValuelessMultiplexing, the ';' inside the quoted text does not end the CM_,
// and the second message keeps both its signals.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbcTolerance,
    testing::Values(
        ToleranceCase{"NodesOverSeveralLines", "BU_: A B\n C\n\tD\nBO_ 1 M: 8 A\n" + Signal, 1, 1},
        ToleranceCase{"ValuesWithoutSemicolon",
                      "BO_ 1 M: 8 A\n" + Signal + " SG_ T : 8|8@1+ (1,0) [0|0] \"\" Ecu\n"
                          "VAL_ 1 S 0 \"a\" 1 \"b\"\nVAL_ 1 T 0 \"c\"\nBO_ 2 N: 8 A\n" + Signal,
                      2, 1},
        ToleranceCase{"UnknownNewSymbolsNotIndented",
                      "NS_ :\nNS_DESC_\nCM_\nBA_DEF_SGTYPE_\nSG_MUL_VAL_\nXYZ_NEW_\nBS_:\nBU_: A\nBO_ 1 M: 8 A\n" + Signal,
                      1, 1},
        ToleranceCase{"UnknownNewSymbolsIndentedAndUsed",
                      "NS_ : \n\tFOO_BAR_\n\tCM_\nBS_:\nBU_: A\nBO_ 1 M: 8 A\n" + Signal + "FOO_BAR_ 1 \"x\" 2;\n", 1, 1},
        ToleranceCase{"ExtendedMultiplexing",
                      "BO_ 1 M: 8 A\n SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" A\n SG_ In m2M : 8|8@1+ (1,0) [0|0] \"\" A\n"
                      " SG_ X m0 : 16|8@1+ (1,0) [0|0] \"\" A\nSG_MUL_VAL_ 1 In Sel 2-2;\nSG_MUL_VAL_ 1 X In 0-0;\n",
                      1, 3},
        ToleranceCase{"EveryCommentForm",
                      "BU_: A\nBO_ 1 M: 8 A\n" + Signal
                          + "CM_ \"f\";\nCM_ BU_ A \"n\";\nCM_ BO_ 1 \"m\";\nCM_ SG_ 1 S \"s\";\nCM_ EV_ E \"e\";\n",
                      1, 1},
        ToleranceCase{"EndsInsideAStatementWithoutSemicolon", "BO_ 1 M: 8 A\n" + Signal + "BA_ \"GenMsgCycleTime\" BO_ 1 10",
                      1, 1},
        ToleranceCase{"EndsInsideASkippedStatement", "BO_ 1 M: 8 A\n" + Signal + "BA_DEF_ BO_ \"X\" INT 0", 1, 1},
        ToleranceCase{"MissingSemicolonsAtLineEnds",
                      "BO_ 1 M: 8 A\n" + Signal + "CM_ SG_ 1 S \"x\"\nBA_DEF_ BO_ \"X\" INT 0 1\nBA_ \"X\" BO_ 1 1\n"
                          "SIG_VALTYPE_ 1 S : 0\nBO_ 2 N: 8 A\n" + Signal,
                      2, 1},
        ToleranceCase{"CommentsOnNumbersAndValuelessMultiplexing",
                      "BO_ 1 M: 8 A\n SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" A\n SG_ X m : 8|8@1+ (1,0) [0|0] \"\" A\n"
                      "CM_ 1 \"one\";\nCM_ 145 \"a \\\"quoted\\\" text;\nover lines\";\nBO_ 2 N: 8 A\n" + Signal
                          + " SG_ T : 8|8@1+ (1,0) [0|0] \"\" Ecu\n",
                      2, 2},
        ToleranceCase{"SignalsAtColumnOneAndTabs", "BO_ 1 M: 8 A\nSG_ S : 0|8@1+ (1,0) [0|0] \"\" Ecu\n\tSG_ T : 8|8@1+ "
                                                   "(1,0) [0|0] \"\" Ecu\n",
                      1, 2}),
    [](const testing::TestParamInfo<ToleranceCase>& param) { return param.param.name; });

// A number out of range leaves out what it belongs to, with a warning; nothing wraps.
struct LeftOutCase {
    const char* name;
    std::string text;
    const char* warning;
};

class DbcLeftOut : public testing::TestWithParam<LeftOutCase> {};

TEST_P(DbcLeftOut, LeavesOutTheSignalOrMessageWithAWarning)
{
    Warnings warnings;
    const DbcModel model = ParseDbc("BO_ 1 Keep: 8 A\n SG_ Kept : 0|8@1+ (1,0) [0|0] \"\" A\n" + GetParam().text, warnings);
    ASSERT_FALSE(model.messages.empty());
    EXPECT_EQ(model.messages[0].signals.size(), 1u);
    // At most Keep remains: no case's text may yield a second message.
    EXPECT_LE(model.messages.size(), 1u);
    // Exactly one warning is allowed, so in MessageOf65Bytes the left-out message's signal on the
    // next line goes with it without a warning of its own.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].line, 3u);
    EXPECT_THAT(warnings[0].text, HasSubstr(GetParam().warning));
}

// Worked numbers: 18446744073709551615 is 2^64 - 1, so two bits from there would wrap past zero,
// while 99999999999999999999 does not fit in 64 bits at all. Intel 500 with 16 bits runs to 515,
// past bit 511 of byte 63. Motorola 507 is bit 3 of byte 63, so its 8-bit walk runs 507 to 504 and
// then needs bit 7 of byte 64. 1e999 exceeds the largest double, and 4294967296 is 2^32, one past
// 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbcLeftOut,
    testing::Values(
        LeftOutCase{"StartBitNear2To64", " SG_ Wrap : 18446744073709551615|2@1+ (1,0) [0|0] \"\" A\n",
                    "signal Wrap of message Keep (start bit 18446744073709551615, 2 bits) does not lie within"},
        LeftOutCase{"StartBitBeyond64Bits", " SG_ Huge : 99999999999999999999|2@1+ (1,0) [0|0] \"\" A\n",
                    "signal Huge of message Keep has a number beyond its range"},
        LeftOutCase{"NoBits", " SG_ Empty : 0|0@1+ (1,0) [0|0] \"\" A\n", "(start bit 0, 0 bits)"},
        LeftOutCase{"TooManyBits", " SG_ Long : 0|65@1+ (1,0) [0|0] \"\" A\n", "(start bit 0, 65 bits)"},
        LeftOutCase{"IntelBeyondByte63", " SG_ Over : 500|16@1+ (1,0) [0|0] \"\" A\n", "(start bit 500, 16 bits)"},
        LeftOutCase{"MotorolaBeyondByte63", " SG_ Over : 507|8@0+ (1,0) [0|0] \"\" A\n", "(start bit 507, 8 bits)"},
        LeftOutCase{"FactorBeyondDouble", " SG_ Big : 0|8@1+ (1e999,0) [0|0] \"\" A\n", "has a number beyond its range"},
        LeftOutCase{"MuxValueBeyond64Bits", " SG_ Mx m99999999999999999999 : 0|8@1+ (1,0) [0|0] \"\" A\n",
                    "has a number beyond its range"},
        LeftOutCase{"MessageOf65Bytes", "BO_ 2 Big: 65 A\n SG_ X : 0|8@1+ (1,0) [0|0] \"\" A\n",
                    "message Big has 65 data bytes; a frame holds at most 64; left out"},
        LeftOutCase{"IdentifierBeyond32Bits", "BO_ 4294967296 Wide: 8 A\n", "message Wide has the identifier 4294967296"},
        LeftOutCase{"ValueOfNoSignal", "VAL_ 1 Missing 0 \"x\" ;\n",
                    "value descriptions for signal Missing of message 1, which the file does not define, ignored"},
        LeftOutCase{"MultiplexorThatIsNone", "SG_MUL_VAL_ 1 Kept Kept 0-1;\n", "depends on Kept, which is no multiplexor"},
        // Forms real files hold that once refused the whole file.
        LeftOutCase{"CommentOnABareNumber", "CM_ 145 \"text\";\n",
                    "CM_ statement skipped: a comment on a bare number names no node, message or signal"},
        LeftOutCase{"MultiplexedWithoutValue", " SG_ Mx m : 8|8@1+ (1,0) [0|0] \"\" A\n",
                    "signal Mx of message Keep is multiplexed (m) without the multiplexor value it shows under; left out"},
        LeftOutCase{"MultiplexorWithoutValue", " SG_ Mx mM : 8|8@1+ (1,0) [0|0] \"\" A\n",
                    "signal Mx of message Keep is multiplexed (m) without the multiplexor value"}),
    [](const testing::TestParamInfo<LeftOutCase>& param) { return param.param.name; });

// Where a SyntaxError must point, with line and column counted from 1, and its exact text.
struct ErrorCase {
    const char* name;
    std::string text;
    std::size_t line;
    std::size_t column;
    const char* what;
};

class DbcParseError : public testing::TestWithParam<ErrorCase> {};

TEST_P(DbcParseError, NamesLineAndColumn)
{
    Warnings warnings;
    // The parse must throw. A SyntaxError's line, column and text are compared; any other
    // exception escapes, and gtest fails the test for it.
    try {
        ParseDbc(GetParam().text, warnings);
        FAIL() << "no error";
    } catch (const SyntaxError& error) {
        EXPECT_EQ(error.line, GetParam().line);
        EXPECT_EQ(error.column, GetParam().column);
        EXPECT_EQ(error.what, GetParam().what);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbcParseError,
    testing::Values(
        ErrorCase{"CutOffInsideASignal", "BO_ 1 M: 8 A\n SG_ S : 0|8@1+ (1,", 2, 20,
                  "expected the offset, found the end of the file"},
        ErrorCase{"CutOffInsideAText", "BO_ 1 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|0] \"km", 2, 29,
                  "the unit is not closed by a double quote"},
        ErrorCase{"UnclosedTextInASkippedStatement", "BA_DEF_ BO_ \"X INT 0 1;\nBO_ 1 M: 8 A\n", 1, 13,
                  "this text is not closed by a double quote"},
        ErrorCase{"UndeclaredKeyword", "BO_ 1 M: 8 A\nXYZ_ 1;\n", 2, 1, "unknown keyword XYZ_"},
        ErrorCase{"TwoStatementsOnOneLine", "BO_ 1 M: 8 A\nVAL_ 1 S 0 \"a\" CM_ \"x\";\n", 2, 16,
                  "expected ';', found 'CM_'"},
        ErrorCase{"WordAfterATextOverLines", "CM_ \"a\nb\" x;\n", 2, 4, "expected ';', found 'x'"},
        ErrorCase{"ColumnsCountCharacters", "CM_ \"\u00e4\u00f6\u00fc\" x;\n", 1, 11, "expected ';', found 'x'"},
        ErrorCase{"Windows1252ColumnsToo", "CM_ \"\xe4\xf6\xfc\" x;\n", 1, 11, "expected ';', found 'x'"},
        ErrorCase{"BadMultiplexorIndicator", "BO_ 1 M: 8 A\n SG_ S mX : 0|8@1+ (1,0) [0|0] \"\" A\n", 2, 8,
                  "expected ':' or a multiplexor indicator (M, m<value>, m<value>M), found 'mX'"},
        ErrorCase{"BadCommentTarget", "CM_ : \"x\";\n", 1, 5,
                  "expected BU_, BO_, SG_, EV_ or a comment in double quotes, found ':'"},
        ErrorCase{"CommentOnANumberCutOff", "BO_ 1 M: 8 A\nCM_ 145 \"text", 2, 9,
                  "this text is not closed by a double quote"}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return param.param.name; });

// A file of millions of skipped lines must not hold a warning per line.
TEST(DbcWarnings, FoldOneKindIntoOneCountedWarning)
{
    std::string text = "BO_ 1 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" A\n";
    for (int i = 0; i < 5000; ++i)
        text += "BA_ \"Other\" SG_ 1 S " + std::to_string(i) + ";\nVAL_ 1 Gone" + std::to_string(i) + " 0 \"x\";\n";
    Warnings warnings;
    ParseDbc(text, warnings);
    EXPECT_THAT(std::vector<Warning>(warnings.begin(), warnings.end()),
                ElementsAre(Field(&Warning::text, "5000 BA_ statements skipped (attributes other than the cycle time "
                                                  "(GenMsgCycleTime) and the J1939 flags (ProtocolType, VFrameFormat) "
                                                  "are not used), the first on this line"),
                            Field(&Warning::text, "value descriptions for signal Gone0 of message 1, which the file does "
                                                  "not define, ignored (5000 such cases, the first on this line)")));
    EXPECT_EQ(warnings[0].line, 3u);
    EXPECT_EQ(warnings[1].line, 4u);

    Warnings own;
    for (std::size_t line = 1; line <= 3000; ++line)
        AddWarning(own, line, "warning " + std::to_string(line));
    ASSERT_EQ(own.size(), 1001u);
    EXPECT_EQ(own[999].text, "warning 1000");
    EXPECT_EQ(own[1000].line, 1001u);
    EXPECT_EQ(own[1000].text, "2000 further warnings, the first on this line: warning 1001");
}

TEST(DbcParser, LooksUpSignalsOfOneMessageByName)
{
    DbcMessage message;
    message.signals.resize(3);
    message.signals[0].name = "A";
    message.signals[1].name = "B";
    message.signals[2].name = "A";  // the first of a name is found
    // FindSignal returns the first signal with a given name, as an address into the message's own
    // vector.
    EXPECT_EQ(message.FindSignal("A"), &message.signals[0]);
    EXPECT_EQ(message.FindSignal("B"), &message.signals[1]);
    // A signal appended after earlier lookups is found too, at its current address even if the
    // vector has reallocated.
    message.signals.emplace_back().name = "C";
    EXPECT_EQ(message.FindSignal("C"), &message.signals[3]);
    EXPECT_EQ(message.FindSignal("D"), nullptr);
}

} // namespace
} // namespace canrx::dbc

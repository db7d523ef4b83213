// A DBC file converts into a symbol file that decodes every frame the way the DBC rules
// say: the signals are described once in a table, which both writes the DBC text and
// drives a reference decoder that reads the bits as the DBC format defines them
// (Intel: from the start bit upward; Motorola: from the start bit, the most significant
// bit, down the sawtooth). The converted file is written, read back and decoded by the
// real reader and decoder.

#include "platform/Locale.h"
#include "symbols/DbcToSymx.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "tests/platform/CommandRun.h"
#include "tests/platform/MarkingCatalogue.h"
#include "tests/platform/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Designated initialisers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace canrx {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using test::CommandRun;
using test::RunCommand;
using test::TemporaryFolder;

// One DBC signal of the test table: DbcText writes it as an SG_ line, and ReferenceText decodes it
// from the same fields, so the DBC text and the expected result cannot drift apart.
struct TableSignal {
    std::string name;
    std::string mux;  // "", "M" or "m<value>"
    unsigned start = 0;
    unsigned length = 8;
    bool motorola = false;
    bool isSigned = false;
    // Kept as text so DbcText writes it exactly as given and FractionDigits can count its decimal
    // places; ReferenceText parses it with std::stod.
    std::string factor = "1";  // as the DBC file writes them
    std::string offset = "0";
    std::string unit;
    int valueType = 0;  // SIG_VALTYPE_: 1 float, 2 double
    // Value descriptions, written as a VAL_ statement; ReferenceText returns the label instead of
    // the number when the decoded value matches an entry.
    std::vector<std::pair<int64_t, std::string>> values;
    // ReferenceRows uses this in place of name in the expected row.
    std::string shownAs;  // the name the symbol file gives it, when it differs
};

// One BO_ block: every message is written with 8 data bytes and the sender Sender.
struct TableMessage {
    uint32_t dbcId;  // bit 31: extended
    std::string name;
    std::vector<TableSignal> signals;
};

// Built once on first call and shared by DbcText, Frames and the reference decoder.
const std::vector<TableMessage>& Messages()
{
    // Motorola signals cross bytes down the sawtooth. Crossing, for example, starts at bit 19 and
    // reads 19..16 and then 31..24. Intel signals start off byte boundaries, and both kinds carry
    // value tables and signed 8-bit labels. Wide and WideMotorola have bit 31 set, so they become
    // extended frames covering all 64 bits. Both Counter signals are named Counter; the
    // multiplexed message's copy sits at a different place and is expected to be renamed.
    static const std::vector<TableMessage> messages = {
        {0x100, "Motorola",
         {{.name = "Word", .start = 7, .length = 16, .motorola = true},
          {.name = "Crossing", .start = 19, .length = 12, .motorola = true, .isSigned = true, .factor = "0.5",
           .offset = "-10", .unit = "V"},
          {.name = "Nibble", .start = 38, .length = 3, .motorola = true},
          {.name = "BitIntel", .start = 32, .length = 1},
          {.name = "BitMotorola", .start = 39, .length = 1, .motorola = true},
          {.name = "Twenty", .start = 43, .length = 20, .motorola = true, .factor = "0.01", .unit = "km"}}},
        {0x7FF, "Intel",
         {{.name = "Unaligned", .start = 3, .length = 13, .isSigned = true, .factor = "0.1", .offset = "5",
           .unit = "degC"},
          {.name = "State", .start = 20, .length = 4, .values = {{0, "Off"}, {1, "On"}, {15, "Error"}}},
          {.name = "Quality", .start = 24, .length = 8, .isSigned = true, .values = {{-1, "Invalid"}, {0, "Zero"}}},
          {.name = "Quarter", .start = 32, .length = 20, .factor = "0.25", .offset = "0.125"},
          {.name = "Counter", .start = 60, .length = 4}}},
        {0x80000000u | 0x1ABCDEF0u, "Wide", {{.name = "U64", .start = 0, .length = 64}}},
        {0x80000000u | 0x123u, "WideMotorola",
         {{.name = "S64", .start = 7, .length = 64, .motorola = true, .isSigned = true}}},
        {0x300, "Floats",
         {{.name = "FloatIntel", .start = 0, .length = 32, .isSigned = true, .unit = "bar", .valueType = 1},
          {.name = "FloatMotorola", .start = 39, .length = 32, .motorola = true, .factor = "2", .valueType = 1}}},
        {0x301, "DoubleIntel", {{.name = "DoubleI", .start = 0, .length = 64, .offset = "1", .valueType = 2}}},
        {0x302, "DoubleMotorola", {{.name = "DoubleM", .start = 7, .length = 64, .motorola = true, .valueType = 2}}},
        // Signals that share a start bit in the symbol file: each row shows its own.
        {0x303, "SharedStart",
         {{.name = "B64", .start = 0, .length = 64},
          {.name = "M1s", .start = 7, .length = 16, .motorola = true},
          {.name = "M64", .start = 7, .length = 64, .motorola = true},
          {.name = "Byte0", .start = 0, .length = 8}}},
        {0x400, "Multiplexed",
         {{.name = "Selector", .mux = "M", .start = 0, .length = 8},
          {.name = "Low", .mux = "m0", .start = 8, .length = 16, .factor = "0.5"},
          {.name = "High", .mux = "m1", .start = 15, .length = 16, .motorola = true, .isSigned = true},
          {.name = "Extra", .mux = "m1", .start = 24, .length = 8},
          {.name = "Counter", .start = 48, .length = 8, .shownAs = "Counter_Multiplexed"}}},
    };
    return messages;
}

// The header declares the NS_ keywords and the two nodes. Each message follows as a BO_ line with
// its SG_ lines. All SIG_VALTYPE_ and VAL_ statements are collected and appended after the last
// message.
std::string DbcText()
{
    std::string text = "VERSION \"\"\n\nNS_ :\n\tCM_\n\tVAL_\n\tSIG_VALTYPE_\n\nBS_:\n\nBU_: Sender Receiver\n\n";
    std::string trailer;
    for (const auto& message : Messages()) {
        // Written in decimal with bit 31 kept, so an extended message's identifier is above
        // 2147483647 as the DBC format marks it.
        const std::string id = std::to_string(message.dbcId);
        text += "BO_ " + id + " " + message.name + ": 8 Sender\n";
        for (const auto& s : message.signals) {
            // For Crossing this gives ` SG_ Crossing : 19|12@0- (0.5,-10) [0|0] "V" Receiver`: @0
            // is Motorola, @1 Intel, and - or + gives the sign. The range is always [0|0].
            text += " SG_ " + s.name + (s.mux.empty() ? "" : " " + s.mux) + " : " + std::to_string(s.start) + "|"
                  + std::to_string(s.length) + "@" + (s.motorola ? "0" : "1") + (s.isSigned ? "-" : "+") + " ("
                  + s.factor + "," + s.offset + ") [0|0] \"" + s.unit + "\" Receiver\n";
            // Only float (1) and double (2) signals need a SIG_VALTYPE_ statement; 0 means an
            // integer.
            if (s.valueType != 0)
                trailer += "SIG_VALTYPE_ " + id + " " + s.name + " : " + std::to_string(s.valueType) + ";\n";
            if (!s.values.empty()) {
                trailer += "VAL_ " + id + " " + s.name;
                for (const auto& [value, label] : s.values)
                    trailer += " " + std::to_string(value) + " \"" + label + "\"";
                trailer += " ;\n";
            }
        }
        text += "\n";
    }
    return text + trailer;
}

// The reference: bits as the DBC format numbers them.
uint64_t ReferenceRaw(const std::array<uint8_t, 8>& data, const TableSignal& s)
{
    // Bit p is bit p % 8 of byte p / 8, counted from the least significant bit, as DBC numbers
    // them.
    const auto bit = [&](unsigned position) { return uint64_t{(data[position / 8] >> (position % 8)) & 1u}; };
    uint64_t raw = 0;
    // Intel: bit start+i becomes bit i of the raw value. Unaligned (3|13), for example, takes bits
    // 3..15, from byte 0 bits 3..7 and all of byte 1.
    if (!s.motorola) {
        for (unsigned i = 0; i < s.length; ++i)
            raw |= bit(s.start + i) << i;
        return raw;
    }
    // Motorola: the start bit is the most significant. Each new bit is shifted in at the bottom,
    // so the bit read last ends as bit 0.
    unsigned position = s.start;
    for (unsigned i = 0; i < s.length; ++i) {
        raw = (raw << 1) | bit(position);
        // Moving down within a byte; from bit 0 of a byte the next bit is bit 7 of the following
        // byte (+15). Starting at 19 with length 12 this visits 19, 18, 17, 16, 31, 30 … 24.
        position = position % 8 == 0 ? position + 15 : position - 1;
    }
    return raw;
}

// Decimal places of a number as written: "0.25" gives 2, "0.125" gives 3, "-10" gives 0.
int FractionDigits(const std::string& number)
{
    const auto point = number.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
}

// The format takes the precision through '*' before the value; the text is cut at 511 characters.
std::string Printf(const char* format, int places, double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, places, value);
    return buffer;
}

// The expected row text. Floats and doubles print with six decimals. Value labels win over
// numbers. Unscaled integers print without decimals, and scaled values print with as many decimals
// as the factor or offset is written with. The unit follows with no space.
std::string ReferenceText(const std::array<uint8_t, 8>& data, const TableSignal& s)
{
    const uint64_t raw = ReferenceRaw(data, s);
    const double factor = std::stod(s.factor);
    const double offset = std::stod(s.offset);
    // The low 32 raw bits are read as an IEEE float; factor and offset are applied in double
    // precision.
    if (s.valueType == 1)
        return Printf("%.*f", 6, std::bit_cast<float>(static_cast<uint32_t>(raw)) * factor + offset) + s.unit;
    if (s.valueType == 2)
        return Printf("%.*f", 6, std::bit_cast<double>(raw) * factor + offset) + s.unit;
    // A 64-bit signed value needs no sign extension; the cast alone gives its sign. Shorter signed
    // values are negative when their top bit is set.
    const bool negative = s.isSigned && s.length < 64 && ((raw >> (s.length - 1)) & 1u);
    // Sets every bit above the signal's length. Quality's raw 0xFF becomes -1, which then matches
    // its "Invalid" label.
    const int64_t value = negative ? static_cast<int64_t>(raw | (~uint64_t{0} << s.length)) : static_cast<int64_t>(raw);
    // Signed signals compare the sign-extended value, unsigned ones the raw bits. A matching label
    // is returned without the unit.
    for (const auto& [entry, label] : s.values)
        if ((s.isSigned && entry == value) || (!s.isSigned && static_cast<uint64_t>(entry) == raw))
            return label;
    if (factor == 1.0 && offset == 0.0)
        return (s.isSigned ? std::to_string(value) : std::to_string(raw)) + s.unit;
    const double physical = (s.isSigned ? static_cast<double>(value) : static_cast<double>(raw)) * factor + offset;
    // Quarter (factor 0.25, offset 0.125) prints with 3 decimals; raw 4 gives "1.125". Unaligned
    // (0.1, 5) prints with 1.
    return Printf("%.*f", std::max(FractionDigits(s.factor), FractionDigits(s.offset)), physical) + s.unit;
}

std::vector<std::string> ReferenceRows(const TableMessage& message, const std::array<uint8_t, 8>& data)
{
    // The raw value of the message's multiplexor (the M signal), if it has one.
    std::optional<uint64_t> selector;
    for (const auto& s : message.signals)
        if (s.mux == "M")
            selector = ReferenceRaw(data, s);
    std::vector<std::string> rows;
    for (const auto& s : message.signals) {
        // An "m<n>" signal is kept only when the selector, written in decimal, equals n. "M" has
        // length 1, so the multiplexor itself is always kept, as are plain signals.
        if (s.mux.size() > 1 && (!selector || std::to_string(*selector) != s.mux.substr(1)))
            continue;
        rows.push_back((s.shownAs.empty() ? s.name : s.shownAs) + " = " + ReferenceText(data, s));
    }
    // Sorted so the comparison does not depend on the order in which the decoder returns its rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Frames to decode per message: five fixed patterns and 40 random ones for integer messages, or
// five chosen numbers for float and double messages.
std::vector<std::array<uint8_t, 8>> Frames(const TableMessage& message)
{
    // All zeros, all ones, 0x80 in every byte (each byte's top bit, which is the sign bit of
    // byte-aligned signed signals), and two counting sequences in opposite directions.
    std::vector<std::array<uint8_t, 8>> frames = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
        {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
        {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10},
    };
    const bool floating = std::any_of(message.signals.begin(), message.signals.end(),
                                      [](const TableSignal& s) { return s.valueType != 0; });
    if (floating) {
        // Numbers, not bit patterns: a random pattern may be a NaN, whose text differs between libraries.
        const auto put = [](std::array<uint8_t, 8>& frame, std::size_t at, uint64_t bits, int bytes, bool bigEndian) {
            for (int i = 0; i < bytes; ++i)
                frame[at + static_cast<std::size_t>(bigEndian ? bytes - 1 - i : i)] =
                    static_cast<uint8_t>(bits >> (8 * i));
        };
        frames.clear();
        for (const double number : {0.0, 1.5, -2.25, 1234.5, -0.001}) {
            std::array<uint8_t, 8> frame{};
            // The message's first signal decides the layout. For Floats, the Intel float goes in
            // bytes 0..3, and the Motorola one goes in bytes 4..7, big-endian, holding the number
            // times -3.
            if (message.signals[0].valueType == 1) {
                put(frame, 0, std::bit_cast<uint32_t>(static_cast<float>(number)), 4, false);
                put(frame, 4, std::bit_cast<uint32_t>(static_cast<float>(-number * 3)), 4, true);
            } else {
                // Scaled by 1e10 so the value needs more than float precision; the byte order
                // follows the signal's Motorola flag.
                put(frame, 0, std::bit_cast<uint64_t>(number * 1e10), 8, message.signals[0].motorola);
            }
            frames.push_back(frame);
        }
        return frames;
    }
    // Seeded with the message identifier, so every run decodes the same frames.
    std::mt19937_64 random(message.dbcId);
    for (int i = 0; i < 40; ++i) {
        const uint64_t word = random();
        std::array<uint8_t, 8> frame;
        // The random word spread over the frame, least significant byte first.
        for (std::size_t b = 0; b < 8; ++b)
            frame[b] = static_cast<uint8_t>(word >> (8 * b));
        frames.push_back(frame);
    }
    // Byte 0 is the selector of the Multiplexed message. It cycles 0, 1, 2 over every frame, the
    // fixed patterns included, so each multiplexed branch and the empty one are all decoded.
    if (message.signals[0].mux == "M")
        for (std::size_t i = 0; i < frames.size(); ++i)
            frames[i][0] = static_cast<uint8_t>(i % 3);  // 2 selects no multiplexed signal
    return frames;
}

void WriteText(const fs::path& path, const std::string& text)
{
    // Binary, so the text reaches the file without newline translation; the temporary stream is
    // closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as raw bytes.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(DbcFile, EveryFrameDecodesThroughTheConvertedFileAsTheDbcRulesSay)
{
    const TemporaryFolder folder;
    WriteText(folder / "network.dbc", DbcText());
    std::vector<std::string> warnings;
    // The converter returns a Result that tests true on success, and appends each warning to the
    // vector.
    const Result converted = ConvertDbcFile(folder / "network.dbc", folder / "network.symx", warnings);
    ASSERT_TRUE(converted) << converted.Message();
    // The one expected warning: the second Counter differs from the first.
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("signal Counter differs from an earlier signal of that name; it is "
                                                "named Counter_Multiplexed")));

    // The database formats numbers with '.' as the decimal separator, to match the reference's
    // snprintf text.
    const FixedLocaleFormat locale('.');
    SymbolDatabase database(locale);
    SymbolFileSideData side;
    // The converted file is read back through the regular symbol-file reader, not taken from the
    // converter's memory.
    const Result read = ReadSymbolFile(folder / "network.symx", database, side);
    ASSERT_TRUE(read) << read.Message();

    for (const auto& message : Messages()) {
        for (const auto& data : Frames(message)) {
            ListEntry telegram;
            // Bit 31 of the DBC identifier marks an extended frame; the low 29 bits are the
            // identifier on the bus.
            telegram.extended = (message.dbcId & 0x80000000u) ? 1 : 0;
            telegram.identifier = message.dbcId & 0x1FFFFFFFu;
            telegram.dlc = 8;
            std::copy(data.begin(), data.end(), telegram.data.begin());
            std::vector<ListEntry> rows;
            // One row per signal the database decodes from this frame; failure names the message.
            ASSERT_TRUE(database.ExpandRows(telegram, rows)) << message.name;
            EXPECT_EQ(database.MessageName(telegram), message.name);
            std::vector<std::string> texts;
            for (const auto& row : rows)
                texts.push_back(database.RowText(row));
            std::sort(texts.begin(), texts.end());
            // On a mismatch the frame's bytes are printed as integers.
            EXPECT_EQ(texts, ReferenceRows(message, data))
                << message.name << " " << testing::PrintToString(std::vector<int>(data.begin(), data.end()));
        }
    }
}

// Comments are collected into one description: file, node, message and signal comments, each after
// its owner's name, joined by CRLF. A signal whose value descriptions equal a VAL_TABLE_ refers to
// that table; a signal with other descriptions gets a table named after itself.
TEST(DbcFile, CommentsBecomeTheDescriptionAndValueTablesEnumerations)
{
    // The table lists 1 before 0, while the expected enumeration is in ascending order. The
    // message comment's escaped quotes and the signal comment's CRLF both reach the description.
    const std::string text = "BU_: Ecu\n"
                             "VAL_TABLE_ OnOff 1 \"On\" 0 \"Off\" ;\n"
                             "BO_ 1 Lamp: 1 Ecu\n"
                             " SG_ Left : 0|1@1+ (1,0) [0|0] \"\" Ecu\n"
                             " SG_ Right : 1|1@1+ (1,0) [0|0] \"\" Ecu\n"
                             " SG_ Mode : 2|2@1+ (1,0) [0|0] \"\" Ecu\n"
                             "CM_ \"Lights\";\n"
                             "CM_ BU_ Ecu \"Body controller\";\n"
                             "CM_ BO_ 1 \"Lamp \\\"state\\\"\";\n"
                             "CM_ SG_ 1 Mode \"Two\r\nlines\";\n"
                             "VAL_ 1 Left 1 \"On\" 0 \"Off\" ;\n"
                             "VAL_ 1 Right 1 \"On\" 0 \"Off\" ;\n"
                             "VAL_ 1 Mode 0 \"Auto\" 1 \"Manual\" ;\n";
    const FixedLocaleFormat locale('.');
    SymbolDatabase database(locale);
    SymbolFileSideData side;
    std::vector<std::string> warnings;
    // Converts the text straight into a database, with no file on either side.
    ASSERT_TRUE(ConvertDbc(text, database, side, warnings));
    EXPECT_THAT(warnings, ElementsAre());
    EXPECT_EQ(side.description,
              "Lights\r\nNode Ecu: Body controller\r\nLamp: Lamp \"state\"\r\nLamp.Mode: Two\r\nlines");
    // Signals with the entries of a value table name it; others get a table of their own.
    EXPECT_THAT(side.enumTables,
                ElementsAre(SymbolEnumTable{"OnOff", {{0, "Off"}, {1, "On"}}},
                            SymbolEnumTable{"Mode", {{0, "Auto"}, {1, "Manual"}}}));
    EXPECT_EQ(database.FindSignal(*database.SignalIdByName("Left"))->enumName, "OnOff");
    EXPECT_EQ(database.FindSignal(*database.SignalIdByName("Right"))->enumName, "OnOff");
    EXPECT_EQ(database.FindSignal(*database.SignalIdByName("Mode"))->enumName, "Mode");
}

TEST(DbcFile, WhatASymbolFileCannotHoldIsWarnedByKindAndTheRestConverts)
{
    // 2147484160 is bit 31 plus 0x200, an extended frame. Odd and Odder both end inside a byte:
    // Odder, 39|12, ends at bit 4 of byte 5.
    const std::string text = "BO_ 2147484160 Ext: 8 Ecu\n"                                    // line 1
                             " SG_ Kept : 0|8@1+ (1,0) [0|0] \"\" Ecu\n"                      // 2
                             " SG_ Odd : 7|12@0+ (1,0) [0|0] \"\" Ecu\n"                      // 3
                             " SG_ Far : 60|8@1+ (1,0) [0|0] \"\" Ecu\n"                      // 4
                             " SG_ Mux M : 8|8@1+ (1,0) [0|0] \"\" Ecu\n"                     // 5
                             " SG_ Inner m1M : 16|8@1+ (1,0) [0|0] \"\" Ecu\n"                // 6
                             " SG_ Deep m0 : 24|8@1+ (1,0) [0|0] \"\" Ecu\n"                  // 7
                             " SG_ Odder : 39|12@0+ (1,0) [0|0] \"\" Ecu\n"                   // 8
                             "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n"                 // 9
                             "BA_ \"GenMsgCycleTime\" BO_ 2147484160 100;\n"                  // 10
                             "SIG_GROUP_ 2147484160 Group 1 : Kept Mux;\n"                     // 11
                             "SG_MUL_VAL_ 2147484160 Inner Mux 1-1;\n"                         // 12
                             "SG_MUL_VAL_ 2147484160 Deep Inner 0-0;\n"                        // 13
                             "VAL_ 2147484160 Missing 0 \"x\" ;\n";                            // 14
    const FixedLocaleFormat locale('.');
    SymbolDatabase database(locale);
    SymbolFileSideData side;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ConvertDbc(text, database, side, warnings));
    // In order of the text's lines. Both Motorola cases share one warning on the first. The
    // cycle-time BA_ and the two SG_MUL_VAL_ statements raise none.
    EXPECT_THAT(warnings, ElementsAre(StartsWith("line 3: signal Odd is a Motorola signal whose least significant "
                                                 "bit is bit 4 of byte 1; a symbol file's big-endian signals end at "
                                                 "bit 0 of a byte; left out (2 such cases, the first on this line)"),
                                      StartsWith("line 4: signal Far lies beyond the first 8 data bytes"),
                                      StartsWith("line 6: signal Inner is a multiplexed multiplexor"),
                                      StartsWith("line 7: signal Deep depends on the multiplexed multiplexor Inner"),
                                      StartsWith("line 9: BA_DEF_ statement skipped"),
                                      StartsWith("line 11: SIG_GROUP_ statement skipped"),
                                      StartsWith("line 14: value descriptions for signal Missing")));
    // Extended identifier 0x200, the BO_ line's value with bit 31 removed.
    const SymbolMessage* message = database.FindMessage(MakeMessageKey(0x200, true));
    ASSERT_NE(message, nullptr);
    // Only Kept, Mux and Inner survive, at start bits 0, 8 and 16. Inner keeps only its own m1
    // role, under the multiplexor value 1. Odd, Far, Deep and Odder are gone.
    EXPECT_EQ(message->signalRefs,
              (std::vector<SymbolSignalRef>{{1, 0, SignalKind::Plain, 0},
                                            {2, 8, SignalKind::Multiplexor, 0},
                                            {3, 16, SignalKind::Multiplexed, 1}}));
}

// What a symbol file can hold converts as the DBC file means it: its range documents
// values and never clamps them, names stay, and a signal shown under a range of
// multiplexor values is placed once per value.
TEST(DbcFile, ConvertsRangesNamesAndMultiplexorRangesAsTheDbcMeansThem)
{
    // Counter in One and Two is the same signal and keeps its name. Three's Counter is 8 bits
    // wide, so it differs and is renamed. SG_MUL_VAL_ replaces Ranged's m2 with the values 2..4
    // and 7.
    const std::string text = "BO_ 1 One: 8 Ecu\n"
                             " SG_ Pedal : 0|16@1+ (0.01,0) [0|100] \"%\" Ecu\n"
                             " SG_ Checksum : 16|8@1- (1,0) [0|0] \"\" Ecu\n"
                             " SG_ Counter : 24|4@1+ (1,0) [0|15] \"\" Ecu\n"
                             "BO_ 2 Two: 8 Ecu\n"
                             " SG_ Counter : 24|4@1+ (1,0) [0|15] \"\" Ecu\n"
                             " SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" Ecu\n"
                             " SG_ Ranged m2 : 8|8@1+ (1,0) [0|0] \"\" Ecu\n"
                             "BO_ 3 Three: 8 Ecu\n"
                             " SG_ Counter : 24|8@1+ (1,0) [0|15] \"\" Ecu\n"
                             "SG_MUL_VAL_ 2 Ranged Sel 2-4, 7-7;\n";
    const TemporaryFolder folder;
    WriteText(folder / "ranges.dbc", text);
    std::vector<std::string> warnings;
    ASSERT_TRUE(ConvertDbcFile(folder / "ranges.dbc", folder / "ranges.symx", warnings));
    // Three's Counter is on the tenth line of the text.
    EXPECT_THAT(warnings, ElementsAre("line 10: signal Counter differs from an earlier signal of that name; it is named "
                                      "Counter_Three"));
    const std::string written = ReadText(folder / "ranges.symx");
    // The DBC range [min|max] is not written as limits into the symbol file.
    EXPECT_THAT(written, Not(HasSubstr("Min=")));

    const FixedLocaleFormat locale('.');
    SymbolDatabase database(locale);
    SymbolFileSideData side;
    ASSERT_TRUE(ReadSymbolFile(folder / "ranges.symx", database, side));
    // Rows for a standard frame, in the order the decoder returns them, which here follows the
    // start bits.
    const auto rows = [&](uint32_t id, std::array<uint8_t, 8> data) {
        ListEntry telegram;
        telegram.identifier = id;
        telegram.dlc = 8;
        std::copy(data.begin(), data.end(), telegram.data.begin());
        std::vector<ListEntry> expanded;
        EXPECT_TRUE(database.ExpandRows(telegram, expanded));
        std::vector<std::string> texts;
        for (const auto& row : expanded)
            texts.push_back(database.RowText(row));
        return texts;
    };
    // 253.84 % and a checksum of -91 lie outside the DBC ranges and show as they are.
    EXPECT_THAT(rows(1, {0x28, 0x63, 0xA5, 0x07, 0, 0, 0, 0}),
                ElementsAre("Pedal = 253.84%", "Checksum = -91", "Counter = 7"));
    // Selector 4 lies in 2..4, so Ranged shows 0x55 = 85.
    EXPECT_THAT(rows(2, {4, 0x55, 0, 0x03, 0, 0, 0, 0}), ElementsAre("Sel = 4", "Ranged = 85", "Counter = 3"));
    // Selector 5 is in none of Ranged's ranges, so only Sel and Counter show.
    EXPECT_THAT(rows(2, {5, 0x55, 0, 0x03, 0, 0, 0, 0}), ElementsAre("Sel = 5", "Counter = 3"));
    // Three's Counter reads all 8 bits of 0xF3, giving 243.
    EXPECT_THAT(rows(3, {0, 0, 0, 0xF3, 0, 0, 0, 0}), ElementsAre("Counter_Three = 243"));
}

// A named DBC text that must fail, with the error expected after the path prefix.
struct SyntaxCase {
    const char* name;
    std::string text;
    const char* error;
};

class DbcSyntaxError : public testing::TestWithParam<SyntaxCase> {};

// A failed conversion leaves an existing output untouched and creates no new one. A syntax error
// is returned as the error and never appended as a warning.
TEST_P(DbcSyntaxError, NamesTheLineAndWritesNothing)
{
    const TemporaryFolder folder;
    WriteText(folder / "bad.dbc", GetParam().text);
    WriteText(folder / "old.symx", "the previous symbol file");
    std::vector<std::string> warnings;

    const Result replacing = ConvertDbcFile(folder / "bad.dbc", folder / "old.symx", warnings);
    ASSERT_FALSE(replacing);
    // The error is the DBC file's path, ": ", and the located message.
    EXPECT_EQ(replacing.Message(), (folder / "bad.dbc").string() + ": " + GetParam().error);
    EXPECT_EQ(ReadText(folder / "old.symx"), "the previous symbol file");
    EXPECT_FALSE(ConvertDbcFile(folder / "bad.dbc", folder / "new.symx", warnings));
    EXPECT_FALSE(fs::exists(folder / "new.symx"));
    EXPECT_THAT(warnings, ElementsAre());
}

// Two lines, so a statement appended to it is the third line of the text.
const std::string GoodMessage = "BO_ 100 Engine: 8 Ecu\n SG_ Rpm : 0|16@1+ (1,0) [0|0] \"rpm\" Ecu\n";

// Columns count bytes from 1. In ` SG_ Bad : 16|8@2+` the '2' is the 17th character. Control bytes
// are quoted as \x escapes. An unterminated statement reports the column just past the last
// character, 23 for the cut-off signal.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbcSyntaxError,
    testing::Values(
        SyntaxCase{"ByteOrder", GoodMessage + " SG_ Bad : 16|8@2+ (1,0) [0|0] \"\" Ecu\n",
                   "line 3, column 17: expected 0 (Motorola) or 1 (Intel) for the byte order, found '2'"},
        SyntaxCase{"MissingBar", GoodMessage + " SG_ Bad : 16 8@1+ (1,0) [0|0] \"\" Ecu\n",
                   "line 3, column 15: expected '|', found '8'"},
        SyntaxCase{"Factor", GoodMessage + " SG_ Bad : 16|8@1+ (x,0) [0|0] \"\" Ecu\n",
                   "line 3, column 21: expected the factor, found 'x'"},
        // File content quoted in a message never carries a raw control character.
        SyntaxCase{"NulByte", GoodMessage + " SG_ Bad : 16|8@1+ (" + std::string(1, '\0') + ",0) [0|0] \"\" Ecu\n",
                   "line 3, column 21: expected the factor, found '\\x00'"},
        SyntaxCase{"EscapeSequence", GoodMessage + " SG_ Bad : 16|8@1+ (\x1B[2J,0) [0|0] \"\" Ecu\n",
                   "line 3, column 21: expected the factor, found '\\x1B'"},
        SyntaxCase{"UnclosedComment", GoodMessage + "CM_ BO_ 100 \"never closed;\n",
                   "line 3, column 13: the comment is not closed by a double quote"},
        SyntaxCase{"UnknownKeyword", GoodMessage + "\nFOO_ 1 2;\n", "line 4, column 1: unknown keyword FOO_"},
        SyntaxCase{"CutOffSignal", GoodMessage + " SG_ Cut : 16|8@1+ (1,",
                   "line 3, column 23: expected the offset, found the end of the file"}),
    [](const testing::TestParamInfo<SyntaxCase>& param) { return param.param.name; });

// Errors and warnings are sentences looked up whole, with the names and numbers filled in
// afterwards, so that a translation may put them where its language wants them; what the
// parser expected and the statement left out are looked up as well.
TEST(DbcFile, ErrorsAndWarningsAreLookedUpAsWholeSentences)
{
    // While this catalogue exists, each looked-up sentence comes back in angle brackets, so
    // nesting shows which parts were looked up and which were filled in.
    const test::MarkingCatalogue marked;
    const FixedLocaleFormat locale('.');
    SymbolDatabase database(locale);
    SymbolFileSideData side;
    std::vector<std::string> warnings;
    EXPECT_EQ(ConvertDbc(GoodMessage + " SG_ Bad : 16|8@1+ (x,0) [0|0] \"\" Ecu\n", database, side, warnings).Message(),
              "<line 3, column 21: <expected <the factor>, found 'x'>>");

    // Odd is the only Motorola case, so its warning has no count. The two unused BA_ statements
    // are reported once, with their count, on the first of them.
    const std::string text = GoodMessage + " SG_ Odd : 7|12@0+ (1,0) [0|0] \"\" Ecu\n"  // line 3
                             + "BA_ \"Other\" BO_ 100 10;\n"                              // 4
                             + "BA_ \"Other\" BO_ 100 10;\n"                              // 5
                             + "VAL_ 100 Missing 0 \"x\" ;\n";                            // 6
    ASSERT_TRUE(ConvertDbc(text, database, side, warnings));
    EXPECT_THAT(warnings,
                ElementsAre("<line 3: <signal Odd is a Motorola signal whose least significant bit is bit 4 of byte 1; "
                            "a symbol file's big-endian signals end at bit 0 of a byte; left out>>",
                            "<line 4: <2 BA_ statements skipped (<attributes other than the cycle time "
                            "(GenMsgCycleTime) and the J1939 flags (ProtocolType, VFrameFormat) are not used>), the "
                            "first on this line>>",
                            "<line 6: <value descriptions for signal Missing of message 100, which the file does not "
                            "define, ignored>>"));
}

// The program at CANRX_CLI prints each warning after the input path and exits 0. A syntax error
// prints only the error line and exits 1.
TEST(DbcFile, CommandLinePrintsWarningsAndFailsWithTheOneErrorLine)
{
    const TemporaryFolder folder;
    const std::string good = (folder / "good.dbc").string();
    const std::string bad = (folder / "bad.dbc").string();
    const std::string out = (folder / "out.symx").string();
    WriteText(good, GoodMessage + "SIG_GROUP_ 100 G 1 : Rpm;\n");
    WriteText(bad, GoodMessage + " SG_ Bad : 16|8@1+ (1,0) [0|0 \"\" Ecu\n");

    const CommandRun converted = RunCommand(std::string(CANRX_CLI) + " symx-from-dbc " + good + " -o " + out);
    EXPECT_EQ(converted.status, 0);
    // The SIG_GROUP_ is on the third line of the good file, after GoodMessage's two.
    EXPECT_EQ(converted.output, good + ": line 3: SIG_GROUP_ statement skipped: signal groups are not used\n");
    EXPECT_THAT(ReadText(out), HasSubstr("<MSignal Name=\"Rpm\" Start=\"0\" />"));

    const CommandRun failed = RunCommand(std::string(CANRX_CLI) + " symx-from-dbc " + bad + " -o " + out);
    EXPECT_EQ(failed.status, 1);
    // The 31st character of the bad SG_ line is the quote that stands where ']' was due.
    EXPECT_EQ(failed.output, bad + ": line 3, column 31: expected ']', found '\"'\n");
}

} // namespace
} // namespace canrx

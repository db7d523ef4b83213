/*
 * Tests the signal decoding of SymbolDatabase at four levels. The first is raw bit extraction from
 * a telegram's 64-bit data word. The second is the text of one signal for each data type, format,
 * scale and range, and the third compares the fixed-point writer with std::to_chars. The last is
 * how a message's signal references expand into display rows. Helpers build telegrams and signals
 * from compact specs. The Decoding fixture adds signals under ids from NextSignalId, then messages
 * that reference them by id and start bit, and reads back each row's start bit and text. Texts use
 * a comma locale, so 100,00 is a decimal.
 */
#include "platform/Locale.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SignalExtraction.h"
#include "symbols/SignalText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <vector>

// Designated initialisers name only the fields a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace canrx {
namespace {

// The DLC is the byte count, so a short vector gives a short telegram for the checks of which
// signals fit.
ListEntry Telegram(uint32_t identifier, const std::vector<uint8_t>& bytes, bool extended = false)
{
    ListEntry telegram;
    telegram.identifier = identifier;
    telegram.extended = extended ? 1 : 0;
    telegram.dlc = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), telegram.data.begin());
    return telegram;
}

// The defaults describe an unsigned little-endian 8-bit decimal signal with scale 1, so each case
// names only what it tests.
struct SignalSpec {
    uint8_t length = 8;
    int32_t dataType = DataType::Unsigned;
    int32_t formatType = FormatType::Decimal;
    int32_t byteOrder = ByteOrder::LittleEndian;
    double scale = 1.0;
    double offset = 0.0;
    int places = 0;
    std::optional<std::pair<double, double>> range;  // nothing: automatic
    std::string unit;
};

SymbolSignal MakeSignal(const SignalSpec& layout, std::string name = "S")
{
    SymbolSignal signal;
    signal.name = std::move(name);
    signal.length = layout.length;
    signal.dataType = layout.dataType;
    signal.formatType = layout.formatType;
    signal.byteOrder = layout.byteOrder;
    signal.scale = layout.scale;
    signal.offset = layout.offset;
    // The places and AutomaticRangeFlag share the decimals byte. The flag is set only when no
    // range is given, and ApplyAutomaticRange then sets minimum and maximum instead of the spec.
    signal.decimals = static_cast<uint8_t>(layout.places | (layout.range ? 0 : AutomaticRangeFlag));
    signal.unit = layout.unit;
    if (layout.range) {
        signal.minimum = layout.range->first;
        signal.maximum = layout.range->second;
    } else {
        signal.ApplyAutomaticRange();
    }
    return signal;
}

// Byte i holds 0x11 times (i+1), so each byte in a result shows where it came from.
const std::vector<uint8_t> Bytes11To88 = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

struct ExtractionCase {
    const char* name;
    unsigned startBit;
    unsigned length;
    int32_t byteOrder;
    int32_t dataType;
    uint64_t expected;
    // A failing case reports its parameter; the name says which row it was.
    friend void PrintTo(const ExtractionCase& c, std::ostream* os) { *os << c.name; }
};

class Extraction : public testing::TestWithParam<ExtractionCase> {};

TEST_P(Extraction, GivesRawBits)
{
    const auto& c = GetParam();
    // DataWord packs the eight bytes into the word that ExtractBits reads. A little-endian read of
    // all 64 bits gives 0x8877665544332211, so byte 0 is the low byte.
    const uint64_t word = DataWord(Telegram(1, Bytes11To88).data);
    EXPECT_EQ(ExtractBits(word, c.startBit, c.length, c.byteOrder, c.dataType), c.expected);
}

// Little-endian start 8 length 16 takes bytes 1 and 2 low first, 0x3322; big-endian takes them
// high first, 0x2233. Start 4 length 8 joins the high nibble of 0x11 with the low nibble of 0x22,
// which gives 0x21. A signed read at 56 sign-extends 0x88 to 64 bits. Float is shifted but not
// masked, so the bytes beyond its length remain. Starts past the data and length 0 give 0. A
// big-endian length over 64 loses the first byte and fills the low byte with zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, Extraction,
    testing::Values(
        ExtractionCase{"LittleStart8Length16", 8, 16, ByteOrder::LittleEndian, DataType::Unsigned, 0x3322},
        ExtractionCase{"BigStart8Length16", 8, 16, ByteOrder::BigEndian, DataType::Unsigned, 0x2233},
        ExtractionCase{"BigStart8Length12", 8, 12, ByteOrder::BigEndian, DataType::Unsigned, 0x233},
        ExtractionCase{"BigStart0Length64", 0, 64, ByteOrder::BigEndian, DataType::Unsigned, 0x1122334455667788},
        ExtractionCase{"LittleStart0Length64", 0, 64, ByteOrder::LittleEndian, DataType::Unsigned,
                       0x8877665544332211},
        ExtractionCase{"LittleOddBits", 4, 8, ByteOrder::LittleEndian, DataType::Unsigned, 0x21},
        ExtractionCase{"SignedSignExtends", 56, 8, ByteOrder::LittleEndian, DataType::Signed,
                       0xFFFFFFFFFFFFFF88},
        ExtractionCase{"SignedPositiveStays", 0, 8, ByteOrder::LittleEndian, DataType::Signed, 0x11},
        ExtractionCase{"FloatUnmasked", 8, 8, ByteOrder::LittleEndian, DataType::Float, 0x0088776655443322},
        ExtractionCase{"StartBeyondDataGivesZero", 64, 8, ByteOrder::LittleEndian, DataType::Unsigned, 0},
        ExtractionCase{"StartNear255GivesZero", 250, 8, ByteOrder::BigEndian, DataType::Unsigned, 0},
        ExtractionCase{"LengthZeroGivesZero", 0, 0, ByteOrder::LittleEndian, DataType::Signed, 0},
        ExtractionCase{"BigLongerThan64KeepsLowBytes", 0, 72, ByteOrder::BigEndian, DataType::Unsigned,
                       0x2233445566778800}),
    [](const auto& param) { return std::string(param.param.name); });

struct TextCase {
    const char* name;
    std::vector<uint8_t> bytes;
    unsigned startBit;
    SignalSpec layout;
    const char* expected;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

// For the 64-bit cases, 0x1122334455667788 is 1234605616436508552 in decimal. Bytes 01 00 … 00 80
// read signed are -(2^63 - 1), written -0x7FFFFFFFFFFFFFFF. With scale 2, the product
// 0x22446688AACCEF10 is rounded to a double's 53 bits, 0x22446688AACCF000.
class SignalTextFormat : public testing::TestWithParam<TextCase> {};

// A fresh SymbolDatabase with a comma locale formats one signal at the given start bit.
TEST_P(SignalTextFormat, ShowsValueAsListsDo)
{
    const auto& c = GetParam();
    const FixedLocaleFormat locale(',');
    const SymbolDatabase decoder(locale);
    EXPECT_EQ(decoder.SignalText(Telegram(1, c.bytes), MakeSignal(c.layout), static_cast<uint8_t>(c.startBit)),
              c.expected);
}

// Worked values: 0xFF signed is -1, and 0x80 signed is -128, written -0x80. Twelve bits in hex pad
// to two whole bytes, 0x00AB. 123 times 0.1 with two places is 12,30, and 10 times 0.5 minus 40 is
// -35,0. A given range clamps the shown value to its nearer bound. Bytes 00 00 C0 3F form the
// float 1.5, and 00 … 04 C0 the double -2.5. A float needs 32 bits, so 16 give empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignalTextFormat,
    testing::Values(
        TextCase{"SignedMinusOne", {0xFF}, 0, {.dataType = DataType::Signed, .unit = "V"}, "-1V"},
        TextCase{"SignedHexNegative", {0x80}, 0, {.dataType = DataType::Signed, .formatType = FormatType::Hexadecimal},
                 "-0x80"},
        TextCase{"UnsignedHexPadsToBytes", {0xAB, 0x00}, 0, {.length = 12, .formatType = FormatType::Hexadecimal},
                 "0x00AB"},
        TextCase{"DecimalPlacesWithComma", {123}, 0, {.scale = 0.1, .places = 2, .unit = "km/h"}, "12,30km/h"},
        TextCase{"AboveMaximumShowsMaximum", {200}, 0, {.range = std::pair(0.0, 100.0)}, "100"},
        TextCase{"BelowMinimumShowsMinimum", {2}, 0, {.range = std::pair(5.0, 100.0)}, "5"},
        TextCase{"OffsetApplies", {10}, 0, {.scale = 0.5, .offset = -40.0, .places = 1}, "-35,0"},
        TextCase{"Float", {0x00, 0x00, 0xC0, 0x3F}, 0, {.length = 32, .dataType = DataType::Float}, "1,500000"},
        TextCase{"FloatWrongLengthIsEmpty", {0x00, 0x00}, 0, {.length = 16, .dataType = DataType::Float}, ""},
        TextCase{"Double", {0, 0, 0, 0, 0, 0, 0x04, 0xC0}, 0, {.length = 64, .dataType = DataType::Double, .unit = "m"},
                 "-2,500000m"},
        // Wider than a double's 53 bits: every bit still shows.
        TextCase{"Hex64BitsExact", Bytes11To88, 0,
                 {.length = 64, .formatType = FormatType::Hexadecimal, .byteOrder = ByteOrder::BigEndian},
                 "0x1122334455667788"},
        TextCase{"Decimal64BitsExact", Bytes11To88, 0, {.length = 64, .byteOrder = ByteOrder::BigEndian},
                 "1234605616436508552"},
        TextCase{"Decimal64BitsExactKeepsPlaces", Bytes11To88, 0,
                 {.length = 64, .byteOrder = ByteOrder::BigEndian, .places = 2}, "1234605616436508552,00"},
        TextCase{"AllOnes64AtAutomaticMaximum", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0,
                 {.length = 64, .formatType = FormatType::Hexadecimal}, "0xFFFFFFFFFFFFFFFF"},
        TextCase{"Signed64HexExact", {0x01, 0, 0, 0, 0, 0, 0, 0x80}, 0,
                 {.length = 64, .dataType = DataType::Signed, .formatType = FormatType::Hexadecimal},
                 "-0x7FFFFFFFFFFFFFFF"},
        // With a scale the value goes through the double as before.
        TextCase{"Hex64BitsScaledRoundsThroughDouble", Bytes11To88, 0,
                 {.length = 64, .formatType = FormatType::Hexadecimal, .byteOrder = ByteOrder::BigEndian,
                  .scale = 2.0},
                 "0x22446688AACCF000"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SignalTextFormat, EnumerationEntryOrDecimal)
{
    const FixedLocaleFormat locale(',');
    const SymbolDatabase decoder(locale);
    // The unit "x" makes the numeric fallback visible: a listed value with text shows only that
    // text, while an empty text or an unlisted value gives the number with its unit.
    SymbolSignal signal = MakeSignal({.formatType = FormatType::Enumeration, .unit = "x"});
    signal.enumValues = {{1, "On"}, {2, ""}};
    EXPECT_EQ(decoder.SignalText(Telegram(1, {1}), signal, 0), "On");
    EXPECT_EQ(decoder.SignalText(Telegram(1, {2}), signal, 0), "2x");  // empty entry text
    EXPECT_EQ(decoder.SignalText(Telegram(1, {5}), signal, 0), "5x");
    // Signals longer than 4 bytes never use the table.
    signal = MakeSignal({.length = 40, .formatType = FormatType::Enumeration});
    signal.enumValues = {{1, "On"}};
    // With no unit set, the 40-bit value 1 shows as the bare number "1".
    EXPECT_EQ(decoder.SignalText(Telegram(1, {1, 0, 0, 0, 0}), signal, 0), "1");
}

// The fixed-point text takes a shortcut through integers; it must write exactly what the
// correctly rounded conversion writes, ties and signs included.
TEST(SignalTextFormat, FixedTextMatchesTheGeneralConversion)
{
    // std::to_chars in fixed notation gives the correctly rounded digits; 400 characters hold the
    // fixed form of these values at up to 12 places.
    const auto general = [](double value, int places) {
        char buffer[400];
        return std::string(buffer,
                           std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places).ptr);
    };
    const auto fixed = [](double value, int places) {
        // The "x" prefix checks that AppendFixed appends to existing text instead of replacing it;
        // substr removes it again.
        std::string text = "x";
        AppendFixed(text, value, places);
        return text.substr(1);
    };
    // The values include exact binary ties such as 0.125 and 2.5, near-ties such as 1.005 that
    // binary cannot hold exactly, and both signed zeros. They also include the smallest subnormal
    // and 2^40 + 0.5, a tie above 2^40.
    const double cases[] = {0.0,  -0.0,  0.125, 0.375, 2.5,     -2.5,       1.005,       0.045,  -0.001,
                            12.3, 99.99, 1e12,  1e13,  1099511627776.5, 0.1 + 0.2, 123456.789, 5e-324, -7.0};
    for (const double value : cases)
        for (int places = 0; places <= 12; ++places)
            EXPECT_EQ(fixed(value, places), general(value, places)) << value << " with " << places << " places";

    // Seed 7 makes the 200000 cases the same on each run. The values mimic scaled raw signals,
    // with an offset of -40 on every third. ASSERT stops at the first mismatch instead of
    // reporting thousands.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> placesOf(0, 9);
    std::uniform_int_distribution<int64_t> raw(-2000000, 2000000);
    const double scales[] = {0.1, 0.01, 0.05, 0.001, 0.25, 1.0 / 3.0, 0.0625};
    for (int i = 0; i < 200000; ++i) {
        const double value = static_cast<double>(raw(random)) * scales[i % 7] + (i % 3 == 0 ? -40.0 : 0.0);
        const int places = placesOf(random);
        ASSERT_EQ(fixed(value, places), general(value, places)) << value << " with " << places << " places";
    }
}

// A decoder with a few messages over signals a, b, c, ...
class Decoding : public testing::Test {
protected:
    uint32_t AddSignal(const std::string& name, SignalSpec layout = {})
    {
        // NextSignalId gives the id that message references then use to find the signal.
        const uint32_t id = decoder.NextSignalId();
        decoder.AddSignal(id, MakeSignal(layout, name));
        return id;
    }

    void AddMessage(uint32_t key, const std::string& name, std::vector<SymbolSignalRef> refs, bool singleLine = false)
    {
        SymbolMessage message;
        message.name = name;
        message.singleLine = singleLine ? 1 : 0;
        // This colour differs from the 0x000000FF shown for undefined messages, so RowColour tells
        // a known message apart.
        message.colour = 0x00123456;
        message.signalRefs = std::move(refs);
        decoder.SetMessage(key, message);
    }

    // Each row must carry DecodingApplied. Its decodeGroup holds the start bit of the reference it
    // shows, which RowText uses again to find the signal.
    std::vector<uint8_t> RowStarts(const ListEntry& telegram)
    {
        std::vector<ListEntry> rows;
        EXPECT_TRUE(decoder.ExpandRows(telegram, rows));
        std::vector<uint8_t> starts;
        for (const auto& row : rows) {
            EXPECT_TRUE(row.Has(EntryFlags::DecodingApplied));
            starts.push_back(row.decodeGroup);
        }
        return starts;
    }

    std::vector<std::string> RowTexts(const ListEntry& telegram)
    {
        std::vector<ListEntry> rows;
        decoder.ExpandRows(telegram, rows);
        std::vector<std::string> texts;
        for (const auto& row : rows)
            texts.push_back(decoder.RowText(row));
        return texts;
    }

    FixedLocaleFormat locale{','};
    SymbolDatabase decoder{locale};
};

TEST_F(Decoding, OneRowPerFittingSignalInStartBitOrder)
{
    const uint32_t speed = AddSignal("Speed", {.length = 16, .scale = 0.01, .places = 2, .unit = "km/h"});
    const uint32_t gear = AddSignal("Gear", {.length = 4});
    const uint32_t tail = AddSignal("Tail", {.length = 16});
    // The references are listed out of order, but the rows come out by start bit.
    AddMessage(0x123, "Drive", {{tail, 56}, {gear, 16}, {speed, 0}});
    // Speed reads 0x2710 = 10000, which times 0.01 is 100,00. Gear reads the low nibble of byte 2,
    // giving 3. In the two-byte telegram Gear at bit 16 has no third byte, so it is dropped.
    const ListEntry telegram = Telegram(0x123, {0x10, 0x27, 0x03, 0, 0, 0, 0, 0});

    // 16 bits at start 56 would need a ninth byte.
    EXPECT_EQ(RowStarts(telegram), (std::vector<uint8_t>{0, 16}));
    EXPECT_EQ(RowTexts(telegram), (std::vector<std::string>{"Speed = 100,00km/h", "Gear = 3"}));
    EXPECT_EQ(decoder.MessageName(telegram), "Drive");
    EXPECT_EQ(decoder.RowColour(telegram), 0x00123456u);
    // A shorter telegram drops the signals its bytes do not hold.
    EXPECT_EQ(RowStarts(Telegram(0x123, {0x10, 0x27})), (std::vector<uint8_t>{0}));
}

TEST_F(Decoding, MultiplexedRowsFollowTheMultiplexor)
{
    const uint32_t selector = AddSignal("Selector");
    const uint32_t one = AddSignal("ForOne");
    const uint32_t two = AddSignal("ForTwo");
    // Selector at bit 0 picks which Multiplexed reference shows: ForOne for value 1, ForTwo for
    // value 2.
    AddMessage(0x200, "Mux", {{one, 8, SignalKind::Multiplexed, 1}, {two, 8, SignalKind::Multiplexed, 2},
                              {selector, 0, SignalKind::Multiplexor, 0}});
    const ListEntry telegram = Telegram(0x200, {2, 7});

    EXPECT_EQ(decoder.MultiplexorValue(telegram), 2u);
    EXPECT_EQ(RowTexts(telegram), (std::vector<std::string>{"Selector = 2", "ForTwo = 7"}));
    // Value 3 matches no Multiplexed reference, leaving only the selector's row.
    EXPECT_EQ(RowTexts(Telegram(0x200, {3, 7})), (std::vector<std::string>{"Selector = 3"}));
}

TEST_F(Decoding, MultiplexorIsReadUnsignedWithoutFitCheck)
{
    const uint32_t selector = AddSignal("Selector", {.length = 8, .dataType = DataType::Signed});
    AddMessage(0x201, "Mux", {{selector, 8, SignalKind::Multiplexor, 0}});
    // The Signed type is ignored for the multiplexor, so 0xFF reads as 255 rather than -1.
    EXPECT_EQ(decoder.MultiplexorValue(Telegram(0x201, {0, 0xFF})), 0xFFu);
    EXPECT_EQ(decoder.MultiplexorValue(Telegram(0x201, {0})), 0u);  // byte beyond the DLC as it stands
}

TEST_F(Decoding, MultiplexedSignalWithoutMultiplexorNeverShows)
{
    const uint32_t plain = AddSignal("Plain");
    const uint32_t orphan = AddSignal("Orphan");
    AddMessage(0x300, "NoMux", {{plain, 0}, {orphan, 8, SignalKind::Multiplexed, 0}});
    const ListEntry telegram = Telegram(0x300, {1, 0});
    // With no Multiplexor reference there is no multiplexor value, so the Multiplexed reference
    // matches nothing and only Plain shows.
    EXPECT_FALSE(decoder.MultiplexorValue(telegram));
    EXPECT_EQ(RowStarts(telegram), (std::vector<uint8_t>{0}));
}

TEST_F(Decoding, SingleLineSkipsReferencesBehindThePosition)
{
    const uint32_t first = AddSignal("First");
    const uint32_t nibble = AddSignal("Nibble", {.length = 4});
    const uint32_t second = AddSignal("Second", {.unit = "%"});
    // Nibble at bit 4 starts behind the position reached after the earlier references, so it is
    // skipped. The one row joins the values with " | " and no signal names: 0x21 = 33, 0x42 = 66
    // with its unit.
    AddMessage(0x400, "Line", {{first, 0}, {second, 8}, {nibble, 4}}, true);
    const ListEntry telegram = Telegram(0x400, {0x21, 0x42});

    EXPECT_EQ(RowStarts(telegram), (std::vector<uint8_t>{0}));
    EXPECT_EQ(RowTexts(telegram), (std::vector<std::string>{"33 | 66%"}));
}

TEST_F(Decoding, SingleLineRowNeedsNoFittingSignal)
{
    const uint32_t wide = AddSignal("Wide", {.length = 32});
    AddMessage(0x401, "Line", {{wide, 0}}, true);
    // The row exists even though the signal does not fit; its text is then empty.
    EXPECT_EQ(RowTexts(Telegram(0x401, {1})), (std::vector<std::string>{""}));
    AddMessage(0x402, "Empty", {}, true);
    // ExpandRows still reports a known message, but with no references there is no row.
    EXPECT_TRUE(RowStarts(Telegram(0x402, {1})).empty());
}

TEST_F(Decoding, UnknownIdentifierIsUndefinedWithoutRows)
{
    AddMessage(0x100, "Known", {});
    const ListEntry unknown = Telegram(0x100, {1}, true);  // extended 0x100 is another message
    std::vector<ListEntry> rows;
    // For an unknown message ExpandRows returns false and adds no rows, and each text and colour
    // falls back.
    EXPECT_FALSE(decoder.ExpandRows(unknown, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(decoder.MessageName(unknown), "UNDEFINED");
    EXPECT_EQ(decoder.RowColour(unknown), 0x000000FFu);
    EXPECT_EQ(decoder.RowText(unknown), "-");
    EXPECT_FALSE(decoder.MultiplexorValue(unknown));
}

TEST_F(Decoding, RowWithoutMatchingReferenceShowsDash)
{
    const uint32_t a = AddSignal("A");
    AddMessage(0x101, "M", {{a, 0}});
    ListEntry row = Telegram(0x101, {1, 2});
    // No reference starts at bit 8, so the row has no signal to show.
    row.decodeGroup = 8;
    EXPECT_EQ(decoder.RowText(row), "-");
}

TEST_F(Decoding, DisabledMessageKeepsRowsButLosesNameAndColour)
{
    const uint32_t a = AddSignal("A");
    AddMessage(0x102, "M", {{a, 0}});
    EXPECT_TRUE(decoder.IsDecodedMessage(0x102));
    EXPECT_FALSE(decoder.AnyMessageDisabled());

    auto message = *decoder.GetMessage(0x102);
    message.enabled = 0;
    decoder.SetMessage(0x102, message);
    const ListEntry telegram = Telegram(0x102, {5});
    EXPECT_TRUE(decoder.AnyMessageDisabled());
    // A disabled message no longer counts as decoded and gets the undefined name and colour, yet
    // its signals still expand into rows.
    EXPECT_FALSE(decoder.IsDecodedMessage(0x102));
    EXPECT_EQ(decoder.MessageName(telegram), "UNDEFINED");
    EXPECT_EQ(decoder.RowColour(telegram), 0x000000FFu);
    EXPECT_EQ(RowTexts(telegram), (std::vector<std::string>{"A = 5"}));

    message.enabled = 1;
    decoder.SetMessage(0x102, message);
    // AnyMessageDisabled follows the current state and clears once the only disabled message is
    // enabled again.
    EXPECT_FALSE(decoder.AnyMessageDisabled());
}

TEST_F(Decoding, IsDecodedMessageByIdentifierAndFormat)
{
    EXPECT_FALSE(decoder.IsDecodedMessage(0x103));
    AddMessage(0x103, "M", {});
    EXPECT_TRUE(decoder.IsDecodedMessage(0x103));
    // Only the key given to SetMessage is found; the same low bits with bit 31 set form a
    // different key.
    EXPECT_FALSE(decoder.IsDecodedMessage(0x80000103));
}

TEST_F(Decoding, ReferenceToMissingSignalIsIgnored)
{
    const uint32_t a = AddSignal("A");
    // Signal id 99 was never added, so that reference is skipped while A at bit 8 still decodes.
    AddMessage(0x104, "M", {{99, 0}, {a, 8}});
    EXPECT_EQ(RowTexts(Telegram(0x104, {1, 2})), (std::vector<std::string>{"A = 2"}));
}

} // namespace
} // namespace canrx

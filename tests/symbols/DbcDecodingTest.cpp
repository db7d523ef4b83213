// Decoding under the DBC rule: small DBC files per construct, decoded against values
// worked out by hand, and a reference decoder written from the DBC rules alone (bit by
// bit, sharing nothing with the window's decoder) that must agree with it on random data
// for every file.

#include "platform/Locale.h"
#include "symbols/DbcDatabaseBuilder.h"
#include "symbols/DbcParser.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace canrx {
namespace {

// The decimal point is fixed to '.', so the expected texts do not depend on the host's locale.
const FixedLocaleFormat Point('.');

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// Maps a byte count to the CAN FD DLC that holds it, rounding up. Counts up to 8 are their own
// DLC, 40 bytes gives 14 (48 bytes), and anything above 64 gives 15.
uint8_t DlcOfSize(std::size_t size)
{
    if (size <= 8)
        return static_cast<uint8_t>(size);
    static constexpr std::size_t sizes[] = {12, 16, 20, 24, 32, 48, 64};
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        if (size <= sizes[i])
            return static_cast<uint8_t>(9 + i);
    return 15;
}

// As in DBC files, bit 31 of id flags an extended identifier and is masked off with the other high
// bits. size, when non-zero, sets the DLC instead of the number of bytes given.
ListEntry Telegram(uint32_t id, const std::vector<uint8_t>& bytes, std::size_t size = 0)
{
    ListEntry telegram;
    telegram.extended = (id & 0x80000000u) ? 1 : 0;
    telegram.identifier = id & 0x1FFFFFFFu;
    telegram.dlc = DlcOfSize(size ? size : bytes.size());
    std::copy(bytes.begin(), bytes.end(), telegram.data.begin());
    return telegram;
}

// An unknown message yields the single text "(unknown message)" followed by whatever rows
// ExpandRows filled in. Otherwise each row becomes the database's text for it.
std::vector<std::string> DecodedRows(const SymbolDatabase& database, const ListEntry& telegram)
{
    std::vector<ListEntry> rows;
    std::vector<std::string> texts;
    if (!database.ExpandRows(telegram, rows))
        texts.push_back("(unknown message)");
    for (const ListEntry& row : rows)
        texts.push_back(database.RowText(row));
    return texts;
}

// One file per construct; each case decodes one telegram of it.
const char* const Header = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: Ecu Gateway\n\n";

// One construct: the DBC text after Header, the telegram to decode, and the row texts expected in
// order.
struct Case {
    const char* name;
    std::string body;  // after the header
    uint32_t id;
    std::vector<uint8_t> data;
    std::vector<std::string> rows;
    std::size_t size = 0;  // telegram bytes when not data.size()
};

std::vector<Case> Cases()
{
    // 64 bytes for the FD case. Far takes bytes 40 and 41 Intel, 0x1234. EndMotorola starts at bit
    // 487, the top bit of byte 60, and reads 0xAB 0xCD as 43981. EndIntel reads bytes 62 and 63
    // low byte first as 0x8001 = 32769.
    std::vector<uint8_t> far(64, 0);
    far[40] = 0x34;
    far[41] = 0x12;
    far[60] = 0xAB;
    far[61] = 0xCD;
    far[62] = 0x01;
    far[63] = 0x80;
    // Both 64-bit signals read 0xA000000000000005 = 11529215046068469765 from these nibbles, the A
    // at the top and the 5 at the bottom, one signal per byte order.
    std::vector<uint8_t> wide(12, 0);
    wide[0] = 0x5A;  // Intel: bits 4-7 = 0x5; Motorola: bits 3-0 = 0xA
    wide[8] = 0x5A;  // Intel: bits 0-3 = 0xA; Motorola: bits 7-4 = 0x5
    // Worked examples: IntelAcrossBytes takes 0xF8 >> 3 = 31 and (0x05 & 0x1F) << 5 = 160, summing
    // to 191. MotorolaSigned reads FF and E as 0xFFE, which is -2, times 0.25 gives -0.50.
    // DecimalPlacesFromFactor gives 5 times 1e-9 only six places, so it shows 0.000000. Gear's 2
    // has no table entry and shows as a number.
    return {
        {"IntelAcrossBytes",
         "BO_ 256 Cross: 8 Ecu\n SG_ Cross : 3|10@1+ (1,0) [0|0] \"\" Gateway\n",
         256, Bytes({0xF8, 0x05}), {"Cross = 191"}, 8},
        // Starts at bit 4 of byte 1, ends at bit 5 of byte 4: 00101 00111100 11110000 100.
        {"MotorolaMidByteToMidByte",
         "BO_ 257 Odo: 8 Ecu\n SG_ Distance : 12|24@0+ (0.01,0) [0|0] \"km\" Gateway\n",
         257, Bytes({0x00, 0xA5, 0x3C, 0xF0, 0x96, 0, 0, 0}), {"Distance = 27462.44km"}},
        {"NineBytesBothOrders",
         "BO_ 258 Wide: 12 Ecu\n SG_ WideIntel : 4|64@1+ (1,0) [0|0] \"\" Gateway\n"
         "BO_ 259 WideM: 12 Ecu\n SG_ WideMotorola : 3|64@0+ (1,0) [0|0] \"\" Gateway\n",
         258, wide, {"WideIntel = 11529215046068469765"}},
        {"NineBytesMotorola",
         "BO_ 259 WideM: 12 Ecu\n SG_ WideMotorola : 3|64@0+ (1,0) [0|0] \"\" Gateway\n",
         259, wide, {"WideMotorola = 11529215046068469765"}},
        // Byte 40 of an FD frame, and the last four bytes in both orders.
        {"FdFrameByte40",
         "BO_ 1024 Fd: 64 Ecu\n SG_ Far : 320|16@1+ (0.5,0) [0|0] \"bar\" Gateway\n"
         " SG_ EndMotorola : 487|16@0+ (1,0) [0|0] \"\" Gateway\n SG_ EndIntel : 496|16@1+ (1,0) [0|0] \"\" Gateway\n",
         1024, far, {"Far = 2330.0bar", "EndMotorola = 43981", "EndIntel = 32769"}},
        {"FdSignalMissingFromShortFrame",
         "BO_ 1024 Fd: 64 Ecu\n SG_ Near : 0|8@1+ (1,0) [0|0] \"\" Gateway\n SG_ Far : 320|16@1+ (0.5,0) [0|0] \"bar\" Gateway\n",
         1024, Bytes({7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), {"Near = 7"}},
        // -10 x 0.5 - 40 = -45 lies below the range and shows as it is.
        {"SignedNoClamp",
         "BO_ 260 Temp: 8 Ecu\n SG_ Temp : 0|8@1- (0.5,-40) [-40|50] \"degC\" Gateway\n",
         260, Bytes({0xF6}), {"Temp = -45.0degC"}, 8},
        {"MotorolaSigned",
         "BO_ 261 Torque: 8 Ecu\n SG_ Torque : 7|12@0- (0.25,0) [-512|511.75] \"Nm\" Gateway\n",
         261, Bytes({0xFF, 0xE0}), {"Torque = -0.50Nm"}, 8},
        {"ValueTableNegativeKey",
         "BO_ 262 State: 8 Ecu\n SG_ State : 0|4@1- (1,0) [0|0] \"\" Gateway\n SG_ Gear : 8|4@1+ (1,0) [0|0] \"\" Gateway\n"
         "VAL_ 262 State -1 \"Error\" 0 \"Off\" ;\nVAL_ 262 Gear 1 \"First\" ;\n",
         262, Bytes({0x0F, 0x02}), {"State = Error", "Gear = 2"}, 8},
        {"DecimalPlacesFromFactor",
         "BO_ 263 Volts: 8 Ecu\n SG_ Fine : 0|8@1+ (0.0625,0) [0|0] \"V\" Gateway\n"
         " SG_ Half : 8|8@1+ (0.5,0) [0|0] \"V\" Gateway\n SG_ Tiny : 16|8@1+ (1e-09,0) [0|0] \"V\" Gateway\n",
         263, Bytes({0x13, 0x03, 0x05}), {"Fine = 1.1875V", "Half = 1.5V", "Tiny = 0.000000V"}, 8},
        {"UnitBeginningWithDigit",
         "BO_ 264 Engine: 8 Ecu\n SG_ Speed : 0|16@1+ (0.25,0) [0|16000] \"1/min\" Gateway\n"
         " SG_ Load : 16|8@1+ (1,0) [0|100] \"%\" Gateway\n",
         264, Bytes({0xE8, 0x12, 0x2A}), {"Speed = 1210.00 1/min", "Load = 42%"}, 8},
        {"FloatAndDouble",
         "BO_ 265 Float: 8 Ecu\n SG_ Ratio : 0|32@1- (2,0) [0|0] \"\" Gateway\n"
         "BO_ 266 Double: 8 Ecu\n SG_ Exact : 0|64@1- (1,0) [0|0] \"m\" Gateway\n"
         "SIG_VALTYPE_ 265 Ratio : 1;\nSIG_VALTYPE_ 266 Exact : 2;\n",
         265, Bytes({0x00, 0x00, 0xC0, 0x3F}), {"Ratio = 3.000000"}, 8},
        {"Double",
         "BO_ 266 Double: 8 Ecu\n SG_ Exact : 0|64@1- (1,0) [0|0] \"m\" Gateway\nSIG_VALTYPE_ 266 Exact : 2;\n",
         266, Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0xBF}), {"Exact = -1.500000m"}},
        {"SixtyFourBitsUnsigned",
         "BO_ 267 All: 8 Ecu\n SG_ All : 0|64@1+ (1,0) [0|0] \"\" Gateway\n",
         267, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), {"All = 18446744073709551615"}},
        {"ExtendedIdentifier",
         "BO_ 2566844926 Ext: 8 Ecu\n SG_ Byte : 0|8@1+ (1,0) [0|0] \"\" Gateway\n",
         0x80000000u | 0x18FEF1FEu, Bytes({9, 0, 0, 0, 0, 0, 0, 0}), {"Byte = 9"}},
        // A and B share start bit 8; the multiplexor chooses B.
        {"SimpleMultiplexing",
         "BO_ 300 Mux: 8 Ecu\n SG_ Sel M : 0|2@1+ (1,0) [0|0] \"\" Gateway\n SG_ A m0 : 8|8@1+ (1,0) [0|0] \"\" Gateway\n"
         " SG_ B m1 : 8|8@1+ (1,0) [0|0] \"\" Gateway\n SG_ C : 16|8@1+ (1,0) [0|0] \"\" Gateway\n",
         300, Bytes({0x01, 0x07, 0x09}), {"Sel = 1", "B = 7", "C = 9"}, 8},
        {"MultiplexorValueWithoutSignals",
         "BO_ 300 Mux: 8 Ecu\n SG_ Sel M : 0|2@1+ (1,0) [0|0] \"\" Gateway\n SG_ A m0 : 8|8@1+ (1,0) [0|0] \"\" Gateway\n",
         300, Bytes({0x03, 0x07}), {"Sel = 3"}, 8},
        // Sub (m1M) shows under Mode 1; Deep under Sub 3 or 5 to 7, Other under Mode 2.
        {"ExtendedMultiplexing",
         "BO_ 301 Ext: 8 Ecu\n SG_ Mode M : 0|2@1+ (1,0) [0|0] \"\" Gateway\n"
         " SG_ Sub m1M : 8|4@1+ (1,0) [0|0] \"\" Gateway\n SG_ Deep m3 : 16|8@1+ (1,0) [0|0] \"\" Gateway\n"
         " SG_ Other m2 : 16|8@1+ (1,0) [0|0] \"\" Gateway\n"
         "SG_MUL_VAL_ 301 Sub Mode 1-1;\nSG_MUL_VAL_ 301 Deep Sub 3-3, 5-7;\nSG_MUL_VAL_ 301 Other Mode 2-2;\n",
         301, Bytes({0x01, 0x06, 0x2A}), {"Mode = 1", "Sub = 6", "Deep = 42"}, 8},
        {"ExtendedMultiplexingOtherBranch",
         "BO_ 301 Ext: 8 Ecu\n SG_ Mode M : 0|2@1+ (1,0) [0|0] \"\" Gateway\n"
         " SG_ Sub m1M : 8|4@1+ (1,0) [0|0] \"\" Gateway\n SG_ Deep m3 : 16|8@1+ (1,0) [0|0] \"\" Gateway\n"
         " SG_ Other m2 : 16|8@1+ (1,0) [0|0] \"\" Gateway\n"
         "SG_MUL_VAL_ 301 Sub Mode 1-1;\nSG_MUL_VAL_ 301 Deep Sub 3-3, 5-7;\nSG_MUL_VAL_ 301 Other Mode 2-2;\n",
         301, Bytes({0x02, 0x06, 0x2A}), {"Mode = 2", "Other = 42"}, 8},
        {"NamesPerMessage",
         "BO_ 400 First: 8 Ecu\n SG_ COUNTER : 0|4@1+ (1,0) [0|15] \"\" Gateway\n"
         "BO_ 401 Second: 8 Ecu\n SG_ COUNTER : 4|4@1+ (1,0) [0|15] \"\" Gateway\n",
         401, Bytes({0x3C}), {"COUNTER = 3"}, 8},
        {"CrLfLineEnds",
         "BO_ 402 Crlf: 8 Ecu\r\n SG_ Value : 0|8@1+ (2,1) [0|0] \"\" Gateway\r\n",
         402, Bytes({0x04}), {"Value = 9"}, 8},
    };
}

class DbcConstructTest : public testing::TestWithParam<Case> {};

// The constructs must load without warnings and decode to the texts worked out by hand.
TEST_P(DbcConstructTest, DecodesAsWorkedOutByHand)
{
    const Case& c = GetParam();
    SymbolDatabase database(Point);
    SymbolFileSideData side;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ReadDbcText(Header + c.body, database, side, &warnings).Ok());
    EXPECT_EQ(DecodedRows(database, Telegram(c.id, c.data, c.size)), c.rows);
    // Google Test builds the message only on failure, when warnings has a first element to show.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Each instance is named after its Case, so a failing construct is named in the output.
INSTANTIATE_TEST_SUITE_P(Constructs, DbcConstructTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// ---- The reference decoder: DBC rules, bit by bit. ----

bool BitAt(const std::array<uint8_t, 64>& data, uint64_t bit) { return (data[bit / 8] >> (bit % 8)) & 1; }

// The raw bits as read, kept for multiplexor comparisons, and the physical value after factor and
// offset.
struct ReferenceValue {
    uint64_t raw = 0;
    double physical = 0;
};

// Intel takes bit i of the value from startBit + i. Motorola takes the most significant bit first,
// walking down within a byte and from bit 0 of one byte to bit 7 of the next (bit + 15), e.g. 12,
// 11, 10, 9, 8, 23.
ReferenceValue ReferenceDecode(const std::array<uint8_t, 64>& data, const dbc::DbcSignal& signal)
{
    uint64_t raw = 0;
    if (!signal.motorola) {
        for (uint64_t i = 0; i < signal.length; ++i)
            raw |= uint64_t{BitAt(data, signal.startBit + i)} << i;
    } else {
        uint64_t bit = signal.startBit;
        for (uint64_t i = 0; i < signal.length; ++i) {
            raw = (raw << 1) | uint64_t{BitAt(data, bit)};
            bit = bit % 8 == 0 ? bit + 15 : bit - 1;
        }
    }
    double value;
    if (signal.valueType == 1) {
        // Value type 1 is an IEEE float in the low 32 raw bits, and type 2 a double in all 64.
        value = std::bit_cast<float>(static_cast<uint32_t>(raw));
    } else if (signal.valueType == 2) {
        value = std::bit_cast<double>(raw);
    } else if (signal.isSigned && signal.length < 64 && (raw >> (signal.length - 1)) & 1) {
        // A set sign bit subtracts 2^length, so 0xF6 of 8 bits gives 246 - 256 = -10.
        value = static_cast<double>(static_cast<int64_t>(raw) - (int64_t{1} << (signal.length - 1)) * 2);
    } else if (signal.isSigned) {
        value = static_cast<double>(static_cast<int64_t>(raw));
    } else {
        value = static_cast<double>(raw);
    }
    return {raw, value * signal.factor + signal.offset};
}

// Returns the bit holding the least significant bit by the same walk as ReferenceDecode. For
// Motorola 12|24 this is bit 37, bit 5 of byte 4.
uint64_t LastBit(const dbc::DbcSignal& signal)
{
    if (!signal.motorola)
        return signal.startBit + signal.length - 1;
    uint64_t bit = signal.startBit;
    for (uint64_t i = 1; i < signal.length; ++i)
        bit = bit % 8 == 0 ? bit + 15 : bit - 1;
    return bit;
}

// A signal is present when its first and last bits both lie inside the telegram's bytes, and, if
// it is multiplexed, its multiplexor is present and its raw value matches. depth stops a chain of
// switches that loops.
bool ReferencePresent(const dbc::DbcMessage& message, const dbc::DbcSignal& signal,
                      const std::array<uint8_t, 64>& data, std::size_t bytes, int depth = 0)
{
    if (depth > 16 || LastBit(signal) / 8 >= bytes || signal.startBit / 8 >= bytes)
        return false;
    if (signal.mux != dbc::MuxRole::Multiplexed && signal.mux != dbc::MuxRole::MultiplexedMultiplexor)
        return true;
    const dbc::DbcSignal* multiplexor = nullptr;
    // With no switch named, the signal answers to a signal of plain Multiplexor role; otherwise to
    // the signal named. The loop keeps the last match.
    for (const auto& other : message.signals)
        if (signal.muxSwitch.empty() ? other.mux == dbc::MuxRole::Multiplexor : other.name == signal.muxSwitch)
            multiplexor = &other;
    if (!multiplexor || !ReferencePresent(message, *multiplexor, data, bytes, depth + 1))
        return false;
    const uint64_t value = ReferenceDecode(data, *multiplexor).raw;
    // Without ranges the multiplexor's raw value must equal muxValue exactly; with ranges both
    // ends are inclusive.
    if (signal.muxRanges.empty())
        return value == signal.muxValue;
    for (const auto& [low, high] : signal.muxRanges)
        if (value >= low && value <= high)
            return true;
    return false;
}

// Converts the DLC back to a byte count, so a DLC lowered by one drops the signals in the bytes it
// cuts off.
std::size_t TelegramBytes(uint8_t dlc) { return DlcToByteCount(dlc); }

// Decoded values must match exactly, and a NaN from float or double bits counts as equal to a NaN.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The same text goes through ParseDbc for the reference and through ReadDbcText for the database.
// Every message gets 300 random telegrams, and both sides must find the same signals with the same
// values.
TEST_P(DbcConstructTest, AgreesWithReferenceDecoderOnRandomData)
{
    const Case& c = GetParam();
    const std::string text = Header + c.body;
    dbc::Warnings parseWarnings;
    const dbc::DbcModel model = dbc::ParseDbc(text, parseWarnings);
    SymbolDatabase database(Point);
    SymbolFileSideData side;
    ASSERT_TRUE(ReadDbcText(text, database, side).Ok());

    // A fixed seed makes a failing round reproducible.
    std::mt19937_64 random(23);
    for (const dbc::DbcMessage& message : model.messages) {
        for (int round = 0; round < 300; ++round) {
            ListEntry telegram = Telegram(message.id, {}, message.size);
            // Now and then a shorter telegram than the message, so that signals drop out.
            if (round % 7 == 6 && telegram.dlc > 0)
                --telegram.dlc;
            // All 64 bytes are random, even beyond the DLC, so that reading past the telegram
            // would show up as a mismatch.
            for (auto& byte : telegram.data)
                byte = static_cast<uint8_t>(random());
            // Small multiplexor values, so that multiplexed signals show often.
            if (round % 2 == 0)
                for (const auto& signal : message.signals)
                    if ((signal.mux == dbc::MuxRole::Multiplexor || signal.mux == dbc::MuxRole::MultiplexedMultiplexor)
                        && !signal.motorola)
                        for (uint64_t i = 2; i < signal.length; ++i)
                            telegram.data[(signal.startBit + i) / 8] &= static_cast<uint8_t>(~(1u << ((signal.startBit + i) % 8)));

            // Keyed by signal name, which relies on names being unique within a message.
            std::map<std::string, double> expected;
            for (const auto& signal : message.signals)
                if (ReferencePresent(message, signal, telegram.data, TelegramBytes(telegram.dlc)))
                    expected[signal.name] = ReferenceDecode(telegram.data, signal).physical;

            std::map<std::string, double> decoded;
            std::vector<ListEntry> rows;
            database.ExpandRows(telegram, rows);
            // Every message of the model was loaded, so every telegram has its message.
            const SymbolMessage* symbolMessage = database.FindMessage(MessageKey(telegram));
            ASSERT_NE(symbolMessage, nullptr);
            for (const ListEntry& row : rows) {
                // Each row leads back to its placement and signal, whose physical value is
                // compared rather than the row's text.
                const SymbolSignalRef* ref = database.RowPlacement(row);
                ASSERT_NE(ref, nullptr);
                const SymbolSignal* signal = database.FindSignal(ref->signalId);
                const auto value = database.PlacementValue(*symbolMessage, *ref, *signal, row.data, row.dlc);
                ASSERT_TRUE(value.has_value()) << signal->name;
                decoded[signal->name] = *value;
            }
            // Equal counts plus every expected name found means neither side shows a signal the
            // other leaves out.
            ASSERT_EQ(decoded.size(), expected.size()) << message.name << " round " << round;
            for (const auto& [name, value] : expected) {
                ASSERT_TRUE(decoded.count(name)) << name;
                EXPECT_TRUE(SameValue(decoded[name], value)) << name << ": " << decoded[name] << " != " << value;
            }
        }
    }
}

// ---- The builder on a model made in code (no parser involved). ----

dbc::DbcSignal ModelSignal(std::string name, uint64_t start, uint64_t length, dbc::MuxRole mux = dbc::MuxRole::None,
                           uint64_t muxValue = 0)
{
    // Fills only name, position, length and multiplex role; every other field keeps its default.
    dbc::DbcSignal signal;
    signal.name = std::move(name);
    signal.startBit = start;
    signal.length = length;
    signal.mux = mux;
    signal.muxValue = muxValue;
    return signal;
}

// The signals are listed out of order, Deep before its switch Sub and Sub before Mode, so the
// builder must resolve switches regardless of order. Sub names no switch and so answers to Mode.
TEST(DbcDatabaseBuilderTest, ExtendedMultiplexorsChooseByRanges)
{
    dbc::DbcMessage message;
    message.id = 301;
    message.name = "Ext";
    message.size = 8;
    message.signals.push_back(ModelSignal("Deep", 16, 8, dbc::MuxRole::Multiplexed, 3));
    message.signals.back().muxSwitch = "Sub";
    message.signals.back().muxRanges = {{3, 3}, {5, 7}};
    message.signals.push_back(ModelSignal("Sub", 8, 4, dbc::MuxRole::MultiplexedMultiplexor, 1));
    message.signals.push_back(ModelSignal("Mode", 0, 2, dbc::MuxRole::Multiplexor));
    message.signals.push_back(ModelSignal("Other", 16, 8, dbc::MuxRole::Multiplexed, 2));
    dbc::DbcModel model;
    model.messages.push_back(message);

    SymbolDatabase database(Point);
    SymbolFileSideData side;
    dbc::Warnings warnings;
    BuildDbcDatabase(model, database, side, warnings);
    EXPECT_TRUE(warnings.empty());

    const struct {
        std::vector<uint8_t> data;
        std::vector<std::string> rows;
    } telegrams[] = {
        {Bytes({1, 6, 42, 0, 0, 0, 0, 0}), {"Mode = 1", "Sub = 6", "Deep = 42"}},
        {Bytes({1, 3, 42, 0, 0, 0, 0, 0}), {"Mode = 1", "Sub = 3", "Deep = 42"}},
        {Bytes({1, 4, 42, 0, 0, 0, 0, 0}), {"Mode = 1", "Sub = 4"}},
        {Bytes({2, 6, 42, 0, 0, 0, 0, 0}), {"Mode = 2", "Other = 42"}},
        // Sub is absent under Mode 3, so Deep is too, whatever Sub's bits say.
        {Bytes({3, 6, 42, 0, 0, 0, 0, 0}), {"Mode = 3"}},
    };
    for (const auto& t : telegrams)
        EXPECT_EQ(DecodedRows(database, Telegram(301, t.data)), t.rows);
}

// The extended identifier keeps bit 31, as the parser gives it, and is looked up by the 29-bit
// identifier with the extended flag.
TEST(DbcDatabaseBuilderTest, CarriesCommentsSenderAndCycleTime)
{
    dbc::DbcMessage message;
    message.id = 0x80000000u | 0x18FEF100u;
    message.name = "Engine";
    message.size = 8;
    message.comment = "Engine status";
    message.sender = "Ecu";
    message.cycleTime = 100;
    message.signals.push_back(ModelSignal("Speed", 0, 16));
    message.signals.back().comment = "Shaft speed";
    message.signals.back().factor = 0.125;
    message.signals.back().unit = "1/min";
    dbc::DbcMessage silent;
    silent.id = 5;
    silent.name = "Silent";
    silent.sender = "Vector__XXX";
    dbc::DbcModel model;
    model.messages = {message, silent};

    SymbolDatabase database(Point);
    SymbolFileSideData side;
    dbc::Warnings warnings;
    BuildDbcDatabase(model, database, side, warnings);
    const SymbolMessage* engine = database.FindMessage(MakeMessageKey(0x18FEF100u, true));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->rule, PlacementRule::Dbc);
    EXPECT_EQ(engine->comment, "Engine status");
    EXPECT_EQ(engine->sender, "Ecu");
    EXPECT_EQ(engine->cycleTime, 100u);
    const SymbolSignal* speed = database.FindSignal(engine->signalRefs.at(0).signalId);
    EXPECT_EQ(speed->comment, "Shaft speed");
    // A factor of 0.125 needs three places to show exactly.
    EXPECT_EQ(speed->DecimalPlaces(), 3);
    // The sender "Vector__XXX" comes out as an empty sender.
    EXPECT_EQ(database.FindMessage(5)->sender, "");
}

// Each signal but Fine is unusable: 65 bits, bits 510 to 517 beyond a 64-byte message's 512, a
// 16-bit float, a multiplexed signal with no multiplexor, and two switches naming each other with
// a third under them. Each must be left out and named in a warning.
TEST(DbcDatabaseBuilderTest, LeavesOutWhatCannotBeDecodedAndSaysWhy)
{
    dbc::DbcMessage message;
    message.id = 7;
    message.name = "Broken";
    message.size = 64;
    message.signals.push_back(ModelSignal("TooLong", 0, 65));
    message.signals.push_back(ModelSignal("BeyondFrame", 510, 8));
    message.signals.push_back(ModelSignal("HalfFloat", 0, 16));
    message.signals.back().valueType = 1;
    message.signals.push_back(ModelSignal("NoMultiplexor", 8, 8, dbc::MuxRole::Multiplexed, 1));
    message.signals.push_back(ModelSignal("LoopA", 16, 2, dbc::MuxRole::MultiplexedMultiplexor, 1));
    message.signals.back().muxSwitch = "LoopB";
    message.signals.push_back(ModelSignal("LoopB", 18, 2, dbc::MuxRole::MultiplexedMultiplexor, 1));
    message.signals.back().muxSwitch = "LoopA";
    message.signals.push_back(ModelSignal("UnderLoop", 24, 8, dbc::MuxRole::Multiplexed, 1));
    message.signals.back().muxSwitch = "LoopA";
    message.signals.push_back(ModelSignal("Fine", 32, 8));
    dbc::DbcModel model;
    model.messages.push_back(message);

    SymbolDatabase database(Point);
    SymbolFileSideData side;
    dbc::Warnings warnings;
    BuildDbcDatabase(model, database, side, warnings);
    const SymbolMessage* broken = database.FindMessage(7);
    ASSERT_NE(broken, nullptr);
    ASSERT_EQ(broken->signalRefs.size(), 1u);
    EXPECT_EQ(database.FindSignal(broken->signalRefs[0].signalId)->name, "Fine");
    std::string all;
    for (const auto& warning : warnings)
        all += warning.text + "\n";
    for (const char* name : {"TooLong", "BeyondFrame", "HalfFloat", "NoMultiplexor", "LoopA", "LoopB", "UnderLoop"})
        EXPECT_NE(all.find(name), std::string::npos) << name << " not named in:\n" << all;
}

// Places are the fewest that show the factor's decimal digits, ignoring its sign and capped at
// six, as 1e-7 and 0.000015259 show.
TEST(DbcDatabaseBuilderTest, DecimalPlacesShowTheFactorExactly)
{
    const std::pair<double, int> cases[] = {{1, 0}, {0.5, 1}, {0.01, 2}, {0.0625, 4}, {0.1, 1},
                                            {-0.25, 2}, {1e-7, 6}, {100, 0}, {0.000015259, 6}};
    for (const auto& [factor, places] : cases)
        EXPECT_EQ(DbcDecimalPlaces(factor), places) << factor;
}

// 301 placements, 150 pairs of multiplexed one-bit signals sharing their start bits:
// every row names its own signal, though the byte that identifies it holds 256 values.
TEST(DbcDatabaseBuilderTest, RowsIdentifyTheirSignalBeyond256Placements)
{
    // A one-bit selector plus 150 pairs A and B at bits 1 to 150 make 301 placements. Each pair
    // shares a start bit and differs only in multiplex value.
    dbc::DbcMessage message;
    message.id = 500;
    message.name = "Many";
    message.size = 64;
    message.signals.push_back(ModelSignal("Sel", 0, 1, dbc::MuxRole::Multiplexor));
    for (uint64_t bit = 1; bit <= 150; ++bit) {
        message.signals.push_back(ModelSignal("A" + std::to_string(bit), bit, 1, dbc::MuxRole::Multiplexed, 0));
        message.signals.push_back(ModelSignal("B" + std::to_string(bit), bit, 1, dbc::MuxRole::Multiplexed, 1));
    }
    dbc::DbcModel model;
    model.messages.push_back(message);
    SymbolDatabase database(Point);
    SymbolFileSideData side;
    dbc::Warnings warnings;
    BuildDbcDatabase(model, database, side, warnings);
    ASSERT_EQ(database.FindMessage(500)->signalRefs.size(), 301u);

    for (const int selector : {0, 1}) {
        std::vector<uint8_t> data(64, 0);
        // Bit 0 holds the selector and bit 2 is set, so only the signal at bit 2 reads 1.
        data[0] = static_cast<uint8_t>(selector | 0x04);  // bit 2: the second signal is 1
        const std::vector<std::string> rows = DecodedRows(database, Telegram(500, data));
        // The selector plus the 150 signals of the chosen branch, in placement order.
        ASSERT_EQ(rows.size(), 151u);
        EXPECT_EQ(rows[0], "Sel = " + std::to_string(selector));
        const std::string prefix = selector ? "B" : "A";
        for (std::size_t bit = 1; bit <= 150; ++bit)
            ASSERT_EQ(rows[bit], prefix + std::to_string(bit) + (bit == 2 ? " = 1" : " = 0"));
    }
}

// Files whose shape, not their statements, once broke loading: generated here, read as
// the window reads them, and decoded.
struct ShapeCase {
    // text generates the file when the test runs, so the large files are not built while the cases
    // are instantiated.
    const char* name;
    std::string (*text)();
    std::vector<uint8_t> data;
    std::size_t rows;          // decoded rows of the telegram
    std::string firstRow;
    std::string warning;       // one of the warnings says this
};

// Every chained signal takes bits 0 to 7, so each link reads byte 0, and the value 1 there
// satisfies every 1-1 range.
const std::string ChainSignal = " : 0|8@1+ (1,0) [0|0] \"\" Ecu\n";

// 50,000 signals chained by extended multiplexing, listed deepest first: the loader
// once recursed per link and overflowed the stack.
std::string DeepChainBackward()
{
    constexpr int count = 50000;
    std::string text = "BU_: Ecu\nBO_ 256 Chain: 8 Ecu\n";
    for (int i = count - 1; i > 0; --i)
        text += " SG_ S" + std::to_string(i) + " m1M" + ChainSignal;
    text += " SG_ S0 M" + ChainSignal;
    for (int i = 1; i < count; ++i)
        text += "SG_MUL_VAL_ 256 S" + std::to_string(i) + " S" + std::to_string(i - 1) + " 1-1;\n";
    return text;
}

// The same chain listed top first: sorting it once asked every comparison for the depth.
std::string DeepChainForward()
{
    // 5000 links listed from S0 down, so the warning's count is 5000 - 65 = 4935.
    constexpr int count = 5000;
    std::string text = "BU_: Ecu\nBO_ 256 Chain: 8 Ecu\n SG_ S0 M" + ChainSignal;
    for (int i = 1; i < count; ++i)
        text += " SG_ S" + std::to_string(i) + " m1M" + ChainSignal;
    for (int i = 1; i < count; ++i)
        text += "SG_MUL_VAL_ 256 S" + std::to_string(i) + " S" + std::to_string(i - 1) + " 1-1;\n";
    return text;
}

// 65,538 signals: the multiplexor Sel (absent from a 4-byte frame) was the 65,537th
// placement, whose 16-bit position wrapped onto A, so X showed under A's value.
std::string BeyondSixteenBitPositions()
{
    // A, 65535 signals P, then Sel and X, 65538 placements in all. The four-byte telegram holds
    // only A: Sel needs bytes 2 to 5, each P needs eight bytes, and X follows Sel's absence.
    std::string text = "BU_: Ecu\nBO_ 256 Wide: 8 Ecu\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" Ecu\n";
    for (int i = 1; i < 65536; ++i)
        text += " SG_ P" + std::to_string(i) + " : 0|64@1+ (1,0) [0|0] \"\" Ecu\n";
    return text + " SG_ Sel M : 16|32@1+ (1,0) [0|0] \"\" Ecu\n SG_ X m7 : 24|8@1+ (1,0) [0|0] \"\" Ecu\n";
}

class DbcShape : public testing::TestWithParam<ShapeCase> {};

// The text loads as a whole and the telegram decodes to the expected number of rows. An empty
// warning means nothing is checked about warnings.
TEST_P(DbcShape, LoadsAndDecodes)
{
    SymbolDatabase database(Point);
    SymbolFileSideData side;
    std::vector<std::string> warnings;
    const Result read = ReadDbcText(GetParam().text(), database, side, &warnings);
    ASSERT_TRUE(read.Ok()) << read.Message();
    const std::vector<std::string> rows = DecodedRows(database, Telegram(256, GetParam().data));
    ASSERT_EQ(rows.size(), GetParam().rows);
    EXPECT_EQ(rows.front(), GetParam().firstRow);
    if (!GetParam().warning.empty()) {
        std::string all;
        for (const auto& warning : warnings)
            all += warning + "\n";
        EXPECT_NE(all.find(GetParam().warning), std::string::npos) << all;
        // Thousands of dropped signals must be summed up in a few warnings, not reported one by
        // one.
        EXPECT_LE(warnings.size(), 5u) << all;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbcShape,
    testing::Values(
        // 64 multiplexors are what a message holds: S0 to S63 show, the rest are left out.
        ShapeCase{"DeepChainListedDeepestFirst", DeepChainBackward, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), 64, "S63 = 1",
                  "line 49937: S65: more than 64 multiplexors lie above it; left out (49935 such signals"},
        ShapeCase{"DeepChainListedTopFirst", DeepChainForward, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), 64, "S0 = 1",
                  "S65: more than 64 multiplexors lie above it; left out (4935 such signals"},
        ShapeCase{"PositionsBeyond16Bits", BeyondSixteenBitPositions, Bytes({7, 5, 0, 0xAA}), 1, "A = 7", ""}),
    [](const testing::TestParamInfo<ShapeCase>& param) { return param.param.name; });

// The extension decides, in any letter case, even against XML content. Without a known extension
// the content decides: a byte-order mark and spaces before "<?xml" still read as a symbol file,
// and "VERSION" as DBC.
TEST(SymbolFileKindTest, ChoosesByExtensionThenByContent)
{
    EXPECT_EQ(SymbolFileKindOf("car.DBC", "<?xml"), SymbolFileKind::Dbc);
    EXPECT_EQ(SymbolFileKindOf("car.symx", "VERSION \"\""), SymbolFileKind::Symx);
    EXPECT_EQ(SymbolFileKindOf("car.txt", "\xEF\xBB\xBF  <?xml version"), SymbolFileKind::Symx);
    EXPECT_EQ(SymbolFileKindOf("car", "VERSION \"\"\nBO_"), SymbolFileKind::Dbc);
}

TEST(SymbolFileKindTest, SyntaxErrorNamesLineAndColumnAndFillsNothing)
{
    SymbolDatabase database(Point);
    SymbolFileSideData side;
    const Result read = ReadDbcText(std::string(Header) + "BO_ 1 A: 8 Ecu\n SG_ S : x|8@1+ (1,0) [0|0] \"\" Ecu\n",
                                    database, side);
    ASSERT_FALSE(read.Ok());
    EXPECT_NE(read.Message().find("line 10"), std::string::npos) << read.Message();
    // A failed read leaves the database without messages, not half filled.
    EXPECT_TRUE(database.Messages().empty());
}

} // namespace
} // namespace canrx

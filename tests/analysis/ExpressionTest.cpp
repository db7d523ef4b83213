// The condition language on decoded signals: what it matches, and how it refuses.

#include "analysis/Expression.h"
#include "tests/analysis/SignalFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace canrx {
namespace {

using test::Frame;

// EngineSpeed raw 12004 (3001 rpm), Gear 3 ("D"), Torque raw -20 (-10 Nm).
const ListEntry FastInD = Frame(0x100, {0xE4, 0x2E, 0x03, 0xEC, 0xFF, 0, 0, 0});
// EngineSpeed raw 12000 (3000 rpm), Gear 2 ("N"), Torque 0.
const ListEntry AtLimitInN = Frame(0x100, {0xE0, 0x2E, 0x02, 0, 0, 0, 0, 0});
// SteeringAngle raw -900 (-90 deg), Motorola: 0xFC7C.
const ListEntry SteeredLeft = Frame(0x200, {0xFC, 0x7C, 0, 0, 0, 0, 0, 0});
// Identifier 0x7FF belongs to no message of VehicleDbc, whose messages are 256, 512 and 768, so
// any signal named in a condition stays unknown on it.
const ListEntry Unknown = Frame(0x7FF, {1, 2, 3});

// Builds a Climate telegram (768) whose first four bytes are the float's in-memory bytes.
// Temperature is declared 0|32@1- with SIG_VALTYPE_ 1, so it is read back as a little-endian IEEE
// float. That is the same byte order as memory on a little-endian host.
ListEntry Climate(float temperature)
{
    ListEntry telegram = Frame(0x300, {0, 0, 0, 0, 0, 0, 0, 0});
    // Overwrites only data[0..3]; the other four bytes and the dlc of 8 stay as Frame set them.
    std::memcpy(telegram.data.data(), &temperature, sizeof temperature);
    return telegram;
}

// One row of the table. The name becomes the gtest case name through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P, so each must be unique and made only of letters, digits and
// underscores.
struct MatchCase {
    const char* name;
    const char* text;
    ListEntry telegram;
    std::optional<bool> expected;  // nothing: unknown
};

class Matching : public testing::TestWithParam<MatchCase> {};

// Compiles the case's text against a set holding VehicleDbc alone, and stops with the readable
// error text if that fails. It then checks both readings: Evaluate keeps the three outcomes true,
// false and unknown, while Matches folds unknown into false, so a nullopt case must match nothing.
TEST_P(Matching, EvaluatesOnTheTelegram)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    auto compiled = SignalCondition::Compile(GetParam().text, databases);
    ASSERT_TRUE(std::holds_alternative<SignalCondition>(compiled))
        << ExpressionErrorText(std::get<ExpressionError>(compiled));
    const SignalCondition& condition = std::get<SignalCondition>(compiled);
    EXPECT_EQ(condition.Evaluate(GetParam().telegram), GetParam().expected);
    EXPECT_EQ(condition.Matches(GetParam().telegram), GetParam().expected.value_or(false));
}

const float NaN = std::numeric_limits<float>::quiet_NaN();

// Worked values on FastInD (3001 rpm, gear 3, -10 Nm): Precedence reads 3001 - ((1/4)*4) = 3000;
// Parentheses reads 3000/4 = 750; Functions sums 100 + 1 + 3 + (-1) + 1 = 104, so round(2.5) must
// give 3; DivisionBySignal is 100 / -10 = -10. Unknown follows three-valued logic: unknown or
// false stays unknown, unknown and false is false, and not unknown is unknown. A NaN compares
// neither way, and 1 * 1e300 * 1e300 overflows to infinity; both give unknown.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Matching,
    testing::Values(
        MatchCase{"Greater", "EngineSpeed > 3000", FastInD, true},
        MatchCase{"GreaterAtTheLimit", "EngineSpeed > 3000", AtLimitInN, false},
        MatchCase{"GreaterEqualAtTheLimit", "EngineSpeed >= 3000", AtLimitInN, true},
        MatchCase{"ValueText", "Gear == \"D\"", FastInD, true},
        MatchCase{"ValueTextOther", "Gear == \"D\"", AtLimitInN, false},
        MatchCase{"ValueTextNotEqual", "Gear != \"D\"", AtLimitInN, true},
        MatchCase{"TextOnTheLeft", "\"N\" = Gear", AtLimitInN, true},
        MatchCase{"AbsOfMotorolaSigned", "abs(SteeringAngle) >= 90", SteeredLeft, true},
        MatchCase{"NegativeLiteral", "SteeringAngle <= -90", SteeredLeft, true},
        MatchCase{"AndOfBoth", "EngineSpeed > 3000 and Gear == \"D\"", FastInD, true},
        MatchCase{"AndOneFalse", "EngineSpeed > 3000 && Gear == \"D\"", AtLimitInN, false},
        MatchCase{"SignalOfAnotherMessageIsUnknown", "EngineSpeed > 3000", SteeredLeft, std::nullopt},
        MatchCase{"OrWithUnknownTrue", "SteeringAngle > 0 or EngineSpeed > 3000", FastInD, true},
        MatchCase{"OrWithUnknownFalse", "SteeringAngle > 0 || EngineSpeed > 5000", FastInD, std::nullopt},
        MatchCase{"AndWithUnknownFalse", "SteeringAngle > 0 and EngineSpeed > 5000", FastInD, false},
        MatchCase{"NotUnknownStaysUnknown", "not SteeringAngle > 0", FastInD, std::nullopt},
        MatchCase{"Not", "NOT (EngineSpeed > 3000)", AtLimitInN, true},
        MatchCase{"Bang", "!(Gear == 3)", FastInD, false},
        MatchCase{"Precedence", "EngineSpeed - 1 / 4 * 4 == 3000", FastInD, true},
        MatchCase{"Parentheses", "(EngineSpeed - 1) / 4 == 750", FastInD, true},
        MatchCase{"Modulo", "Gear % 2 == 1", FastInD, true},
        MatchCase{"Functions", "min(EngineSpeed, 100) + max(Torque, 1) + round(2.5) + floor(-0.5) + ceil(0.2) == 104",
                  FastInD, true},
        MatchCase{"Hexadecimal", "Gear == 0x3", FastInD, true},
        MatchCase{"Exponent", "EngineSpeed > 3e3", FastInD, true},
        MatchCase{"Qualified", "Engine.Gear == 2", AtLimitInN, true},
        MatchCase{"DivisionBySignalZeroIsUnknown", "100 / Torque > 1", AtLimitInN, std::nullopt},
        MatchCase{"DivisionBySignal", "100 / Torque == -10", FastInD, true},
        MatchCase{"NotEqualSpelledDiamond", "Torque <> 0", FastInD, true},
        MatchCase{"FloatSignal", "Temperature > 21.4", Climate(21.5f), true},
        MatchCase{"NaNIsUnknown", "Temperature > 0 or Temperature <= 0", Climate(NaN), std::nullopt},
        MatchCase{"OverflowIsUnknown", "Temperature * 1e300 * 1e300 > 0", Climate(1.0f), std::nullopt},
        MatchCase{"UndefinedIdentifier", "EngineSpeed > 0", Unknown, std::nullopt},
        MatchCase{"TooShortTelegram", "Torque == 0", Frame(0x100, {0xE0, 0x2E, 0x02}), std::nullopt}),
    [](const testing::TestParamInfo<MatchCase>& param) { return std::string(param.param.name); });

// One refused text. Kind and position must match exactly, position being the zero-based byte
// offset where the fault is reported, while messagePart only has to occur somewhere in the
// message.
struct ErrorCase {
    const char* name;
    const char* text;
    ExpressionError::Kind kind;
    std::size_t position;
    const char* messagePart;
};

class Refusing : public testing::TestWithParam<ErrorCase> {};

// Each text must fail to compile; on a mismatch the full message is printed beside the failing
// expectation.
TEST_P(Refusing, NamesTheFaultAndWhere)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    auto compiled = SignalCondition::Compile(GetParam().text, databases);
    ASSERT_TRUE(std::holds_alternative<ExpressionError>(compiled));
    const ExpressionError& error = std::get<ExpressionError>(compiled);
    EXPECT_EQ(error.kind, GetParam().kind) << error.message;
    EXPECT_EQ(error.position, GetParam().position) << error.message;
    EXPECT_NE(error.message.find(GetParam().messagePart), std::string::npos) << error.message;
}

// Positions traced: in "EngineSpeed >> 3" the first > at 12 is taken and the second at 13 is
// refused. A missing operand and an unclosed parenthesis report the text's length (14, 16), its
// end. For -1e999 and -1e-400, offset 15 is the digit after the minus at 14, and the message
// quotes 1e-400 without its sign. In "Gear % -0" the divisor is reported at its minus, 7, so -0
// counts as zero. A multi-byte UTF-8 character is named whole at its first byte's offset.
INSTANTIATE_TEST_SUITE_P(
    Faults, Refusing,
    testing::Values(
        ErrorCase{"Empty", "  ", ExpressionError::Kind::Syntax, 0, "empty"},
        ErrorCase{"UnknownSignal", "EngineSpeed > 1 and EngineSped > 3000", ExpressionError::Kind::UnknownSignal, 20,
                  "unknown signal \"EngineSped\""},
        ErrorCase{"UnknownQualifiedSignal", "Steering.Gear == 1", ExpressionError::Kind::UnknownSignal, 0, "Steering.Gear"},
        ErrorCase{"MissingOperand", "EngineSpeed > ", ExpressionError::Kind::Syntax, 14, "end of the condition"},
        ErrorCase{"DoubledOperator", "EngineSpeed >> 3", ExpressionError::Kind::Syntax, 13, "\">\""},
        ErrorCase{"UnclosedParenthesis", "(EngineSpeed > 3", ExpressionError::Kind::Syntax, 16, "\")\""},
        ErrorCase{"StrayCharacter", "EngineSpeed # 3", ExpressionError::Kind::Syntax, 12, "\"#\""},
        ErrorCase{"UnclosedText", "Gear == \"D", ExpressionError::Kind::Syntax, 8, "quote"},
        ErrorCase{"TextWithSignalWithoutTexts", "EngineSpeed == \"D\"", ExpressionError::Kind::TypeMismatch, 15,
                  "no value texts"},
        ErrorCase{"TextOrdered", "Gear > \"D\"", ExpressionError::Kind::TypeMismatch, 5, "only be compared"},
        ErrorCase{"TextInArithmetic", "Gear + \"D\" == 1", ExpressionError::Kind::TypeMismatch, 7, "calculates"},
        ErrorCase{"NumberAsCondition", "EngineSpeed", ExpressionError::Kind::TypeMismatch, 0, "must be a condition"},
        ErrorCase{"NumberJoined", "EngineSpeed > 1 and 5", ExpressionError::Kind::TypeMismatch, 20, "joins conditions"},
        ErrorCase{"ConditionInArithmetic", "(Gear > 1) + 1 > 0", ExpressionError::Kind::TypeMismatch, 6, "calculates"},
        ErrorCase{"ChainedComparison", "1 < EngineSpeed < 5", ExpressionError::Kind::Syntax, 16, "chain"},
        ErrorCase{"ConstantDivisionByZero", "EngineSpeed / 0 > 1", ExpressionError::Kind::DivisionByZero, 14, "zero"},
        ErrorCase{"ConstantModuloByNegativeZero", "Gear % -0 > 1", ExpressionError::Kind::DivisionByZero, 7, "zero"},
        ErrorCase{"HugeNumber", "EngineSpeed > 1e999", ExpressionError::Kind::BadNumber, 14, "too large"},
        ErrorCase{"NegativeHugeNumber", "EngineSpeed > -1e999", ExpressionError::Kind::BadNumber, 15, "too large"},
        // Below the smallest double a number would turn into 0 unseen; it is not "too large".
        ErrorCase{"UnderflowingNumber", "EngineSpeed > -1e-400", ExpressionError::Kind::BadNumber, 15,
                  "the number 1e-400 is too close to zero to be told from 0"},
        ErrorCase{"NonAsciiCharacter", "EngineSpeed \xC2\xB0 3", ExpressionError::Kind::Syntax, 12,
                  "unexpected character \"\xC2\xB0\""},
        ErrorCase{"FourByteCharacter", "EngineSpeed > 3 \xF0\x9F\x9A\x97", ExpressionError::Kind::Syntax, 16,
                  "unexpected character \"\xF0\x9F\x9A\x97\""},
        ErrorCase{"LoneLeadByte", "EngineSpeed \xC2 3", ExpressionError::Kind::Syntax, 12,
                  "unexpected byte 0xC2, which is no UTF-8 character"},
        ErrorCase{"TruncatedCharacter", "EngineSpeed > 3 \xE2\x82", ExpressionError::Kind::Syntax, 16, "byte 0xE2"},
        ErrorCase{"NumberRunIntoName", "EngineSpeed > 3k", ExpressionError::Kind::BadNumber, 14, "\"3k\""},
        ErrorCase{"UnknownFunction", "sqrt(EngineSpeed) > 1", ExpressionError::Kind::Syntax, 0, "unknown function"},
        ErrorCase{"FunctionArity", "min(EngineSpeed) > 1", ExpressionError::Kind::Syntax, 15, "two arguments"}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

// A hundred thousand opening parentheses must come back as a compile error saying the text nests
// too deeply, not be followed down until the stack runs out.
TEST(Expression, DeepNestingIsRefusedNotFollowedIntoTheStack)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    const std::string text = std::string(100000, '(') + "Gear == 1" + std::string(100000, ')');
    auto compiled = SignalCondition::Compile(text, databases);
    ASSERT_TRUE(std::holds_alternative<ExpressionError>(compiled));
    EXPECT_NE(std::get<ExpressionError>(compiled).message.find("nests too deeply"), std::string::npos);
}

// Contrast with UnderflowingNumber: 1e-310 lies below the smallest normal double but is still a
// nonzero subnormal. A zero mantissa with any exponent, decimal or hexadecimal, is exactly 0. So
// none of these may be refused as too close to zero.
TEST(Expression, NumbersTooSmallForADoubleButNotZeroAreTaken)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    for (const char* text : {"EngineSpeed > 1e-310", "EngineSpeed > -0e-400", "EngineSpeed > 0.0e-999",
                             "EngineSpeed > 0x0"})
        EXPECT_TRUE(std::holds_alternative<SignalCondition>(SignalCondition::Compile(text, databases))) << text;
}

// Concatenates piece the given number of times; zero times gives an empty string.
std::string Repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Every recursive path of the parser (and the recursive evaluation of the tree it builds)
// is refused past the same limit, at two sizes far apart, instead of followed into the
// stack (10,000 abs( used to crash canrx-cli search).
TEST(Expression, EveryKindOfNestingIsRefusedNotFollowedIntoTheStack)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    // Both depths lie far above the limit. The accepted shapes below reach 150 nested abs(, a
    // 1501-term sum and a 1000-term or chain, which bounds where the limit can sit for each shape.
    for (const std::size_t depth : {std::size_t(10000), std::size_t(200000)}) {
        // Each text grows deep along one path: nested calls with one or two arguments, repeated
        // unary not and minus, parentheses, and chains of +, or and and. For min the nesting sits
        // in the second argument, for max in the first.
        const std::vector<std::string> texts{
            Repeated("abs(", depth) + "Gear" + Repeated(")", depth) + " > 1",
            Repeated("min(1, ", depth) + "Gear" + Repeated(")", depth) + " > 1",
            Repeated("max(", depth) + "Gear" + Repeated(", 1)", depth) + " > 1",
            Repeated("round(-", depth) + "Gear" + Repeated(")", depth) + " > 1",
            Repeated("not ", depth) + "Gear > 1",
            Repeated("- ", depth) + "Gear > 1",
            Repeated("(", depth) + "Gear > 1" + Repeated(")", depth),
            // Chains build trees as deep as they are long without any descent.
            "Gear" + Repeated(" + Gear", depth) + " > 1",
            "Gear > 1" + Repeated(" or Gear > 1", depth),
            "Gear > 1" + Repeated(" and not Gear > 1", depth),
        };
        for (const std::string& text : texts) {
            auto compiled = SignalCondition::Compile(text, databases);
            // substr(0, 40) keeps failure output short even though these texts run to millions of
            // characters.
            ASSERT_TRUE(std::holds_alternative<ExpressionError>(compiled)) << text.substr(0, 40);
            EXPECT_NE(std::get<ExpressionError>(compiled).message.find("nests too deeply"), std::string::npos)
                << std::get<ExpressionError>(compiled).message;
        }
    }
    // Below the limits conditions of the same shapes are read and evaluated.
    for (const std::string& text : {Repeated("abs(", 150) + "Gear" + Repeated(")", 150) + " > 1",
                                    "Gear" + Repeated(" + Gear", 1500) + " > 1",
                                    "Gear > 1" + Repeated(" or Gear > 1", 999)})
        EXPECT_TRUE(std::holds_alternative<SignalCondition>(SignalCondition::Compile(text, databases)))
            << text.substr(0, 40);
}

// The reported column is the position plus one: "Gear == 1 or " is 13 bytes, so Gera starts at
// offset 13 and the text says column 14. The error also carries the unknown name in signal.
TEST(Expression, ErrorTextNamesTheColumn)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    auto compiled = SignalCondition::Compile("Gear == 1 or Gera == 2", SymbolDatabaseSet::Single(database));
    ASSERT_TRUE(std::holds_alternative<ExpressionError>(compiled));
    EXPECT_EQ(std::get<ExpressionError>(compiled).signal, "Gera");
    EXPECT_EQ(ExpressionErrorText(std::get<ExpressionError>(compiled)), "column 14: unknown signal \"Gera\"");
}

// Gear appears twice yet is listed once; the message keys are Engine's 0x100 and Steering's 0x200,
// the messages carrying the named signals.
TEST(Expression, TellsTheSignalsAndTheMessagesThatCarryThem)
{
    const auto database = test::LoadDbc(test::VehicleDbc);
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    auto compiled = SignalCondition::Compile("Gear == 1 or abs(SteeringAngle) > Gear", databases);
    ASSERT_TRUE(std::holds_alternative<SignalCondition>(compiled));
    const SignalCondition& condition = std::get<SignalCondition>(compiled);
    EXPECT_EQ(condition.SignalNames(), (std::vector<std::string>{"Gear", "SteeringAngle"}));
    EXPECT_EQ(condition.MessageKeys(), (std::vector<uint32_t>{0x100, 0x200}));
}

// A search condition on a J1939 group's signal holds for the group's telegrams from any
// sender; an exact message of the group's PGN keeps its own signals.
TEST(Expression, AJ1939GroupsSignalsAreFoundFromEverySender)
{
    // The raw DBC identifiers carry the extended-frame flag 0x80000000 on top of the identifiers
    // noted beside them. Only EEC1 gets VFrameFormat 3, the fourth enum entry J1939PG, so Gateway
    // stays an ordinary extended message.
    const auto database = test::LoadDbc("BU_: Ecu\n"
                                        "BO_ 2364539904 EEC1: 8 Ecu\n"  // 0x0CF00400
                                        " SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" Ecu\n"
                                        "BO_ 2364539937 Gateway: 8 Ecu\n"  // 0x0CF00421
                                        " SG_ Counter : 0|8@1+ (1,0) [0|0] \"\" Ecu\n"
                                        "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n"
                                        "BA_ \"VFrameFormat\" BO_ 2364539904 3;\n");
    const SymbolDatabaseSet databases = SymbolDatabaseSet::Single(database);
    auto compiled = SignalCondition::Compile("EngineSpeed > 800", databases);
    ASSERT_TRUE(std::holds_alternative<SignalCondition>(compiled));
    const SignalCondition& condition = std::get<SignalCondition>(compiled);
    // EngineSpeed is Intel 24|16, so byte 3 is its low byte and byte 4 its high one. Raw = high *
    // 256, which scaled by 0.125 gives high * 32 rpm; for example 0x1A = 26 gives 832.
    const auto engine = [](uint32_t identifier, uint8_t high) {
        ListEntry telegram = Frame(identifier, {0, 0, 0, 0, high, 0, 0, 0});  // raw high * 256
        telegram.extended = 1;
        return telegram;
    };
    // 0x18F00417 differs from EEC1's 0x0CF00400 in priority and source address but has the same
    // PGN 0xF004, so the group's signal applies. 0x0CF004F9 differs only in sender. 0x0CF00421 has
    // that PGN too, but it is Gateway's exact identifier and decodes as Gateway.
    EXPECT_EQ(condition.Evaluate(engine(0x18F00417, 0x1A)), true);   // 832 rpm
    EXPECT_EQ(condition.Evaluate(engine(0x0CF004F9, 0x18)), false);  // 768 rpm
    EXPECT_EQ(condition.Evaluate(engine(0x0CF00421, 0x1A)), std::nullopt) << "Gateway has no EngineSpeed";
}

} // namespace
} // namespace canrx

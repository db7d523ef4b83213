// A DBC file written back: unchanged, it gives its own bytes; with its messages made anew
// from the model, it reads the same in our reader and in canmatrix; an edit changes the
// edited message's statements only, and what refers to it follows.

#include "symbols/DbcDocument.h"
#include "symbols/DbcStatementText.h"
#include "tests/platform/CommandRun.h"
#include "tests/platform/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace canrx::dbc {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// The DBC fixtures under the test data folder named by CANRX_TEST_DATA.
const fs::path Fixtures = fs::path(CANRX_TEST_DATA) / "symbols" / "dbc-roundtrip";

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // Binary, so the bytes reach the file unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every field of the model but the line numbers, one line per record, so that a
// difference reads as the record that differs.
std::string Describe(const DbcModel& model)
{
    std::ostringstream out;
    // 17 significant digits tell any two doubles apart, so a changed factor or limit shows in the
    // description.
    out.precision(17);
    // Each described value as value="text", in the order the model holds them.
    const auto values = [&](const std::vector<std::pair<int64_t, std::string>>& described) {
        for (const auto& [value, text] : described)
            out << " " << value << "=\"" << text << "\"";
    };
    out << "version \"" << model.version << "\" file comment \"" << model.fileComment << "\"\nnodes";
    for (const auto& node : model.nodes)
        out << " " << node;
    for (const auto& [node, comment] : model.nodeComments)
        out << "\nnode comment " << node << " \"" << comment << "\"";
    for (const auto& table : model.valueTables) {
        out << "\nvalue table " << table.name;
        values(table.values);
    }
    for (const auto& message : model.messages) {
        out << "\nmessage " << message.id << " " << message.name << " size " << message.size << " sender "
            << message.sender << " cycle " << message.cycleTime << " j1939 " << message.j1939Group << " comment \""
            << message.comment << "\" transmitters";
        for (const auto& node : message.transmitters)
            out << " " << node;
        for (const auto& signal : message.signals) {
            // The multiplexing kind is printed as its number.
            out << "\n  signal " << signal.name << " mux " << static_cast<int>(signal.mux) << "/" << signal.muxValue
                << " " << signal.startBit << "|" << signal.length << (signal.motorola ? "@0" : "@1")
                << (signal.isSigned ? "-" : "+") << " (" << signal.factor << "," << signal.offset << ") ["
                << signal.minimum << "|" << signal.maximum << "] \"" << signal.unit << "\" type " << signal.valueType
                << " comment \"" << signal.comment << "\" switch " << signal.muxSwitch << " receivers";
            for (const auto& node : signal.receivers)
                out << " " << node;
            for (const auto& [low, high] : signal.muxRanges)
                out << " range " << low << "-" << high;
            values(signal.values);
        }
    }
    return out.str();
}

// A failed load is reported as a test failure, but the document is still returned, so the test
// goes on.
DbcDocument Loaded(const std::string& bytes)
{
    DbcDocument document;
    Warnings warnings;
    const Result loaded = DbcDocument::Load(bytes, document, warnings);
    EXPECT_TRUE(loaded) << loaded.Message();
    return document;
}

// Saves the document to bytes; a failed save is reported as a test failure and its bytes are still
// returned.
std::string Saved(const DbcDocument& document)
{
    std::string bytes;
    const Result saved = document.Save(bytes);
    EXPECT_TRUE(saved) << saved.Message();
    return bytes;
}

// The file with every message's statements made anew from the model.
std::string AllMadeAnew(const std::string& original)
{
    DbcDocument document = Loaded(original);
    const std::vector<DbcMessage> messages = document.Model().messages;
    for (const auto& message : messages)
        document.SetMessage(message.id, message);
    return Saved(document);
}

// Splits on '\n' only, so each line of a CRLF file keeps its '\r'. A final newline adds no empty
// line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of `before` that `after` lacks, and those it gained.
std::string LineChanges(const std::string& before, const std::string& after)
{
    std::string changes;
    const std::vector<std::string> old = Lines(before), now = Lines(after);
    for (const auto& line : old)
        if (std::find(now.begin(), now.end(), line) == now.end())
            changes += "- " + line + "\n";
    for (const auto& line : now)
        if (std::find(old.begin(), old.end(), line) == old.end())
            changes += "+ " + line + "\n";
    return changes;
}

// A fixture file in Fixtures; encoding is passed to the canmatrix dump script.
struct Fixture {
    const char* name;
    const char* file;
    const char* encoding;  // as Python names it
};

class DbcRoundTrip : public testing::TestWithParam<Fixture> {
protected:
    std::string Original() const { return ReadBytes(Fixtures / GetParam().file); }
};

// Loading and saving without an edit must reproduce the file byte for byte.
TEST_P(DbcRoundTrip, UnchangedFileSavesToItsOwnBytes)
{
    const std::string original = Original();
    EXPECT_EQ(Saved(Loaded(original)), original);
}

TEST_P(DbcRoundTrip, MessagesMadeAnewReadTheSameAndKeepTheFilesCharactersAndLineEnds)
{
    const std::string original = Original();
    const std::string rewritten = AllMadeAnew(original);
    // Apart from line numbers, the rewritten file must load into the same model as the original.
    EXPECT_EQ(Describe(Loaded(rewritten).Model()), Describe(Loaded(original).Model()));
    // Only number spellings may differ; every statement not made anew stays as written.
    EXPECT_EQ(LineChanges(original, rewritten), std::string(GetParam().file) == std::string("every-statement.dbc")
                                                    ? "-  SG_ Ratio : 32|32@1- (1,0) [-3.4E+038|3.4E+038] \"\" Dash\n"
                                                      "+  SG_ Ratio : 32|32@1- (1,0) [-3.4e+38|3.4e+38] \"\" Dash\n"
                                                    : "");
    // A file with any CRLF must be rewritten with CRLF on every line; one without any must not
    // gain any.
    const bool crlf = original.find("\r\n") != std::string::npos;
    for (std::size_t at = rewritten.find('\n'); at != std::string::npos; at = rewritten.find('\n', at + 1))
        ASSERT_EQ(at > 0 && rewritten[at - 1] == '\r', crlf) << "line end at byte " << at;
}

TEST_P(DbcRoundTrip, CanmatrixReadsTheRewrittenFileAsTheOriginal)
{
    const std::string python = "/usr/bin/python3";
    if (test::RunCommand(python + " -c 'import canmatrix'").status != 0)
        GTEST_SKIP() << "python3-canmatrix is not installed (scripts/install-deps installs it)";
    test::TemporaryFolder folder;
    WriteBytes(folder / "rewritten.dbc", AllMadeAnew(Original()));
    const auto dump = [&](const fs::path& path) {
        // canmatrix prints which formats it lacks on every start; only its reading counts.
        const test::CommandRun run = test::RunCommand(python + " " + CANRX_CANMATRIX_DUMP + " '" + path.string() + "' "
                                                      + GetParam().encoding + " | grep -v 'is not supported'");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_THAT(run.output, Not(HasSubstr("error"))) << path;
        return run.output;
    };
    const std::string original = dump(Fixtures / GetParam().file);
    // The original's dump must list signals, so two empty dumps cannot pass as equal.
    EXPECT_THAT(original, HasSubstr("signal "));
    EXPECT_EQ(dump(folder / "rewritten.dbc"), original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DbcRoundTrip,
                         testing::Values(Fixture{"EveryStatementUtf8", "every-statement.dbc", "utf-8"},
                                         Fixture{"Latin1Crlf", "latin1-crlf.dbc", "iso-8859-1"}),
                         [](const auto& fixture) { return std::string(fixture.param.name); });

TEST(DbcEdit, ANewIdentifierAndSignalNameCarryTheirAttributesAndLeaveOtherMessagesAlone)
{
    const std::string original = ReadBytes(Fixtures / "every-statement.dbc");
    DbcDocument document = Loaded(original);
    // Message 256 of the fixture, copied for editing.
    DbcMessage message = *document.FindMessage(256);
    message.id = 0x80000123u;  // extended
    message.signals[0].name = "EngineSpeed";
    message.signals.erase(message.signals.begin() + 1);  // Torque
    // The third argument maps old signal names to new ones, so statements that name Speed follow
    // it as EngineSpeed.
    document.SetMessage(256, message, {{"Speed", "EngineSpeed"}});
    const std::string saved = Saved(document);

    // Statements that refer to the message follow it; those of a signal gone go with it;
    // the unknown XX_WORKSHOP_ 256 stays as written, since nothing says it names a message.
    EXPECT_EQ(LineChanges(original, saved),
              "- BO_ 256 EngineData: 8 Engine\n"
              "-  SG_ Speed : 0|16@1+ (0.25,0) [0|16383.75] \"rpm\" Dash,Gateway\n"
              "-  SG_ Torque : 16|12@1- (0.5,-100) [-1124|923.5] \"Nm\" Dash\n"
              "- BO_TX_BU_ 256 : Gateway,Dash;\n"
              "- CM_ BO_ 256 \"Sent every 10 ms; \\\"raw\\\" values\";\n"
              "- CM_ SG_ 256 Speed \"Crankshaft speed\n"
              "- BA_ \"GenMsgCycleTime\" BO_ 256 10;\n"
              "- BA_ \"GenMsgStartValue\" BO_ 256 255;\n"
              "- BA_ \"GenSigStartValue\" SG_ 256 Speed 12.5;\n"
              "- BA_REL_ \"GenSigTimeout\" BU_SG_REL_ Dash SG_ 256 Speed 250;\n"
              "- BA_REL_ \"GenMsgTimeout\" BU_BO_REL_ Dash 256 2000;\n"
              "- VAL_ 256 Status 3 \"Error\" 2 \"Running\" 1 \"Starting\" 0 \"Off\" ;\n"
              "- SIG_GROUP_ 256 Drive 1 : Speed Torque;\n"
              "+ BO_ 2147483939 EngineData: 8 Engine\n"
              "+  SG_ EngineSpeed : 0|16@1+ (0.25,0) [0|16383.75] \"rpm\" Dash,Gateway\n"
              "+ BO_TX_BU_ 2147483939 : Gateway,Dash;\n"
              "+ CM_ BO_ 2147483939 \"Sent every 10 ms; \\\"raw\\\" values\";\n"
              "+ CM_ SG_ 2147483939 EngineSpeed \"Crankshaft speed\n"
              "+ BA_ \"GenMsgCycleTime\" BO_ 2147483939 10;\n"
              "+ BA_ \"GenMsgStartValue\" BO_ 2147483939 255;\n"
              "+ BA_ \"GenSigStartValue\" SG_ 2147483939 EngineSpeed 12.5;\n"
              "+ BA_REL_ \"GenSigTimeout\" BU_SG_REL_ Dash SG_ 2147483939 EngineSpeed 250;\n"
              "+ BA_REL_ \"GenMsgTimeout\" BU_BO_REL_ Dash 2147483939 2000;\n"
              "+ VAL_ 2147483939 Status 3 \"Error\" 2 \"Running\" 1 \"Starting\" 0 \"Off\" ;\n"
              "+ SIG_GROUP_ 2147483939 Drive 1 : EngineSpeed;\n");
    // The saved text reads back as the edited model.
    EXPECT_EQ(Describe(Loaded(saved).Model()), Describe(document.Model()));
}

TEST(DbcEdit, ARemovedMessageTakesEveryStatementNamingItAlong)
{
    const std::string original = ReadBytes(Fixtures / "every-statement.dbc");
    DbcDocument document = Loaded(original);
    document.RemoveMessage(1024);
    const std::string saved = Saved(document);
    for (const auto& line : Lines(LineChanges(original, saved)))
        EXPECT_TRUE(line.rfind("- ", 0) == 0 && (line.find("1024") != std::string::npos || line.find(" SG_ ") == 2)) << line;
    EXPECT_THAT(saved, Not(HasSubstr("1024")));
    // Two messages remain after the removal.
    EXPECT_EQ(Loaded(saved).Model().messages.size(), 2u);
}

TEST(DbcEdit, ANewMessageInAWindows1252FileIsWrittenInItsCharactersOrRefusedWithTheReason)
{
    DbcDocument document = Loaded(ReadBytes(Fixtures / "latin1-crlf.dbc"));
    DbcMessage message;
    message.id = 0x123;
    message.name = "Found";
    message.size = 8;
    message.cycleTime = 20;
    message.comment = "Gefunden über die Suche";
    DbcSignal signal;
    signal.name = "Temperature";
    signal.startBit = 20;
    signal.length = 10;
    signal.factor = 0.1;
    signal.maximum = 102.3;
    signal.unit = "°C";
    message.signals.push_back(signal);
    // std::nullopt adds the message as a new one.
    document.SetMessage(std::nullopt, message);
    // How the reader gives back a message and signal without nodes.
    message.sender = "Vector__XXX";
    message.signals[0].receivers = {"Vector__XXX"};
    // Replaced with the nodes the reader fills in, so the model compared below is the one a reload
    // gives.
    document.SetMessage(0x123, message);
    const std::string saved = Saved(document);
    // The file's CRLF and Windows-1252 bytes: ° is 0xB0. The literal is split because a hex escape
    // would otherwise take the following 'C' as a digit.
    EXPECT_THAT(saved, HasSubstr("BO_ 291 Found: 8 Vector__XXX\r\n SG_ Temperature : 20|10@1+ (0.1,0) [0|102.3] \"\xB0" "C\" Vector__XXX\r\n"));
    EXPECT_THAT(saved, HasSubstr("CM_ BO_ 291 \"Gefunden \xFC" "ber die Suche\";\r\n"));
    // The cycle time is written as a GenMsgCycleTime attribute.
    EXPECT_THAT(saved, HasSubstr("BA_ \"GenMsgCycleTime\" BO_ 291 20;\r\n"));
    EXPECT_EQ(Describe(Loaded(saved).Model()), Describe(document.Model()));

    message.comment = "Kraft in \xC5\x8D";  // U+014D: no Windows-1252 character
    document.SetMessage(0x123, message);
    std::string bytes;
    const Result refused = document.Save(bytes);
    // The save fails, naming the encoding and the statement that cannot be written.
    EXPECT_FALSE(refused);
    EXPECT_THAT(refused.Message(), HasSubstr("Windows-1252"));
    EXPECT_THAT(refused.Message(), HasSubstr("CM_ BO_ 291"));
}

TEST(DbcEdit, AFileWrittenFromAModelAloneReadsAsThatModel)
{
    const DbcDocument loaded = Loaded(ReadBytes(Fixtures / "every-statement.dbc"));
    DbcModel model = loaded.Model();
    // Built from the model alone, with no original text to keep.
    const DbcDocument written = DbcDocument::FromModel(model);
    const std::string saved = Saved(written);
    // The J1939 flag comes from an attribute the model does not carry.
    for (auto& message : model.messages)
        message.j1939Group = false;
    EXPECT_EQ(Describe(Loaded(saved).Model()), Describe(model)) << saved;
    // A model-only file declares the cycle-time attribute before using it.
    EXPECT_THAT(saved, HasSubstr("BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;"));
}

// The signals of every message as "message id name: signal start|length@order", for
// comparing what two conversions placed.
std::vector<std::string> Placements(const DbcModel& model)
{
    std::vector<std::string> placements;
    for (const auto& message : model.messages)
        for (const auto& signal : message.signals)
            placements.push_back(std::to_string(message.id) + " " + message.name + ": " + signal.name + " "
                                 + std::to_string(signal.startBit) + "|" + std::to_string(signal.length)
                                 + (signal.motorola ? "@0" : "@1") + (signal.isSigned ? "-" : "+") + " x"
                                 + NumberText(signal.factor) + " " + signal.unit);
    return placements;
}

TEST(SymbolsCommand, ConvertsBothWaysAndRewritesADbcFileAsItWas)
{
    test::TemporaryFolder folder;
    const std::string original = (Fixtures / "latin1-crlf.dbc").string();
    // Runs the program's symbols command with the given arguments.
    const auto symbols = [](const std::string& arguments) { return test::Cli("symbols " + arguments); };

    const test::CommandRun rewritten = symbols(original + " -o " + (folder / "same.dbc").string());
    EXPECT_EQ(rewritten.status, 0) << rewritten.output;
    EXPECT_EQ(rewritten.output, "");
    // Converting a DBC file to a DBC file writes its bytes unchanged and prints nothing.
    EXPECT_EQ(ReadBytes(folder / "same.dbc"), ReadBytes(original));

    const test::CommandRun toSymx = symbols(original + " -o " + (folder / "climate.symx").string());
    EXPECT_EQ(toSymx.status, 0) << toSymx.output;
    const test::CommandRun back = symbols((folder / "climate.symx").string() + " -o " + (folder / "back.dbc").string());
    EXPECT_EQ(back.status, 0) << back.output;
    const DbcModel before = Loaded(ReadBytes(original)).Model();
    const DbcModel after = Loaded(ReadBytes(folder / "back.dbc")).Model();
    // A round trip through a symbol file keeps every signal's place, order, sign, factor and unit.
    EXPECT_EQ(Placements(after), Placements(before));
    // The value descriptions of the first message's second signal survive the symbol file.
    EXPECT_EQ(after.messages[0].signals[1].values, before.messages[0].signals[1].values);
}

TEST(SymbolsCommand, MotorolaSignalsKeepTheirPlaceThroughASymbolFile)
{
    test::TemporaryFolder folder;
    // Motorola signals that cross bytes, and one within a byte; Twelve reads 51..48 and then
    // 63..56.
    WriteBytes(folder / "motorola.dbc", "BO_ 100 M: 8 Ecu\n"
                                        " SG_ Byte : 39|8@0+ (1,0) [0|0] \"\" Ecu\n"
                                        " SG_ Nibble : 13|3@0+ (1,0) [0|0] \"\" Ecu\n"
                                        " SG_ Word : 7|16@0- (1,0) [0|0] \"\" Ecu\n"
                                        " SG_ Twelve : 51|12@0+ (1,0) [0|0] \"\" Ecu\n");
    const fs::path dbc = folder / "motorola.dbc", symx = folder / "motorola.symx", back = folder / "back.dbc";
    // Converts DBC to symbol file, then back; ASSERT stops at the first failing step.
    for (const auto& [from, to] : {std::pair(dbc, symx), std::pair(symx, back)}) {
        const test::CommandRun run = test::Cli("symbols " + from.string() + " -o " + to.string());
        ASSERT_EQ(run.status, 0) << run.output;
    }
    // The symbol file orders signals by start bit.
    EXPECT_THAT(Placements(Loaded(ReadBytes(folder / "back.dbc")).Model()),
                testing::UnorderedElementsAreArray(Placements(Loaded(ReadBytes(folder / "motorola.dbc")).Model())));
}

TEST(SymbolsCommand, FailuresNameTheCauseAndWriteNothing)
{
    test::TemporaryFolder folder;
    WriteBytes(folder / "bad.dbc", "BO_ 100 M: 8 Ecu\n SG_ Bad : 16|8@1+ (1,0) [0|0 \"\" Ecu\n");
    WriteBytes(folder / "out.dbc", "kept");
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {(folder / "bad.dbc").string() + " -o " + (folder / "out.dbc").string(),
         (folder / "bad.dbc").string() + ": line 2, column 31: expected ']', found '\"'\n"},
        {(folder / "missing.symx").string() + " -o " + (folder / "out.dbc").string(), (folder / "missing.symx").string()},
        {(folder / "a.symx").string() + " -o " + (folder / "b.symx").string(), "both symbol files (.symx)"},
    };
    for (const auto& failing : cases) {
        const test::CommandRun run = test::Cli("symbols " + failing.arguments);
        EXPECT_EQ(run.status, 1) << failing.arguments;
        EXPECT_THAT(run.output, HasSubstr(failing.message));
    }
    // None of the failing runs wrote to out.dbc.
    EXPECT_EQ(ReadBytes(folder / "out.dbc"), "kept");
}

} // namespace
} // namespace canrx::dbc

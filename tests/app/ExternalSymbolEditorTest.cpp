/*
 * Tests ExternalSymbolEditor with the program CANRX_FAKE_SYMBOL_EDITOR copied into a temporary
 * folder as Tessaly, which writes its arguments and a status line per start to launches.txt and
 * each block it receives to received.bin. The first Edit starts the program with the selection as
 * arguments; while it runs, later Edits hand the selection over as a 268-byte block, and after it
 * ends the next Edit starts it again. Other tests cover refused starts, paths too long for the
 * block, and retries or late failures when the running editor does not take the selection.
 */
#include "app/ExternalSymbolEditor.h"

#include "app/Profile.h"
#include "store/LittleEndian.h"
#include "tests/link/LinkTestSupport.h"
#include "tests/platform/TemporaryFolder.h"

#include <QTranslator>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace canrx {
namespace {

namespace fs = std::filesystem;

// One start of the program: its arguments in order and the process id from its status line, 0 when
// none was read.
struct Launch {
    std::vector<std::string> arguments;
    pid_t pid = 0;
};

struct ReceivedBlock {
    uint32_t dataCode;
    std::vector<uint8_t> bytes;
};

// A folder with the test double installed as "Tessaly", and what it recorded there.
class SymbolEditorTest : public ::testing::Test {
protected:
    SymbolEditorTest()
    {
        test::App();
        fs::copy_file(CANRX_FAKE_SYMBOL_EDITOR, Program());
    }
    // Ends every editor the test started, so that none outlives its folder.
    ~SymbolEditorTest() override
    {
        for (const Launch& launch : Launches())
            if (launch.pid > 0)
                ::kill(launch.pid, SIGTERM);
    }

    fs::path Program() const { return m_folder / "Tessaly"; }
    // Blanks inside and around it, and unique to this test's folder.
    std::string ProfileBaseName() const { return " Bench " + m_folder.Path().filename().string() + "_v1.0.0 "; }
    fs::path SymbolFile(const std::string& name) const { return m_folder / name; }

    // Each line not starting with "--" is an argument of the current launch; a "--" line reads a
    // word and the pid and opens the next launch. The launch still open at the end is dropped, so
    // a start whose status line is not yet written is not counted: lines "a", "b", "--x 42" give
    // one launch with arguments a and b and pid 42.
    std::vector<Launch> Launches() const
    {
        std::vector<Launch> launches(1);
        std::ifstream file(m_folder / "launches.txt");
        for (std::string line; std::getline(file, line);) {
            if (!line.starts_with("--")) {
                launches.back().arguments.push_back(line);
                continue;
            }
            std::istringstream status(line.substr(2));
            std::string word;
            status >> word >> launches.back().pid;
            launches.emplace_back();
        }
        launches.pop_back();
        return launches;
    }

    bool WaitForLaunches(std::size_t count) const
    {
        return test::WaitFor([&] { return Launches().size() == count; });
    }

    // Each record is a 32-bit data code, a 32-bit length and that many bytes; reading stops once
    // fewer than 8 bytes remain.
    std::vector<ReceivedBlock> Received() const
    {
        std::ifstream file(m_folder / "received.bin", std::ios::binary);
        const std::vector<uint8_t> all{std::istreambuf_iterator<char>(file), {}};
        std::vector<ReceivedBlock> blocks;
        for (std::size_t at = 0; at + 8 <= all.size();) {
            const uint32_t length = ReadU32(all, at + 4);
            blocks.push_back({ReadU32(all, at), {all.begin() + at + 8, all.begin() + at + 8 + length}});
            at += 8 + length;
        }
        return blocks;
    }

    test::TemporaryFolder m_folder;
};

TEST_F(SymbolEditorTest, StartsOnceHandsLaterSelectionsOverAndStartsAgainAfterTheEditorEnded)
{
    ExternalSymbolEditor editor(Program(), ProfileBaseName(), LanguageEnglish);
    const SymbolEditorSelection first{SymbolFile("Engine bus.symx"), 0x98FEF100, SymbolEditorSelection::None};
    ASSERT_TRUE(editor.Edit(first));
    ASSERT_TRUE(WaitForLaunches(1));
    // The order is language, IPC name, message id, signal id and the file last; the IPC name is
    // the profile base name with its outer blanks trimmed and the inner one kept, and 0x98FEF100
    // and None appear in decimal as 2566844672 and 4294967295.
    const std::vector<std::string> expected = {
        "/LangId=1033",
        "/enable_ipc=Bench " + m_folder.Path().filename().string() + "_v1.0.0",
        "/selected_msg_id=2566844672",
        "/selected_signal_id=4294967295",
        SymbolFile("Engine bus.symx").string(),
    };
    EXPECT_EQ(Launches()[0].arguments, expected);
    EXPECT_TRUE(editor.IsEditorRunning());

    // The editor receives under the profile name without its blanks.
    const SymbolEditorSelection second{SymbolFile("Body.symx"), 0x123, 7};
    const Result passed = editor.Edit(second);
    ASSERT_TRUE(passed) << passed.Message();
    const std::vector<ReceivedBlock> received = Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].dataCode, 0xA0000001u);
    // The block holds the path from byte 0, zero-padded, then the message id little-endian at 260
    // and the signal id at 264: 0x123 gives bytes 0x23 and 0x01, and 7 a single byte 7.
    std::vector<uint8_t> block(268, 0);
    const std::string path = SymbolFile("Body.symx").string();
    std::copy(path.begin(), path.end(), block.begin());
    block[260] = 0x23;
    block[261] = 0x01;
    block[264] = 7;
    EXPECT_EQ(received[0].bytes, block);
    test::Settle(100);
    EXPECT_EQ(Launches().size(), 1u) << "no second editor";

    ASSERT_GT(Launches()[0].pid, 0);
    ::kill(Launches()[0].pid, SIGTERM);
    ASSERT_TRUE(test::WaitFor([&] { return !editor.IsEditorRunning(); }));
    ASSERT_TRUE(editor.Edit(second));
    ASSERT_TRUE(WaitForLaunches(2));
    EXPECT_EQ(Launches()[1].arguments[2], "/selected_msg_id=291");
    EXPECT_EQ(Launches()[1].arguments[3], "/selected_signal_id=7");
    EXPECT_EQ(Received().size(), 1u);
}

TEST_F(SymbolEditorTest, TheGermanWindowStartsAGermanEditor)
{
    ExternalSymbolEditor editor(Program(), ProfileBaseName(), LanguageGerman);
    ASSERT_TRUE(editor.Edit({SymbolFile("a.symx"), 1, 2}));
    ASSERT_TRUE(WaitForLaunches(1));
    EXPECT_EQ(Launches()[0].arguments[0], "/LangId=1031");
}

TEST_F(SymbolEditorTest, WithoutAnEditorToStartEditFailsAndSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* says;
    };
    // A missing file, a file without execute permission and a folder are reported as not
    // installed; an executable file that is no real program is reported as could not be started.
    // Each message names the path.
    const Case cases[] = {
        {"missing", [](const fs::path& program) { fs::remove(program); }, "not installed"},
        {"not executable",
         [](const fs::path& program) { fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write); },
         "not installed"},
        {"a folder",
         [](const fs::path& program) {
             fs::remove(program);
             fs::create_directory(program);
         },
         "not installed"},
        {"not a program",
         [](const fs::path& program) {
             fs::remove(program);
             std::ofstream(program, std::ios::binary) << std::string("\x7f" "ELF garbage", 12);
             fs::permissions(program, fs::perms::owner_all);
         },
         "could not be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        const fs::path program = folder / "Tessaly";
        fs::copy_file(CANRX_FAKE_SYMBOL_EDITOR, program);
        c.spoil(program);
        ExternalSymbolEditor editor(program, ProfileBaseName(), LanguageEnglish);
        const Result result = editor.Edit({SymbolFile("a.symx"), 1, 2});
        ASSERT_FALSE(result);
        EXPECT_NE(result.Message().find(c.says), std::string::npos) << result.Message();
        EXPECT_NE(result.Message().find(program.string()), std::string::npos) << result.Message();
        EXPECT_FALSE(editor.IsEditorRunning());
    }
}

TEST_F(SymbolEditorTest, TheGermanCatalogueCarriesTheEditorsMessages)
{
#ifndef CANRX_GERMAN_CATALOGUE
    GTEST_SKIP() << "the catalogue is built with the window";
#else
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(CANRX_GERMAN_CATALOGUE)));
    // The translator is installed only around the failing Edit and removed before the check, so
    // other tests keep the English messages.
    QCoreApplication::installTranslator(&german);
    fs::remove(Program());
    const Result result = ExternalSymbolEditor(Program(), ProfileBaseName(), LanguageGerman).Edit({"a.symx", 1, 2});
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(result.Message(), "Der Symbol-Editor Tessaly ist nicht neben canrx installiert (" + Program().string()
                                    + " fehlt oder ist nicht ausf\xC3\xBChrbar).");
#endif
}

TEST_F(SymbolEditorTest, APathTooLongForTheBlockIsRefusedAndNothingIsSent)
{
    ExternalSymbolEditor editor(Program(), ProfileBaseName(), LanguageEnglish);
    ASSERT_TRUE(editor.Edit({SymbolFile("a.symx"), 1, 2}));
    ASSERT_TRUE(WaitForLaunches(1));

    const std::string folder = m_folder.Path().string() + "/";
    // The path is padded to exactly 260 bytes, one more than fits with its terminator; the running
    // editor gets nothing and no second start happens.
    const fs::path tooLong = folder + std::string(260 - folder.size(), 'x');
    const Result refused = editor.Edit({tooLong, 1, 2});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Message().find("too long"), std::string::npos) << refused.Message();
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(Launches().size(), 1u);
}

TEST(SymbolEditorSelectionBlock, ThePathWithItsTerminatorMustFitTwoHundredSixtyBytes)
{
    const auto fits = [](const std::string& path) {
        return ExternalSymbolEditor::EncodeSelection({path, 0, 0}).has_value();
    };
    EXPECT_TRUE(fits(std::string(259, 'a')));
    EXPECT_FALSE(fits(std::string(260, 'a')));
    // Bytes count, not characters: "ä" takes two in UTF-8.
    std::string umlauts;
    for (int i = 0; i < 129; ++i)
        umlauts += "\xC3\xA4";
    // "/" plus 129 two-byte characters is 1 + 258 = 259 bytes and fits; 130 of them make 260 and
    // do not.
    EXPECT_TRUE(fits("/" + umlauts)) << "259 bytes";
    EXPECT_FALSE(fits(umlauts + "\xC3\xA4")) << "130 characters, 260 bytes";
    const auto block = ExternalSymbolEditor::EncodeSelection({std::string(259, 'a'), 0xFFFFFFFF, 0x01020304});
    ASSERT_TRUE(block);
    // Byte 259 holds the terminator, and both ids read back little-endian at 260 and 264.
    EXPECT_EQ((*block)[259], 0);
    EXPECT_EQ(ReadU32(*block, 260), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(*block, 264), 0x01020304u);
}

TEST_F(SymbolEditorTest, AnEditRightAfterTheStartWaitsForTheEditorWithTheNewestSelection)
{
    // With a file named slow holding 400 in the folder, the test expects the started program to
    // run for a while before it takes blocks.
    std::ofstream(m_folder / "slow") << 400;
    ExternalSymbolEditor editor(Program(), ProfileBaseName(), LanguageEnglish);
    std::vector<std::string> failures;
    editor.onLateFailure = [&](const Result& failed) { failures.push_back(failed.Message()); };
    ASSERT_TRUE(editor.Edit({SymbolFile("a.symx"), 1, 2}));
    // The editor runs but does not receive yet: both selections are accepted at once,
    // and the newer one is what it gets.
    ASSERT_TRUE(test::WaitFor([&] { return editor.IsEditorRunning(); }));
    ASSERT_TRUE(editor.Edit({SymbolFile("a.symx"), 3, 4}));
    ASSERT_TRUE(editor.Edit({SymbolFile("b.symx"), 5, 6}));
    // IsRetrying is true while the selection waits for the editor and false once it has been
    // handed over.
    EXPECT_TRUE(editor.IsRetrying());
    ASSERT_TRUE(test::WaitFor([&] { return Received().size() == 1u; }));
    const std::vector<uint8_t> bytes = Received()[0].bytes;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), SymbolFile("b.symx").string());
    EXPECT_EQ(ReadU32(bytes, 260), 5u);
    EXPECT_EQ(ReadU32(bytes, 264), 6u);
    test::Settle(300);
    EXPECT_EQ(Received().size(), 1u) << "handed over once";
    EXPECT_FALSE(editor.IsRetrying());
    EXPECT_EQ(Launches().size(), 1u);
    // A retry that ends in a handover reports no late failure.
    EXPECT_TRUE(failures.empty());
}

TEST_F(SymbolEditorTest, ARunningEditorThatTakesNoSelectionIsReportedAfterTheGrace)
{
    std::ofstream(m_folder / "silent");
    // The last argument sets the grace during which a selection the editor does not take is
    // retried, here 300 ms.
    ExternalSymbolEditor editor(Program(), ProfileBaseName(), LanguageEnglish, std::chrono::milliseconds(300));
    std::vector<std::string> failures;
    editor.onLateFailure = [&](const Result& failed) { failures.push_back(failed.Message()); };
    ASSERT_TRUE(editor.Edit({SymbolFile("a.symx"), 1, 2}));
    ASSERT_TRUE(WaitForLaunches(1));
    ASSERT_TRUE(editor.Edit({SymbolFile("a.symx"), 3, 4}));
    // onLateFailure runs once when the 300 ms grace is over, and retrying stops with it.
    ASSERT_TRUE(test::WaitFor([&] { return !failures.empty(); }));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("did not take the selection"), std::string::npos) << failures[0];
    EXPECT_FALSE(editor.IsRetrying());
    // Past the grace, an editor that still takes nothing is reported at once.
    const Result late = editor.Edit({SymbolFile("a.symx"), 5, 6});
    ASSERT_FALSE(late);
    EXPECT_NE(late.Message().find("did not take the selection"), std::string::npos) << late.Message();
    EXPECT_EQ(Launches().size(), 1u);
    EXPECT_TRUE(Received().empty());
}

} // namespace
} // namespace canrx

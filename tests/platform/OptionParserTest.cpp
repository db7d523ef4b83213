// The one option parser of the command-line programs: the forms it reads, the error it
// names for each kind of wrong command line, and the usage it writes from the same
// declarations.

#include "platform/OptionParser.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace canrx {
namespace {

using Words = std::vector<std::string>;

// Builds the declaration most tests share: two arguments, typed and repeatable options, a choice
// and a switch. Group("extras") gathers the two options declared after it; the synopsis folds them
// into "[extras]" and the usage lists them under an "extras:" heading.
OptionParser Syntax()
{
    OptionParser syntax("prog cmd", "does a thing");
    syntax.Argument("IN", "what to read");
    syntax.Argument("OUT", "where to write").Optional();
    syntax.Whole("--count", "N", 1, 100, "how many");
    syntax.Number("--ratio", "R", 0.001, 2, "how fast");
    syntax.Value("--name", "TEXT", "what to call it");
    syntax.Value("--tag", "T", "a tag").Repeatable();
    syntax.Choice("--mode", {"fast", "careful"}, "how");
    syntax.Switch("--flag", "a switch");
    syntax.Group("extras");
    syntax.Value("-o", "FILE", "a short option");
    // Takes replaces the wording of the expected value. A bad --rate therefore reports "a bit rate
    // from 5000 to 20000 (bit/s)" instead of the generic whole-number range.
    syntax.Whole("--rate", "B", 5000, 20000, "a rate").Takes("a bit rate from 5000 to 20000 (bit/s)");
    return syntax;
}

TEST(OptionParser, ReadsEveryFormItDeclares)
{
    const OptionParser syntax = Syntax();
    const struct {
        Words words;
        Words arguments;
        std::string name;  // --name's value, "(none)" when not given
    } cases[] = {
        {{"a", "--name", "x"}, {"a"}, "x"},
        {{"--name=x", "a"}, {"a"}, "x"},
        {{"a", "--name="}, {"a"}, ""},
        {{"a", "--name", "x=y"}, {"a"}, "x=y"},
        // A value is the next word whatever it looks like.
        {{"a", "--name", "--flag"}, {"a"}, "--flag"},
        {{"a", "--name", "-"}, {"a"}, "-"},
        // The later value replaces the earlier: wrappers put defaults first.
        {{"a", "--name", "x", "b", "--name", "y"}, {"a", "b"}, "y"},
        // "--" ends the options; "-" alone is an argument.
        {{"--", "--name", "-x"}, {"--name", "-x"}, "(none)"},
        {{"-", "--name", "x", "--", "--"}, {"-", "--"}, "x"},
    };
    // Each case must parse with no error; the words are printed with every failure so the failing
    // case can be found.
    for (const auto& c : cases) {
        const ParsedOptions parsed = syntax.Parse(c.words);
        ASSERT_EQ(parsed.Error(), "") << ::testing::PrintToString(c.words);
        EXPECT_EQ(parsed.Arguments(), c.arguments) << ::testing::PrintToString(c.words);
        EXPECT_EQ(parsed.Text("--name").value_or("(none)"), c.name) << ::testing::PrintToString(c.words);
    }

    // One command line uses every typed option, mixing the "--opt value" and "--opt=value" forms;
    // the two --tag values are kept in their given order.
    const ParsedOptions all = syntax.Parse({"a", "--count", "100", "--ratio=1e-2", "--tag", "x", "--tag=y", "--mode",
                                            "careful", "--flag", "-o", "f", "--rate=5000"});
    ASSERT_EQ(all.Error(), "");
    EXPECT_EQ(all.Whole("--count"), 100u);
    // "1e-2" must be read in exponent form and give exactly the same double as the literal 0.01.
    EXPECT_EQ(all.Number("--ratio"), 0.01);
    EXPECT_EQ(all.All("--tag"), (Words{"x", "y"}));
    EXPECT_EQ(all.Text("--mode"), "careful");
    EXPECT_TRUE(all.Has("--flag"));
    EXPECT_EQ(all.Text("-o"), "f");
    EXPECT_EQ(all.Whole("--rate"), 5000u);

    // With only the required argument, every option reads as absent: the switch false, the whole
    // number empty, the repeatable list empty.
    const ParsedOptions none = syntax.Parse({"a"});
    EXPECT_FALSE(none.Has("--flag"));
    EXPECT_FALSE(none.Whole("--count"));
    EXPECT_TRUE(none.All("--tag").empty());
    // Asking for what was never declared is the program's fault, not the user's.
    EXPECT_THROW((void)none.Has("--flags"), std::logic_error);
}

TEST(OptionParser, NamesTheOptionAndTheCause)
{
    const OptionParser syntax = Syntax();
    // Each case yields one error that names the option and quotes the word when one was given.
    // Range errors repeat the declared bounds, so "0", "101", "-1", "2.0", an empty word and
    // 18446744073709551617 (2^64 + 1) are refused alike. "nan", "inf" and " 1" with its leading
    // space are refused for --ratio.
    const struct {
        Words words;
        std::string error;
    } cases[] = {
        {{"a", "--bogus"}, "unknown option '--bogus'"},
        {{"a", "--bogus=1"}, "unknown option '--bogus'"},
        {{"a", "-x"}, "unknown option '-x'"},
        {{"a", "-o=f"}, "unknown option '-o=f'"},  // only long options take "="
        {{"a", "--count"}, "--count needs a whole number from 1 to 100"},
        {{"a", "--count", "0"}, "--count needs a whole number from 1 to 100, not '0'"},
        {{"a", "--count=101"}, "--count needs a whole number from 1 to 100, not '101'"},
        {{"a", "--count", "5x"}, "--count needs a whole number from 1 to 100, not '5x'"},
        {{"a", "--count", "-1"}, "--count needs a whole number from 1 to 100, not '-1'"},
        {{"a", "--count", "2.0"}, "--count needs a whole number from 1 to 100, not '2.0'"},
        {{"a", "--count", ""}, "--count needs a whole number from 1 to 100, not ''"},
        {{"a", "--count", "18446744073709551617"},
         "--count needs a whole number from 1 to 100, not '18446744073709551617'"},
        {{"a", "--ratio", "nan"}, "--ratio needs a number from 0.001 to 2, not 'nan'"},
        {{"a", "--ratio", "inf"}, "--ratio needs a number from 0.001 to 2, not 'inf'"},
        {{"a", "--ratio", "2.5"}, "--ratio needs a number from 0.001 to 2, not '2.5'"},
        {{"a", "--ratio", " 1"}, "--ratio needs a number from 0.001 to 2, not ' 1'"},
        {{"a", "--rate", "1"}, "--rate needs a bit rate from 5000 to 20000 (bit/s), not '1'"},
        {{"a", "--mode", "slow"}, "--mode needs fast or careful, not 'slow'"},
        {{"a", "--mode"}, "--mode needs fast or careful"},
        {{"a", "--name"}, "--name needs TEXT"},
        {{"a", "--flag=yes"}, "--flag takes no value, not 'yes'"},
        {{}, "missing argument IN"},
        {{"--flag"}, "missing argument IN"},
        {{"a", "b", "c"}, "extra argument 'c' (the command takes IN OUT)"},
    };
    for (const auto& c : cases) {
        const ParsedOptions parsed = syntax.Parse(c.words);
        EXPECT_EQ(parsed.Error(), c.error) << ::testing::PrintToString(c.words);
        // A wrong command line is never taken for a request for help.
        EXPECT_FALSE(parsed.HelpAsked());
    }

    // A missing Required option is reported by its name and value placeholder. A parser that
    // declares no arguments says the command takes "none".
    OptionParser required("prog", "needs an output");
    required.Value("-o", "OUT.csv", "the output").Required();
    EXPECT_EQ(required.Parse({}).Error(), "missing option -o OUT.csv");
    EXPECT_EQ(required.Parse({"-o", "f", "x"}).Error(), "extra argument 'x' (the command takes none)");
    // A Repeatable argument takes any number of words but still needs at least one.
    OptionParser repeated("prog", "takes inputs");
    repeated.Argument("IN", "inputs").Repeatable();
    EXPECT_EQ(repeated.Parse({"a", "b", "c"}).Arguments().size(), 3u);
    EXPECT_EQ(repeated.Parse({}).Error(), "missing argument IN");
}

TEST(OptionParser, HelpWinsOverTheFaultsBeforeIt)
{
    const OptionParser syntax = Syntax();
    // The faults sit before the help word in some lines and after it in others, such as the extra
    // arguments after -h. In every case the help request clears the error.
    for (const Words& words : {Words{"--help"}, Words{"-h", "a", "b", "c"}, Words{"--bogus", "--help"},
                               Words{"a", "--count", "0", "-h"}}) {
        const ParsedOptions parsed = syntax.Parse(words);
        EXPECT_TRUE(parsed.HelpAsked()) << ::testing::PrintToString(words);
        EXPECT_EQ(parsed.Error(), "") << ::testing::PrintToString(words);
    }
    // After "--" it is an argument like any other.
    const ParsedOptions after = syntax.Parse({"a", "--", "--help"});
    // After "--" the word is a plain argument, so help is not asked and the word shows up in
    // Arguments.
    EXPECT_FALSE(after.HelpAsked());
    EXPECT_EQ(after.Arguments(), (Words{"a", "--help"}));
    // A value that reads "--help" is a value.
    EXPECT_EQ(syntax.Parse({"a", "--name", "--help"}).Text("--name"), "--help");
}

// A program's own options before a command that has options of its own.
TEST(OptionParser, ARestArgumentTakesTheCommandWithItsOptions)
{
    OptionParser program("prog", "runs commands");
    program.Choice("--lang", {"de", "en"}, "the language");
    // A Rest argument stops option reading at its first word. Every word from "stats" on,
    // including "--help" and a second "--lang", is passed through unread in Arguments.
    program.Argument("COMMAND", "the command").Rest();
    const ParsedOptions parsed = program.Parse({"--lang=de", "stats", "--from", "1", "--help", "--lang", "x"});
    ASSERT_EQ(parsed.Error(), "");
    EXPECT_FALSE(parsed.HelpAsked()) << "the command's --help is the command's";
    EXPECT_EQ(parsed.Text("--lang"), "de");
    EXPECT_EQ(parsed.Arguments(), (Words{"stats", "--from", "1", "--help", "--lang", "x"}));
    // Options before the rest argument are still checked against their declared choices.
    EXPECT_EQ(program.Parse({"--lang", "fr", "stats"}).Error(), "--lang needs de or en, not 'fr'");
    EXPECT_EQ(program.Parse({"--lang", "de"}).Error(), "missing argument COMMAND");
    EXPECT_EQ(program.Synopsis(), "[--lang de|en] COMMAND ...");
}

TEST(OptionParser, TheUsageComesFromTheDeclarations)
{
    const OptionParser syntax = Syntax();
    // Arguments come first, optional ones in brackets. A repeatable option gets "...", a choice is
    // written "a|b", and the whole extras group is one bracket.
    EXPECT_EQ(syntax.Synopsis(), "IN [OUT] [--count N] [--ratio R] [--name TEXT] [--tag T]... [--mode fast|careful] "
                                 "[--flag] [extras]");
    const std::string usage = syntax.Usage();
    // rfind with position 0 checks that the usage starts with the usage line followed by the
    // description.
    EXPECT_EQ(usage.rfind("usage: prog cmd " + syntax.Synopsis() + "\ndoes a thing\n", 0), 0u) << usage;
    // The help column sits two spaces past the longest label, "--mode fast|careful" at 19
    // characters, so each help text starts 21 characters after the two-space indent. --help is
    // listed although Syntax never declares it.
    for (const char* line : {"\n  IN                   what to read\n", "\n  --count N            how many\n",
                             "\n  --mode fast|careful  how\n", "\n  --help               print this text and end\n",
                             "\nextras:\n  -o FILE              a short option\n"})
        EXPECT_NE(usage.find(line), std::string::npos) << line << " in\n" << usage;

    // Long help texts are wrapped under their column.
    OptionParser wordy("prog", "talks");
    // Here the longest label is the built-in "--help" at 6 characters, giving a column of 8 after
    // the indent. The 60 a's fit on the first line and the 30 b's move to a new line indented by
    // 10 spaces.
    wordy.Switch("--x", std::string(60, 'a') + " " + std::string(30, 'b'));
    EXPECT_NE(wordy.Usage().find("  --x     " + std::string(60, 'a') + "\n          " + std::string(30, 'b') + "\n"),
              std::string::npos)
        << wordy.Usage();
}

} // namespace
} // namespace canrx

// The messages canrx-cli and canrx-hub print, read as a catalogue from the sources: the
// programs' own printf formats, and the core's texts (Translated, CANRX_TRANSLATABLE)
// they print as warnings and failures. Each message ends its line, and a count that
// names what it counts has its own text for one ("1 record has", not "1 records have").

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct CatalogueText {
    std::string file;  // relative to the source folder
    int line = 0;
    std::string text;  // escapes resolved: "\n" is a line break
    bool printed = false;  // a format a program hands to printf; else a core text
};

// Adjacent string literals from `at` on, joined; false when none starts there.
bool ReadLiterals(const std::string& source, std::size_t& at, std::string& text)
{
    bool any = false;
    for (;;) {
        while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at])))
            ++at;
        if (at >= source.size() || source[at] != '"')
            return any;
        any = true;
        for (++at; at < source.size() && source[at] != '"'; ++at) {
            if (source[at] != '\\') {
                text += source[at];
                continue;
            }
            const char escaped = source[++at];
            text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        }
        ++at;
    }
}

// Skips blanks and one `expected` character; false when another comes.
bool Skip(const std::string& source, std::size_t& at, char expected)
{
    while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at])))
        ++at;
    if (at >= source.size() || source[at] != expected)
        return false;
    ++at;
    return true;
}

void ReadFile(const fs::path& root, const fs::path& path, bool program, std::vector<CatalogueText>& catalogue)
{
    std::ifstream in(path);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex call(R"((?:^|[^\w])(fprintf|printf|fputs|Translated|CANRX_TRANSLATABLE)\s*\()");
    for (auto match = std::sregex_iterator(source.begin(), source.end(), call); match != std::sregex_iterator(); ++match) {
        const std::string name = (*match)[1];
        const bool print = name == "fprintf" || name == "printf" || name == "fputs";
        if (print && !program)
            continue;
        std::size_t at = std::size_t(match->position(0) + match->length(0));
        std::string ignored;
        if (name == "fprintf") {
            const std::size_t stream = source.find_first_not_of(" \t\n", at);
            if (source.compare(stream, 6, "stderr") != 0 && source.compare(stream, 6, "stdout") != 0)
                continue;
            at = stream + 6;
            if (!Skip(source, at, ','))
                continue;
        } else if (!print && !(ReadLiterals(source, at, ignored) && Skip(source, at, ','))) {
            continue;  // the context, then the text
        }
        CatalogueText text{fs::relative(path, root).string(), 0, {}, print};
        if (!ReadLiterals(source, at, text.text))
            continue;  // a text made elsewhere
        text.line = int(std::count(source.begin(), source.begin() + match->position(0), '\n')) + 1;
        catalogue.push_back(std::move(text));
    }
}

std::vector<CatalogueText> Catalogue()
{
    const fs::path root = CANRX_SOURCE_DIR;
    std::vector<CatalogueText> catalogue;
    for (const char* folder : {"cli", "hub", "document", "protocols", "symbols", "store", "analysis"}) {
        const bool program = std::string(folder) == "cli" || std::string(folder) == "hub";
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".cpp" || extension == ".h")
                ReadFile(root, entry.path(), program, catalogue);
        }
    }
    return catalogue;
}

// A message, not a line of a benchmark's report: what the programs say in their own name,
// and every core text.
bool IsMessage(const CatalogueText& text)
{
    return !text.printed || text.text.starts_with("canrx-cli: ") || text.text.starts_with("canrx-hub: ");
}

std::string Place(const CatalogueText& text)
{
    return text.file + ":" + std::to_string(text.line) + ": ";
}

TEST(ProgramMessages, TheCatalogueHoldsThePrintedMessagesAndTheCoreTexts)
{
    const std::vector<CatalogueText> catalogue = Catalogue();
    const auto holds = [&](const std::string& start) {
        return std::any_of(catalogue.begin(), catalogue.end(), [&](const CatalogueText& text) { return text.text.starts_with(start); });
    };
    EXPECT_GT(catalogue.size(), 500u);
    EXPECT_TRUE(holds("canrx-cli: %zu records have no form in the %.*s log"));
    EXPECT_TRUE(holds("canrx-hub: replaying the 1 record read from"));
    EXPECT_TRUE(holds("%1 entries of the %2 log were left out"));
}

// The core's texts are lines the programs print with their name and the line break: a
// text of its own line break would leave an empty line, a format without one runs into
// whatever comes next (the shell's prompt).
TEST(ProgramMessages, EveryMessageEndsItsLine)
{
    std::vector<std::string> faults;
    for (const CatalogueText& text : Catalogue()) {
        if (!IsMessage(text))
            continue;
        const bool ends = text.text.ends_with("\n");
        // A usage error: the cause on a line, then the usage text, which ends its own lines.
        const bool thenUsage = text.printed && text.text.ends_with("\n%s");
        if (text.printed && !ends && !thenUsage)
            faults.push_back(Place(text) + "no line break at the end");
        if (!text.printed && ends)
            faults.push_back(Place(text) + "a line break of its own at the end");
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// A count right before the plural of what it counts ("%zu records", "%1 sent telegrams")
// needs a text for one in the same file ("1 record", "1 sent telegram", "one place"),
// chosen where the count is 1.
TEST(ProgramMessages, ACountAgreesInNumberWithWhatItCounts)
{
    struct Plural {
        const char* many;
        const char* one;
    };
    static const Plural nouns[] = {
        {"records", "record"}, {"telegrams", "telegram"}, {"frames", "frame"}, {"lines", "line"},
        {"files", "file"}, {"messages", "message"}, {"entries", "entry"}, {"warnings", "warning"},
        {"signals", "signal"}, {"bytes", "byte"}, {"identifiers", "identifier"}, {"rows", "row"},
        {"groups", "group"}, {"sessions", "session"}, {"characters", "character"}, {"places", "place"},
        {"values", "value"}, {"channels", "channel"}, {"blocks", "block"}, {"packets", "packet"},
    };
    // Texts shown only for counts above one, and why.
    static const char* const neverOne[] = {
        "%1 of %2 bytes came before",            // a first frame or connection announces at least 8 bytes
        "%2 (%1 such signals, the first",        // stands for warnings of a kind that came more than once
        "%1 further warnings, the first",        // the same
        "signal %1 shows for %2 multiplexor",    // only for more than 256 values
        "message %1 has %2 data bytes",          // only for more than 64 bytes
        "the spans hold more than %1 telegrams", // the search's limit, ten million
    };
    std::string alternatives;
    for (const Plural& noun : nouns)
        alternatives += (alternatives.empty() ? "" : "|") + std::string(noun.many);
    // printf's integers and Substituted's %1 to %9; an adjective may stand between ("sent").
    const std::regex counted("%(?:[1-9]|[-+ 0#]*[0-9]*(?:hh|h|ll|l|z|j|t)?[du])\\s+(?:(?!of\\b|in\\b|to\\b|at\\b)([a-z]+)\\s+)?(" +
                             alternatives + ")\\b");
    const std::vector<CatalogueText> catalogue = Catalogue();
    std::vector<std::string> faults;
    for (const CatalogueText& text : catalogue) {
        if (!IsMessage(text) || std::any_of(std::begin(neverOne), std::end(neverOne), [&](const char* start) {
                return text.text.starts_with(start);
            }))
            continue;
        for (auto match = std::sregex_iterator(text.text.begin(), text.text.end(), counted); match != std::sregex_iterator();
             ++match) {
            const std::string many = (*match)[2];
            const auto noun = std::find_if(std::begin(nouns), std::end(nouns), [&](const Plural& p) { return many == p.many; });
            const std::string adjective = (*match)[1].matched ? std::string((*match)[1]) + " " : std::string();
            const std::regex one("(^|[^0-9.%])(1|one) " + adjective + noun->one + "\\b");
            const bool hasOne = std::any_of(catalogue.begin(), catalogue.end(), [&](const CatalogueText& other) {
                return other.file == text.file && std::regex_search(other.text, one);
            });
            if (!hasOne)
                faults.push_back(Place(text) + (*match).str() + " has no text for 1: " + text.text);
        }
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " counts:\n" << ::testing::PrintToString(faults);
}

} // namespace

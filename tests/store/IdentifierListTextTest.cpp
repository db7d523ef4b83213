/*
 * Tests IdentifierListText::Parse, which reads typed hexadecimal identifiers and ranges against a
 * maximum. It yields either a sorted list holding each identifier once, or a fault kind with the
 * first offending part and no identifiers. The result converts to true only on success.
 */
#include "store/IdentifierListText.h"

#include <gtest/gtest.h>

#include <numeric>

namespace canrx {
namespace {

using Fault = IdentifierListText::Fault;

// Builds the inclusive list first..last; callers must pass first <= last.
std::vector<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> identifiers(last - first + 1);
    std::iota(identifiers.begin(), identifiers.end(), first);
    return identifiers;
}

TEST(IdentifierListText, ReadsIdentifiersAndRangesInAnySpelling)
{
    struct Case {
        const char* text;
        std::vector<uint32_t> identifiers;
    };
    // The 256 identifiers of the range plus 0x7DF, 257 in all.
    std::vector<uint32_t> withTail = Range(0x100, 0x1FF);
    withTail.push_back(0x7DF);
    // Separators may be commas, semicolons, newlines or blanks; hex digits may be in either case
    // with an optional 0x or 0X, and blanks may stand around the dash.
    const Case cases[] = {
        {"100-1FF, 7DF", withTail},
        {"7df;100 - 1ff", withTail},
        {"0x100-0x1FF\n0X7DF", withTail},
        {"  5  ", {5}},
        {"7FF", {0x7FF}},
        {"3,1,2,2-3", {1, 2, 3}},  // sorted, each once
        {"0", {0}},
        {"10-10", {0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 0x7FF, the top of the standard range, is the highest identifier accepted.
        const IdentifierListText parsed = IdentifierListText::Parse(c.text, 0x7FF);
        ASSERT_TRUE(parsed) << parsed.badPart;
        EXPECT_EQ(parsed.identifiers, c.identifiers);
    }
}

TEST(IdentifierListText, AFaultNamesTheBadPartAndTakesNothing)
{
    struct Case {
        const char* text;
        Fault fault;
        const char* badPart;
    };
    // Text of only blanks and separators is Empty, with no part to name. Any other fault names the
    // first bad part as written and drops even the valid parts before it, such as the 100 in "100,
    // 12G, 7DF". "800" is valid hex but above 0x7FF, so it gives TooLarge, while the nine digits
    // in "700-FFFFFFFFF" give NotHexadecimal.
    const Case cases[] = {
        {"", Fault::Empty, ""},
        {" , ;", Fault::Empty, ""},
        {"100, 12G, 7DF", Fault::NotHexadecimal, "12G"},
        {"100-", Fault::NotHexadecimal, "100-"},
        {"-5", Fault::NotHexadecimal, "-5"},
        {"1-2-3", Fault::NotHexadecimal, "1-2-3"},
        {"0x", Fault::NotHexadecimal, "0x"},
        {"7DF, 800", Fault::TooLarge, "800"},
        {"700-FFFFFFFFF", Fault::NotHexadecimal, "700-FFFFFFFFF"},
        {"1FF-100", Fault::Reversed, "1FF-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IdentifierListText parsed = IdentifierListText::Parse(c.text, 0x7FF);
        EXPECT_FALSE(parsed);
        EXPECT_EQ(parsed.fault, c.fault);
        EXPECT_EQ(parsed.badPart, c.badPart);
        EXPECT_TRUE(parsed.identifiers.empty());
    }
}

} // namespace
} // namespace canrx

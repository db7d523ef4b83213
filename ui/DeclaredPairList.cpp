/*
 * Splits the user's text of declared pairs into pieces at spaces, tabs, commas and semicolons and
 * parses each piece with ParseDeclaredPair. It also writes a list of pairs back as pair texts
 * joined by single spaces.
 */
#include "DeclaredPairList.h"

namespace canrx {

DeclaredPairList ParseDeclaredPairList(std::string_view text)
{
    DeclaredPairList list;
    constexpr std::string_view separators = " \t,;";
    std::size_t at = 0;
    while ((at = text.find_first_not_of(separators, at)) != std::string_view::npos) {
        // Runs of separators count as one, so "a,, b" gives the pieces "a" and "b". For the last
        // piece find_first_of gives npos, which min turns into the text's size.
        const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
        const std::string_view piece = text.substr(at, end - at);
        if (const std::optional<DeclaredPair> pair = ParseDeclaredPair(piece))
            list.pairs.push_back(*pair);
        else if (list.firstBad.empty())
            list.firstBad = piece;
        at = end;
    }
    return list;
}

std::string DeclaredPairListText(const std::vector<DeclaredPair>& pairs)
{
    std::string text;
    for (const DeclaredPair& pair : pairs)
        text += (text.empty() ? "" : " ") + DeclaredPairText(pair);
    return text;
}

} // namespace canrx

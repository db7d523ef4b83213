#pragma once
// A list of declared ISO-TP pairs as the user writes it: pairs in the form
// ParseDeclaredPair reads, separated by spaces, commas or semicolons.

#include "protocols/MessageAssembler.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

struct DeclaredPairList {
    std::vector<DeclaredPair> pairs;
    std::string firstBad;  // the first piece that is no pair; empty when all are pairs
};

DeclaredPairList ParseDeclaredPairList(std::string_view text);
// The pairs in the form ParseDeclaredPairList reads back, separated by spaces.
std::string DeclaredPairListText(const std::vector<DeclaredPair>& pairs);

} // namespace canrx

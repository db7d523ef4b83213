#pragma once
// Conversion between the two kinds of symbol file: a .symx symbol file written as a DBC
// file, and a DBC file written again through the DBC writer (the other direction,
// DBC to .symx, is DbcToSymx.h). What the target cannot hold is named in a warning, one
// per kind.

#include "platform/Result.h"
#include "symbols/DbcParser.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolRecords.h"

#include <filesystem>
#include <string>
#include <vector>

namespace canrx {

// The DBC model of a .symx database: identifiers, names, lengths, scaling, ranges and
// value texts carry over; the description becomes the file's comment and the enumeration
// tables its value tables. A signal placed under several multiplexor values becomes one
// signal with the ranges of those values; a big-endian placement that starts inside a
// byte and runs on into the next has no DBC form and is left out with a warning.
dbc::DbcModel SymxToDbcModel(const SymbolDatabase& database, const SymbolFileSideData& sideData,
                             std::vector<std::string>& warnings);

// Reads `input` (.dbc or .symx, by its extension) and writes `output` in the kind its
// extension names. A DBC written from a DBC keeps every statement as the file wrote it.
// Nothing is written when the input cannot be read; an existing output file then stays
// as it was.
Result ConvertSymbolFile(const std::filesystem::path& input, const std::filesystem::path& output,
                         std::vector<std::string>& warnings);

} // namespace canrx

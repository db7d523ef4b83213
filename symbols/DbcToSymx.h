#pragma once
// Turning a DBC file into a symbol database and side data, so that it can be written as
// a .symx symbol file for the symbol editor.
//
// What a symbol file cannot hold (Motorola signals whose least significant bit is not
// bit 0 of a byte, signals beyond the first 8 data bytes, signals that depend on a
// multiplexed multiplexor, the J1939 flag of parameter groups, and what the DBC parser
// skips) is left out, with one warning
// per kind that counts them and names the line of the first; the rest converts. Each
// signal gets the automatic range, so that the symbol file decodes as the DBC file does
// and never clamps to the DBC's minimum and maximum, which only document a range. Names
// stay as they are; only a signal that shares its name with a different one is renamed.
// A syntax error converts nothing.

#include "platform/Result.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolRecords.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

// Fills the database (which the caller has cleared) and the side data from the text of a
// DBC file (UTF-8, or Windows-1252 where it is not). Warnings read "line N: what", in
// line order.
// A failure names the line and column of the syntax error and leaves both untouched.
Result ConvertDbc(std::string_view text, SymbolDatabase& database, SymbolFileSideData& sideData,
                  std::vector<std::string>& warnings);

// Reads a DBC file and writes it as a symbol file. Nothing is written when the DBC file
// cannot be read or has a syntax error; an existing output file then stays as it was.
Result ConvertDbcFile(const std::filesystem::path& dbcFile, const std::filesystem::path& symbolFile,
                      std::vector<std::string>& warnings);

} // namespace canrx

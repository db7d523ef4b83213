#pragma once
// Turning a DBC file, the CAN database text most tools on Linux exchange, into a symbol
// database and side data, so that it can be written as a .symx symbol file.
//
// What a symbol file cannot hold (extended multiplexing, signal groups, attributes,
// environment variables, signal types, Motorola signals whose least significant bit is
// not bit 0 of a byte, signals beyond the first 8 data bytes) is left out and named in a
// warning with its line; the rest converts. A syntax error converts nothing.

#include "platform/Result.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolRecords.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

// Fills the database (which the caller has cleared) and the side data from the text of a
// DBC file (UTF-8, or Latin-1 when it is not valid UTF-8). Warnings read "line N: what".
// A failure names the line and column of the syntax error and leaves both untouched.
Result ConvertDbc(std::string_view text, SymbolDatabase& database, SymbolFileSideData& sideData,
                  std::vector<std::string>& warnings);

// Reads a DBC file and writes it as a symbol file. Nothing is written when the DBC file
// cannot be read or has a syntax error; an existing output file then stays as it was.
Result ConvertDbcFile(const std::filesystem::path& dbcFile, const std::filesystem::path& symbolFile,
                      std::vector<std::string>& warnings);

} // namespace canrx

#pragma once
// Fills a symbol database from a parsed DBC file under the DBC rule, so that every signal
// decodes as the DBC defines it: DBC bit numbering in both byte orders at any alignment
// within 64 data bytes, lengths 1 to 64, integers, floats and doubles, factor and offset
// without clamping, value texts, simple and extended multiplexing, and names kept per
// message (COUNTER in twenty messages is COUNTER in each). Each placement's shifts and
// masks are worked out here once.
//
// What cannot be decoded (a placement beyond 64 bytes, a float that is not 32 bits long,
// a multiplexed signal whose multiplexor is missing or depends on itself) is left out
// with a warning naming its line.

#include "symbols/DbcParser.h"

namespace canrx {

class SymbolDatabase;
struct SymbolFileSideData;

// The database must be empty. The side data gets the file's comment and value tables.
void BuildDbcDatabase(const dbc::DbcModel& model, SymbolDatabase& database, SymbolFileSideData& sideData,
                      dbc::Warnings& warnings);

// Decimal places that show every multiple of the factor exactly (0.01: 2, 0.5: 1,
// 0.0625: 4), at most 6.
int DbcDecimalPlaces(double factor);

} // namespace canrx

#pragma once
// Telegrams written in candump's compact form, one per line: ID#DATA (three hexadecimal
// identifier digits for a standard frame, eight for an extended one), ID#R[DLC] for a
// remote frame, ID##FDATA for a CAN FD frame (F: flags, 1 = bit-rate switch); data
// bytes may be separated by dots. The candump log reader (document/CandumpLog.h) reads
// them; error frames are refused, having nothing to decode.

#include "store/ListEntry.h"

#include <optional>
#include <string>
#include <string_view>

namespace canrx {

// A telegram, or nothing and the reason why the text is not one.
std::optional<ListEntry> ParseFrame(std::string_view text, std::string& error);

// The last blank-separated word of a line: a candump log line ("(time) can0 ID#DATA")
// is read by it.
std::string_view LastWord(std::string_view line);

} // namespace canrx

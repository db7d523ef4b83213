#pragma once
// A found signal in the DBC model, for code that shows it among the signals a file
// already defines before it is added (DbcFileEdits.h keeps the model out of sight).

#include "platform/Result.h"
#include "symbols/DbcDocument.h"
#include "symbols/DbcFileEdits.h"
#include "symbols/DbcParser.h"

#include <filesystem>

namespace canrx {

dbc::DbcSignal DbcSignalOf(const FoundSignal& found);

// The file as the editor reads it; an empty document when the file does not exist. A
// file that cannot be read or parsed fails, named in the reason.
Result LoadDbcFile(const std::filesystem::path& file, dbc::DbcDocument& document);

} // namespace canrx

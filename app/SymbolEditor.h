#pragma once
// The symbol editor, a sibling program in which the user edits a symbol file. The
// symbol-file panel asks it to show a file with a message and a signal selected; the
// window never edits symbol files itself. The interface lives with the program's services
// that implement it, below the window that uses it.

#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace canrx {

struct SymbolEditorSelection {
    static constexpr uint32_t None = 0xFFFFFFFF;

    std::filesystem::path file;
    uint32_t messageKey = None;
    uint32_t signalId = None;
};

class SymbolEditor {
public:
    virtual ~SymbolEditor() = default;
    // Starts the editor on the selection, or hands the selection to the editor started
    // earlier when it still runs. A failure carries the message the user reads (no
    // editor installed, a path the editor cannot take).
    virtual Result Edit(const SymbolEditorSelection& selection) = 0;

    // A selection that Edit accepted but could hand over only later (an editor that was
    // still starting) and then could not: the message the user reads.
    std::function<void(const Result&)> onLateFailure;
};

} // namespace canrx

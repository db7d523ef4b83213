#pragma once
// Reading and writing ".symx" symbol files: the XML form (ISO-8859-1) of a symbol
// database and its side data, shared with the symbol editor Tessaly.

#include "platform/Result.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolRecords.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace canrx {

// Lets a wait window follow the work: the range is the item count of the current section.
class SymbolFileProgress {
public:
    virtual ~SymbolFileProgress() = default;
    virtual void SetRange(std::size_t items) = 0;
    virtual void Step() = 0;
};

// Fills the database (which the caller has cleared) and the side data. A failure keeps
// what the sections before the failing one stored.
Result ReadSymbolFile(const std::filesystem::path& path, SymbolDatabase& database, SymbolFileSideData& sideData,
                      SymbolFileProgress* progress = nullptr);
// The same from the bytes of a file.
Result ReadSymbolText(std::string_view bytes, SymbolDatabase& database, SymbolFileSideData& sideData,
                      SymbolFileProgress* progress = nullptr);

// The bytes of a symbol file; savedAtUtc (seconds since 1970) gives its "Date".
std::string SymbolFileText(const SymbolDatabase& database, const SymbolFileSideData& sideData, int64_t savedAtUtc,
                           SymbolFileProgress* progress = nullptr);
// Replaces the file the way documents are saved (platform/FileIo.h): a failed write
// leaves the old file as it was, a link keeps pointing at it, and it keeps its mode.
Result WriteSymbolFile(const std::filesystem::path& path, const SymbolDatabase& database,
                       const SymbolFileSideData& sideData, int64_t savedAtUtc, SymbolFileProgress* progress = nullptr);

} // namespace canrx

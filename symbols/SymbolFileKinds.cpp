/*
 * Decides whether a symbol file is DBC or .symx and reads it with the matching reader.
 * SymbolFileKindOf trusts a ".dbc" or ".symx" extension first and otherwise looks at the first
 * significant byte. ReadDbcText parses the text into a DBC model and only then builds the database
 * from it. ReadAnySymbolFile reads the whole file, dispatches on its kind, and puts the path in
 * front of a reading failure's message.
 */
#include "symbols/SymbolFileKinds.h"

#include "platform/FileIo.h"
#include "symbols/DbcDatabaseBuilder.h"
#include "symbols/DbcParser.h"

#include <algorithm>
#include <cctype>

namespace canrx {

namespace {

// The UTF-8 byte order mark, skipped before the content is sniffed.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool HasExtension(const std::filesystem::path& path, std::string_view extension)
{
    std::string actual = path.extension().string();
    std::transform(actual.begin(), actual.end(), actual.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return actual == extension;
}

} // namespace

SymbolFileKind SymbolFileKindOf(const std::filesystem::path& path, std::string_view bytes)
{
    if (HasExtension(path, DbcFileExtension))
        return SymbolFileKind::Dbc;
    if (HasExtension(path, ".symx"))
        return SymbolFileKind::Symx;
    // After the optional mark and any leading spaces, tabs and line breaks, a '<' means XML and so
    // a .symx file. Empty or whitespace-only bytes also count as .symx, while text such as
    // "VERSION" counts as DBC.
    if (bytes.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        bytes.remove_prefix(ByteOrderMark.size());
    const auto first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] != '<' ? SymbolFileKind::Dbc : SymbolFileKind::Symx;
}

Result ReadDbcText(std::string_view text, SymbolDatabase& database, SymbolFileSideData& sideData,
                   std::vector<std::string>* warnings)
{
    dbc::Warnings found;
    dbc::DbcModel model;
    // A parse failure returns before BuildDbcDatabase runs, so the database and side data stay
    // untouched.
    if (Result parsed = dbc::ParseDbcText(text, model, found); !parsed)
        return parsed;
    BuildDbcDatabase(model, database, sideData, found);
    // The builder's warnings are dropped when the caller passes no vector.
    if (warnings)
        dbc::AppendWarningTexts(found, *warnings);
    return Result::Success();
}

Result ReadAnySymbolFile(const std::filesystem::path& path, SymbolDatabase& database, SymbolFileSideData& sideData,
                         SymbolFileProgress* progress, std::vector<std::string>* warnings)
{
    const WholeFile file = ReadWholeFile(path);
    if (!file.result)
        return file.result;
    const std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    Result read = Result::Success();
    if (SymbolFileKindOf(path, bytes) == SymbolFileKind::Symx) {
        read = ReadSymbolText(bytes, database, sideData, progress);
    } else {
        // A DBC read reports as a single step, because the DBC path has no sections to count.
        if (progress)
            progress->SetRange(1);
        read = ReadDbcText(bytes, database, sideData, warnings);
        if (progress)
            progress->Step();
    }
    // Only a reading failure gets the path in front of it. A failure to load the file is returned
    // as ReadWholeFile gave it.
    if (!read)
        return Result::Failure(path.string() + ": " + read.Message());
    return read;
}

} // namespace canrx

#include "symbols/SymbolFileKinds.h"

#include "platform/FileIo.h"
#include "platform/TextCodec.h"
#include "platform/Translatable.h"
#include "symbols/DbcDatabaseBuilder.h"
#include "symbols/DbcParser.h"

#include <algorithm>
#include <cctype>

namespace canrx {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool HasExtension(const std::filesystem::path& path, std::string_view extension)
{
    std::string actual = path.extension().string();
    std::transform(actual.begin(), actual.end(), actual.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return actual == extension;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (NextCodePoint(text, i) < 0)
            return false;
    }
    return true;
}

} // namespace

SymbolFileKind SymbolFileKindOf(const std::filesystem::path& path, std::string_view bytes)
{
    if (HasExtension(path, DbcFileExtension))
        return SymbolFileKind::Dbc;
    if (HasExtension(path, ".symx"))
        return SymbolFileKind::Symx;
    if (bytes.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        bytes.remove_prefix(ByteOrderMark.size());
    const auto first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] != '<' ? SymbolFileKind::Dbc : SymbolFileKind::Symx;
}

Result ReadDbcText(std::string_view text, SymbolDatabase& database, SymbolFileSideData& sideData,
                   std::vector<std::string>* warnings)
{
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    std::string converted;
    if (!IsValidUtf8(text)) {
        converted = Latin1ToUtf8(text);
        text = converted;
    }
    dbc::Warnings found;
    dbc::DbcModel model;
    try {
        model = dbc::ParseDbc(text, found);
    } catch (const dbc::SyntaxError& error) {
        return Result::Failure(Substituted(Translated("DbcDatabase", "line %1, column %2: %3"),
                                           {std::to_string(error.line), std::to_string(error.column), error.what}));
    }
    BuildDbcDatabase(model, database, sideData, found);
    if (warnings) {
        std::stable_sort(found.begin(), found.end(),
                         [](const dbc::Warning& a, const dbc::Warning& b) { return a.line < b.line; });
        const std::string lineFormat = Translated("DbcDatabase", "line %1: %2");
        for (const auto& warning : found)
            warnings->push_back(Substituted(lineFormat, {std::to_string(warning.line), warning.text}));
    }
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
        if (progress)
            progress->SetRange(1);
        read = ReadDbcText(bytes, database, sideData, warnings);
        if (progress)
            progress->Step();
    }
    if (!read)
        return Result::Failure(path.string() + ": " + read.Message());
    return read;
}

} // namespace canrx

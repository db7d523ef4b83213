#include "SymbolFileChoice.h"

#include "platform/SettingsStore.h"
#include "symbols/SymbolDatabase.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace canrx {

std::optional<std::filesystem::path> ChooseSymbolFile(const std::filesystem::path& folder,
                                                      const std::string& rememberedName)
{
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".symx" && it->is_regular_file(error))
            files.push_back(it->path());
    if (files.empty())
        return std::nullopt;
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        if (!rememberedName.empty() && file.filename() == rememberedName)
            return file;
    return files.front();
}

StartSymbolFile LoadStartSymbolFile(const SettingsStore& settings, const std::string& section,
                                    const std::filesystem::path& folder, SymbolDatabase& database,
                                    SymbolFileSideData& sideData)
{
    const auto file = ChooseSymbolFile(folder, settings.GetString(section, KeySymbolFileName, ""));
    if (!file)
        return {};
    database.Clear();
    sideData = {};
    return {*file, ReadSymbolFile(*file, database, sideData)};
}

} // namespace canrx

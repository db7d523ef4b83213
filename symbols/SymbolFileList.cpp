/*
 * Converts a window's list of symbol files to text and back, and keeps that list in the settings
 * beside the older single-file key. Each text line holds a channel, a tab and a file name; the
 * parser refuses the whole text if any line is bad. LoadSymbolFileList prefers the saved list but
 * moves the single-file key's file to its front. SaveSymbolFileList writes both keys so that the
 * two stay consistent. MoveSymbolFile reorders the list in place.
 */
#include "symbols/SymbolFileList.h"

#include <algorithm>
#include <charconv>

namespace canrx {

namespace {

// Channel text for entries with channel 0, which means every channel.
constexpr const char* EveryChannel = "*";
constexpr int MaxChannel = 15;

} // namespace

std::string SymbolFileListText(const SymbolFileList& list)
{
    std::string text;
    for (const SymbolFileListEntry& entry : list) {
        // The channel number is written as it stands; only the parser enforces the 1 to 15 range.
        text += entry.channel == 0 ? std::string(EveryChannel) : std::to_string(entry.channel);
        text += '\t';
        text += entry.fileName;
        text += '\n';
    }
    return text;
}

std::optional<SymbolFileList> ParseSymbolFileList(std::string_view text)
{
    SymbolFileList list;
    while (!text.empty()) {
        // For the last line, find returns npos, which min turns into the text's length.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Drops the line together with its newline; on the last line it empties the text, which
        // ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Lines ending in CRLF read the same as lines ending in LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const std::size_t tab = line.find('\t');
        // The split happens at the first tab, so the file name may itself hold tabs but must not
        // be empty.
        if (tab == std::string_view::npos || tab + 1 == line.size())
            return std::nullopt;
        const std::string_view channelText = line.substr(0, tab);
        SymbolFileListEntry entry;
        entry.fileName = std::string(line.substr(tab + 1));
        if (channelText != EveryChannel) {
            int channel = 0;
            // The channel must be decimal digits only, from 1 to 15. "3" and "03" both give 3,
            // while "0", "+3", "16" and an empty channel make the whole list unreadable.
            const auto [at, error] = std::from_chars(channelText.data(), channelText.data() + channelText.size(), channel);
            if (error != std::errc() || at != channelText.data() + channelText.size() || channel < 1 || channel > MaxChannel)
                return std::nullopt;
            entry.channel = static_cast<uint8_t>(channel);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

SymbolFileList LoadSymbolFileList(const SettingsStore& settings, const std::string& section,
                                  const std::string& singleFileKey)
{
    const std::string single = settings.GetString(section, singleFileKey, "");
    const std::string saved = settings.GetString(section, KeySymbolFileList, "");
    // A saved text that has only empty lines parses to an empty list and falls back to the
    // single-file key, as a missing list does.
    if (auto list = ParseSymbolFileList(saved); list && !list->empty()) {
        // Another version may have chosen a different single file since: that choice wins
        // the first place, so the key keeps meaning the file decoded with first.
        if (!single.empty() && (*list)[0].fileName != single) {
            // Every entry with the single file's name is removed, whatever its channel, and the
            // file goes first for every channel. For example, [a *, b 2] with single "b" becomes
            // [b *, a *].
            std::erase_if(*list, [&](const SymbolFileListEntry& entry) { return entry.fileName == single; });
            list->insert(list->begin(), SymbolFileListEntry{single, 0});
        }
        return *list;
    }
    if (single.empty())
        return {};
    return {SymbolFileListEntry{single, 0}};
}

void SaveSymbolFileList(SettingsStore& settings, const std::string& section, const std::string& singleFileKey,
                        const SymbolFileList& list)
{
    // One file for every channel is what the single-file key says alone: a later choice
    // made there by a version that knows only that key then stays one file.
    const bool single = list.size() == 1 && list.front().channel == 0;
    // For a single file on every channel, an empty list text is stored, so that LoadSymbolFileList
    // falls back to the single-file key. An empty list also stores empty text and leaves the
    // single-file key unchanged, so LoadSymbolFileList then returns that earlier file.
    settings.SetString(section, KeySymbolFileList, single ? std::string() : SymbolFileListText(list));
    if (!list.empty())
        settings.SetString(section, singleFileKey, list.front().fileName);
}

void MoveSymbolFile(SymbolFileList& list, std::size_t from, std::size_t to)
{
    // Indices out of range, or equal indices, leave the list unchanged.
    if (from >= list.size() || to >= list.size() || from == to)
        return;
    SymbolFileListEntry moved = std::move(list[from]);
    // The insert happens after the erase, so the entry ends up at index `to`; for example, [a, b,
    // c, d] with from 0 and to 2 becomes [b, c, a, d].
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
}

} // namespace canrx

/*
 * Keeps the process's one text catalogue in an atomic pointer and looks marked texts up in it,
 * giving the English text back when none is installed. Substituted fills the numbered markers of a
 * text, translated or not, with arguments in whatever order the text names them.
 */
#include "Translatable.h"

#include <atomic>
#include <vector>

namespace canrx {

namespace {

std::atomic<const TextCatalogue*> installed{nullptr};

} // namespace

void InstallTextCatalogue(const TextCatalogue* catalogue)
{
    // Release pairs with the acquire loads below, so a thread that sees the pointer also sees the
    // catalogue that was built before it was installed.
    installed.store(catalogue, std::memory_order_release);
}

const TextCatalogue* InstalledTextCatalogue()
{
    return installed.load(std::memory_order_acquire);
}

std::string Translated(const char* context, const char* english)
{
    const TextCatalogue* catalogue = installed.load(std::memory_order_acquire);
    return catalogue ? catalogue->Text(context, english) : std::string(english);
}

// The reserve is a first guess: it counts each argument once and the markers as if they stayed.
// For example, "after %1 x response pending" with {"3"} gives "after 3 x response pending". For
// "%%1", the first '%' stays and the second is replaced.
std::string Substituted(std::string_view text, std::initializer_list<std::string_view> arguments)
{
    // Copied a run at a time between the markers: failing transport sessions build a
    // text per message, a flood of them one per telegram.
    std::size_t size = text.size();
    for (const std::string_view value : arguments)
        size += value.size();
    std::string out;
    out.reserve(size);
    std::size_t from = 0;
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
        if (at + 1 >= text.size() || text[at + 1] < '1' || text[at + 1] > '9')
            continue;
        const auto index = static_cast<std::size_t>(text[at + 1] - '1');
        if (index >= arguments.size())
            continue;
        out.append(text, from, at - from);
        out += arguments.begin()[index];
        from = at + 2;
        // Steps over the digit, so the next search starts after the replaced marker.
        ++at;
    }
    out.append(text, from, std::string_view::npos);
    return out;
}

} // namespace canrx
